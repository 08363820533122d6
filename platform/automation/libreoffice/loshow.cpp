#include "loshow.h"

#include "loanimations.h"

#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XEventBroadcaster.hpp>
#include <com/sun/star/document/XEventListener.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/presentation/EffectNodeType.hpp>
#include <com/sun/star/presentation/XPresentation2.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/presentation/XSlideShowListener.hpp>
#include <cppuhelper/implbase2.hxx>

#include <QScopeGuard>

using namespace css;

namespace automation::lo {

namespace {

constexpr int kQuietMs = 150;            // without screen reports: no event and no change for this long
constexpr int kQuietAfterIdleMs = 20;    // with them: no change for this long once the office went idle
constexpr int kOpenPartsQuietMs = 3000; // a step's group open this long without an event: done
constexpr int kGrabAttempts = 3;         // pictures taken while the screen still changed, at most
constexpr int kStillBeforeRetakeMs = 500; // the longest a retake waits for a still screen
constexpr int kBusyGrabIntervalMs = 250; // screen checks while effects still run (without reports)
constexpr int kPollMs = 30;              // between looks at the show
constexpr int kReportedPollMs = 5;       // the same where a look costs no picture of the screen
constexpr int kFirstSlideRetryMs = 3000; // nothing shown by then: start the show again
constexpr int kFirstSlideRetries = 2;

qint64 now()
{
    return Clock::instance()->nowMs();
}

} // namespace

// Records what the show reports; called on the office's threads.
//
// The office puts up the first slide from its own loop once the show has started, and a call
// of ours that finds the show running may come after that: a listener added then misses the
// first slide. The document announces the start ("OnStartPresentation") from inside the
// show's start, after its controller exists and before the first slide is put up, and waits
// for the answer; the listener attaches itself there, so it sees the show from its first event.
class ShowListener
    : public cppu::WeakImplHelper2<presentation::XSlideShowListener, document::XEventListener>
{
public:
    ShowRunner::Events peek()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_events = {};
    }
    // Before a show starts: it has no listener yet.
    void forgetShow()
    {
        std::lock_guard lock(m_mutex);
        m_events = {};
        m_attached = false;
        m_attachedAtStart = false;
    }
    // Only the first of the start announcement and the caller's late attach adds the
    // listener, so that no event is counted twice.
    bool claimAttach()
    {
        std::lock_guard lock(m_mutex);
        return !std::exchange(m_attached, true);
    }
    void releaseAttach()
    {
        std::lock_guard lock(m_mutex);
        m_attached = false;
    }
    bool attachedAtStart()
    {
        std::lock_guard lock(m_mutex);
        return m_attachedAtStart;
    }

    void SAL_CALL notifyEvent(const document::EventObject &event) override
    {
        if (event.EventName != "OnStartPresentation" || !claimAttach())
            return;
        // No watch here: this runs on the office's call, which the caller's watch covers,
        // and the calls below are answered by the very thread that waits for us.
        try {
            uno::Reference<presentation::XPresentationSupplier> supplier(event.Source, uno::UNO_QUERY_THROW);
            uno::Reference<presentation::XPresentation2> show(supplier->getPresentation(), uno::UNO_QUERY_THROW);
            const uno::Reference<presentation::XSlideShowController> controller = show->getController();
            if (!controller.is()) {
                releaseAttach();
                return;
            }
            controller->addSlideShowListener(this);
            std::lock_guard lock(m_mutex);
            m_attachedAtStart = true;
        } catch (const uno::Exception &) {
            // The caller attaches once it sees the show running.
            releaseAttach();
        }
    }

    void SAL_CALL paused() override { note([](auto &e) { e.paused = true; }); }
    void SAL_CALL resumed() override { note([](auto &) {}); }
    void SAL_CALL slideTransitionStarted() override { note([](auto &) {}); }
    void SAL_CALL slideTransitionEnded() override { note([](auto &) {}); }
    void SAL_CALL slideAnimationsEnded() override
    {
        note([](auto &e) {
            e.slideShown = true;
            if (e.slideEnded)
                e.newSlideBegan = true;
        });
    }
    void SAL_CALL slideEnded(sal_Bool) override { note([](auto &e) { e.slideEnded = true; }); }
    void SAL_CALL hyperLinkClicked(const OUString &) override {}
    void SAL_CALL beginEvent(const uno::Reference<animations::XAnimationNode> &node) override
    {
        const int type = safeNodeType(node);
        note([type](auto &e) {
            if (isStepPart(type))
                ++e.openParts;
            if (isEffect(type)) {
                ++e.openEffects;
            } else if (type == presentation::EffectNodeType::TIMING_ROOT) {
                e.slideShown = true;
                if (e.slideEnded)
                    e.newSlideBegan = true;
            }
        });
    }
    void SAL_CALL endEvent(const uno::Reference<animations::XAnimationNode> &node) override
    {
        const int type = safeNodeType(node);
        note([type](auto &e) {
            if (isStepPart(type) && e.openParts > 0)
                --e.openParts;
            if (isEffect(type) && e.openEffects > 0)
                --e.openEffects;
        });
    }
    void SAL_CALL repeat(const uno::Reference<animations::XAnimationNode> &, sal_Int32) override {}
    void SAL_CALL disposing(const lang::EventObject &) override {}

private:
    // Everything but the slide's root and its sequences, which stay open while the slide is
    // up: a step's group, the groups that follow one another in it, their effects and parts.
    static bool isStepPart(int type)
    {
        return type != presentation::EffectNodeType::TIMING_ROOT && type != presentation::EffectNodeType::MAIN_SEQUENCE
               && type != presentation::EffectNodeType::INTERACTIVE_SEQUENCE;
    }
    static bool isEffect(int type)
    {
        return type >= presentation::EffectNodeType::ON_CLICK && type <= presentation::EffectNodeType::AFTER_PREVIOUS;
    }
    static int safeNodeType(const uno::Reference<animations::XAnimationNode> &node)
    {
        try {
            return nodeTypeOf(node);
        } catch (const uno::Exception &) {
            return 0;
        }
    }
    template <typename F>
    void note(F f)
    {
        std::lock_guard lock(m_mutex);
        ++m_events.count;
        m_events.lastAtMs = now();
        f(m_events);
    }

    std::mutex m_mutex;
    ShowRunner::Events m_events;
    bool m_attached = false;
    bool m_attachedAtStart = false;
};

namespace {

class LoShowView : public SlideShowView
{
public:
    explicit LoShowView(SessionPtr s) : m_s(std::move(s)) {}
    SlidePtr Slide() override
    {
        m_s->checkAlive();
        if (!m_s->show)
            throw AutomationError(AutomationError::Failed, QStringLiteral("no show is running"));
        return m_s->show->currentSlide();
    }
    void Exit() override
    {
        m_s->checkAlive();
        if (!m_s->show || !m_s->show->isRunning())
            throw AutomationError(AutomationError::Failed, QStringLiteral("no show is running"));
        m_s->show->requestExit();
    }

private:
    SessionPtr m_s;
};

class LoShowWindow : public SlideShowWindow
{
public:
    explicit LoShowWindow(SessionPtr s) : m_s(std::move(s)) {}
    SlideShowViewPtr View() override
    {
        m_s->checkAlive();
        return std::make_shared<LoShowView>(m_s);
    }
    void SetLeft(double points) override { runner().setGeometryPoints(0, points); }
    void SetTop(double points) override { runner().setGeometryPoints(1, points); }
    void SetWidth(double points) override { runner().setGeometryPoints(2, points); }
    void SetHeight(double points) override { runner().setGeometryPoints(3, points); }
    QSize ScreenSize() override { return runner().screenSize(); }
    int LogPixelsX() override { return 96; }
    int LogPixelsY() override { return 96; }
    bool BringToFront() override
    {
        ShowRunner &show = runner();
        const unsigned long window = show.window();
        if (!window)
            return false;
        m_s->office().display().raise(window);
        return true;
    }
    QImage GrabClientArea(int width, int height) override { return runner().grab(QSize(width, height)); }

private:
    ShowRunner &runner()
    {
        m_s->checkAlive();
        if (!m_s->show)
            throw AutomationError(AutomationError::Failed, QStringLiteral("no show is running"));
        return *m_s->show;
    }
    SessionPtr m_s;
};

uno::Reference<presentation::XSlideShowListener> listenerRefOf(ShowListener *listener)
{
    return uno::Reference<presentation::XSlideShowListener>(listener);
}

// The document announces the start of its show only to the listeners of its older event
// interface, which the office's headers mark as deprecated.
void listenToDocument(const uno::Reference<document::XEventBroadcaster> &document, ShowListener *listener,
                      bool listen)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const uno::Reference<document::XEventListener> ref(listener);
    if (listen)
        document->addEventListener(ref);
    else
        document->removeEventListener(ref);
#pragma GCC diagnostic pop
}

uno::Reference<presentation::XPresentation2> presentationOf(const DocumentPtr &doc)
{
    uno::Reference<presentation::XPresentationSupplier> supplier(doc->model, uno::UNO_QUERY_THROW);
    return uno::Reference<presentation::XPresentation2>(supplier->getPresentation(), uno::UNO_QUERY_THROW);
}

} // namespace

ShowRunner::ShowRunner(const SessionPtr &session, const DocumentPtr &doc)
    : m_session(session.get())
    , m_keep(session)
    , m_doc(doc)
{
}

ShowRunner::~ShowRunner()
{
    if (isRunning()) {
        try {
            endShow(false);
        } catch (...) {
            // The office is going away with us.
        }
    }
}

void ShowRunner::fail(const QString &why)
{
    m_state = State::Ended;
    m_session->office().markLost(why);
    throw ApplicationLostError(why);
}

void ShowRunner::startShow()
{
    m_session->call([&] {
        // The show belongs to the active frame; other working copies may be open.
        uno::Reference<frame::XController> controller = m_doc->model->getCurrentController();
        if (controller.is() && controller->getFrame().is())
            controller->getFrame()->activate();
        uno::Reference<presentation::XPresentation2> show = presentationOf(m_doc);
        if (show->isRunning()) {
            show->end();
            const qint64 deadline = now() + 3000;
            while (show->isRunning() && now() < deadline)
                Clock::instance()->wait(50);
        }
        m_listener->forgetShow();
        show->start();
    });
    const qint64 deadline = now() + 10000;
    for (;;) {
        const bool ready = m_session->call([&] {
            m_controller = presentationOf(m_doc)->getController();
            return m_controller.is() && m_controller->isRunning();
        });
        if (ready)
            break;
        if (now() > deadline)
            fail(QStringLiteral("the slide show did not start"));
        Clock::instance()->wait(50);
    }
    if (m_listener->claimAttach()) {
        // The start was not announced to us (or attaching there failed): the first slide
        // may already be up, and the first-slide check below finds out.
        qCDebug(lcOfficeTiming, "listener-attached-late 0");
        m_session->call([&] { m_controller->addSlideShowListener(listenerRefOf(m_listener.get())); });
    }
    m_stepStartedMs = now();
    m_idleAtEventCount = -1;
}

SlideShowWindowPtr ShowRunner::run()
{
    SessionPtr session = std::move(m_keep);
    m_listener = new ShowListener;
    m_session->call([&] {
        // Every slide and every animated shape waits for the backend's step, so that the
        // show never runs ahead of the captures.
        for (const auto &node : m_doc->removedEffects)
            removeEffectNode(node);
        m_doc->removedEffects.clear();
        for (const auto &page : m_doc->pages) {
            uno::Reference<beans::XPropertySet> props(page, uno::UNO_QUERY_THROW);
            props->setPropertyValue("Change", uno::Any(sal_Int32(0)));
            giveEachShapeItsStep(page, m_session->office().context());
        }
        animationTreesChanged(*m_doc);
        uno::Reference<beans::XPropertySet> settings(presentationOf(m_doc), uno::UNO_QUERY_THROW);
        settings->setPropertyValue("IsAutomatic", uno::Any(false));
        settings->setPropertyValue("IsEndless", uno::Any(false));
        settings->setPropertyValue("IsFullScreen", uno::Any(true));
        settings->setPropertyValue("IsAlwaysOnTop", uno::Any(true));
        settings->setPropertyValue("IsMouseVisible", uno::Any(false));
        settings->setPropertyValue("StartWithNavigator", uno::Any(false));
        settings->setPropertyValue("UsePen", uno::Any(false));
        settings->setPropertyValue("Pause", uno::Any(sal_Int32(0)));
        m_documentEvents.set(m_doc->model, uno::UNO_QUERY);
        if (m_documentEvents.is())
            listenToDocument(m_documentEvents, m_listener.get(), true);
    });
    // Where the server reports the screen's changes, nothing needs to be grabbed to know the
    // screen has stopped changing.
    m_screenReported = m_session->office().display().watchScreenChanges();
    const qint64 startedMs = now();
    // A show started while the office still works through what loading and the changes
    // above queued on its loop (layout, the animation model catching up with the tree)
    // never shows its first slide: the office is let run until it has nothing left to do.
    runOfficeToIdle();
    startShow();

    const qint64 deadline = now() + 10000;
    while (!window()) {
        if (now() > deadline)
            fail(QStringLiteral("the slide show has no window"));
        Clock::instance()->wait(50);
    }
    qCDebug(lcOfficeTiming, "show-start %lld", now() - startedMs);
    m_state = State::Stepping;
    m_firstSlidePending = true;
    m_windowObject = std::make_shared<LoShowWindow>(session);
    const auto sinks = m_session->sinks;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });
    for (const auto &[cookie, sink] : sinks)
        sink->SlideShowBegin(m_windowObject);
    return m_windowObject;
}

unsigned long ShowRunner::window()
{
    PrivateDisplay &display = m_session->office().display();
    if (m_window && display.geometry(m_window).isValid()
        && display.viewableTopLevels().contains(m_window))
        return m_window;
    m_window = 0;
    qint64 bestArea = 0;
    for (unsigned long candidate : display.viewableTopLevels()) {
        const QRect r = display.geometry(candidate);
        const qint64 area = qint64(r.width()) * r.height();
        if (area > bestArea) {
            bestArea = area;
            m_window = candidate;
        }
    }
    return m_window;
}

QImage ShowRunner::grab(QSize size)
{
    const unsigned long w = window();
    if (!w)
        return QImage();
    PrivateDisplay &display = m_session->office().display();
    if (!m_screenReported)
        return display.grab(w, size);
    // The step settled on a still screen. Should the screen change while the picture is
    // taken after all, the picture may hold half of that change: it is taken again once the
    // screen is still.
    QImage picture;
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
        const quint64 changes = display.screenChangeCount();
        picture = display.grab(w, size);
        if (display.screenChangeCount() == changes)
            break;
        qCDebug(lcOfficeTiming, "grab-retaken 0");
        const qint64 deadline = now() + kStillBeforeRetakeMs;
        while (now() - display.lastScreenChangeMs() < kQuietAfterIdleMs && now() < deadline)
            Clock::instance()->wait(kReportedPollMs);
    }
    return picture;
}

QSize ShowRunner::screenSize()
{
    return m_session->office().display().screenSize();
}

void ShowRunner::setGeometryPoints(int which, double points)
{
    m_geometry[which] = points;
    for (double g : m_geometry)
        if (g < 0)
            return;
    const auto px = [](double pt) { return int(pt * 96.0 / 72.0 + 0.5); };
    const unsigned long w = window();
    if (w)
        m_session->office().display().moveResize(
            w, QRect(px(m_geometry[0]), px(m_geometry[1]), px(m_geometry[2]), px(m_geometry[3])));
}

SlidePtr ShowRunner::currentSlide()
{
    SessionPtr session = m_session->shared_from_this();
    return m_session->call([&] {
        uno::Reference<drawing::XDrawPage> page = m_controller.is() ? m_controller->getCurrentSlide() : nullptr;
        if (!page.is())
            throw AutomationError(AutomationError::Failed, QStringLiteral("no slide is shown"));
        return makeSlide(session, m_doc, page);
    });
}

bool ShowRunner::settled()
{
    const Events e = m_listener->peek();
    const qint64 t = now();
    // The show reports its start before the first slide is up: that slide counts from the
    // event that shows it.
    // Between two effects of one step that follow one another, no effect runs while the
    // step's group is still open: the step is over when its group closed. A group that stays
    // open without any sign of life is taken as done after a while.
    const bool partsDone = e.openParts == 0 || t - e.lastAtMs >= kOpenPartsQuietMs;
    const bool eventsDone = e.count > 0 && e.openEffects == 0 && partsDone && (!m_firstSlidePending || e.slideShown)
                            && (!e.slideEnded || e.newSlideBegan || e.paused);
    // The screen is also watched while effects run, so that a picture that keeps moving (a
    // film) counts as a show that is alive.
    if (m_screenReported) {
        m_quietSinceMs = qMax(m_session->office().display().lastScreenChangeMs(), m_stepStartedMs);
        if (!eventsDone)
            return false;
        if (m_idleAtEventCount != e.count) {
            // The events say the step is over; the office may still have the step's last
            // pictures, or the start of what follows, waiting on its loop. Once it has run
            // everything that was due, all it drew has gone to the display.
            runOfficeToIdle();
            m_idleAtEventCount = e.count;
            m_idleAtMs = now();
            return false;
        }
        return t - qMax(m_quietSinceMs, m_idleAtMs) >= kQuietAfterIdleMs;
    }
    // Without reports, by comparing grabs (less often while effects run).
    if ((eventsDone && t - e.lastAtMs >= kQuietMs) || t - m_lastGrabMs >= kBusyGrabIntervalMs) {
        m_lastGrabMs = t;
        const QImage screen = grab(m_session->office().display().screenSize());
        if (screen.isNull() || screen != m_lastScreen) {
            m_lastScreen = screen;
            m_quietSinceMs = t;
            return false;
        }
    }
    return eventsDone && t - e.lastAtMs >= kQuietMs && t - m_quietSinceMs >= kQuietMs;
}

void ShowRunner::runOfficeToIdle()
{
    m_session->call([&] {
        if (!m_toolkit.is())
            m_toolkit.set(awt::Toolkit::create(m_session->office().context()), uno::UNO_QUERY);
        if (m_toolkit.is())
            m_toolkit->processEventsToIdle();
    });
}

void ShowRunner::processEvents(int maxMs)
{
    // A handler that asks for events gets none: the show does not move on under it.
    if (m_delivering)
        return;
    const qint64 until = now() + qMax(0, maxMs);
    const int limit = m_session->options().stepLimitMs;
    if (m_state == State::Stepping && m_exitRequested) {
        endShow(true);
        return;
    }
    while (m_state == State::Stepping) {
        m_session->checkAlive();
        const bool done = settled();
        const Events e = m_listener->peek();
        const qint64 t = now();
        const qint64 lastSign = qMax(qMax(m_stepStartedMs, e.lastAtMs), m_quietSinceMs);
        if (done) {
            deliverStep();
        } else if (t - lastSign > limit || (e.count == 0 && t - m_stepStartedMs > 2 * qint64(limit))) {
            fail(QStringLiteral("the slide show stopped moving (%1 events, %2 effects running%3%4)")
                     .arg(e.count)
                     .arg(e.openEffects)
                     .arg(e.slideEnded ? QStringLiteral(", slide ended") : QString())
                     .arg(m_firstSlidePending ? QStringLiteral(", no slide shown yet") : QString()));
        } else if (t - m_stepStartedMs > limit && e.count > 0 && !m_firstSlidePending) {
            // Still moving after the longest a step may take (a film, an endless effect):
            // the step is taken as it stands now.
            deliverStep();
        } else if (m_firstSlidePending && m_restarts < kFirstSlideRetries && !e.slideShown
                   && (!m_listener->attachedAtStart() || e.count == 0) && t - lastSign > kFirstSlideRetryMs) {
            // A show seen from its start that began putting up its first slide is left to
            // finish it: after the start the office keeps the show window still for a while
            // (about two seconds, longer on a busy machine) before the slide appears, and a
            // restart then only starts that wait over. Only a show whose start went unseen,
            // or that raised nothing at all, is helped along here.
            ++m_restarts;
            const bool slideShown = !m_listener->attachedAtStart()
                                    && m_session->call([&] { return m_controller->getCurrentSlideIndex() >= 0; });
            if (m_restarts == 1 && slideShown) {
                // A listener attached only once the show ran may have come after the first
                // slide was put up: a slide whose builds all wait for a step raises no later
                // event, and the show looks as if it never started. Shown again, the slide
                // is reported like any other.
                qCDebug(lcOfficeTiming, "first-slide-reshown %lld", t - m_stepStartedMs);
                m_session->call([&] { m_controller->gotoFirstSlide(); });
                m_stepStartedMs = now();
            } else {
                // A show started while the office still settles a freshly loaded document
                // may never show its first slide; started again, it does.
                m_session->call([&] { m_controller->removeSlideShowListener(listenerRefOf(m_listener.get())); });
                m_listener->reset();
                m_idleAtEventCount = -1;
                qCDebug(lcOfficeTiming, "show-restarted %lld", t - m_stepStartedMs);
                startShow();
            }
        }
        if (m_state != State::Stepping || now() >= until)
            return;
        Clock::instance()->wait(qBound(1, int(until - now()), m_screenReported ? kReportedPollMs : kPollMs));
    }
}

void ShowRunner::deliverStep()
{
    const Events e = m_listener->peek();
    const auto sinks = m_session->sinks;
    if (!m_firstSlidePending && e.paused && !e.newSlideBegan) {
        endShow(true);
        return;
    }
    const bool newSlide = m_firstSlidePending || e.slideEnded;
    qCDebug(lcOfficeTiming, "%s %lld",
            m_firstSlidePending ? "first-slide" : (newSlide ? "slide" : "build"), now() - m_stepStartedMs);
    m_firstSlidePending = false;
    {
        m_delivering = true;
        const auto done = qScopeGuard([this] { m_delivering = false; });
        for (const auto &[cookie, sink] : sinks) {
            if (newSlide)
                sink->SlideShowNextSlide(m_windowObject);
            else
                sink->SlideShowNextBuild(m_windowObject);
        }
    }
    if (m_state != State::Stepping)
        return;
    m_listener->reset();
    m_idleAtEventCount = -1;
    m_lastScreen = QImage();
    m_stepStartedMs = now();
    m_session->call([&] { m_controller->gotoNextEffect(); });
}

void ShowRunner::endShow(bool deliver)
{
    m_state = State::Ended;
    m_session->call([&] {
        if (m_documentEvents.is())
            listenToDocument(m_documentEvents, m_listener.get(), false);
        m_documentEvents.clear();
        if (m_controller.is())
            m_controller->removeSlideShowListener(listenerRefOf(m_listener.get()));
        presentationOf(m_doc)->end();
    });
    const qint64 deadline = now() + 5000;
    while (m_session->call([&] { return presentationOf(m_doc)->isRunning(); })) {
        if (now() > deadline)
            break;
        Clock::instance()->wait(50);
    }
    m_controller.clear();
    m_toolkit.clear();
    m_window = 0;
    if (!deliver)
        return;
    SessionPtr session = m_session->shared_from_this();
    const PresentationPtr presentation = makePresentation(session, m_doc);
    const auto sinks = m_session->sinks;
    m_delivering = true;
    const auto done = qScopeGuard([this] { m_delivering = false; });
    for (const auto &[cookie, sink] : sinks)
        sink->SlideShowEnd(presentation);
}

} // namespace automation::lo
