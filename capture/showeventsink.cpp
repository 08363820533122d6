/*
 * Turns slide show events into pictures and scenario rows. SlideShowBegin places the window and
 * opens the scenario; each slide event then saves a full frame, and each build event saves only
 * what differs from m_prevFrame. SlideShowEnd closes the files. The capture size must be set
 * before the show begins, and SlideShowBegin must run before slides or builds because it supplies
 * the view and window they use. Failures are recorded in the shared converter's m_nResult, which
 * stops further capturing.
 */
#include "showeventsink.h"

#include "captureframe.h"
#include "capturelog.h"
#include "captureresult.h"
#include "slideconverter.h"

#include <QDebug>
#include <QDir>

using namespace automation;

namespace {

// The product is taken in 64 bits so that it cannot overflow, and half the divisor is added to
// round. The divisor must be positive.
int MulDiv(int a, int b, int c)
{
    return static_cast<int>((static_cast<qint64>(a) * b + c / 2) / c);
}

// Pads to at least three digits: "SLIDE", 7 and ".JPG" give SLIDE007.JPG. Larger numbers are not
// cut.
QString Numbered(const char *prefix, int number, const char *extension)
{
    return QStringLiteral("%1%2%3")
        .arg(QLatin1String(prefix))
        .arg(number, 3, 10, QLatin1Char('0'))
        .arg(QLatin1String(extension));
}

} // namespace

CShowEventSink::CShowEventSink(CSlideConverter *conversion) : m_conv(conversion) {}

CShowEventSink::~CShowEventSink()
{
    Abandon();
}

void CShowEventSink::Abandon()
{
    m_writer.Abandon();
    m_prevFrame = QImage();
    m_view.reset();
    m_window.reset();
}

void CShowEventSink::Fail(int result)
{
    // The first failure is kept, so later errors that follow from it do not hide the cause.
    if (m_conv->m_nResult == 0)
        m_conv->m_nResult = result;
}

QString CShowEventSink::AdvancePart() const
{
    // The text contains a comma and so fills two columns of a row.
    return m_conv->m_bManualOutput ? QStringLiteral("MANU,0000") : QStringLiteral("AUTO,0001");
}

QRect CShowEventSink::CaptureRect(const QSize &capture, const QSize &screen)
{
    int w = capture.width();
    int h = capture.height();
    // A capture that fits is not enlarged. Otherwise the width is fitted first, and the height
    // only if that is still too tall: 1280x960 on a 1366x768 screen first becomes 1366x1025, then
    // 1024x768 with its left edge at 171.
    if (w > screen.width() || h > screen.height()) {
        w = screen.width();
        h = MulDiv(capture.height(), screen.width(), capture.width());
        if (h > screen.height()) {
            w = MulDiv(capture.width(), screen.height(), capture.height());
            h = screen.height();
        }
    }
    return QRect((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
}

void CShowEventSink::SlideShowBegin(const SlideShowWindowPtr &window)
{
    qCDebug(lcCapture) << " SlideShowBegin";
    ++m_nEvents;
    m_bFinished = false;
    m_bBegun = true;
    m_bFirstSlide = true;
    try {
        m_window = window;
        m_view = window->View();
        m_nStep = 0;
        const QSize screen = window->ScreenSize();
        const int dpiX = window->LogPixelsX();
        const int dpiY = window->LogPixelsY();
        m_rcCapture = CaptureRect(m_captureSize, screen);
        // The window is placed in points, 72 to the inch, so 1024 pixels at 96 per inch become
        // 768. The cast keeps the division from dropping fractions.
        window->SetLeft(static_cast<float>(m_rcCapture.left()) / dpiX * 72);
        window->SetTop(static_cast<float>(m_rcCapture.top()) / dpiY * 72);
        window->SetWidth(static_cast<float>(m_rcCapture.width()) / dpiX * 72);
        window->SetHeight(static_cast<float>(m_rcCapture.height()) / dpiY * 72);
        if (!window->BringToFront()) {
            Fail(CAPRESULT_SLIDE_CAPTURE_FAILED);
            return;
        }
    } catch (const AutomationError &) {
        Fail(CAPRESULT_SLIDE_CAPTURE_FAILED);
        return;
    }
    m_writer.SetHeaderValues(m_conv->m_nAspect, m_conv->m_colour);
    if (!m_writer.OpenScenarioFile(m_conv->ScenarioPath(), m_conv->OutputName()))
        Fail(CAPRESULT_SIT_WRITE_FAILED);
}

void CShowEventSink::CloseAnimationFile()
{
    // An animation file belongs to one slide, so it is closed when the next slide arrives or the
    // show ends. Nothing happens when none is open.
    if (m_writer.IsAnimationOpen() && !m_writer.CloseAnimationFile())
        Fail(CAPRESULT_RVX_WRITE_FAILED);
}

bool CShowEventSink::ExitShow()
{
    try {
        if (!m_view)
            return false;
        m_view->Exit();
        return true;
    } catch (const AutomationError &error) {
        qCDebug(lcCapture) << " capture: the show could not be ended:" << error.message();
        return false;
    }
}

void CShowEventSink::SlideShowNextSlide(const SlideShowWindowPtr &)
{
    // Counted before the early return, so the show still appears to be moving after a failure.
    ++m_nEvents;
    if (m_conv->m_nResult != 0 || m_conv->StopRequested())
        return;
    try {
        const SlidePtr slide = m_view->Slide();
        const int count = slide->Parent()->Slides()->Count();
        const int index = slide->SlideIndex();
        // Slide indexes start at 1, so the last equals the count. The flag is set on arrival,
        // before the picture is taken, and does not depend on the capture succeeding.
        if (index == count)
            m_conv->m_bLastSlideShown = 1;
        int position = -1;
        const CSlideInfo *record = m_conv->m_slides.Find(index, &position);
        if (!record) {
            Fail(CAPRESULT_NO_SLIDE_INFO);
            return;
        }
        // Files are numbered by the record's place in m_slides, which need not equal the slide's
        // own index.
        const int number = position + 1;
        if (m_bFirstSlide)
            m_conv->Pause(m_conv->m_nWaitTimeFirstSlide * 1000);
        // The previous slide's frame must not become the base for this slide's first build, and
        // the step count starts again with it.
        m_prevFrame = QImage();
        m_nStep = 0;
        CloseAnimationFile();
        if (m_conv->m_nResult != 0)
            return;

        const QImage frame = CaptureShowWindow(m_bFirstSlide);
        // Stopped by the user while waiting for the picture: the show is ending.
        if (m_conv->StopRequested())
            return;
        m_prevFrame = frame;
        m_bFirstSlide = false;
        if (frame.isNull()) {
            Fail(CAPRESULT_SLIDE_CAPTURE_FAILED);
            return;
        }
        const bool animated = !record->shapes.isEmpty();
        QString folder = m_conv->PictureFolder();
        // An animated slide gets a folder for its own picture and its step pictures, such as
        // SLIDE003/SLIDE003.JPG. Its animation file stays one level up, in the picture folder.
        if (animated) {
            folder += Numbered("SLIDE", number, "/");
            QDir().mkpath(folder);
        }
        const QString picture = folder + Numbered("SLIDE", number, ".JPG");
        if (!captureframe::SaveJpeg(frame, picture, m_conv->m_nJpegGrade)) {
            Fail(CAPRESULT_SLIDE_CAPTURE_FAILED);
            return;
        }
        bool written;
        if (!animated) {
            written = m_writer.WriteScenarioLine(QStringLiteral("%1,%2,1,%3,%4\n")
                                                     .arg(Numbered("SLIDE", number, ".JPG"),
                                                          Numbered("SLIDE", number, ".JPS"),
                                                          AdvancePart(), record->code));
        } else {
            written = m_writer.WriteScenarioLine(
                QStringLiteral("*ANIMATION=%1,1\n").arg(Numbered("SLIDE", number, ".RVX")));
            // A failed scenario row skips the animation file and reaches the shared check below,
            // which reports it as a scenario error. Failures of the animation file itself have
            // their own code.
            if (written) {
                // The file stays open after its first row, which describes the whole slide, so
                // that the build events can append their rows.
                if (!m_writer.OpenAnimationFile(m_conv->PictureFolder()
                                                    + Numbered("SLIDE", number, ".RVX"),
                                                number)
                    || !m_writer.WriteAnimationLine(
                        QStringLiteral("%1,%2,%3,0000,0000,%4,%5\n")
                            .arg(Numbered("SLIDE", number, ".JPG"), AdvancePart(), record->code)
                            .arg(frame.width(), 4, 10, QLatin1Char('0'))
                            .arg(frame.height(), 4, 10, QLatin1Char('0')))) {
                    Fail(CAPRESULT_RVX_WRITE_FAILED);
                    return;
                }
            }
        }
        if (!written) {
            Fail(CAPRESULT_SIT_WRITE_FAILED);
            return;
        }
        ++m_nSlidesWritten;
        // Step 0 stands for the slide itself; builds report from 1.
        m_conv->ReportCapture(number, 0, static_cast<int>(record->shapes.size()), frame);
    } catch (const AutomationError &) {
        Fail(CAPRESULT_SLIDE_CAPTURE_FAILED);
    }
}

void CShowEventSink::SlideShowNextBuild(const SlideShowWindowPtr &)
{
    ++m_nEvents;
    if (m_conv->m_nResult != 0 || m_conv->StopRequested())
        return;
    try {
        int position = -1;
        const CSlideInfo *record = m_conv->m_slides.Find(m_view->Slide()->SlideIndex(), &position);
        if (!record) {
            Fail(CAPRESULT_NO_SLIDE_INFO);
            return;
        }
        // Builds beyond the limit or beyond the recorded shapes are ignored without an error, and
        // the step count stays where it is.
        if (m_nStep >= m_conv->m_nNumOfMaxAnimation || m_nStep >= record->shapes.size())
            return;
        if (m_prevFrame.isNull()) {
            Fail(CAPRESULT_SLIDE_CAPTURE_FAILED);
            return;
        }
        const int number = position + 1;
        const QString picture = m_conv->PictureFolder() + Numbered("SLIDE", number, "/")
                                + Numbered("SHAPE", m_nStep + 1, ".JPG");
        const QImage frame = CaptureShowWindow(false);
        if (frame.isNull()) {
            Fail(CAPRESULT_SHAPE_CAPTURE_FAILED);
            return;
        }
        QImage cropped;
        const QRect changed = captureframe::GetChangedRect(frame, m_prevFrame, &cropped);
        // A step that changes nothing visible writes no picture or row but still counts. If the
        // second of three does so, the files are SHAPE001 and SHAPE003, and each remaining step
        // keeps the code of its own shape.
        if (!changed.isEmpty() && !cropped.isNull()) {
            if (!captureframe::SaveJpeg(cropped, picture, m_conv->m_nJpegGrade)) {
                Fail(CAPRESULT_SHAPE_CAPTURE_FAILED);
                return;
            }
            const QString row = QStringLiteral("%1,%2,%3,%4,%5,%6,%7\n")
                                    .arg(Numbered("SHAPE", m_nStep + 1, ".JPG"), AdvancePart(),
                                         record->shapes.at(m_nStep).code)
                                    .arg(changed.left(), 4, 10, QLatin1Char('0'))
                                    .arg(changed.top(), 4, 10, QLatin1Char('0'))
                                    .arg(changed.width(), 4, 10, QLatin1Char('0'))
                                    .arg(changed.height(), 4, 10, QLatin1Char('0'));
            if (!m_writer.WriteAnimationLine(row)) {
                Fail(CAPRESULT_RVX_WRITE_FAILED);
                return;
            }
        }
        // The next build is compared with this frame, so its crop holds only what that build
        // changed.
        m_prevFrame = frame;
        ++m_nStep;
        m_conv->ReportCapture(number, m_nStep, static_cast<int>(record->shapes.size()), frame);
    } catch (const AutomationError &) {
        Fail(CAPRESULT_SHAPE_CAPTURE_FAILED);
    }
}

void CShowEventSink::SlideShowEnd(const PresentationPtr &)
{
    qCDebug(lcCapture) << " SlideShowEnd";
    ++m_nEvents;
    // There is no check of the result here: open files are closed even after a failure or a stop.
    // The animation file goes first, then the scenario that refers to it.
    CloseAnimationFile();
    if (m_writer.IsScenarioOpen() && !m_writer.CloseScenarioFile())
        Fail(CAPRESULT_SIT_WRITE_FAILED);
    m_prevFrame = QImage();
    m_bFinished = true;
}

QImage CShowEventSink::CaptureShowWindow(bool first)
{
    // The window is raised before each copy. A null image stands for both failure and a stop by
    // the user; the callers choose the error code.
    if (!m_window || !m_window->BringToFront())
        return QImage();
    if (first) {
        m_conv->Pause(3000);
        if (m_conv->StopRequested())
            return QImage();
    }
    const QImage grabbed = m_window->GrabClientArea(m_rcCapture.width(), m_rcCapture.height());
    if (grabbed.isNull())
        return QImage();
    QImage frame = grabbed.convertToFormat(QImage::Format_RGB888);
    // When the window was shrunk to fit the screen, the copy is scaled back to the capture size,
    // for example from 1024x768 to 1280x960. Pictures and the changed rectangles therefore use
    // capture pixels on any screen. Converting again keeps one pixel format for the comparison,
    // since smooth scaling can return another.
    if (frame.size() != m_captureSize)
        frame = frame.scaled(m_captureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB888);
    return frame;
}
