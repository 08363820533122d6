// A slide, its master and its transition.
#include "effecttable.h"
#include "losession.h"

#include <com/sun/star/animations/TransitionType.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XExporter.hpp>
#include <com/sun/star/document/XFilter.hpp>
#include <com/sun/star/drawing/GraphicExportFilter.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPageTarget.hpp>
#include <com/sun/star/presentation/FadeEffect.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QUrl>

using namespace css;

namespace automation::lo {

namespace {

// Asks the document model anew on each call. UNO_QUERY_THROW raises if the model has no draw
// pages, so the returned reference comes from a successful query. Delete calls it from inside
// m_s->call.
uno::Reference<drawing::XDrawPages> pagesOf(const DocumentPtr &doc)
{
    uno::Reference<drawing::XDrawPagesSupplier> supplier(doc->model, uno::UNO_QUERY_THROW);
    return supplier->getDrawPages();
}

// A light handle on a master page. LoSlide::Master builds a new one on each call, so two handles
// on one master differ as C++ objects; identity() hands out the page itself for IsSameObject to
// compare by.
class LoMaster : public Master, public UnoIdentity
{
public:
    LoMaster(SessionPtr s, DocumentPtr d, uno::Reference<drawing::XDrawPage> page)
        : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)) {}
    uno::Reference<uno::XInterface> identity() const override { return m_page; }
    bool IsSameObject(const Object &o) const override { return sameUnoObject(this, o); }
    ShapesPtr Shapes() override
    {
        m_s->checkAlive();
        return makeShapes(m_s, m_d, m_page);
    }
    TimeLinePtr TimeLine() override
    {
        // The model check comes first, and nothing here stops the code below it, so it counts on
        // memberNotFound not returning.
        if (!m_s->newerModel())
            m_s->memberNotFound("Master.TimeLine");
        m_s->checkAlive();
        return makeTimeLine(m_s, m_d, m_page);
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    uno::Reference<drawing::XDrawPage> m_page;
};

// Holds a master that was already looked up when the design was made, so SlideMaster hands back
// the same object each time and needs no session.
class LoDesign : public Design
{
public:
    explicit LoDesign(MasterPtr master) : m_master(std::move(master)) {}
    MasterPtr SlideMaster() override { return m_master; }

private:
    MasterPtr m_master;
};

// Keeps no copy of the transition: the effect and the hidden state are read from and written to
// the page's properties on each call, so separate objects for one page see each other's changes.
class LoTransition : public SlideShowTransition
{
public:
    LoTransition(SessionPtr s, DocumentPtr d, uno::Reference<drawing::XDrawPage> page)
        : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)) {}

    // The show is stepped by the backend as fast as each step settles, so how an unattended
    // show would advance changes nothing on screen; the slide keeps advancing on click.
    void SetAdvanceOnClick(int) override { m_s->checkAlive(); }
    void SetAdvanceOnTime(int) override { m_s->checkAlive(); }
    void SetAdvanceTime(double) override { m_s->checkAlive(); }

    int EntryEffect() override
    {
        return m_s->call([&] {
            // These defaults matter: extracting with >>= leaves its target untouched when the
            // value is void or of another type, so a property without a usable value counts as 0,
            // or as forward for the direction.
            sal_Int16 type = 0, subtype = 0;
            sal_Bool forward = true;
            // The three in one call where the page takes several names at once (sorted, as
            // such a call wants them).
            uno::Reference<beans::XMultiPropertySet> multi(m_page, uno::UNO_QUERY);
            // Without this interface, or with an answer that isn't three values long, control
            // falls through to the single reads below, which give the same result in three calls.
            if (multi.is()) {
                uno::Sequence<OUString> names(3);
                names.getArray()[0] = "TransitionDirection";
                names.getArray()[1] = "TransitionSubtype";
                names.getArray()[2] = "TransitionType";
                const uno::Sequence<uno::Any> values = multi->getPropertyValues(names);
                if (values.getLength() == 3) {
                    // The values come back in the order of the names, so these indexes must change
                    // together with the list above: 0 is the direction, 1 the subtype, 2 the type.
                    values[0] >>= forward;
                    values[1] >>= subtype;
                    values[2] >>= type;
                    return EffectTable::transitionNumber(type, subtype, forward);
                }
            }
            uno::Reference<beans::XPropertySet> props(m_page, uno::UNO_QUERY_THROW);
            props->getPropertyValue("TransitionType") >>= type;
            props->getPropertyValue("TransitionSubtype") >>= subtype;
            props->getPropertyValue("TransitionDirection") >>= forward;
            return EffectTable::transitionNumber(type, subtype, forward);
        });
    }
    void SetEntryEffect(int effect) override
    {
        const EffectRow *row = EffectTable::byNumber(effect);
        // A negative transitionType marks a row that can't serve as a slide transition. Unknown
        // numbers and such rows are turned away before the office is called, so the page keeps its
        // present transition.
        if (!row || row->transitionType < 0)
            throw AutomationError(AutomationError::Failed,
                                  QStringLiteral("%1 is not a slide transition").arg(effect));
        m_s->call([&] {
            uno::Reference<beans::XPropertySet> props(m_page, uno::UNO_QUERY_THROW);
            // A row takes one of two routes: with a fadeEffect of 0 or more the single Effect
            // property is set, while a negative one means the transition is spelled out by type,
            // subtype and direction.
            if (row->fadeEffect >= 0) {
                props->setPropertyValue("Effect", uno::Any(presentation::FadeEffect(row->fadeEffect)));
            } else {
                props->setPropertyValue("TransitionType", uno::Any(sal_Int16(row->transitionType)));
                props->setPropertyValue("TransitionSubtype", uno::Any(sal_Int16(row->transitionSubtype)));
                props->setPropertyValue("TransitionDirection", uno::Any(sal_Bool(row->transitionForward)));
                // Colour 0 is black. Writing it here keeps a fade colour set earlier on the page
                // from carrying over.
                props->setPropertyValue("TransitionFadeColor", uno::Any(sal_Int32(0)));
            }
        });
    }
    int Hidden() override
    {
        return m_s->call([&] {
            uno::Reference<beans::XPropertySet> props(m_page, uno::UNO_QUERY_THROW);
            // The office stores the opposite sense, so the answer is inverted; starting from true
            // means a page with no usable value counts as not hidden.
            sal_Bool visible = true;
            props->getPropertyValue("Visible") >>= visible;
            return visible ? kFalse : kTrue;
        });
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    uno::Reference<drawing::XDrawPage> m_page;
};

class LoSlide : public Slide, public UnoIdentity
{
public:
    LoSlide(SessionPtr s, DocumentPtr d, uno::Reference<drawing::XDrawPage> page)
        : m_s(std::move(s)), m_d(std::move(d)), m_page(std::move(page)) {}
    uno::Reference<uno::XInterface> identity() const override { return m_page; }
    bool IsSameObject(const Object &o) const override { return sameUnoObject(this, o); }

    PresentationPtr Parent() override
    {
        m_s->checkAlive();
        return makePresentation(m_s, m_d);
    }
    ShapesPtr Shapes() override
    {
        m_s->checkAlive();
        return makeShapes(m_s, m_d, m_page);
    }
    SlideShowTransitionPtr SlideShowTransition() override
    {
        m_s->checkAlive();
        return std::make_shared<LoTransition>(m_s, m_d, m_page);
    }
    QString Name() override
    {
        return m_s->call([&] {
            uno::Reference<container::XNamed> named(m_page, uno::UNO_QUERY_THROW);
            return fromOU(named->getName());
        });
    }
    int SlideID() override
    {
        m_s->checkAlive();
        return slideIdOf(*m_d, m_page);
    }
    void Delete() override
    {
        // The office removes the page first. If that throws, forgetPage is skipped and the
        // document's own records still hold the slide.
        m_s->call([&] { pagesOf(m_d)->remove(m_page); });
        forgetPage(*m_d, m_page);
    }
    // Searches the document's page list rather than asking the office for a number. Positions
    // count from 1, so the page at pages[0] gives 1; a page no longer in the list raises BadIndex.
    int SlideIndex() override
    {
        m_s->checkAlive();
        const auto &pages = m_d->pages;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == m_page)
                return int(i + 1);
        throw AutomationError(AutomationError::BadIndex, QStringLiteral("the slide was deleted"));
    }
    MasterPtr Master() override
    {
        return m_s->call([&]() -> MasterPtr {
            // Querying for XInterface gives the one pointer that stands for a UNO object's
            // identity, so the map finds the page whichever interface it was reached through. The
            // office is asked for the master only when the page has no entry yet.
            const uno::Reference<uno::XInterface> key(m_page, uno::UNO_QUERY);
            auto known = m_d->masters.find(key);
            if (known == m_d->masters.end()) {
                uno::Reference<drawing::XMasterPageTarget> target(m_page, uno::UNO_QUERY_THROW);
                known = m_d->masters.emplace(key, target->getMasterPage()).first;
            }
            return std::make_shared<LoMaster>(m_s, m_d, known->second);
        });
    }
    // The office's own export at a pixel size is honoured for PNG only; other formats are
    // written from that picture, stretched to the size asked for as the office would.
    void Export(const QString &fileName, const QString &filterName, int width, int height) override
    {
        // Matching ignores case: "JPEG" becomes "jpeg" and then "JPG", while "gif" leaves a null
        // format and is refused, as is a width or height of 0 or less, before any file or office
        // call.
        const QString filter = filterName.toLower();
        const char *format = filter == QLatin1String("bmp")                                      ? "BMP"
                             : filter == QLatin1String("png")                                    ? "PNG"
                             : (filter == QLatin1String("jpg") || filter == QLatin1String("jpeg")) ? "JPG"
                                                                                                  : nullptr;
        if (!format || width <= 0 || height <= 0)
            throw AutomationError(AutomationError::Failed,
                                  QStringLiteral("cannot export as %1 at %2 x %3").arg(filterName).arg(width).arg(height));
        const QString picture = QDir(m_s->office().privateFolder()).filePath(QStringLiteral("export.png"));
        // The picture's name is the same for every export, so a leftover from an earlier one must
        // go first; otherwise it could pass for this slide if the office wrote nothing.
        QFile::remove(picture);
        m_s->call([&] {
            uno::Reference<document::XExporter> exporter(
                drawing::GraphicExportFilter::create(m_s->office().context()), uno::UNO_QUERY_THROW);
            // The source is the page, not the document, so just this slide is drawn. The source is
            // set on this exporter object, which is why the filter interface below is queried from
            // it and not created anew.
            exporter->setSourceDocument(uno::Reference<lang::XComponent>(m_page, uno::UNO_QUERY_THROW));
            uno::Sequence<beans::PropertyValue> data(2);
            auto *d = data.getArray();
            d[0].Name = "PixelWidth";
            d[0].Value <<= sal_Int32(width);
            d[1].Name = "PixelHeight";
            d[1].Value <<= sal_Int32(height);
            uno::Sequence<beans::PropertyValue> args(3);
            auto *a = args.getArray();
            a[0].Name = "URL";
            // Full encoding keeps the URL valid for paths with special characters; a space becomes
            // %20.
            a[0].Value <<= toOU(QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded));
            a[1].Name = "MediaType";
            a[1].Value <<= OUString("image/png");
            a[2].Name = "FilterData";
            a[2].Value <<= data;
            uno::Reference<document::XFilter> filterObject(exporter, uno::UNO_QUERY_THROW);
            if (!filterObject->filter(args))
                throw AutomationError(AutomationError::Failed, QStringLiteral("the slide could not be exported"));
        });
        // The constructor reads the whole picture into memory, so the file can be removed straight
        // away. A missing or unreadable file shows up as a null image.
        QImage image(picture);
        QFile::remove(picture);
        if (image.isNull())
            throw AutomationError(AutomationError::Failed, QStringLiteral("the office wrote no picture of the slide"));
        // Stretching ignores proportions so that the result has exactly the size asked for: a 1280
        // x 720 picture requested at 800 x 800 comes out 800 x 800.
        if (image.size() != QSize(width, height))
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // QSaveFile replaces the target only on commit, so a failed open, encode or commit leaves
        // an existing file as it was. RGB888 drops the alpha channel. Quality -1 leaves BMP at
        // Qt's default; 95 keeps JPG detail high, and for PNG it affects only compression, not
        // pixels.
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly)
            || !image.convertToFormat(QImage::Format_RGB888).save(&out, format, filter == QLatin1String("bmp") ? -1 : 95)
            || !out.commit())
            throw AutomationError(AutomationError::Failed,
                                  QStringLiteral("the slide was not written to %1").arg(fileName));
    }
    DesignPtr Design() override
    {
        // Needs no checkAlive of its own, since Master() goes through the session's call. The
        // master is looked up now, not when SlideMaster is asked for.
        if (!m_s->newerModel())
            m_s->memberNotFound("Slide.Design");
        return std::make_shared<LoDesign>(Master());
    }
    TimeLinePtr TimeLine() override
    {
        if (!m_s->newerModel())
            m_s->memberNotFound("Slide.TimeLine");
        m_s->checkAlive();
        return makeTimeLine(m_s, m_d, m_page);
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
    uno::Reference<drawing::XDrawPage> m_page;
};

} // namespace

// Makes a new handle on each call, which shares ownership of the session and document. The page is
// stored unchecked, so it must be a real reference: an empty one would raise only later, at the
// first UNO_QUERY_THROW.
SlidePtr makeSlide(const SessionPtr &session, const DocumentPtr &doc, const uno::Reference<drawing::XDrawPage> &page)
{
    return std::make_shared<LoSlide>(session, doc, page);
}

} // namespace automation::lo
