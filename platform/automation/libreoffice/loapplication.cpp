// The application, its presentations and the presentation-wide objects.
#include "losession.h"
#include "loshow.h"

#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyEvent.hpp>
#include <com/sun/star/awt/KeyFunction.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XDialog.hpp>
#include <com/sun/star/awt/XExtendedToolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XToolkitRobot.hpp>
#include <com/sun/star/awt/XTopWindowListener.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/presentation/XCustomPresentationSupplier.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <cppuhelper/implbase1.hxx>
#include <com/sun/star/container/XNamed.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace css;

// Turns object-model calls on an application, its presentations, their slide list, page setup and
// show settings into UNO calls on an office process. createApplication makes a Session around that
// process and hands out wrappers that share the session and, below the application level, one
// Document. Open copies the file, loads the copy and records its pages and slide ids, which the
// slide list then answers from without asking the office. Most work in the office goes through
// Session::call, after or instead of checkAlive, and translate turns UNO exceptions into the
// backend's own errors. Quitting or destroying the application shuts the session down even while
// other wrappers still hold it.
Q_LOGGING_CATEGORY(lcOfficeTiming, "qvx.office.timing", QtInfoMsg)

namespace automation::lo {

// Both string types hold UTF-16, so the units are copied as they are. The length is passed along,
// which keeps a zero character inside the text from cutting it short.
OUString toOU(const QString &s)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), sal_Int32(s.size()));
}

QString fromOU(const OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}

// Wrappers are made afresh on each request, so their own addresses say nothing about sameness. UNO
// promises one XInterface pointer per object, hence both sides are queried for that interface
// before they are compared. Two empty identities do not count as equal, and neither does an object
// that is no UnoIdentity.
bool sameUnoObject(const UnoIdentity *self, const Object &other)
{
    const auto *theirs = dynamic_cast<const UnoIdentity *>(&other);
    if (!theirs)
        return false;
    const uno::Reference<uno::XInterface> a(self->identity(), uno::UNO_QUERY);
    const uno::Reference<uno::XInterface> b(theirs->identity(), uno::UNO_QUERY);
    return a.is() && a == b;
}

namespace {

// Used both for starting an office ahead and for checking later whether that office fits, so the
// two sides are derived the same way. Fields not set here, such as startTimeoutMs, keep their
// defaults.
OfficeProcess::Options officeOptions(const BackendOptions &options)
{
    OfficeProcess::Options o;
    o.screen = options.screen;
    o.checkIntervalMs = options.messagePendingDelayMs;
    o.callLimitMs = options.callLimitMs;
    o.privateTmp = options.privateTmp;
    return o;
}

// Decides whether an office started ahead can be taken over. An option that shapes the process has
// to be compared here, or createApplication would accept an office started with a different value.
bool sameOfficeOptions(const OfficeProcess::Options &a, const OfficeProcess::Options &b)
{
    return a.screen == b.screen && a.checkIntervalMs == b.checkIntervalMs
           && a.startTimeoutMs == b.startTimeoutMs && a.callLimitMs == b.callLimitMs
           && a.privateTmp == b.privateTmp;
}

// The office started ahead of its application object, until createApplication takes it.
std::unique_ptr<OfficeProcess> &pendingOffice()
{
    // At most one office waits here. The reference lets callers move it out or replace it, and an
    // empty pointer means none is waiting.
    static std::unique_ptr<OfficeProcess> office;
    return office;
}

} // namespace

// Takes over an office started ahead or makes a new process object. Nothing is started or
// connected here: createApplication does that next, and until then checkAlive has no desktop to
// find.
Session::Session(const BackendOptions &options, std::unique_ptr<OfficeProcess> office)
    : m_options(options)
    , m_office(std::move(office))
{
    if (!m_office)
        m_office = std::make_unique<OfficeProcess>(officeOptions(options));
}

Session::~Session()
{
    shutdown();
}

// Reached from Quit, from the application's destructor and from the session's own, so it has to
// bear being run more than once. A later run finds no documents and no listener left to release.
void Session::shutdown()
{
    if (!m_office)
        return;
    const qint64 startedMs = Clock::instance()->nowMs();
    // The runner was made with one of the documents, so it goes before their contents are cleared.
    show.reset();
    // The working copies are dropped unsaved together with the office (see OfficeProcess::stop).
    for (const DocumentPtr &doc : documents) {
        // Wrappers may still hold a Document after the session has let go of it. Emptying its
        // containers, rather than just dropping the pointer, releases the references to office
        // objects while the office still runs.
        doc->pages.clear();
        doc->slideIds.clear();
        doc->shapes.clear();
        doc->masters.clear();
        doc->shapeTypes.clear();
        doc->afterEffects.clear();
        doc->effectCache.clear();
        doc->rewrittenPages.clear();
        doc->removedEffects.clear();
        doc->unsettledWrites.clear();
        doc->rebuiltPages.clear();
        doc->nodeFacts.clear();
        doc->model.clear();
    }
    // Removing the listener is a call into the office, so it is tried only while the process lives
    // and the connection is not known to be lost. The watch covers this call because it does not
    // go through Session::call.
    if (m_boxAnswerer.is() && m_office->isAlive() && !m_office->isLost()) {
        try {
            OfficeProcess::CallWatch watch(*m_office);
            uno::Reference<awt::XExtendedToolkit> toolkit(m_toolkit, uno::UNO_QUERY);
            if (toolkit.is())
                toolkit->removeTopWindowListener(
                    uno::Reference<awt::XTopWindowListener>(m_boxAnswerer, uno::UNO_QUERY));
        } catch (const uno::Exception &) {
            // The office goes in a moment anyway.
        }
    }
    m_boxAnswerer.clear();
    m_toolkit.clear();
    // Read before the stop, so that closing time is logged only when there was a running office to
    // close.
    const bool wasRunning = m_office->isAlive();
    m_office->stop();
    // The copies are deleted after the office has stopped, because it has them open until then.
    for (const DocumentPtr &doc : documents)
        if (!doc->copyPath.isEmpty())
            QFile::remove(doc->copyPath);
    documents.clear();
    if (wasRunning)
        qCDebug(lcOfficeTiming, "close %lld", Clock::instance()->nowMs() - startedMs);
}

// Throws when the office cannot be used and otherwise returns without effect. A process that has
// died without being noticed is marked lost here, so later checks find the loss and its reason
// already recorded.
void Session::checkAlive()
{
    if (m_office->isLost() || !m_office->desktop().is())
        throw ApplicationLostError(m_office->lostReason().isEmpty()
                                       ? QStringLiteral("the presentation program is not running")
                                       : m_office->lostReason());
    if (!m_office->isAlive()) {
        m_office->markLost(QStringLiteral("the office ended unexpectedly"));
        throw ApplicationLostError(m_office->lostReason());
    }
}

// Always throws. A dead or lost office is checked first, since then the exception's own text is
// just a consequence. What remains is reported as an ordinary failure with the office's message.
void Session::translate(const uno::Exception &e, bool connectionMayBeGone)
{
    if (m_office->isLost() || !m_office->isAlive()) {
        m_office->markLost(QStringLiteral("the office ended unexpectedly"));
        throw ApplicationLostError(m_office->lostReason());
    }
    // The process can still be running when the connection has broken. The bridge names itself in
    // the message, which tells that case from an exception raised by an object in a working
    // office; the caller says whether the exception can mean a broken connection at all.
    if (connectionMayBeGone && e.Message.indexOf("Binary URP bridge") >= 0) {
        m_office->markLost(QStringLiteral("the connection to the office was lost"));
        throw ApplicationLostError(m_office->lostReason());
    }
    throw AutomationError(AutomationError::Failed, fromOU(e.Message));
}

void Session::memberNotFound(const char *member)
{
    throw AutomationError(AutomationError::MemberNotFound,
                          QStringLiteral("%1 is not part of object model %2")
                              .arg(QLatin1String(member), m_options.version));
}

// Ids are handed out on first sight and kept for as long as the list is, so a page has the same id
// wherever it is asked for. The comparison goes by UNO identity, so a second reference to a known
// page finds the existing entry. Example: with nextSlideId at 7, an unknown page gets 7 and the
// next unknown one 8.
int slideIdOf(Document &doc, const uno::Reference<drawing::XDrawPage> &page)
{
    for (const auto &[known, id] : doc.slideIds)
        if (known == page)
            return id;
    doc.slideIds.emplace_back(page, doc.nextSlideId);
    return doc.nextSlideId++;
}

namespace {

// Answers the office's questions during a load without showing them. Abort is taken as soon as it
// is met; a disapproval is only remembered, because an abort may still follow it. With the choices
// disapprove, abort, the abort is selected. When neither is offered, nothing is selected.
class RefusingInteractionHandler : public cppu::WeakImplHelper1<task::XInteractionHandler>
{
public:
    void SAL_CALL handle(const uno::Reference<task::XInteractionRequest> &request) override
    {
        const uno::Sequence<uno::Reference<task::XInteractionContinuation>> choices = request->getContinuations();
        uno::Reference<task::XInteractionContinuation> disapprove;
        for (const auto &choice : choices) {
            if (uno::Reference<task::XInteractionAbort>(choice, uno::UNO_QUERY).is()) {
                choice->select();
                return;
            }
            if (uno::Reference<task::XInteractionDisapprove>(choice, uno::UNO_QUERY).is())
                disapprove = choice;
        }
        if (disapprove.is())
            disapprove->select();
    }
};

// Some boxes the office puts up by itself, past the interaction handler and past "Silent":
// the import of a .pptx warns that it "Could not load all SmartArt objects" in a message box
// of its own and waits for it to be closed. On the private display nobody can close it, and
// the load would wait until the office is ended as stalled. Each box (a dialog or message
// box, never a document or show window) gets the Escape key as soon as it is shown, which
// closes it the way its own Cancel would: a warning is dismissed and the load goes on; a
// question is refused, as the interaction handler refuses.
class BoxAnswerer : public cppu::WeakImplHelper1<awt::XTopWindowListener>
{
public:
    explicit BoxAnswerer(const uno::Reference<awt::XToolkitRobot> &robot) : m_robot(robot) {}

    void SAL_CALL windowOpened(const lang::EventObject &event) override
    {
        // Every top window that opens is reported here, document windows too. Only a source that
        // is a message box or a dialog goes on to get the key.
        const uno::Reference<awt::XMessageBox> box(event.Source, uno::UNO_QUERY);
        const uno::Reference<awt::XDialog> dialog(event.Source, uno::UNO_QUERY);
        if (!box.is() && !dialog.is())
            return;
        awt::KeyEvent key;
        key.Source = event.Source;
        key.Modifiers = 0;
        key.KeyCode = awt::Key::ESCAPE;
        key.KeyChar = 27;
        key.KeyFunc = awt::KeyFunction::DONTKNOW;
        // An exception must not travel back into the office, which is the caller of this listener.
        try {
            // The office only queues the key: the box takes it once its own loop runs.
            m_robot->keyPress(key);
            m_robot->keyRelease(key);
            qCDebug(lcOfficeTiming, "box-answered 0");
        } catch (const uno::Exception &) {
            // An office that went away has no box left to wait on.
        }
    }
    // The listener interface demands these as well, but a box needs its answer only once, when it
    // opens.
    void SAL_CALL windowClosing(const lang::EventObject &) override {}
    void SAL_CALL windowClosed(const lang::EventObject &) override {}
    void SAL_CALL windowMinimized(const lang::EventObject &) override {}
    void SAL_CALL windowNormalized(const lang::EventObject &) override {}
    void SAL_CALL windowActivated(const lang::EventObject &) override {}
    void SAL_CALL windowDeactivated(const lang::EventObject &) override {}
    void SAL_CALL disposing(const lang::EventObject &) override {}

private:
    // Never null, as answerOfficeBoxes makes the listener only after it has found a robot;
    // windowOpened relies on that.
    uno::Reference<awt::XToolkitRobot> m_robot;
};

// The show settings belong to the presentation object that the model supplies, not to the model
// itself. A missing interface throws instead of giving a null reference.
uno::Reference<beans::XPropertySet> presentationSettings(const DocumentPtr &doc)
{
    uno::Reference<presentation::XPresentationSupplier> supplier(doc->model, uno::UNO_QUERY_THROW);
    return uno::Reference<beans::XPropertySet>(supplier->getPresentation(), uno::UNO_QUERY_THROW);
}

// Asks the office each time, unlike Document::pages, which is filled once by Open.
uno::Reference<drawing::XDrawPages> pagesOf(const DocumentPtr &doc)
{
    uno::Reference<drawing::XDrawPagesSupplier> supplier(doc->model, uno::UNO_QUERY_THROW);
    return supplier->getDrawPages();
}

class LoPageSetup : public PageSetup
{
public:
    LoPageSetup(SessionPtr s, DocumentPtr d) : m_s(std::move(s)), m_d(std::move(d)) {}
    double SlideHeight() override { return size("Height"); }
    double SlideWidth() override { return size("Width"); }

private:
    // The office keeps the size on each page, so the first page answers for the whole
    // presentation. It gives hundredths of a millimetre and the object model wants points: 25400 /
    // 2540 is 10 inches, times 72 is 720 points.
    double size(const char *name)
    {
        return m_s->call([&] {
            uno::Reference<drawing::XDrawPages> pages = pagesOf(m_d);
            if (pages->getCount() == 0)
                throw AutomationError(AutomationError::Failed, QStringLiteral("the presentation has no slides"));
            uno::Reference<beans::XPropertySet> page(pages->getByIndex(0), uno::UNO_QUERY_THROW);
            sal_Int32 hundredthMm = 0;
            page->getPropertyValue(OUString::createFromAscii(name)) >>= hundredthMm;
            // Single precision, as the object model hands it out.
            return double(float(hundredthMm / 2540.0 * 72.0));
        });
    }
    SessionPtr m_s;
    DocumentPtr m_d;
};

class LoSlides : public Slides, public UnoIdentity
{
public:
    LoSlides(SessionPtr s, DocumentPtr d) : m_s(std::move(s)), m_d(std::move(d)) {}
    uno::Reference<uno::XInterface> identity() const override { return pagesOf(m_d); }
    bool IsSameObject(const Object &o) const override { return sameUnoObject(this, o); }

    // The slides as the document keeps them (see Document::pages).
    int Count() override
    {
        m_s->checkAlive();
        return int(m_d->pages.size());
    }
    SlidePtr Item(int index) override
    {
        m_s->checkAlive();
        // Indexes are 1-based: with three slides, 1 to 3 are accepted and 3 reads pages[2]. The
        // check comes before the conversion to size_t, where 0 would otherwise wrap around to a
        // huge index.
        if (index < 1 || index > int(m_d->pages.size()))
            throw AutomationError(AutomationError::BadIndex, QStringLiteral("no slide %1").arg(index));
        return makeSlide(m_s, m_d, m_d->pages[size_t(index - 1)]);
    }
    SlidePtr FindBySlideID(int slideId) override
    {
        m_s->checkAlive();
        // Looking up a page's id through slideIdOf would also give one to a page that had none, so
        // the search has no unnumbered pages to skip.
        for (const auto &page : m_d->pages)
            if (slideIdOf(*m_d, page) == slideId)
                return makeSlide(m_s, m_d, page);
        throw AutomationError(AutomationError::BadIndex, QStringLiteral("no slide with id %1").arg(slideId));
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
};

class LoSlideShowSettings : public SlideShowSettings
{
public:
    LoSlideShowSettings(SessionPtr s, DocumentPtr d) : m_s(std::move(s)), m_d(std::move(d)) {}

    // The office stores the first slide by name, so the name is looked up to get a number: a match
    // at i = 2 gives slide 3. An empty name, or one that no page has, means the show starts at
    // slide 1.
    int StartingSlide() override
    {
        return m_s->call([&] {
            const QString first = stringProperty("FirstPage");
            if (first.isEmpty())
                return 1;
            uno::Reference<drawing::XDrawPages> pages = pagesOf(m_d);
            for (sal_Int32 i = 0; i < pages->getCount(); ++i) {
                uno::Reference<container::XNamed> named(pages->getByIndex(i), uno::UNO_QUERY);
                if (named.is() && fromOU(named->getName()) == first)
                    return int(i + 1);
            }
            return 1;
        });
    }
    // The office's show range has a first slide only; it runs to the end.
    int EndingSlide() override
    {
        return m_s->call([&] { return int(pagesOf(m_d)->getCount()); });
    }
    // The show is stepped by the backend itself, as fast as each step settles: the
    // advance settings of an unattended show have nothing to change here.
    void SetAdvanceMode(int) override { m_s->checkAlive(); }
    void SetLoopUntilStopped(int) override { m_s->checkAlive(); }
    void SetShowType(int) override { m_s->checkAlive(); }
    void SetShowWithNarration(int) override { m_s->checkAlive(); }
    // A custom show is tested first and so wins when a first page is set as well.
    int RangeType() override
    {
        return m_s->call([&] {
            if (!stringProperty("CustomShow").isEmpty())
                return kRangeNamedShow;
            if (!stringProperty("FirstPage").isEmpty())
                return kRangeSlideRange;
            return kRangeAll;
        });
    }
    // Clearing both properties is exactly the state that RangeType reports as kRangeAll. Another
    // type is refused before the settings are touched.
    void SetRangeType(int type) override
    {
        m_s->call([&] {
            if (type != kRangeAll)
                throw AutomationError(AutomationError::Failed,
                                      QStringLiteral("only the whole presentation can be chosen as the range"));
            uno::Reference<beans::XPropertySet> settings = presentationSettings(m_d);
            settings->setPropertyValue("CustomShow", uno::Any(OUString()));
            settings->setPropertyValue("FirstPage", uno::Any(OUString()));
        });
    }
    SlideShowWindowPtr Run() override
    {
        m_s->checkAlive();
        if (m_s->show && m_s->show->isRunning())
            throw AutomationError(AutomationError::Failed, QStringLiteral("a show is already running"));
        // Effect edits still under way in the office are settled before the runner is made, so
        // that the show starts from a finished animation tree.
        m_s->call([&] { settleWrittenEffects(*m_d); });
        // The session owns the runner: ProcessEvents drives it from there and shutdown ends it. A
        // runner left over from a finished show is replaced.
        m_s->show = std::make_unique<ShowRunner>(m_s, m_d);
        return m_s->show->run();
    }

private:
    // Calls the office directly, so its callers wrap it in Session::call. A value that is not a
    // string leaves the result empty, which the callers read as not set.
    QString stringProperty(const char *name)
    {
        OUString value;
        presentationSettings(m_d)->getPropertyValue(OUString::createFromAscii(name)) >>= value;
        return fromOU(value);
    }
    SessionPtr m_s;
    DocumentPtr m_d;
};

// Holds nothing but the shared session and document, so any number of these can stand for one
// presentation. IsSameObject compares them by the document's model.
class LoPresentation : public Presentation, public UnoIdentity
{
public:
    LoPresentation(SessionPtr s, DocumentPtr d) : m_s(std::move(s)), m_d(std::move(d)) {}
    uno::Reference<uno::XInterface> identity() const override { return m_d->model; }
    bool IsSameObject(const Object &o) const override { return sameUnoObject(this, o); }
    SlidesPtr Slides() override
    {
        m_s->checkAlive();
        return std::make_shared<LoSlides>(m_s, m_d);
    }
    PageSetupPtr PageSetup() override
    {
        m_s->checkAlive();
        return std::make_shared<LoPageSetup>(m_s, m_d);
    }
    SlideShowSettingsPtr SlideShowSettings() override
    {
        m_s->checkAlive();
        return std::make_shared<LoSlideShowSettings>(m_s, m_d);
    }

private:
    SessionPtr m_s;
    DocumentPtr m_d;
};

class LoPresentations : public Presentations
{
public:
    explicit LoPresentations(SessionPtr s) : m_s(std::move(s)) {}

    int Count() override
    {
        m_s->checkAlive();
        return int(m_s->documents.size());
    }

    // The three numeric arguments are accepted but have no effect. The document joins the
    // session's list only after its pages have been read, so a failed open does not change Count.
    PresentationPtr Open(const QString &fileName, int, int, int) override
    {
        m_s->checkAlive();
        // The office works on a private copy, so that nothing it does (lock files, a save)
        // can touch the user's file.
        const QFileInfo source(fileName);
        if (!source.isFile() || !source.isReadable())
            throw AutomationError(AutomationError::OpenFailed,
                                  QStringLiteral("%1 cannot be read").arg(fileName));
        // Only the last extension is kept: talk.v2.pptx gives a copy ending in .pptx. The counter
        // in the name keeps the copies of one session apart, even when the same file is opened
        // twice.
        const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
        const QString copy = QDir(m_s->office().privateFolder())
                                 .filePath(QStringLiteral("working-%1%2").arg(++m_s->openCounter).arg(suffix));
        // QFile::copy does not overwrite, so a file already under this name has to go first.
        QFile::remove(copy);
        if (!QFile::copy(fileName, copy))
            throw AutomationError(AutomationError::OpenFailed,
                                  QStringLiteral("%1 cannot be copied").arg(fileName));
        // The copy inherits the permissions of its source. A read-only file would give a read-only
        // copy, so the owner is given write access and everybody else loses theirs.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

        // Has to come before the load, since the boxes it answers appear while the load is
        // waiting.
        m_s->answerOfficeBoxes();
        auto doc = std::make_shared<Document>();
        doc->copyPath = copy;
        const qint64 loadStartedMs = Clock::instance()->nowMs();
        try {
            m_s->call([&] {
                uno::Sequence<beans::PropertyValue> args(4);
                auto *a = args.getArray();
                // Visible, because the show cannot start on a hidden document; nobody sees
                // the private display, and the window is hidden right after.
                a[0].Name = "Hidden";
                a[0].Value <<= false;
                a[1].Name = "ReadOnly";
                a[1].Value <<= false;
                a[2].Name = "Silent";
                a[2].Value <<= true;
                // Every question the office would ask (repair a damaged file, a password,
                // a missing filter) is answered with "cancel", so that no dialog waits
                // on a screen nobody sees and a broken file simply fails to open.
                a[3].Name = "InteractionHandler";
                a[3].Value <<= uno::Reference<task::XInteractionHandler>(new RefusingInteractionHandler);
                uno::Reference<frame::XComponentLoader> loader(m_s->office().desktop(), uno::UNO_QUERY_THROW);
                uno::Reference<lang::XComponent> component = loader->loadComponentFromURL(
                    toOU(QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded)), "_blank", 0, args);
                doc->model.set(component, uno::UNO_QUERY);
                // The office also opens files that are not presentations, such as text documents,
                // which supply no draw pages. Such a component is closed again, and the cleared
                // model tells the code after the call that the open failed.
                if (!doc->model.is() || !uno::Reference<drawing::XDrawPagesSupplier>(component, uno::UNO_QUERY).is()) {
                    uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
                    // Passing true hands the duty of closing to whoever objects to it now, so the
                    // component is not left without an owner.
                    if (closeable.is())
                        closeable->close(true);
                    doc->model.clear();
                    return;
                }
                // A model can lack a controller or a frame, in which case there is no window to
                // hide.
                uno::Reference<frame::XController> controller = doc->model->getCurrentController();
                if (controller.is() && controller->getFrame().is())
                    controller->getFrame()->getContainerWindow()->setVisible(false);
            });
        } catch (const ApplicationLostError &) {
            QFile::remove(copy);
            throw;
        } catch (const AutomationError &e) {
            QFile::remove(copy);
            throw AutomationError(AutomationError::OpenFailed,
                                  QStringLiteral("%1 cannot be opened: %2").arg(fileName, e.message()));
        }
        if (!doc->model.is()) {
            QFile::remove(copy);
            throw AutomationError(AutomationError::OpenFailed,
                                  QStringLiteral("%1 is not a presentation the office can open").arg(fileName));
        }
        qCDebug(lcOfficeTiming, "load %lld", Clock::instance()->nowMs() - loadStartedMs);
        // The pages are fetched once and kept, and ids are given in page order, so the first slide
        // has the lowest id of the document.
        m_s->call([&] {
            uno::Reference<drawing::XDrawPages> pages = pagesOf(doc);
            const sal_Int32 n = pages->getCount();
            for (sal_Int32 i = 0; i < n; ++i) {
                doc->pages.emplace_back(pages->getByIndex(i), uno::UNO_QUERY_THROW);
                slideIdOf(*doc, doc->pages.back());
            }
        });
        m_s->documents.push_back(doc);
        return makePresentation(m_s, doc);
    }

private:
    SessionPtr m_s;
};

class LoApplication : public Application
{
public:
    explicit LoApplication(SessionPtr s) : m_s(std::move(s)) {}
    // Ends the office even when presentations or slides handed out earlier still keep the session
    // alive.
    ~LoApplication() override { m_s->shutdown(); }

    PresentationsPtr Presentations() override
    {
        m_s->checkAlive();
        return std::make_shared<LoPresentations>(m_s);
    }
    // Gives the office's version as bare digits: 1.2.3 becomes 123. An unknown version gives 0, so
    // the result is never empty.
    QString Build() override
    {
        m_s->checkAlive();
        QString digits = m_s->office().productVersion();
        digits.remove(QLatin1Char('.'));
        return digits.isEmpty() ? QStringLiteral("0") : digits;
    }
    // This is the object model version asked for in the options, not the version of the office,
    // which Build reports.
    QString Version() override
    {
        m_s->checkAlive();
        return m_s->options().version;
    }
    void Quit() override { m_s->shutdown(); }
    // The sink is stored as a plain pointer and not owned, so it has to stay valid until Unadvise
    // is called with the cookie returned here.
    int Advise(ApplicationEvents *sink) override
    {
        m_s->checkAlive();
        if (!sink)
            throw AutomationError(AutomationError::EventsUnavailable, QStringLiteral("no sink"));
        const int cookie = m_s->nextCookie++;
        m_s->sinks[cookie] = sink;
        return cookie;
    }
    // An unknown cookie erases nothing. There is no check for a living office, so a sink can still
    // be removed after Quit.
    void Unadvise(int cookie) override { m_s->sinks.erase(cookie); }
    void ProcessEvents(int maxMs) override
    {
        // Without a running show the call returns at once instead of waiting for maxMs.
        if (!m_s->show || !m_s->show->isRunning())
            return;
        m_s->show->processEvents(maxMs);
    }

private:
    SessionPtr m_s;
};

} // namespace

// Installs the listener once per session. An office that offers no robot or no window events is
// left as it is, and since nothing is stored then, the next Open tries again.
void Session::answerOfficeBoxes()
{
    if (m_boxAnswerer.is())
        return;
    call([&] {
        uno::Reference<awt::XToolkit2> toolkit = awt::Toolkit::create(m_office->context());
        uno::Reference<awt::XExtendedToolkit> extended(toolkit, uno::UNO_QUERY);
        uno::Reference<awt::XToolkitRobot> robot(toolkit, uno::UNO_QUERY);
        if (!extended.is() || !robot.is())
            return;
        const uno::Reference<awt::XTopWindowListener> answerer(new BoxAnswerer(robot));
        extended->addTopWindowListener(answerer);
        // Stored only after the registration has succeeded. The toolkit is kept because shutdown
        // has to remove the listener from the one it was added to.
        m_toolkit = toolkit;
        m_boxAnswerer = answerer;
    });
}

PresentationPtr makePresentation(const SessionPtr &session, const DocumentPtr &doc)
{
    return std::make_shared<LoPresentation>(session, doc);
}

// Only launches the processes; connecting is left to createApplication. A failed launch is not
// reported and leaves no office waiting, so createApplication does the full start itself.
void prestartApplication(const BackendOptions &options)
{
    // One that was not taken by now belongs to a call that never came.
    pendingOffice().reset();
    auto office = std::make_unique<OfficeProcess>(officeOptions(options));
    if (office->startProcesses())
        pendingOffice() = std::move(office);
}

ApplicationPtr createApplication(const BackendOptions &options)
{
    if (options.version != QLatin1String(kVersionNewer) && options.version != QLatin1String(kVersionOlder))
        throw AutomationError(AutomationError::StartFailed,
                              QStringLiteral("unknown object model %1").arg(options.version));
    // Moving out empties the slot whatever follows, so a waiting office is taken at most once. One
    // that has died or was started with other options is discarded, and a new one is started in
    // its place.
    std::unique_ptr<OfficeProcess> prestarted = std::move(pendingOffice());
    if (prestarted && (!sameOfficeOptions(prestarted->options(), officeOptions(options)) || !prestarted->isAlive()))
        prestarted.reset();
    // Has to be read before the pointer is moved into the session, because it is null afterwards.
    const bool launched = prestarted != nullptr;
    auto session = std::make_shared<Session>(options, std::move(prestarted));
    const qint64 startedMs = Clock::instance()->nowMs();
    // An office started ahead needs just the connection, while a new one needs its processes as
    // well. On failure the exception releases the session, whose destructor cleans up whatever had
    // been started.
    if (!(launched ? session->office().connectToOffice() : session->office().start()))
        throw AutomationError(AutomationError::StartFailed,
                              QStringLiteral("LibreOffice could not be started: %1").arg(session->office().errorText()));
    qCDebug(lcOfficeTiming, "office-start %lld", Clock::instance()->nowMs() - startedMs);
    return std::make_shared<LoApplication>(session);
}

} // namespace automation::lo
