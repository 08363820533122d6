// Starting the prepared show and following it to its end.
#include "slideconverter.h"

#include "capsettings.h"
#include "capturelog.h"
#include "captureresult.h"
#include "clock.h"
#include "convertprogress.h"
#include "estimatetimedlg.h"
#include "showeventsink.h"

#include <QDebug>

using namespace automation;

namespace {

// How long ProcessEvents may work before the loop looks at the clock again.
constexpr int kSliceMs = 100;
// Beyond the longest wait the show itself may make between two events, this much silence
// means the show stopped moving.
constexpr qint64 kStallMarginMs = 60000;

} // namespace

void CSlideConverter::RunCapture(int aspect, const QSize &captureSize)
{
    m_nAspect = aspect;
    // A cancel during the open (hidden slides) stops here, before anything is rewritten.
    if (m_nResult != 0)
        return;
    if (!CheckAnimationCount())
        return;
    if (m_model == ObjectModel::Newer) {
        RemoveIncompatibleEffects();
        if (m_nResult != 0)
            return;
    }
    PrepareTransitions();
    if (m_nResult != 0)
        return;
    PrepareAnimations();
    if (m_nResult != 0)
        return;
    if (m_progress)
        m_progress->Hide();
    if (CCapSettings::WantsEstimateAndInterruption(m_hostVersion) && !ShowEstimate(m_nEstimate)) {
        SetResult(CAPRESULT_CANCELLED);
        return;
    }
    if (m_progress) {
        int pictures = 0;
        for (qsizetype i = 0; i < m_slides.size(); ++i)
            pictures += 1 + qMin(static_cast<int>(m_slides.at(i).shapes.size()), m_nNumOfMaxAnimation);
        m_progress->BeginShow(static_cast<int>(m_slides.size()), pictures);
    }
    try {
        const SlideShowSettingsPtr settings = m_presentation->SlideShowSettings();
        m_sink->SetCaptureSize(captureSize);
        settings->Run();
    } catch (const AutomationError &error) {
        // No show: the check after the show reports it.
        qCDebug(lcCapture) << " capture: the show did not start:" << error.message();
    }
}

bool CSlideConverter::ShowEstimate(int seconds)
{
    CEstimateTimeDlg dialog(m_model, CEstimateTimeDlg::FormatTime(seconds), m_host);
    return dialog.exec() == QDialog::Accepted;
}

void CSlideConverter::WaitForShowEnd()
{
    if (!m_app || !m_sink || !m_sink->HasBegun())
        return;
    Clock *clock = Clock::instance();
    // The longest the show may rightly stay on one picture: a slide's own time with all its
    // animations, or one animation's time, plus the capture's own waits.
    const qint64 quietLimit =
        kStallMarginMs
        + 1000LL * (qMax(m_nWaitTimeNextSlide + 5 * m_slides.MaxShapes(), m_nWaitTimeNextAnimation)
                    + m_nWaitTimeFirstSlide + 3);
    int seenEvents = m_sink->EventCount();
    qint64 lastMove = clock->nowMs();
    while (!m_sink->IsFinished()) {
        if (!m_bShowExited && StopRequested()) {
            // As the show's user ends it: the show ends where it stands, SlideShowEnd follows.
            m_bShowExited = true;
            if (!m_sink->ExitShow()) {
                SetResult(CAPRESULT_INTERRUPTED);
                return;
            }
            lastMove = clock->nowMs();
        }
        const qint64 before = clock->nowMs();
        try {
            m_app->ProcessEvents(kSliceMs);
        } catch (const AutomationError &error) {
            qCDebug(lcCapture) << " capture: the show was lost:" << error.message();
            SetResult(CAPRESULT_INTERRUPTED);
            return;
        }
        const qint64 now = clock->nowMs();
        if (m_sink->EventCount() != seenEvents) {
            seenEvents = m_sink->EventCount();
            lastMove = now;
            continue;
        }
        if (now - lastMove > quietLimit) {
            qCDebug(lcCapture) << " capture: the show stopped moving";
            SetResult(CAPRESULT_INTERRUPTED);
            return;
        }
        // A program that answers at once without news must not make this loop spin.
        if (now - before < kSliceMs)
            clock->wait(static_cast<int>(kSliceMs - (now - before)));
    }
}

bool CSlideConverter::StopRequested()
{
    if (!m_bStopRequested && m_progress && m_progress->IsCancelled())
        m_bStopRequested = true;
    return m_bStopRequested;
}

void CSlideConverter::Pause(int ms)
{
    // In slices, so that a Cancel is seen (and the progress window answers) while the
    // capture waits for the show.
    constexpr int kSliceMs = 100;
    Clock *clock = Clock::instance();
    while (ms > 0 && !StopRequested()) {
        const int slice = qMin(ms, kSliceMs);
        clock->wait(slice);
        ms -= slice;
    }
}

void CSlideConverter::ReportCapture(int slide, int step, int steps, const QImage &picture)
{
    ++m_nCaptured;
    if (m_progress)
        m_progress->ShowCapture(slide, step, steps, m_nCaptured, picture);
}

void CSlideConverter::CheckCaptureComplete()
{
    if (m_nResult != 0)
        return;
    if (!ShowStarted()) {
        SetResult(CAPRESULT_SLIDE_CAPTURE_FAILED);
        return;
    }
    // Only a scenario that names every slide is a conversion; a show that ended early (the
    // user ended it, or the program stopped) is reported as interrupted, also when the user
    // stopped it on its last slide, before that slide's steps were all taken.
    if (m_bShowExited || !m_sink->IsFinished() || !m_bLastSlideShown || m_sink->SlidesWritten() < m_slides.size())
        SetResult(CAPRESULT_INTERRUPTED);
}
