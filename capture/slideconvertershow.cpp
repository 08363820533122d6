// Starting the prepared show and following it to its end.
#include "slideconverter.h"

#include "capsettings.h"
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
    try {
        const SlideShowSettingsPtr settings = m_presentation->SlideShowSettings();
        m_sink->SetCaptureSize(captureSize);
        settings->Run();
    } catch (const AutomationError &error) {
        // No show: the check after the show reports it.
        qDebug() << " capture: the show did not start:" << error.message();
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
        const qint64 before = clock->nowMs();
        try {
            m_app->ProcessEvents(kSliceMs);
        } catch (const AutomationError &error) {
            qDebug() << " capture: the show was lost:" << error.message();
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
            qDebug() << " capture: the show stopped moving";
            SetResult(CAPRESULT_INTERRUPTED);
            return;
        }
        // A program that answers at once without news must not make this loop spin.
        if (now - before < kSliceMs)
            clock->wait(static_cast<int>(kSliceMs - (now - before)));
    }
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
    // user ended it, or the program stopped) is reported as interrupted.
    if (!m_sink->IsFinished() || !m_bLastSlideShown || m_sink->SlidesWritten() < m_slides.size())
        SetResult(CAPRESULT_INTERRUPTED);
}
