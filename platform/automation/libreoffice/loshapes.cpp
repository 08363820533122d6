// Shapes, their entry animation and the newer object model's timeline.
#include "effecttable.h"
#include "loanimations.h"
#include "losession.h"

#include <com/sun/star/animations/XIterateContainer.hpp>
#include <com/sun/star/animations/XTimeContainer.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XStorageBasedDocument.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/embed/XStorage.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/presentation/AnimationEffect.hpp>
#include <com/sun/star/presentation/ClickAction.hpp>
#include <com/sun/star/presentation/EffectNodeType.hpp>
#include <com/sun/star/presentation/EffectPresetClass.hpp>
#include <com/sun/star/presentation/ShapeAnimationSubType.hpp>

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>

using namespace css;

namespace automation::lo {

namespace {

using ShapeRef = uno::Reference<uno::XInterface>;
using PageRef = uno::Reference<drawing::XDrawPage>;

bool hasProperty(const uno::Reference<beans::XPropertySet> &props, const char *name)
{
    uno::Reference<beans::XPropertySetInfo> info = props->getPropertySetInfo();
    return info.is() && info->hasPropertyByName(OUString::createFromAscii(name));
}

void settleWrites(Document &doc, const PageRef &page);

// Reading a slide's animations takes many calls into the office, and the capture reads
// every shape's settings in turn: a slide's effects are kept until this backend edits the
// slide's animations. Effects deleted through the object model are left out of what was
// read, so a deletion needs no new read.
const std::vector<EffectNode> &treeEffects(Document &doc, const PageRef &page)
{
    settleWrites(doc, page);
    auto cached = doc.effectCache.find(page);
    if (cached == doc.effectCache.end()) {
        const auto rewritten = doc.rewrittenPages.find(page);
        if (rewritten != doc.rewrittenPages.end()) {
            cached = doc.effectCache.emplace(page, settledEffectsOf(page, {}, &doc.nodeFacts)).first;
            doc.rewrittenPages.erase(rewritten);
        } else {
            cached = doc.effectCache.emplace(page, effectsOf(page, {}, &doc.nodeFacts)).first;
        }
    }
    return cached->second;
}

bool writtenFor(const Document &doc, const PageRef &page, const ShapeRef &shape)
{
    const auto written = doc.unsettledWrites.find(page);
    if (written == doc.unsettledWrites.end())
        return false;
    const ShapeRef wanted(shape, uno::UNO_QUERY);
    return std::any_of(written->second.begin(), written->second.end(),
                       [&](const Document::WrittenEffect &w) { return w.shape == wanted; });
}

// The page's effects for a question about one shape's own effects (not about where they
// stand among the others): an entry effect written for another shape leaves this one's as
// they are, so while the office has yet to show such a write, the tree as last read
// answers it.
const std::vector<EffectNode> &treeEffectsFor(Document &doc, const PageRef &page, const ShapeRef &shape)
{
    const auto cached = doc.effectCache.find(page);
    if (cached != doc.effectCache.end() && !writtenFor(doc, page, shape))
        return cached->second;
    return treeEffects(doc, page);
}

std::vector<EffectNode> readEffects(Document &doc, const PageRef &page)
{
    return withoutRemoved(treeEffects(doc, page), doc.removedEffects);
}

std::vector<EffectNode> shapeEffectsOf(const std::vector<EffectNode> &effects, const ShapeRef &shape)
{
    std::vector<EffectNode> result;
    const ShapeRef wanted(shape, uno::UNO_QUERY);
    for (const EffectNode &effect : effects)
        if (effect.shape.is() && effect.shape == wanted)
            result.push_back(effect);
    return result;
}

// The page's effects, of which at least the first `count` as the office's tree holds them
// now: while effects written for some shapes wait to show in the tree, the tree as last read
// answers for the effects before the first of those shapes' (the written ones take the
// place of one of theirs or come at the end).
std::vector<EffectNode> readLeadingEffects(Document &doc, const PageRef &page, int count)
{
    const auto cached = doc.effectCache.find(page);
    if (cached != doc.effectCache.end() && doc.unsettledWrites.count(page)) {
        int leading = 0;
        for (const EffectNode &effect : cached->second) {
            if (writtenFor(doc, page, effect.shape))
                break;
            if (!doc.removedEffects.count(effect.node))
                ++leading;
        }
        if (count <= leading)
            return withoutRemoved(cached->second, doc.removedEffects);
    }
    return readEffects(doc, page);
}

// The shape's effects with their click groups as the office's tree holds them now.
std::vector<EffectNode> readShapeEffects(Document &doc, const PageRef &page, const ShapeRef &shape)
{
    return shapeEffectsOf(readEffects(doc, page), shape);
}

// Whether writing an entry effect for `shape` leaves the click groups of the page's other
// effects as the office's rewrite of the tree put them (`tree` as read, deleted effects in):
// the office's writer replaces the shape's first effect of the whole shape in place, or adds
// an effect at the end for a shape without any. Only where the shape's first effect is such
// an effect, still shown, is nothing before the written one dropped and no step emptied.
bool keepsTheSteps(const Document &doc, const std::vector<EffectNode> &tree, const ShapeRef &shape)
{
    const ShapeRef wanted(shape, uno::UNO_QUERY);
    const auto first = std::find_if(tree.begin(), tree.end(),
                                    [&](const EffectNode &effect) { return effect.shape == wanted; });
    if (first == tree.end())
        return true;
    return !first->paragraph && first->subItem == presentation::ShapeAnimationSubType::AS_WHOLE
           && !doc.removedEffects.count(first->node);
}

// Whether the office's rewrite of the tree from its model of the slide keeps the click
// groups as `tree` has them (deleted effects in): the rewrite starts a group with the first
// effect and with every effect that plays on a click, and only there. A tree the office
// rewrote itself is such a tree; one as a file brought it may group otherwise.
bool groupedAsTheOfficeDoes(const Document &doc, const PageRef &page, const std::vector<EffectNode> &tree)
{
    if (doc.rebuiltPages.count(page))
        return true;
    int group = 0;
    for (const EffectNode &effect : tree) {
        if (group == 0 || effect.nodeType == presentation::EffectNodeType::ON_CLICK)
            ++group;
        if (effect.clickGroup != group)
            return false;
    }
    return true;
}

// The shape's effects with their click groups (see readShapeEffects): while entry effects
// written for other shapes wait to show in the tree, the tree as last read has them, as
// long as each of those writes keeps the steps and the office's rewrite groups as the tree.
std::vector<EffectNode> readPlacedEffects(Document &doc, const PageRef &page, const ShapeRef &shape)
{
    const auto cached = doc.effectCache.find(page);
    const auto written = doc.unsettledWrites.find(page);
    if (cached != doc.effectCache.end() && written != doc.unsettledWrites.end()
        && groupedAsTheOfficeDoes(doc, page, cached->second) && !writtenFor(doc, page, shape)
        && std::all_of(written->second.begin(), written->second.end(), [&](const Document::WrittenEffect &w) {
               return keepsTheSteps(doc, cached->second, w.shape);
           }))
        return shapeEffectsOf(withoutRemoved(cached->second, doc.removedEffects), shape);
    return readShapeEffects(doc, page, shape);
}

// The shape's effects (see treeEffectsFor): their click groups may be out of date.
std::vector<EffectNode> readOwnEffects(Document &doc, const PageRef &page, const ShapeRef &shape)
{
    return shapeEffectsOf(withoutRemoved(treeEffectsFor(doc, page, shape), doc.removedEffects), shape);
}

void removeEffect(Document &doc, const uno::Reference<animations::XAnimationNode> &node)
{
    doc.removedEffects.insert(node);
}

// Whether `effect` is what writing entry effect `number` makes.
bool isWrittenAs(const EffectNode &effect, int number)
{
    const EffectRow *target = EffectTable::byNumber(EffectTable::writtenAs(number));
    return effect.presetId == QLatin1String(target->presetId)
           && effect.presetSubType == QLatin1String(target->presetSubType);
}

// Keeps the first of `effects` (one shape's) that writing `number` makes, and drops the
// effects before it.
bool keepFirstWritten(Document &doc, const std::vector<EffectNode> &effects, int number)
{
    const auto found = std::find_if(effects.begin(), effects.end(),
                                    [&](const EffectNode &effect) { return isWrittenAs(effect, number); });
    if (found == effects.end())
        return false;
    for (auto it = effects.begin(); it != found; ++it)
        doc.removedEffects.insert(it->node);
    return true;
}

// Writes the shape's entry effect through the office's conversion of its legacy effects:
// that builds the preset's animation nodes, replacing the shape's effect in place (so the
// shape keeps its step), or, where the office finds no effect of the whole shape to replace
// (a text effect, no effect yet), adding one in a click group of its own at the end; the
// shape's effects before it go, so that the written one is the shape's first.
// The office brings its tree up to date on a timer of its main loop, once for all that was
// written in the meantime: the write is noted and the page is read again, once the tree
// shows it, when a question needs the tree as it now is (see settleWrites).
void writeEntryEffect(Document &doc, const PageRef &page, const ShapeRef &shape, int number)
{
    const EffectRow *row = EffectTable::byNumber(number);
    if (!row || !row->presetId)
        throw AutomationError(AutomationError::Failed, QStringLiteral("%1 is not a shape effect").arg(number));
    const std::vector<EffectNode> tree = treeEffectsFor(doc, page, shape);
    if (keepFirstWritten(doc, shapeEffectsOf(withoutRemoved(tree, doc.removedEffects), shape), number))
        return;
    // The office replaces the shape's first effect, deleted here or not, and leaves it alone
    // when it already is of the kind asked for: then that one stays.
    const std::vector<EffectNode> all = shapeEffectsOf(tree, shape);
    if (!all.empty() && isWrittenAs(all.front(), number)) {
        doc.removedEffects.erase(all.front().node);
        keepFirstWritten(doc, shapeEffectsOf(withoutRemoved(tree, doc.removedEffects), shape), number);
        return;
    }
    uno::Reference<beans::XPropertySet> props(shape, uno::UNO_QUERY_THROW);
    props->setPropertyValue("Effect", uno::Any(presentation::AnimationEffect(row->animationEffect)));
    doc.unsettledWrites[page].push_back({ShapeRef(shape, uno::UNO_QUERY), number});
}

// Waits until the page's tree shows the entry effects written to it (see writeEntryEffect),
// then reads it until two reads agree, and that is what the slide's effects are from now on.
void settleWrites(Document &doc, const PageRef &page)
{
    const auto unsettled = doc.unsettledWrites.find(page);
    if (unsettled == doc.unsettledWrites.end())
        return;
    const std::vector<Document::WrittenEffect> writes = std::move(unsettled->second);
    doc.unsettledWrites.erase(unsettled);
    doc.effectCache.erase(page);
    Clock *clock = Clock::instance();
    const qint64 startedMs = clock->nowMs();
    const auto timed = qScopeGuard([&] {
        // The time spent waiting, once for all the writes it covered.
        for (size_t i = 0; i < writes.size(); ++i)
            qCDebug(lcOfficeTiming, "effect-written %lld", i == 0 ? clock->nowMs() - startedMs : 0);
    });
    const auto shown = [&](const std::vector<EffectNode> &read, const Document::WrittenEffect &w) {
        const auto effects = shapeEffectsOf(withoutRemoved(read, doc.removedEffects), w.shape);
        return std::any_of(effects.begin(), effects.end(),
                           [&](const EffectNode &effect) { return isWrittenAs(effect, w.number); });
    };
    // A bound for an office that never writes it, not a wait for it: a busy machine delays
    // the office's loop by seconds.
    const qint64 deadline = startedMs + 15000;
    for (;;) {
        // One read per look until the written effects are there; then reads until two agree
        // (that one the first).
        const std::vector<EffectNode> read = effectsOf(page, {}, &doc.nodeFacts);
        if (std::all_of(writes.begin(), writes.end(), [&](const auto &w) { return shown(read, w); })) {
            std::vector<EffectNode> settled = settledEffectsOf(page, {}, &doc.nodeFacts, &read);
            bool kept = true;
            for (const Document::WrittenEffect &w : writes)
                kept = keepFirstWritten(doc, shapeEffectsOf(withoutRemoved(settled, doc.removedEffects), w.shape),
                                        w.number) && kept;
            if (kept) {
                doc.effectCache[page] = std::move(settled);
                doc.rewrittenPages.erase(page);
                doc.rebuiltPages.insert(page);
                return;
            }
        }
        if (clock->nowMs() > deadline) {
            for (const Document::WrittenEffect &w : writes) {
                if (shown(read, w))
                    continue;
                QStringList found;
                for (const EffectNode &effect : shapeEffectsOf(withoutRemoved(read, doc.removedEffects), w.shape))
                    found << effect.presetId + QLatin1Char(' ') + effect.presetSubType;
                throw AutomationError(AutomationError::Failed,
                                      QStringLiteral("effect %1 was not written (the shape has: %2)")
                                          .arg(w.number)
                                          .arg(found.join(QStringLiteral(", "))));
            }
            throw AutomationError(AutomationError::Failed, QStringLiteral("the written effects did not settle"));
        }
        clock->wait(20);
    }
}

void removeEffectsOf(Document &doc, const PageRef &page, const ShapeRef &shape)
{
    for (const EffectNode &effect : readOwnEffects(doc, page, shape))
        doc.removedEffects.insert(effect.node);
}

// A property the shape may lack reads as `fallback`: one call, where asking first whether
// the shape has it would take two more.
template <typename T>
T optionalProperty(const ShapeRef &shape, const char *name, T fallback)
{
    uno::Reference<beans::XPropertySet> props(shape, uno::UNO_QUERY_THROW);
    T value = fallback;
    try {
        props->getPropertyValue(OUString::createFromAscii(name)) >>= value;
    } catch (const beans::UnknownPropertyException &) {
        return fallback;
    }
    return value;
}

class LoAnimationSettings : public AnimationSettings
{
public:
    LoAnimationSettings(SessionPtr s, DocumentPtr d, PageRef page, ShapeRef shape)
        : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)), m_shape(std::move(shape)) {}

    int EntryEffect() override
    {
        return m_s->call([&] {
            const auto effects = readOwnEffects(*m_d, m_page, m_shape);
            if (effects.empty())
                return kEffectNone;
            if (effects.front().presetClass != presentation::EffectPresetClass::ENTRANCE)
                return kUnmappedEffect;
            return EffectTable::shapeEffectNumber(effects.front().presetId, effects.front().presetSubType);
        });
    }
    void SetEntryEffect(int effect) override
    {
        m_s->call([&] { writeEntryEffect(*m_d, m_page, m_shape, effect); });
    }
    int AfterEffect() override
    {
        return m_s->call([&] {
            const auto stored = m_d->afterEffects.find(m_shape);
            if (stored != m_d->afterEffects.end())
                return stored->second;
            const bool hide = optionalProperty<sal_Bool>(m_shape, "DimHide", false);
            return hide ? kAfterEffectHide : kAfterEffectNothing;
        });
    }
    void SetAfterEffect(int value) override
    {
        m_s->call([&] {
            uno::Reference<beans::XPropertySet> props(m_shape, uno::UNO_QUERY_THROW);
            // The office cannot hide a shape on the next click from here; the shape stays,
            // which is what the show needs to be captured.
            if (hasProperty(props, "DimHide")) {
                // The office rewrites the slide's tree for this one too.
                animationsEdited(*m_d, m_page);
                props->setPropertyValue("DimHide", uno::Any(sal_Bool(value == kAfterEffectHide)));
            }
            m_d->afterEffects[m_shape] = value;
        });
    }
    int AnimationOrder() override
    {
        return m_s->call([&] {
            const auto effects = readPlacedEffects(*m_d, m_page, m_shape);
            return effects.empty() ? 0 : effects.front().clickGroup;
        });
    }
    void SetAnimationOrder(int order) override
    {
        if (AnimationOrder() != order)
            throw AutomationError(AutomationError::Failed, QStringLiteral("animations cannot be reordered"));
    }
    // Stepped by the backend: see SlideShowTransition.
    void SetAdvanceMode(int) override { m_s->checkAlive(); }
    void SetAdvanceTime(double) override { m_s->checkAlive(); }

    int TextLevelEffect() override
    {
        return m_s->call([&] {
            for (const EffectNode &effect : readOwnEffects(*m_d, m_page, m_shape))
                if (effect.paragraph)
                    return 1;
            return kTextLevelNone;
        });
    }
    void SetTextLevelEffect(int value) override
    {
        m_s->call([&] {
            if (value == kTextLevelNone) {
                removeEffectsOf(*m_d, m_page, m_shape);
                return;
            }
            // Paragraph by paragraph becomes the whole text at once: the first paragraph's
            // effect is made the whole shape's, in its place, and the others go.
            const auto effects = readOwnEffects(*m_d, m_page, m_shape);
            if (effects.empty() || !effects.front().paragraph)
                return;
            for (size_t k = 1; k < effects.size(); ++k)
                removeEffect(*m_d, effects[k].node);
            animationsEdited(*m_d, m_page);
            m_d->nodeFacts.forget(effects.front().node);
            targetWholeShape(effects.front().node);
            const int number = EffectTable::shapeEffectNumber(effects.front().presetId, effects.front().presetSubType);
            if (!EffectTable::byNumber(number))
                writeEntryEffect(*m_d, m_page, m_shape, kEffectCut);
        });
    }
    int TextUnitEffect() override
    {
        return m_s->call([&] {
            const auto effects = readOwnEffects(*m_d, m_page, m_shape);
            return effects.empty() || effects.front().iterateType < 0 ? kTextUnitByParagraph
                                                                      : effects.front().iterateType;
        });
    }
    void SetTextUnitEffect(int value) override
    {
        m_s->call([&] {
            const auto effects = readOwnEffects(*m_d, m_page, m_shape);
            animationsEdited(*m_d, m_page);
            for (const EffectNode &effect : effects) {
                uno::Reference<animations::XIterateContainer> iterate(effect.node, uno::UNO_QUERY);
                m_d->nodeFacts.forget(effect.node);
                if (iterate.is())
                    iterate->setIterateType(sal_Int16(value));
            }
        });
    }
    int Animate() override
    {
        return m_s->call([&] { return readOwnEffects(*m_d, m_page, m_shape).empty() ? kFalse : kTrue; });
    }
    void SetAnimate(int value) override
    {
        m_s->call([&] {
            if (value == kFalse)
                removeEffectsOf(*m_d, m_page, m_shape);
            else if (readOwnEffects(*m_d, m_page, m_shape).empty())
                writeEntryEffect(*m_d, m_page, m_shape, kEffectCut);
        });
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    PageRef m_page;
    ShapeRef m_shape;
};

// The program name of an embedded object the office knows only by its class id, for the
// picture objects whose animation the capture keeps; any other class id stands for itself.
QString progIdOfClassId(const QString &classId)
{
    struct Known
    {
        const char *classId;
        const char *progId;
    };
    static constexpr Known known[] = {
        {"D3E34B21-9D75-101A-8C3D-00AA001A1652", "Paint.Picture"},
    };
    QString bare = classId.trimmed();
    if (bare.startsWith(u'{') && bare.endsWith(u'}'))
        bare = bare.mid(1, bare.size() - 2);
    for (const Known &k : known) {
        if (bare.compare(QLatin1String(k.classId), Qt::CaseInsensitive) == 0)
            return QLatin1String(k.progId);
    }
    return classId;
}

// The class id at the root of a compound file (the storage of another program's object), or
// an empty string when the bytes are not one.
QString rootClassIdOf(const QByteArray &file)
{
    if (!file.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")) || file.size() < 512)
        return {};
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    const int shift = u16(30);
    if (shift != 9 && shift != 12)
        return {};
    const qint64 root = (qint64(u32(48)) + 1) << shift;
    if (root + 96 > file.size())
        return {};
    QString id = QString::asprintf("%08X-%04X-%04X-", u32(root + 80), u16(root + 84), u16(root + 86));
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            id += u'-';
        id += QString::asprintf("%02X", quint8(file.at(root + 88 + i)));
    }
    return id;
}

// The first bytes of the stream the document keeps an embedded object in.
QByteArray storedObjectStart(const Document &doc, const OUString &persistName, sal_Int32 limit)
{
    uno::Reference<document::XStorageBasedDocument> storageDoc(doc.model, uno::UNO_QUERY);
    if (!storageDoc.is() || persistName.isEmpty())
        return {};
    uno::Reference<embed::XStorage> storage = storageDoc->getDocumentStorage();
    if (!storage.is() || !storage->hasByName(persistName) || !storage->isStreamElement(persistName))
        return {};
    // A copy: the object itself may hold the stream open.
    uno::Reference<io::XStream> stream = storage->cloneStreamElement(persistName);
    uno::Reference<io::XInputStream> input = stream.is() ? stream->getInputStream() : nullptr;
    if (!input.is())
        return {};
    uno::Sequence<sal_Int8> bytes;
    const sal_Int32 read = input->readBytes(bytes, limit);
    input->closeInput();
    return QByteArray(reinterpret_cast<const char *>(bytes.getConstArray()), read);
}

class LoOLEFormat : public OLEFormat
{
public:
    LoOLEFormat(SessionPtr s, DocumentPtr d, ShapeRef shape)
        : m_s(std::move(s)), m_d(std::move(d)), m_shape(std::move(shape)) {}
    // The office names an object of its own by class id; one of another program it keeps as
    // that program's storage, whose class id it does not report: it is read from the storage.
    QString ProgID() override
    {
        return m_s->call([&] {
            uno::Reference<beans::XPropertySet> props(m_shape, uno::UNO_QUERY_THROW);
            OUString id;
            if (hasProperty(props, "CLSID"))
                props->getPropertyValue("CLSID") >>= id;
            QString classId = fromOU(id);
            if (classId.isEmpty() || classId == QLatin1String("00000000-0000-0000-0000-000000000000")) {
                OUString persistName;
                if (hasProperty(props, "PersistName"))
                    props->getPropertyValue("PersistName") >>= persistName;
                const QString stored = rootClassIdOf(storedObjectStart(*m_d, persistName, 64 * 1024));
                if (!stored.isEmpty())
                    classId = stored;
            }
            return progIdOfClassId(classId);
        });
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    ShapeRef m_shape;
};

class LoActionSetting : public ActionSetting
{
public:
    LoActionSetting(SessionPtr s, ShapeRef shape, bool click)
        : m_s(std::move(s)), m_shape(std::move(shape)), m_click(click) {}
    void SetAction(int action) override
    {
        m_s->call([&] {
            uno::Reference<beans::XPropertySet> props(m_shape, uno::UNO_QUERY_THROW);
            // The office has click actions only; the mouse-over setting has nothing to change.
            if (m_click && action == kActionNone && hasProperty(props, "OnClick"))
                props->setPropertyValue("OnClick", uno::Any(presentation::ClickAction_NONE));
        });
    }

private:
    SessionPtr m_s;
    ShapeRef m_shape;
    bool m_click;
};

class LoActionSettings : public ActionSettings
{
public:
    LoActionSettings(SessionPtr s, ShapeRef shape) : m_s(std::move(s)), m_shape(std::move(shape)) {}
    // Click and mouse-over, as the object model has them.
    int Count() override
    {
        m_s->checkAlive();
        return 2;
    }
    ActionSettingPtr Item(int index) override
    {
        m_s->checkAlive();
        if (index < 1 || index > 2)
            throw AutomationError(AutomationError::BadIndex, QStringLiteral("no action setting %1").arg(index));
        return std::make_shared<LoActionSetting>(m_s, m_shape, index == 1);
    }

private:
    SessionPtr m_s;
    ShapeRef m_shape;
};

class LoShape : public Shape, public UnoIdentity
{
public:
    LoShape(SessionPtr s, DocumentPtr d, PageRef page, ShapeRef shape)
        : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)), m_shape(std::move(shape)) {}
    uno::Reference<uno::XInterface> identity() const override { return m_shape; }
    bool IsSameObject(const Object &o) const override { return sameUnoObject(this, o); }

    OLEFormatPtr OLEFormat() override
    {
        if (Type() != kShapeTypeEmbeddedOle)
            throw AutomationError(AutomationError::Failed, QStringLiteral("the shape is no embedded object"));
        return std::make_shared<LoOLEFormat>(m_s, m_d, m_shape);
    }
    AnimationSettingsPtr AnimationSettings() override
    {
        m_s->checkAlive();
        return makeAnimationSettings(m_s, m_d, m_page, m_shape);
    }
    ActionSettingsPtr ActionSettings() override
    {
        m_s->checkAlive();
        return std::make_shared<LoActionSettings>(m_s, m_shape);
    }
    QString Name() override
    {
        return m_s->call([&] {
            uno::Reference<container::XNamed> named(m_shape, uno::UNO_QUERY);
            const QString name = named.is() ? fromOU(named->getName()) : QString();
            if (!name.isEmpty())
                return name;
            // Some formats keep no shape names; the position on the slide names it instead.
            const auto &shapes = shapesOf(*m_d, m_page);
            for (size_t i = 0; i < shapes.size(); ++i)
                if (shapes[i] == m_shape)
                    return QStringLiteral("Shape %1").arg(i + 1);
            return QStringLiteral("Shape");
        });
    }
    int Type() override
    {
        return m_s->call([&] {
            const auto known = m_d->shapeTypes.find(m_shape);
            if (known != m_d->shapeTypes.end())
                return known->second;
            uno::Reference<drawing::XShape> shape(m_shape, uno::UNO_QUERY_THROW);
            const QString type = fromOU(shape->getShapeType());
            int result = 1;
            if (type.endsWith(QLatin1String("OLE2Shape")) || type.endsWith(QLatin1String("ChartShape"))
                || type.endsWith(QLatin1String("CalcShape")))
                result = kShapeTypeEmbeddedOle;
            else if (type.endsWith(QLatin1String("MediaShape")) || type.endsWith(QLatin1String("PluginShape")))
                result = kShapeTypeMedia;
            else if (optionalProperty<sal_Bool>(m_shape, "IsPresentationObject", false))
                result = kShapeTypePlaceholder;
            m_d->shapeTypes[m_shape] = result;
            return result;
        });
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    PageRef m_page;
    ShapeRef m_shape;
};

class LoShapes : public Shapes
{
public:
    LoShapes(SessionPtr s, DocumentPtr d, PageRef page) : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)) {}
    int Count() override
    {
        return m_s->call([&] { return int(shapesOf(*m_d, m_page).size()); });
    }
    ShapePtr Item(int index) override
    {
        return m_s->call([&] {
            const auto &shapes = shapesOf(*m_d, m_page);
            if (index < 1 || index > int(shapes.size()))
                throw AutomationError(AutomationError::BadIndex, QStringLiteral("no shape %1").arg(index));
            return makeShape(m_s, m_d, m_page, shapes[size_t(index - 1)]);
        });
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    PageRef m_page;
};

class LoEffect;

class LoEffectParameters : public EffectParameters
{
public:
    explicit LoEffectParameters(LoEffect *effect, std::shared_ptr<Effect> keep)
        : m_effect(effect), m_keep(std::move(keep)) {}
    void SetDirection(int direction) override;

private:
    LoEffect *m_effect;
    std::shared_ptr<Effect> m_keep;
};

// One effect node of a main sequence. Changing its type rebuilds the node, after which the
// object follows the shape's new first effect.
class LoEffect : public Effect, public UnoIdentity, public std::enable_shared_from_this<LoEffect>
{
public:
    LoEffect(SessionPtr s, DocumentPtr d, PageRef page, EffectNode node)
        : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)), m_node(std::move(node)) {}
    uno::Reference<uno::XInterface> identity() const override { return current().node; }
    bool IsSameObject(const Object &o) const override { return sameUnoObject(this, o); }

    ShapePtr Shape() override
    {
        m_s->checkAlive();
        if (!m_node.shape.is())
            throw AutomationError(AutomationError::Failed, QStringLiteral("the effect animates no shape"));
        return makeShape(m_s, m_d, m_page, m_node.shape);
    }
    void Delete() override
    {
        m_s->checkAlive();
        removeEffect(*m_d, current().node);
    }
    int EffectType() override
    {
        m_s->checkAlive();
        int type = 0, direction = 0;
        EffectTable::timelineEffect(current().presetId, current().presetSubType, &type, &direction);
        return type;
    }
    void SetEffectType(int type) override
    {
        m_pendingType = type;
        apply(0);
    }
    EffectParametersPtr EffectParameters() override
    {
        m_s->checkAlive();
        return std::make_shared<LoEffectParameters>(this, shared_from_this());
    }
    int Exit() override
    {
        m_s->checkAlive();
        return current().presetClass == presentation::EffectPresetClass::EXIT ? kTrue : kFalse;
    }

    void apply(int direction)
    {
        int type = m_pendingType;
        if (type == 0) {
            int now = 0, unused = 0;
            EffectTable::timelineEffect(current().presetId, current().presetSubType, &now, &unused);
            type = now;
        }
        const EffectRow *row = EffectTable::byTimeline(type, direction);
        if (!row)
            throw AutomationError(AutomationError::Failed, QStringLiteral("effect type %1 cannot be set").arg(type));
        current();
        m_s->call([&] {
            if (!m_node.shape.is())
                throw AutomationError(AutomationError::Failed, QStringLiteral("the effect animates no shape"));
            const auto before = readOwnEffects(*m_d, m_page, m_node.shape);
            if (!before.empty() && before.front().node != m_node.node) {
                // The office can rewrite only a shape's first effect. A later one (an exit,
                // an emphasis) of a shape that has already appeared would show nothing new
                // once made an entrance, so it goes, and its click with it.
                removeEffect(*m_d, m_node.node);
                m_node = before.front();
                return;
            }
            // The office's writer replaces the shape's effect in place; this effect becomes
            // the one it wrote.
            writeEntryEffect(*m_d, m_page, m_node.shape, row->number);
            m_rewritten = true;
        });
    }

private:
    // The effect as the office's tree holds it: once its type was written, the shape's first
    // effect, looked up when it is next needed (the office writes it on its own loop).
    const EffectNode &current() const
    {
        if (m_rewritten) {
            m_s->call([&] {
                const auto after = readOwnEffects(*m_d, m_page, m_node.shape);
                if (!after.empty())
                    m_node = after.front();
            });
            m_rewritten = false;
        }
        return m_node;
    }

    SessionPtr m_s;
    DocumentPtr m_d;
    PageRef m_page;
    mutable EffectNode m_node;
    mutable bool m_rewritten = false;
    int m_pendingType = 0;
};

void LoEffectParameters::SetDirection(int direction)
{
    m_effect->apply(direction);
}

class LoSequence : public Sequence
{
public:
    LoSequence(SessionPtr s, DocumentPtr d, PageRef page) : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)) {}
    int Count() override
    {
        return m_s->call([&] { return int(readEffects(*m_d, m_page).size()); });
    }
    EffectPtr Item(int index) override
    {
        return m_s->call([&]() -> EffectPtr {
            const auto effects = readLeadingEffects(*m_d, m_page, index);
            if (index < 1 || index > int(effects.size()))
                throw AutomationError(AutomationError::BadIndex, QStringLiteral("no effect %1").arg(index));
            return std::make_shared<LoEffect>(m_s, m_d, m_page, effects[size_t(index - 1)]);
        });
    }
    EffectPtr FindFirstAnimationFor(const ShapePtr &shape) override
    {
        const auto *identity = dynamic_cast<const UnoIdentity *>(shape.get());
        if (!identity)
            throw AutomationError(AutomationError::Failed, QStringLiteral("not a shape of this program"));
        return m_s->call([&]() -> EffectPtr {
            const auto effects = readOwnEffects(*m_d, m_page, identity->identity());
            if (effects.empty())
                throw AutomationError(AutomationError::Failed, QStringLiteral("the shape has no effect"));
            return std::make_shared<LoEffect>(m_s, m_d, m_page, effects.front());
        });
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    PageRef m_page;
};

class LoTimeLine : public TimeLine
{
public:
    LoTimeLine(SessionPtr s, DocumentPtr d, PageRef page) : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)) {}
    SequencePtr MainSequence() override
    {
        m_s->checkAlive();
        return std::make_shared<LoSequence>(m_s, m_d, m_page);
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    PageRef m_page;
};

} // namespace

const std::vector<ShapeRef> &shapesOf(Document &doc, const PageRef &page)
{
    const ShapeRef key(page, uno::UNO_QUERY);
    const auto known = doc.shapes.find(key);
    if (known != doc.shapes.end())
        return known->second;
    std::vector<ShapeRef> shapes;
    const sal_Int32 n = page->getCount();
    shapes.reserve(size_t(n));
    for (sal_Int32 i = 0; i < n; ++i)
        shapes.emplace_back(page->getByIndex(i), uno::UNO_QUERY_THROW);
    return doc.shapes.emplace(key, std::move(shapes)).first->second;
}

void animationsEdited(Document &doc, const PageRef &page)
{
    // What was written through the office goes into its tree first, and not after an edit
    // of the tree from here: its model of the slide would no longer match the tree.
    settleWrites(doc, page);
    doc.effectCache.erase(page);
    doc.rewrittenPages.insert(page);
}

void animationTreesChanged(Document &doc)
{
    doc.effectCache.clear();
    doc.rebuiltPages.clear();
    doc.nodeFacts.clear();
    for (const PageRef &page : doc.pages)
        doc.rewrittenPages.insert(page);
    for (const auto &[slide, master] : doc.masters)
        doc.rewrittenPages.insert(master);
}

void settleWrittenEffects(Document &doc)
{
    while (!doc.unsettledWrites.empty()) {
        const PageRef page = doc.unsettledWrites.begin()->first;   // a copy: settling forgets the entry
        settleWrites(doc, page);
    }
}

void forgetPage(Document &doc, const PageRef &page)
{
    doc.unsettledWrites.erase(page);
    doc.rebuiltPages.erase(page);
    doc.pages.erase(std::remove(doc.pages.begin(), doc.pages.end(), page), doc.pages.end());
    doc.effectCache.erase(page);
    doc.rewrittenPages.erase(page);
    const ShapeRef key(page, uno::UNO_QUERY);
    doc.shapes.erase(key);
    doc.masters.erase(key);
}

ShapesPtr makeShapes(const SessionPtr &session, const DocumentPtr &doc, const PageRef &page)
{
    return std::make_shared<LoShapes>(session, doc, page);
}

ShapePtr makeShape(const SessionPtr &session, const DocumentPtr &doc, const PageRef &page, const ShapeRef &shape)
{
    return std::make_shared<LoShape>(session, doc, page, ShapeRef(shape, uno::UNO_QUERY));
}

TimeLinePtr makeTimeLine(const SessionPtr &session, const DocumentPtr &doc, const PageRef &page)
{
    return std::make_shared<LoTimeLine>(session, doc, page);
}

AnimationSettingsPtr makeAnimationSettings(const SessionPtr &session, const DocumentPtr &doc,
                                           const PageRef &page, const ShapeRef &shape)
{
    return std::make_shared<LoAnimationSettings>(session, doc, page, shape);
}

} // namespace automation::lo
