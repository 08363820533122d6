#pragma once

#include "losession.h"

#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/document/XEventBroadcaster.hpp>
#include <com/sun/star/presentation/XSlideShowController.hpp>
#include <rtl/ref.hxx>

#include <QImage>
#include <QRect>

#include <mutex>

namespace automation::lo {

class ShowListener;

// Runs one slide show on the private display and turns it into the application events:
// the show is stepped effect by effect, and every step is reported only once it has
// settled (its effects ended, the screen stopped changing).
class ShowRunner
{
public:
    ShowRunner(const SessionPtr &session, const DocumentPtr &doc);
    ~ShowRunner();

    SlideShowWindowPtr run();
    void processEvents(int maxMs);
    // The show ends (SlideShowEnd delivered) on the next processEvents.
    void requestExit() { m_exitRequested = true; }
    bool isRunning() const { return m_state != State::Idle && m_state != State::Ended; }

    // For the show window and view objects.
    unsigned long window();
    QImage grab(QSize size);
    void setGeometryPoints(int which, double points);
    SlidePtr currentSlide();
    QSize screenSize();

    struct Events
    {
        int count = 0;
        int openEffects = 0;
        int openParts = 0;         // of the step's animation tree: groups, effects and their parts
        bool slideShown = false;   // a slide is up: its animations began, or it has none
        bool slideEnded = false;
        bool newSlideBegan = false;
        bool paused = false;
        qint64 lastAtMs = 0;
    };

private:
    enum class State { Idle, Stepping, Ended };

    void startShow();
    bool settled();
    void runOfficeToIdle();
    void deliverStep();
    void endShow(bool deliver);
    [[noreturn]] void fail(const QString &why);

    Session *m_session;   // owns this runner
    SessionPtr m_keep;    // only while run() is on the stack
    DocumentPtr m_doc;
    State m_state = State::Idle;
    css::uno::Reference<css::presentation::XSlideShowController> m_controller;
    rtl::Reference<ShowListener> m_listener;
    css::uno::Reference<css::document::XEventBroadcaster> m_documentEvents;
    SlideShowWindowPtr m_windowObject;
    unsigned long m_window = 0;
    bool m_firstSlidePending = true;
    int m_restarts = 0;
    bool m_delivering = false;
    bool m_exitRequested = false;
    qint64 m_stepStartedMs = 0;
    qint64 m_quietSinceMs = 0;
    qint64 m_lastGrabMs = 0;
    int m_idleAtEventCount = -1;   // the office ran to idle once the step's events came to this
    qint64 m_idleAtMs = 0;
    css::uno::Reference<css::awt::XToolkitExperimental> m_toolkit;
    bool m_screenReported = false;   // the display reports screen changes (no grabs to settle)
    QImage m_lastScreen;
    double m_geometry[4] = {-1, -1, -1, -1};
};

} // namespace automation::lo
