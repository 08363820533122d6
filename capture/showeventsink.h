#pragma once

#include "automation.h"
#include "capturewriter.h"

#include <QImage>
#include <QRect>
#include <QSize>

class CSlideConverter;

// Receives the running show's events on the caller's thread, places the show window over the
// capture rectangle, copies it after every slide and animation step, and writes the slide
// pictures, the changed region of each step and the scenario rows. Once the conversion has a
// result the handlers do nothing more, but the show is followed to its end.
class CShowEventSink : public automation::ApplicationEvents
{
public:
    explicit CShowEventSink(CSlideConverter *conversion);
    ~CShowEventSink() override;

    void SetCaptureSize(const QSize &size) { m_captureSize = size; }

    void SlideShowBegin(const automation::SlideShowWindowPtr &window) override;
    void SlideShowNextBuild(const automation::SlideShowWindowPtr &window) override;
    void SlideShowNextSlide(const automation::SlideShowWindowPtr &window) override;
    void SlideShowEnd(const automation::PresentationPtr &presentation) override;

    bool IsFinished() const { return m_bFinished; }
    bool HasBegun() const { return m_bBegun; }
    // Counts every event, so the caller can tell a moving show from a stalled one.
    int EventCount() const { return m_nEvents; }
    // Slides whose picture and row were written.
    int SlidesWritten() const { return m_nSlidesWritten; }
    // The show is given up: files still open are dropped unwritten.
    void Abandon();
    // Ends the running show as its user would; SlideShowEnd follows from the event loop.
    // False when the show could not be asked to end.
    bool ExitShow();

    // The capture size, shrunk to fit the screen keeping its proportions, centred on it.
    static QRect CaptureRect(const QSize &capture, const QSize &screen);

private:
    QImage CaptureShowWindow(bool first);
    void Fail(int result);
    QString AdvancePart() const;
    void CloseAnimationFile();

    CSlideConverter *m_conv;
    QSize m_captureSize;
    bool m_bFinished = true;
    bool m_bBegun = false;
    bool m_bFirstSlide = true;
    QRect m_rcCapture;
    int m_nStep = 0;
    int m_nEvents = 0;
    int m_nSlidesWritten = 0;
    CCaptureWriter m_writer;
    QImage m_prevFrame;
    automation::SlideShowWindowPtr m_window;
    automation::SlideShowViewPtr m_view;
};
