#pragma once

#include "automationobject.h"

#include <QImage>
#include <QSize>

namespace automation {

class SlideShowSettings : public Object
{
public:
    virtual int StartingSlide() = 0;
    virtual int EndingSlide() = 0;
    virtual void SetAdvanceMode(int mode) = 0;
    // Starts the show. SlideShowBegin has been delivered by the time it returns; the rest
    // of the show arrives through Application::ProcessEvents. Throws when the show cannot
    // start; a show that starts but never shows a slide is reported by ProcessEvents as an
    // ApplicationLostError.
    virtual SlideShowWindowPtr Run() = 0;
    virtual void SetLoopUntilStopped(int value) = 0;
    virtual void SetShowType(int type) = 0;
    virtual void SetShowWithNarration(int value) = 0;
    virtual int RangeType() = 0;
    virtual void SetRangeType(int type) = 0;
};

// The window a running show draws into, on a screen of the backend's own.
class SlideShowWindow : public Object
{
public:
    virtual SlideShowViewPtr View() = 0;
    // Position and size on the show's screen, in points.
    virtual void SetLeft(double points) = 0;
    virtual void SetTop(double points) = 0;
    virtual void SetWidth(double points) = 0;
    virtual void SetHeight(double points) = 0;

    // The screen the show runs on: its size in pixels and its logical pixels per inch, which
    // turn the pixel rectangle of a capture into the points above.
    virtual QSize ScreenSize() = 0;
    virtual int LogPixelsX() = 0;
    virtual int LogPixelsY() = 0;
    // Brings the show window in front of every other window on its screen. False when the
    // window is not on the screen (the show has no window to capture).
    virtual bool BringToFront() = 0;
    // Copies width x height pixels of the window's client area, from its top-left corner, as
    // the screen shows them now. A null image when the window is not on the screen or the
    // copy failed.
    virtual QImage GrabClientArea(int width, int height) = 0;
};

class SlideShowView : public Object
{
public:
    // The slide being shown; AutomationError before the first SlideShowNextSlide and after
    // SlideShowEnd.
    virtual SlidePtr Slide() = 0;
    // Ends the show where it stands, as its user ending it from the show's menu: SlideShowEnd
    // is delivered by the next Application::ProcessEvents. May be called from a handler.
    virtual void Exit() = 0;
};

} // namespace automation
