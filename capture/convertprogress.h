#pragma once

#include <QImage>
#include <QString>

// What the conversion passes report to while they work: a phase text, a range and a
// position, and whether the user asked to stop. The progress dialog is one; tests give
// their own.
class IConvertProgress
{
public:
    virtual ~IConvertProgress() = default;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int position) = 0;
    // True once after the user asked to stop; the request is forgotten when read.
    virtual bool IsCancelled() = 0;
    virtual void Hide() = 0;

    // The show that captures the slides runs where nobody sees it: from here on the window
    // follows it instead, `slides` slides with `pictures` pictures in all (slides and their
    // animation steps).
    virtual void BeginShow(int slides, int pictures) = 0;
    // Picture `captured` of them was just taken: slide `slide` (1-based), and on a slide with
    // animations its step `step` of `steps` (0 for the slide's own picture). `picture` is the
    // show as captured.
    virtual void ShowCapture(int slide, int step, int steps, int captured, const QImage &picture) = 0;
};
