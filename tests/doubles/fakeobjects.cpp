// The handles of the scripted program: thin views on FakeOfficeState.

#include "fakeoffice.h"
#include "fakeofficestate.h"

#include <QDir>

namespace automation {

namespace {

using StatePtr = std::shared_ptr<FakeOfficeState>;
using PageNodePtr = std::shared_ptr<FakePageNode>;
using ShapeNodePtr = std::shared_ptr<FakeShapeNode>;
using EffectNodePtr = std::shared_ptr<FakeEffectNode>;

// QString::number keeps six significant digits and drops trailing zeros, so 720.0 is logged as 720
// and 1.5 as 1.5. Only the log text is shortened; the stored field keeps the full value.
QString num(double value)
{
    return QString::number(value);
}

// Being noreturn, it can stand as the last statement of a method that returns a value, as the
// lookups below do when nothing matches.
[[noreturn]] void fail(AutomationError::Code code, const QString &message)
{
    throw AutomationError(code, message);
}

// A handle on one node; two handles are the same object when they view the same node through
// the same interface.
template <typename Interface, typename Node>
class NodeHandle : public Interface
{
public:
    // The handle shares ownership of its node. A node taken out of its list therefore stays valid
    // memory while a handle is left, and later calls can report the deletion as an error.
    NodeHandle(StatePtr state, std::shared_ptr<Node> node)
        : m_state(std::move(state))
        , m_node(std::move(node))
    {
    }
    // Methods make a new handle on each call, so comparing handle pointers would not tell whether
    // two objects are the same. The cast demands the same interface as well as the same node: a
    // Shape and its AnimationSettings view one node but are different objects.
    bool IsSameObject(const Object &other) const override
    {
        const auto *that = dynamic_cast<const NodeHandle *>(&other);
        return that && that->m_node == m_node;
    }

protected:
    StatePtr m_state;
    std::shared_ptr<Node> m_node;
};

// Declared ahead because the handles refer to each other in a circle: a presentation gives slides,
// and a slide's Parent gives a presentation.
ShapesPtr makeShapes(const StatePtr &state, const PageNodePtr &page);
TimeLinePtr makeTimeLine(const StatePtr &state, const PageNodePtr &page);
SlidePtr makeSlide(const StatePtr &state, const PageNodePtr &page);
PresentationPtr makePresentation(const StatePtr &state);

// Marks the time a sink's handler runs.
class DeliveryGuard
{
public:
    // The flag is what ProcessEvents tests to refuse a nested call. The destructor clears it also
    // when a handler throws, so an exception does not leave event delivery blocked. The guard must
    // be created before the loop over the sinks and live until that loop ends.
    explicit DeliveryGuard(FakeOfficeState &state) : m_state(state) { m_state.delivering = true; }
    ~DeliveryGuard() { m_state.delivering = false; }
    DeliveryGuard(const DeliveryGuard &) = delete;
    DeliveryGuard &operator=(const DeliveryGuard &) = delete;

private:
    FakeOfficeState &m_state;
};

// Turns the use of a handle kept after Slide.Delete into an automation error. The test is on the
// node's flag, so it works for handles made before the deletion too.
void requireLive(const FakePageNode &page)
{
    if (page.deleted)
        fail(AutomationError::Failed, QStringLiteral("The slide was deleted."));
}

// Only the one older version string is refused; a state with another version counts as the newer
// model. The error code is MemberNotFound, so a caller can tell an absent member from a call that
// failed.
void requireNewerModel(const FakeOfficeState &state, const char *member)
{
    if (state.version == QLatin1String(kVersionOlder))
        fail(AutomationError::MemberNotFound, QStringLiteral("Unknown member %1.").arg(QLatin1String(member)));
}

// ---- shapes ----

class OLEFormatHandle : public NodeHandle<OLEFormat, FakeShapeNode>
{
public:
    using NodeHandle::NodeHandle;
    QString ProgID() override
    {
        m_state->enter("OLEFormat", m_node->label, "ProgID");
        return m_node->data.progId;
    }
};

// Does not use NodeHandle, because a shape has one node but may have several actions. Identity is
// the shape together with the index; by node alone, two actions of one shape would compare as
// equal.
class ActionSettingHandle : public ActionSetting
{
public:
    ActionSettingHandle(StatePtr state, ShapeNodePtr shape, int index)
        : m_state(std::move(state)), m_shape(std::move(shape)), m_index(index) {}
    bool IsSameObject(const Object &other) const override
    {
        const auto *that = dynamic_cast<const ActionSettingHandle *>(&other);
        return that && that->m_shape == m_shape && that->m_index == m_index;
    }
    void SetAction(int action) override
    {
        // The label counts from 1, as callers of Item do: Item(2) stores index 1 here and is
        // logged with #2.
        const QString label = QStringLiteral("%1#%2").arg(m_shape->label).arg(m_index + 1);
        m_state->enter("ActionSetting", label, "SetAction");
        // Item checked the range when it made this handle, but the list is read afresh here and
        // may have become shorter since then.
        if (m_index >= m_shape->data.actions.size())
            fail(AutomationError::BadIndex, QStringLiteral("The action is gone."));
        m_shape->data.actions[m_index] = action;
        m_state->log(QStringLiteral("ActionSetting[%1].Action=%2").arg(label).arg(action));
    }

private:
    StatePtr m_state;
    ShapeNodePtr m_shape;
    int m_index;
};

class ActionSettingsHandle : public NodeHandle<ActionSettings, FakeShapeNode>
{
public:
    using NodeHandle::NodeHandle;
    int Count() override
    {
        m_state->enter("ActionSettings", m_node->label, "Count");
        return int(m_node->data.actions.size());
    }
    ActionSettingPtr Item(int index) override
    {
        m_state->enter("ActionSettings", m_node->label, "Item");
        // Indexes are 1-based as in the object model, so 0 is an error and Count itself is valid.
        // The handle gets the 0-based position.
        if (index < 1 || index > m_node->data.actions.size())
            fail(AutomationError::BadIndex, QStringLiteral("No action %1.").arg(index));
        return std::make_shared<ActionSettingHandle>(m_state, m_node, index - 1);
    }
};

class AnimationSettingsHandle : public NodeHandle<AnimationSettings, FakeShapeNode>
{
public:
    using NodeHandle::NodeHandle;

    int EntryEffect() override { return get("EntryEffect", m_node->data.entryEffect); }
    // Two names are passed: enter gets the method name, while the log line carries the property
    // name, as in AnimationSettings[label].EntryEffect=value. Code that compares log lines has to
    // look for the property form.
    void SetEntryEffect(int v) override { set("SetEntryEffect", "EntryEffect", m_node->data.entryEffect, v); }
    int AfterEffect() override { return get("AfterEffect", m_node->data.afterEffect); }
    void SetAfterEffect(int v) override { set("SetAfterEffect", "AfterEffect", m_node->data.afterEffect, v); }
    int AnimationOrder() override { return get("AnimationOrder", m_node->data.animationOrder); }
    void SetAnimationOrder(int v) override { set("SetAnimationOrder", "AnimationOrder", m_node->data.animationOrder, v); }
    void SetAdvanceMode(int v) override { set("SetAdvanceMode", "AdvanceMode", m_node->data.advanceMode, v); }
    // Written out in full because set takes its field as a reference to int, which cannot bind to
    // a double.
    void SetAdvanceTime(double v) override
    {
        m_state->enter("AnimationSettings", m_node->label, "SetAdvanceTime");
        m_node->data.advanceTime = v;
        m_state->log(QStringLiteral("AnimationSettings[%1].AdvanceTime=%2").arg(m_node->label, num(v)));
    }
    int TextLevelEffect() override { return get("TextLevelEffect", m_node->data.textLevelEffect); }
    void SetTextLevelEffect(int v) override { set("SetTextLevelEffect", "TextLevelEffect", m_node->data.textLevelEffect, v); }
    int TextUnitEffect() override { return get("TextUnitEffect", m_node->data.textUnitEffect); }
    void SetTextUnitEffect(int v) override { set("SetTextUnitEffect", "TextUnitEffect", m_node->data.textUnitEffect, v); }
    int Animate() override { return get("Animate", m_node->data.animate); }
    void SetAnimate(int v) override { set("SetAnimate", "Animate", m_node->data.animate, v); }

private:
    // Reading a property passes through enter but adds no property line of its own, so those log
    // lines show changes only.
    int get(const char *method, int value)
    {
        m_state->enter("AnimationSettings", m_node->label, method);
        return value;
    }
    // Enter comes first: if it throws, neither the field nor the log changes, and the call leaves
    // no half-made effect. The field is a reference into the shared node, so other handles on the
    // same shape see the new value at once.
    void set(const char *method, const char *property, int &field, int value)
    {
        m_state->enter("AnimationSettings", m_node->label, method);
        field = value;
        m_state->log(QStringLiteral("AnimationSettings[%1].%2=%3")
                         .arg(m_node->label, QLatin1String(property)).arg(value));
    }
};

// A shape handle knows its node but not the page. Whether the slide still exists is checked where
// the shape is fetched, in Shapes, and not again in the calls on the shape.
class ShapeHandle : public NodeHandle<Shape, FakeShapeNode>
{
public:
    using NodeHandle::NodeHandle;
    OLEFormatPtr OLEFormat() override
    {
        m_state->enter("Shape", m_node->label, "OLEFormat");
        // The type is checked when the OLEFormat object is asked for and not when ProgID is read.
        // A caller that probes an ordinary shape must therefore expect the error from this call.
        if (m_node->data.type != kShapeTypeEmbeddedOle)
            fail(AutomationError::Failed, QStringLiteral("%1 is no OLE object.").arg(m_node->label));
        return std::make_shared<OLEFormatHandle>(m_state, m_node);
    }
    AnimationSettingsPtr AnimationSettings() override
    {
        m_state->enter("Shape", m_node->label, "AnimationSettings");
        return std::make_shared<AnimationSettingsHandle>(m_state, m_node);
    }
    ActionSettingsPtr ActionSettings() override
    {
        m_state->enter("Shape", m_node->label, "ActionSettings");
        return std::make_shared<ActionSettingsHandle>(m_state, m_node);
    }
    QString Name() override
    {
        m_state->enter("Shape", m_node->label, "Name");
        return m_node->data.name;
    }
    int Type() override
    {
        m_state->enter("Shape", m_node->label, "Type");
        return m_node->data.type;
    }
};

class ShapesHandle : public NodeHandle<Shapes, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    int Count() override
    {
        m_state->enter("Shapes", m_node->label(), "Count");
        // Looked up after enter and before the list is touched: a Shapes handle fetched earlier
        // stops working once its slide is deleted, although the node still holds its shapes.
        requireLive(*m_node);
        return int(m_node->shapes.size());
    }
    ShapePtr Item(int index) override
    {
        m_state->enter("Shapes", m_node->label(), "Item");
        requireLive(*m_node);
        if (index < 1 || index > m_node->shapes.size())
            fail(AutomationError::BadIndex, QStringLiteral("No shape %1 on %2.").arg(index).arg(m_node->label()));
        // The new handle views the stored node and copies nothing, so two calls with the same
        // index give objects that IsSameObject treats as one.
        return std::make_shared<ShapeHandle>(m_state, m_node->shapes.at(index - 1));
    }
};

ShapesPtr makeShapes(const StatePtr &state, const PageNodePtr &page)
{
    return std::make_shared<ShapesHandle>(state, page);
}

// ---- timeline ----

class EffectParametersHandle : public NodeHandle<EffectParameters, FakeEffectNode>
{
public:
    using NodeHandle::NodeHandle;
    void SetDirection(int direction) override
    {
        m_state->enter("EffectParameters", m_node->label, "SetDirection");
        m_node->data.direction = direction;
        m_state->log(QStringLiteral("EffectParameters[%1].Direction=%2").arg(m_node->label).arg(direction));
    }
};

class EffectHandle : public NodeHandle<Effect, FakeEffectNode>
{
public:
    // The page is kept beside the effect because the effect node has no link back to it. Delete
    // needs the page's list, and Shape needs the page's shapes.
    EffectHandle(StatePtr state, EffectNodePtr node, PageNodePtr page)
        : NodeHandle(std::move(state), std::move(node)), m_page(std::move(page)) {}

    ShapePtr Shape() override
    {
        enter("Shape");
        // The effect stores only a shape name, so the shape is looked up on the same page at the
        // time of the call. If two shapes share the name, the first in page order is returned; if
        // none has it, the call fails.
        for (const ShapeNodePtr &shape : std::as_const(m_page->shapes)) {
            if (shape->data.name == m_node->data.shape)
                return std::make_shared<ShapeHandle>(m_state, shape);
        }
        fail(AutomationError::Failed, QStringLiteral("The effect's shape %1 is missing.").arg(m_node->label));
    }
    void Delete() override
    {
        enter("Delete");
        // Only the effect goes; its shape stays on the page. Later effects move up by one, so
        // after deleting Item(1) of three the former second is Item(1). A loop that deletes by
        // index has to run from the end or stay at the same index.
        m_page->effects.removeOne(m_node);
        m_state->log(QStringLiteral("Effect[%1].Delete()").arg(m_node->label));
    }
    int EffectType() override
    {
        enter("EffectType");
        return m_node->data.effectType;
    }
    void SetEffectType(int type) override
    {
        enter("SetEffectType");
        m_node->data.effectType = type;
        m_state->log(QStringLiteral("Effect[%1].EffectType=%2").arg(m_node->label).arg(type));
    }
    EffectParametersPtr EffectParameters() override
    {
        enter("EffectParameters");
        return std::make_shared<EffectParametersHandle>(m_state, m_node);
    }
    int Exit() override
    {
        enter("Exit");
        return m_node->data.exit;
    }

private:
    // Hides the state's enter behind checks shared by the methods of this class. The page must be
    // live and must still contain this effect, so a second handle on an effect deleted through the
    // first one fails as well.
    void enter(const char *method)
    {
        m_state->enter("Effect", m_node->label, method);
        requireLive(*m_page);
        if (!m_page->effects.contains(m_node))
            fail(AutomationError::Failed, QStringLiteral("The effect %1 was deleted.").arg(m_node->label));
    }
    PageNodePtr m_page;
};

class SequenceHandle : public NodeHandle<Sequence, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    int Count() override
    {
        m_state->enter("Sequence", m_node->label(), "Count");
        requireLive(*m_node);
        return int(m_node->effects.size());
    }
    EffectPtr Item(int index) override
    {
        m_state->enter("Sequence", m_node->label(), "Item");
        requireLive(*m_node);
        if (index < 1 || index > m_node->effects.size())
            fail(AutomationError::BadIndex, QStringLiteral("No effect %1 on %2.").arg(index).arg(m_node->label()));
        return std::make_shared<EffectHandle>(m_state, m_node->effects.at(index - 1), m_node);
    }
    // Works in two steps: find the page's own node for the given shape, then take the first effect
    // in sequence order that names it.
    EffectPtr FindFirstAnimationFor(const ShapePtr &shape) override
    {
        m_state->enter("Sequence", m_node->label(), "FindFirstAnimationFor");
        requireLive(*m_node);
        for (const ShapeNodePtr &node : std::as_const(m_node->shapes)) {
            // The Shape interface gives no access to its node, so each candidate is wrapped in a
            // temporary handle and compared by identity. A shape of the same name from another
            // slide is not accepted, which a comparison by name would allow.
            if (!SameObject(shape, ShapePtr(std::make_shared<ShapeHandle>(m_state, node))))
                continue;
            for (const EffectNodePtr &effect : std::as_const(m_node->effects)) {
                if (effect->data.shape == node->data.name)
                    return std::make_shared<EffectHandle>(m_state, effect, m_node);
            }
        }
        // Reached in two cases that the caller cannot tell apart: the shape belongs to another
        // page, or it is on this page but has no effect. In both the result is an exception and
        // not a null pointer.
        fail(AutomationError::Failed, QStringLiteral("No effect for that shape on %1.").arg(m_node->label()));
    }
};

class TimeLineHandle : public NodeHandle<TimeLine, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    SequencePtr MainSequence() override
    {
        m_state->enter("TimeLine", m_node->label(), "MainSequence");
        // Timeline and sequence are both views of the page node, whose single effect list is the
        // main sequence. No state is held between the two.
        return std::make_shared<SequenceHandle>(m_state, m_node);
    }
};

TimeLinePtr makeTimeLine(const StatePtr &state, const PageNodePtr &page)
{
    return std::make_shared<TimeLineHandle>(state, page);
}

// ---- slides ----

class MasterHandle : public NodeHandle<Master, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    ShapesPtr Shapes() override
    {
        m_state->enter("Master", QString(), "Shapes");
        return makeShapes(m_state, m_node);
    }
    // Only the timeline depends on the version; the master's shapes above can be read under the
    // older model too.
    TimeLinePtr TimeLine() override
    {
        m_state->enter("Master", QString(), "TimeLine");
        requireNewerModel(*m_state, "TimeLine");
        return makeTimeLine(m_state, m_node);
    }
};

class DesignHandle : public NodeHandle<Design, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    // Views the same page node as Slide.Master does, so the masters reached by the two routes
    // compare as the same object and a change made through one is seen through the other.
    MasterPtr SlideMaster() override
    {
        m_state->enter("Design", QString(), "SlideMaster");
        return std::make_shared<MasterHandle>(m_state, m_node);
    }
};

class SlideShowTransitionHandle : public NodeHandle<SlideShowTransition, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    void SetAdvanceOnClick(int v) override { set("SetAdvanceOnClick", "AdvanceOnClick", m_node->data.advanceOnClick, v); }
    void SetAdvanceOnTime(int v) override { set("SetAdvanceOnTime", "AdvanceOnTime", m_node->data.advanceOnTime, v); }
    // Separate from set for the same reason as in AnimationSettings: the field is a double.
    void SetAdvanceTime(double seconds) override
    {
        enter("SetAdvanceTime");
        m_node->data.advanceTime = seconds;
        m_state->log(QStringLiteral("SlideShowTransition[%1].AdvanceTime=%2").arg(m_node->label(), num(seconds)));
    }
    int EntryEffect() override
    {
        enter("EntryEffect");
        return m_node->data.transition;
    }
    // The property is called EntryEffect here too, but it is stored in the slide's transition
    // field. It is independent of the entryEffect of the shapes on the slide.
    void SetEntryEffect(int v) override { set("SetEntryEffect", "EntryEffect", m_node->data.transition, v); }
    int Hidden() override
    {
        enter("Hidden");
        return m_node->data.hidden;
    }

private:
    // Includes the check for a deleted slide, so a transition object kept from before the deletion
    // can neither be read nor changed afterwards.
    void enter(const char *method)
    {
        m_state->enter("SlideShowTransition", m_node->label(), method);
        requireLive(*m_node);
    }
    void set(const char *method, const char *property, int &field, int value)
    {
        enter(method);
        field = value;
        m_state->log(QStringLiteral("SlideShowTransition[%1].%2=%3")
                         .arg(m_node->label(), QLatin1String(property)).arg(value));
    }
};

class SlideHandle : public NodeHandle<Slide, FakePageNode>
{
public:
    using NodeHandle::NodeHandle;
    PresentationPtr Parent() override
    {
        enter("Parent");
        // A page node has no link to its deck, so the parent is made from the deck the state holds
        // at the time of the call.
        return makePresentation(m_state);
    }
    ShapesPtr Shapes() override
    {
        enter("Shapes");
        return makeShapes(m_state, m_node);
    }
    SlideShowTransitionPtr SlideShowTransition() override
    {
        enter("SlideShowTransition");
        return std::make_shared<SlideShowTransitionHandle>(m_state, m_node);
    }
    QString Name() override
    {
        enter("Name");
        return m_node->data.name;
    }
    int SlideID() override
    {
        enter("SlideID");
        return m_node->data.slideId;
    }
    void Delete() override
    {
        // Checks that the slide is live first, so a second Delete fails before it can change the
        // list or the log.
        enter("Delete");
        // Removal from the deck renumbers the slides behind it, while their ids stay. The flag set
        // next is what tells existing handles on this page that it is gone; without it they would
        // go on answering.
        m_state->requireDeck()->slides.removeOne(m_node);
        m_node->deleted = true;
        m_state->log(QStringLiteral("Slide[%1].Delete()").arg(m_node->label()));
    }
    int SlideIndex() override
    {
        enter("SlideIndex");
        // Computed from the list on each call, so it follows deletions: after slide 1 of 3 is
        // deleted, the former slide 3 reports 2. A page that the current deck does not contain
        // gives -1 + 1 = 0.
        return int(m_state->requireDeck()->slides.indexOf(m_node)) + 1;
    }
    MasterPtr Master() override
    {
        enter("Master");
        return std::make_shared<MasterHandle>(m_state, m_state->requireDeck()->master);
    }
    void Export(const QString &fileName, const QString &filterName, int width, int height) override
    {
        enter("Export");
        // Logged before the arguments are checked, so a refused export also appears in the log
        // with the values it was given.
        m_state->log(QStringLiteral("Slide[%1].Export(%2,%3,%4,%5)")
                         .arg(m_node->label(), fileName, filterName).arg(width).arg(height));
        if (filterName.compare(QLatin1String(kExportFilterBmp), Qt::CaseInsensitive) != 0)
            fail(AutomationError::Failed, QStringLiteral("Unknown export filter %1.").arg(filterName));
        if (width <= 0 || height <= 0)
            fail(AutomationError::Failed, QStringLiteral("Bad export size %1 x %2.").arg(width).arg(height));
        // The export shows the slide as it looks at the end of its animations. With three builds
        // of which step 2 is silent, the list is 1 and 3. A running show collects its drawn steps
        // by the same rule, so a grab after the last build matches an export of equal size if the
        // number of builds has not changed in between.
        QList<int> steps;
        const int builds = m_state->buildsOf(*m_node);
        for (int step = 1; step <= builds; ++step) {
            if (!m_node->data.silentBuilds.contains(step))
                steps << step;
        }
        const QImage picture = FakeOffice::slidePicture(m_node->data.slideId, steps, QSize(width, height));
        // QImage::save reports an unwritable path by returning false, which is turned into an
        // exception here because Export has no return value.
        if (!picture.save(fileName, "BMP"))
            fail(AutomationError::Failed, QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(fileName)));
    }
    DesignPtr Design() override
    {
        enter("Design");
        requireNewerModel(*m_state, "Design");
        return std::make_shared<DesignHandle>(m_state, m_state->requireDeck()->master);
    }
    TimeLinePtr TimeLine() override
    {
        enter("TimeLine");
        requireNewerModel(*m_state, "TimeLine");
        return makeTimeLine(m_state, m_node);
    }

private:
    void enter(const char *method)
    {
        m_state->enter("Slide", m_node->label(), method);
        requireLive(*m_node);
    }
};

SlidePtr makeSlide(const StatePtr &state, const PageNodePtr &page)
{
    return std::make_shared<SlideHandle>(state, page);
}

class SlidesHandle : public NodeHandle<Slides, FakeDeckNode>
{
public:
    using NodeHandle::NodeHandle;
    int Count() override
    {
        m_state->enter("Slides", QString(), "Count");
        // Hidden slides are counted and can be fetched by index; deleted ones are no longer in the
        // list.
        return int(m_node->slides.size());
    }
    SlidePtr Item(int index) override
    {
        m_state->enter("Slides", QString(), "Item");
        if (index < 1 || index > m_node->slides.size())
            fail(AutomationError::BadIndex, QStringLiteral("No slide %1.").arg(index));
        return makeSlide(m_state, m_node->slides.at(index - 1));
    }
    SlidePtr FindBySlideID(int slideId) override
    {
        m_state->enter("Slides", QString(), "FindBySlideID");
        // Searches by id, which stays the same when slides before it are deleted, whereas an index
        // shifts. With duplicate ids the first slide in deck order is found.
        for (const PageNodePtr &page : std::as_const(m_node->slides)) {
            if (page->data.slideId == slideId)
                return makeSlide(m_state, page);
        }
        fail(AutomationError::BadIndex, QStringLiteral("No slide with id %1.").arg(slideId));
    }
};

class PageSetupHandle : public NodeHandle<PageSetup, FakeDeckNode>
{
public:
    using NodeHandle::NodeHandle;
    double SlideHeight() override
    {
        m_state->enter("PageSetup", QString(), "SlideHeight");
        return m_node->settings.slideHeight;
    }
    double SlideWidth() override
    {
        m_state->enter("PageSetup", QString(), "SlideWidth");
        return m_node->settings.slideWidth;
    }
};

// ---- the show ----

class SlideShowViewHandle : public NodeHandle<SlideShowView, FakeOfficeState>
{
public:
    using NodeHandle::NodeHandle;
    SlidePtr Slide() override
    {
        m_state->enter("SlideShowView", QString(), "Slide");
        // Starting a show clears the shown page, and the first NextSlide event sets it. Between
        // the two, as in a SlideShowBegin handler, a show is running but this call still fails.
        if (!m_state->showRunning || !m_state->shownPage)
            fail(AutomationError::Failed, QStringLiteral("No slide is being shown."));
        return makeSlide(m_state, m_state->shownPage);
    }
    void Exit() override
    {
        m_state->enter("SlideShowView", QString(), "Exit");
        if (!m_state->showRunning)
            fail(AutomationError::Failed, QStringLiteral("No show is running."));
        m_state->log(QStringLiteral("SlideShowView.Exit()"));
        // The show ends where it stands: the next event is its end.
        m_state->endAfter = m_state->delivered;
    }
};

class SlideShowWindowHandle : public NodeHandle<SlideShowWindow, FakeOfficeState>
{
public:
    using NodeHandle::NodeHandle;
    SlideShowViewPtr View() override
    {
        enter("View");
        // There is one show and one window, so neither has a node of its own: the state is passed
        // both as the shared state and as the node to view.
        return std::make_shared<SlideShowViewHandle>(m_state, m_state);
    }
    void SetLeft(double points) override { place("SetLeft", "Left", points); }
    void SetTop(double points) override { place("SetTop", "Top", points); }
    void SetWidth(double points) override { place("SetWidth", "Width", points); }
    void SetHeight(double points) override { place("SetHeight", "Height", points); }
    QSize ScreenSize() override
    {
        enter("ScreenSize");
        return m_state->screen;
    }
    int LogPixelsX() override
    {
        enter("LogPixelsX");
        return m_state->logPixels;
    }
    int LogPixelsY() override
    {
        enter("LogPixelsY");
        return m_state->logPixels;
    }
    // Reports failure through its result and not by an exception, whether no show is running, the
    // window is missing or a failure was arranged for this method. The attempt is logged in these
    // cases too.
    bool BringToFront() override
    {
        enter("BringToFront");
        m_state->log(QStringLiteral("SlideShowWindow.BringToFront()"));
        return m_state->showRunning && !m_state->windowMissing
               && !m_state->shouldFail("SlideShowWindow", QString(), "BringToFront");
    }
    QImage GrabClientArea(int width, int height) override
    {
        enter("GrabClientArea");
        // The failure cases give a null image, so the caller has to test the result before using
        // it.
        if (!m_state->showRunning || m_state->windowMissing || width <= 0 || height <= 0
            || m_state->shouldFail("SlideShowWindow", QString(), "GrabClientArea"))
            return QImage();
        // Before the first slide event there is no shown page, and the picture is drawn for id 0
        // with no steps.
        const int slideId = m_state->shownPage ? m_state->shownPage->data.slideId : 0;
        return FakeOffice::slidePicture(slideId, m_state->drawnSteps, QSize(width, height));
    }

private:
    void enter(const char *method) { m_state->enter("SlideShowWindow", QString(), method); }
    // Changes one edge or dimension at a time, as the four setters are separate calls, and logs
    // the value in points as given.
    void place(const char *method, const char *property, double points)
    {
        enter(method);
        // Left and top are moved, not set: moveLeft keeps the width, while setLeft would keep the
        // right edge and alter the width. The four setters can therefore be called in whichever
        // order and end at the same rectangle.
        QRectF &r = m_state->windowPoints;
        if (qstrcmp(property, "Left") == 0)
            r.moveLeft(points);
        else if (qstrcmp(property, "Top") == 0)
            r.moveTop(points);
        else if (qstrcmp(property, "Width") == 0)
            r.setWidth(points);
        else
            r.setHeight(points);
        m_state->log(QStringLiteral("SlideShowWindow.%1=%2").arg(QLatin1String(property), num(points)));
    }
};

class SlideShowSettingsHandle : public NodeHandle<SlideShowSettings, FakeDeckNode>
{
public:
    using NodeHandle::NodeHandle;
    int StartingSlide() override { return get("StartingSlide", m_node->settings.startingSlide); }
    int EndingSlide() override { return get("EndingSlide", m_node->settings.endingSlide); }
    void SetAdvanceMode(int v) override { set("SetAdvanceMode", "AdvanceMode", m_node->settings.advanceMode, v); }
    void SetLoopUntilStopped(int v) override { set("SetLoopUntilStopped", "LoopUntilStopped", m_node->settings.loopUntilStopped, v); }
    void SetShowType(int v) override { set("SetShowType", "ShowType", m_node->settings.showType, v); }
    void SetShowWithNarration(int v) override { set("SetShowWithNarration", "ShowWithNarration", m_node->settings.showWithNarration, v); }
    int RangeType() override { return get("RangeType", m_node->settings.rangeType); }
    void SetRangeType(int v) override { set("SetRangeType", "RangeType", m_node->settings.rangeType, v); }

    // Lays out the whole show as a list of events but delivers only SlideShowBegin. The remaining
    // events wait in pending, and each call of ProcessEvents hands out one of them.
    SlideShowWindowPtr Run() override
    {
        m_state->enter("SlideShowSettings", QString(), "Run");
        m_state->log(QStringLiteral("SlideShowSettings.Run()"));
        if (m_state->showRunning)
            fail(AutomationError::Failed, QStringLiteral("A show is already running."));

        const FakeDeck &settings = m_node->settings;
        const int count = int(m_node->slides.size());
        // Starting and ending slide count only when the range type asks for them, and are then cut
        // to the deck: 0 to 9 in a deck of five plays 1 to 5. If the start lies behind the end,
        // the loop adds nothing.
        int first = 1;
        int last = count;
        if (settings.rangeType == kRangeSlideRange) {
            first = qMax(1, settings.startingSlide);
            last = qMin(count, settings.endingSlide);
        }
        QList<FakeShowEvent> script;
        for (int index = first; index <= last; ++index) {
            const PageNodePtr &page = m_node->slides.at(index - 1);
            // A hidden slide is skipped but keeps its number: a range of 2 to 4 with slide 3
            // hidden plays 2 and 4.
            if (page->data.hidden == kTrue)
                continue;
            script.append({FakeShowEvent::NextSlide, page, 0});
            // The number of builds is fixed at this moment, so animations changed later do not
            // alter this show. A slide with two builds adds NextSlide, NextBuild 1 and NextBuild
            // 2.
            const int builds = m_state->buildsOf(*page);
            for (int step = 1; step <= builds; ++step)
                script.append({FakeShowEvent::NextBuild, page, step});
        }
        // Added even when no slide qualifies, so an empty show still reports its end.
        script.append({FakeShowEvent::End, nullptr, 0});

        // The show state is complete before the sinks are called, because a handler may use the
        // window it receives straight away. Leftovers of an earlier show, such as its page and
        // drawn steps, are cleared here too.
        m_state->pending = script;
        m_state->delivered = 0;
        m_state->shownPage.reset();
        m_state->drawnSteps.clear();
        m_state->showRunning = true;
        auto window = std::make_shared<SlideShowWindowHandle>(m_state, m_state);
        m_state->events << QStringLiteral("SlideShowBegin");
        const DeliveryGuard delivering(*m_state);
        // The loop runs over a copy, so a handler may call Advise or Unadvise without disturbing
        // it. Such a change takes effect from the next event on.
        const auto sinks = m_state->sinks;
        for (ApplicationEvents *sink : sinks)
            sink->SlideShowBegin(window);
        return window;
    }

private:
    int get(const char *method, int value)
    {
        m_state->enter("SlideShowSettings", QString(), method);
        return value;
    }
    void set(const char *method, const char *property, int &field, int value)
    {
        m_state->enter("SlideShowSettings", QString(), method);
        field = value;
        m_state->log(QStringLiteral("SlideShowSettings.%1=%2").arg(QLatin1String(property)).arg(value));
    }
};

class PresentationHandle : public NodeHandle<Presentation, FakeDeckNode>
{
public:
    using NodeHandle::NodeHandle;
    SlidesPtr Slides() override
    {
        m_state->enter("Presentation", QString(), "Slides");
        return std::make_shared<SlidesHandle>(m_state, m_node);
    }
    PageSetupPtr PageSetup() override
    {
        m_state->enter("Presentation", QString(), "PageSetup");
        return std::make_shared<PageSetupHandle>(m_state, m_node);
    }
    SlideShowSettingsPtr SlideShowSettings() override
    {
        m_state->enter("Presentation", QString(), "SlideShowSettings");
        return std::make_shared<SlideShowSettingsHandle>(m_state, m_node);
    }
};

PresentationPtr makePresentation(const StatePtr &state)
{
    // The handle is bound to the deck that is current now. When another file is opened later, this
    // handle goes on viewing its own deck, while a new one views the new deck.
    return std::make_shared<PresentationHandle>(state, state->requireDeck());
}

// ---- application ----

std::shared_ptr<FakePageNode> makePage(const automation::FakeSlide &slide, bool isMaster,
                                       const QList<automation::FakeShape> &shapes,
                                       const QList<automation::FakeEffect> &effects)
{
    auto page = std::make_shared<FakePageNode>();
    page->data = slide;
    // Shapes and effects live in nodes of their own so that handles can share them. The plain
    // lists are emptied so that no second copy can go out of step with the nodes.
    page->data.shapes.clear();
    page->data.effects.clear();
    page->isMaster = isMaster;
    // Taken once and built into the labels of the shapes and effects below: owner S1 and shape
    // Title give S1/Title.
    const QString owner = page->label();
    for (const automation::FakeShape &shape : shapes)
        page->shapes << std::make_shared<FakeShapeNode>(FakeShapeNode{shape, owner + QLatin1Char('/') + shape.name});
    for (const automation::FakeEffect &effect : effects)
        page->effects << std::make_shared<FakeEffectNode>(FakeEffectNode{effect, owner + QLatin1Char('/') + effect.shape});
    return page;
}

class PresentationsHandle : public NodeHandle<Presentations, FakeOfficeState>
{
public:
    using NodeHandle::NodeHandle;
    int Count() override
    {
        m_state->enter("Presentations", QString(), "Count");
        return m_state->openPresentations;
    }
    PresentationPtr Open(const QString &fileName, int readOnly, int untitled, int withWindow) override
    {
        m_state->enter("Presentations", QString(), "Open");
        m_state->log(QStringLiteral("Presentations.Open(%1,%2,%3,%4)")
                         .arg(fileName).arg(readOnly).arg(untitled).arg(withWindow));
        // The name must equal the registered key as text; nothing is read from disk. Native
        // separators are used only in the error message, so a key written with them is a different
        // key.
        const auto found = m_state->registered.constFind(fileName);
        if (found == m_state->registered.constEnd())
            fail(AutomationError::OpenFailed, QStringLiteral("Cannot open %1.").arg(QDir::toNativeSeparators(fileName)));

        auto deck = std::make_shared<FakeDeckNode>();
        // A copy, so changes made through the handles leave the registered deck as it was and
        // opening the file again starts afresh. The lists are cleared in the copy only; the loops
        // below still read them from the registered deck.
        deck->settings = *found;
        deck->settings.slides.clear();
        deck->settings.masterShapes.clear();
        deck->settings.masterEffects.clear();
        // Replaces the marker by a real number, so a deck of five slides reports 5 as its ending
        // slide and callers do not meet a negative value.
        if (deck->settings.endingSlide < 0)
            deck->settings.endingSlide = int(found->slides.size());
        automation::FakeSlide masterSlide;
        masterSlide.name = QStringLiteral("master");
        deck->master = makePage(masterSlide, true, found->masterShapes, found->masterEffects);
        // Free ids continue behind the highest used so far: given 0, 0, 300, 0 the slides get 256,
        // 257, 300 and 301. Ids set by the test are taken as they are, without a check for
        // duplicates.
        int nextId = 256;
        for (const automation::FakeSlide &slide : found->slides) {
            auto page = makePage(slide, false, slide.shapes, slide.effects);
            if (page->data.slideId == 0)
                page->data.slideId = nextId;
            nextId = qMax(nextId, page->data.slideId) + 1;
            deck->slides << page;
        }
        // The new deck takes the place of the current one only after it is complete. A failed
        // lookup throws earlier and changes neither the deck nor the count.
        m_state->deck = deck;
        ++m_state->openPresentations;
        return makePresentation(m_state);
    }
};

class ApplicationHandle : public NodeHandle<Application, FakeOfficeState>
{
public:
    using NodeHandle::NodeHandle;
    PresentationsPtr Presentations() override
    {
        m_state->enter("Application", QString(), "Presentations");
        return std::make_shared<PresentationsHandle>(m_state, m_state);
    }
    QString Build() override
    {
        m_state->enter("Application", QString(), "Build");
        return m_state->build;
    }
    QString Version() override
    {
        m_state->enter("Application", QString(), "Version");
        return m_state->version;
    }
    void Quit() override
    {
        m_state->enter("Application", QString(), "Quit");
        m_state->log(QStringLiteral("Application.Quit()"));
        m_state->quit = true;
        // Stops the show without an end event: ProcessEvents returns early when no show is
        // running, so the sinks do not hear SlideShowEnd after a Quit.
        m_state->showRunning = false;
    }
    int Advise(ApplicationEvents *sink) override
    {
        m_state->enter("Application", QString(), "Advise");
        if (!sink)
            fail(AutomationError::EventsUnavailable, QStringLiteral("No sink."));
        const int cookie = m_state->nextCookie++;
        // The sink is kept as a plain pointer and not owned. It must stay alive until Unadvise is
        // called with this cookie, since a later event calls it.
        m_state->sinks.insert(cookie, sink);
        m_state->log(QStringLiteral("Application.Advise()"));
        return cookie;
    }
    void Unadvise(int cookie) override
    {
        m_state->enter("Application", QString(), "Unadvise");
        // Removing an unknown cookie changes nothing and is no error, but the call is logged all
        // the same.
        m_state->sinks.remove(cookie);
        m_state->log(QStringLiteral("Application.Unadvise()"));
    }
    // Delivers at most one event and does not wait, so the time limit is ignored and a test steps
    // through a show call by call. The sinks run inside this call, and what they throw reaches the
    // caller.
    void ProcessEvents(int /*maxMs*/) override
    {
        m_state->enter("Application", QString(), "ProcessEvents");
        // A real show cannot move on while a handler blocks it; pumping from a handler would
        // nest events the program never nests.
        if (m_state->delivering)
            fail(AutomationError::Failed, QStringLiteral("ProcessEvents was called from an event handler."));
        // Calling this without a show is allowed and does nothing, so a caller may pump once more
        // after the end.
        if (!m_state->showRunning)
            return;
        // A negative loseAfter means the program is not lost. With 2, two events arrive and the
        // third call throws. The state is marked before the throw, so whoever catches it finds the
        // show already stopped.
        if (m_state->loseAfter >= 0 && m_state->delivered >= m_state->loseAfter) {
            m_state->lost = true;
            m_state->showRunning = false;
            throw ApplicationLostError(QStringLiteral("The presentation program stopped answering."));
        }
        // The end is the default, used when the script has run out or endAfter is reached. With
        // endAfter 2 the third call ends the show, whatever is still pending.
        FakeShowEvent event{FakeShowEvent::End, nullptr, 0};
        if (m_state->endAfter < 0 || m_state->delivered < m_state->endAfter) {
            if (!m_state->pending.isEmpty())
                event = m_state->pending.takeFirst();
        }
        // Counted before the sinks run, so an Exit called from a handler sees the current event as
        // delivered and the very next one is the end.
        ++m_state->delivered;

        const auto window = std::make_shared<SlideShowWindowHandle>(m_state, m_state);
        const auto sinks = m_state->sinks;
        const DeliveryGuard delivering(*m_state);
        switch (event.kind) {
        case FakeShowEvent::NextSlide:
            // Set before the sinks are called, so a handler that asks the view for its slide or
            // grabs the window gets the new slide. Steps drawn on the previous slide must not
            // carry over to it.
            m_state->shownPage = event.page;
            m_state->drawnSteps.clear();
            m_state->events << QStringLiteral("SlideShowNextSlide %1").arg(event.page->data.name);
            for (ApplicationEvents *sink : sinks)
                sink->SlideShowNextSlide(window);
            break;
        case FakeShowEvent::NextBuild:
            // A silent step is left out of the picture, but its event is still sent. A handler
            // that grabs the window then gets the same image as before the step.
            if (!event.page->data.silentBuilds.contains(event.step))
                m_state->drawnSteps << event.step;
            m_state->events << QStringLiteral("SlideShowNextBuild %1 %2").arg(event.page->data.name).arg(event.step);
            for (ApplicationEvents *sink : sinks)
                sink->SlideShowNextBuild(window);
            break;
        case FakeShowEvent::End: {
            // Events left over after an early end are dropped. The show counts as stopped before
            // the handlers run, so a grab made from an end handler returns a null image.
            m_state->pending.clear();
            m_state->showRunning = false;
            m_state->shownPage.reset();
            m_state->events << QStringLiteral("SlideShowEnd");
            // The end event passes the presentation where the others pass the window. The deck
            // stays open after the show, so a handler can go on working with it.
            const PresentationPtr presentation = makePresentation(m_state);
            for (ApplicationEvents *sink : sinks)
                sink->SlideShowEnd(presentation);
            break;
        }
        }
    }
};

} // namespace

// The state serves as shared state and as the viewed node. The handles share ownership of it with
// the caller, who can set failures before a run and read the log and events afterwards through the
// same pointer.
ApplicationPtr makeFakeApplication(const std::shared_ptr<FakeOfficeState> &state)
{
    return std::make_shared<ApplicationHandle>(state, state);
}

} // namespace automation
