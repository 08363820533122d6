#include "captureentry.h"

#include "appservices.h"
#include "capsettings.h"
#include "capturelog.h"
#include "captureresult.h"
#include "capturestrings.h"
#include "clock.h"
#include "convertinfodlg.h"
#include "convertprogressdlg.h"
#include "messageboxservice.h"
#include "slideconverter.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

namespace captureentry {

namespace {

const QString kProductTitle = QStringLiteral("Quovia Show Weaver2");
const QString kExportName = QStringLiteral("QVX TEMP");

// A failure of the presentation program that no step turned into a code of its own ends the
// call as interrupted, so the caller never sees success for a conversion that did not finish.
template <typename Step>
void Guarded(CSlideConverter &conv, Step step)
{
    try {
        step();
    } catch (const std::exception &error) {
        qCDebug(lcCapture) << " capture: unexpected failure:" << error.what();
        if (conv.m_nResult == 0)
            conv.m_nResult = CAPRESULT_INTERRUPTED;
    }
}

// While the progress window is up, every fixed wait of the call (the capture's own and the
// presentation program's) also hands the user's input to that window, not only timers and
// paints: a click on its Cancel is answered at once, not when the wait is over.
class InputPassingClock : public Clock
{
public:
    InputPassingClock() : m_inner(Clock::instance()) { Clock::setInstance(this); }
    ~InputPassingClock() override { Clock::setInstance(m_inner); }
    InputPassingClock(const InputPassingClock &) = delete;
    InputPassingClock &operator=(const InputPassingClock &) = delete;

    qint64 nowMs() const override { return m_inner->nowMs(); }
    void wait(int ms) override
    {
        constexpr int kSliceMs = 50;
        while (ms > 0) {
            const int slice = qMin(ms, kSliceMs);
            m_inner->wait(slice);
            ms -= slice;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

private:
    Clock *m_inner;
};

void ReportFailure(const CSlideConverter &conv, QWidget *host)
{
    if (conv.m_nResult == 0 || conv.m_nResult == CAPRESULT_CANCELLED)
        return;
    MessageBoxService::Request request;
    request.stringId = CCaptureStrings::kResultTextBase + conv.m_nResult;
    request.caption = CCaptureStrings::text(conv.model(), CCaptureStrings::kCaption);
    request.text = conv.GetErrorText();
    request.icon = QMessageBox::Warning;
    request.buttons = QMessageBox::Ok;
    request.owner = host;
    MessageBoxService::instance()->show(request);
}

// The end every call but the size query shares: the progress window goes (the host takes
// input again), a failure is reported and its output removed, the program is let go.
int Finish(std::unique_ptr<CSlideConverter> conv, std::unique_ptr<CConvertProgressDlg> progress,
           QWidget *host)
{
    progress.reset();
    ReportFailure(*conv, host);
    if (conv->m_nResult != 0)
        conv->DeleteOutput();
    const int result = conv->m_nResult;
    conv.reset();
    Clock::instance()->wait(1000);
    return result;
}

} // namespace

QString SlideExportFolder()
{
    const QString temp = AppServices::GetTempFolder();
    return temp.isEmpty() ? QString() : temp + kExportName + u'/';
}

QWidget *FindHostWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible() || window->parentWidget())
            continue;
        const QString title = window->windowTitle().left(128);
        if (title.isEmpty())
            continue;
        if (title.startsWith(kProductTitle) && title != kProductTitle + QStringLiteral(" Help"))
            return window;
    }
    return nullptr;
}

int Capture(ObjectModel model, const QString &folder, const QString &name,
            const QString &presentation, quint32 backgroundColour, int jpegGrade,
            const QString &wxgaQuestion, int *aspect, const QSize captureSizes[2],
            const QSize thumbnailSizes[2], float hostVersion)
{
    QWidget *host = FindHostWindow();
    if (hostVersion < 0)
        hostVersion = CCapSettings::GetHostVersion();
    const quint32 dispAlert =
        CCapSettings::ReadCapSetting(CCapSettings::kIsDispAlert, CCapSettings::kDefaultIsDispAlert);
    int chosen = aspect ? *aspect : 99;
    if (dispAlert != 0 || chosen == 99) {
        CConvertInfoDlg dialog(model, host);
        dialog.m_strQuestion = wxgaQuestion;
        dialog.m_nAspect = chosen;
        dialog.m_bShowAgain = dispAlert == 1 ? 1 : 0;
        if (dialog.DoModal() != QDialog::Accepted)
            return CAPRESULT_CANCELLED;
        chosen = dialog.m_nAspect;
        if (aspect)
            *aspect = chosen;
        CCapSettings::WriteCapSetting(CCapSettings::kIsDispAlert, dialog.m_bShowAgain ? 1 : 0);
    }
    const int index = chosen == 1 ? 1 : 0;

    auto conv = std::make_unique<CSlideConverter>(model);
    conv->m_hostVersion = hostVersion;
    auto progress = std::make_unique<CConvertProgressDlg>(model);
    progress->Create(host);
    auto waits = std::make_unique<InputPassingClock>();

    Guarded(*conv, [&] {
        if (conv->Init(host, folder, name, backgroundColour, jpegGrade, progress.get())
            && conv->OpenPresentation(presentation)
            && conv->ExportThumbnails(QStringLiteral("JPS"), thumbnailSizes[index])) {
            conv->RunCapture(index, captureSizes[index]);
        }
    });
    Guarded(*conv, [&] { conv->WaitForShowEnd(); });
    conv->CheckCaptureComplete();
    waits.reset();
    return Finish(std::move(conv), std::move(progress), host);
}

namespace {

// Opens the presentation into the export folder of the private temp folder and runs `export`
// there, with the progress window and the host window handled as for a capture.
int RunExport(ObjectModel model, const QString &presentation, int jpegGrade,
              const std::function<void(CSlideConverter &)> &exportSlides)
{
    QWidget *host = FindHostWindow();
    auto conv = std::make_unique<CSlideConverter>(model);
    auto progress = std::make_unique<CConvertProgressDlg>(model);
    progress->Create(host);
    auto waits = std::make_unique<InputPassingClock>();
    const QString temp = AppServices::GetTempFolder();
    if (temp.isEmpty()) {
        conv->m_nResult = CAPRESULT_MKDIR_FAILED;
    } else {
        Guarded(*conv, [&] {
            if (conv->Init(host, temp, kExportName, 0, jpegGrade, progress.get())
                && conv->OpenPresentation(presentation))
                exportSlides(*conv);
        });
    }
    waits.reset();
    return Finish(std::move(conv), std::move(progress), host);
}

} // namespace

int ExportAllSlides(ObjectModel model, const QString &presentation, int jpegGrade,
                    const QSize &canvas)
{
    return RunExport(model, presentation, jpegGrade, [&](CSlideConverter &conv) {
        conv.ExportThumbnails(QStringLiteral("JPS"), canvas);
    });
}

int ExportSlide(ObjectModel model, const QString &presentation, int index, int jpegGrade,
                const QSize &pictureSize, const QSize &thumbnailSize)
{
    return RunExport(model, presentation, jpegGrade, [&](CSlideConverter &conv) {
        if (conv.ExportOneSlide(QStringLiteral("JPS"), index, thumbnailSize))
            conv.ExportOneSlide(QStringLiteral("JPG"), index, pictureSize);
    });
}

QSize GetDocumentSize(ObjectModel model, const QString &presentation)
{
    FindHostWindow();
    CSlideConverter conv(model);
    QSize size(0, 0);
    try {
        if (conv.Init(nullptr, QString(), kExportName, 0, 0, nullptr)
            && conv.OpenPresentation(presentation))
            size = conv.GetSlidePixelSize();
    } catch (const std::exception &) {
        size = QSize(0, 0);
    }
    return conv.m_nResult == 0 ? size : QSize(0, 0);
}

} // namespace captureentry
