#pragma once

#include "automationobject.h"

#include <QString>

namespace automation {

// The four show events of the application, delivered synchronously on the caller's thread.
// Order for one run of a show (hidden slides and slides outside the show's range are not
// shown and raise nothing):
//   SlideShowBegin                      before SlideShowSettings::Run returns
//   SlideShowNextSlide                  slide 1 is on screen, its transition finished
//   SlideShowNextBuild  x k             after each of slide 1's k animation steps
//   SlideShowNextSlide                  slide 2 ...
//   ...
//   SlideShowEnd                        after the last step of the last slide shown, or when
//                                       the show was ended early
// Every event but SlideShowBegin arrives from inside Application::ProcessEvents. When a
// handler runs, the show window already shows the settled picture the event announces, so
// SlideShowWindow::GrabClientArea called from the handler copies that picture. The show does
// not move on while a handler runs: a handler may wait, capture and write as long as it needs.
// A handler may call into the object model; it must not call ProcessEvents.
class ApplicationEvents
{
public:
    virtual ~ApplicationEvents() = default;
    virtual void SlideShowBegin(const SlideShowWindowPtr &window) = 0;
    virtual void SlideShowNextBuild(const SlideShowWindowPtr &window) = 0;
    virtual void SlideShowNextSlide(const SlideShowWindowPtr &window) = 0;
    virtual void SlideShowEnd(const PresentationPtr &presentation) = 0;
};

class Application : public Object
{
public:
    virtual PresentationsPtr Presentations() = 0;
    // The build number as decimal text.
    virtual QString Build() = 0;
    // "major.minor" of the object-model level: kVersionNewer or kVersionOlder.
    virtual QString Version() = 0;
    // Ends the program; every object of it fails afterwards.
    virtual void Quit() = 0;

    // Connects a sink to the application events; returns a cookie for Unadvise. The sink is
    // not owned and must stay alive until it is unadvised. Throws
    // AutomationError::EventsUnavailable when events cannot be delivered.
    virtual int Advise(ApplicationEvents *sink) = 0;
    // Disconnects; an unknown cookie is ignored.
    virtual void Unadvise(int cookie) = 0;

    // Lets the program work for at most `maxMs` milliseconds while a show runs, delivering
    // the show's events to the advised sinks from inside this call. May return earlier, after
    // delivering one or more events; returns at once when no show runs. This is the only
    // place events other than SlideShowBegin arrive, so a caller waiting for the show's end
    // loops on it:
    //     while (!finished) app->ProcessEvents(100);
    // Throws ApplicationLostError when the program died or the show stopped moving, so the
    // loop never hangs on a lost program.
    virtual void ProcessEvents(int maxMs) = 0;
};

class Presentations : public Object
{
public:
    // Open presentations; more than 0 means somebody else is using the program.
    virtual int Count() = 0;
    // Opens `fileName`; the caller passes (path, kFalse, kTrue, kFalse): a writable, untitled
    // working copy without a window. The file itself is never written. Throws
    // AutomationError::OpenFailed when the file cannot be opened.
    virtual PresentationPtr Open(const QString &fileName, int readOnly, int untitled, int withWindow) = 0;
};

} // namespace automation
