/*
 * Starts the presentation program, opens the presentation with a show that advances by time,
 * deletes the slides that must not appear, and exports slides as JPEG pictures. Init must come
 * first, since it creates m_app and stores the folder, name and limits read later;
 * OpenPresentation then sets m_presentation, which the slide and export methods use unchecked. A
 * failing step records a result code, and SetResult keeps the first one, so a later failure cannot
 * hide the original cause. The destructor lets go in a fixed order: events, presentation, program.
 */
#include "slideconverter.h"

#include "appservices.h"
#include "capsettings.h"
#include "captureframe.h"
#include "capturelog.h"
#include "captureresult.h"
#include "capturestrings.h"
#include "clock.h"
#include "convertprogress.h"
#include "scenarioutil.h"
#include "showeventsink.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPainter>

using namespace automation;

namespace {

// The show's screen and the exported pictures are measured at 96 pixels per inch.
constexpr int kLogPixels = 96;

// An empty text stays empty instead of becoming a lone separator, so DeleteOutput can still
// recognise a folder that was not given.
QString AppendSeparator(const QString &text, QChar separator)
{
    if (text.isEmpty() || text.endsWith(separator))
        return text;
    return text + separator;
}

// Pads the number to three digits, so 7 with BMP gives SLIDE007.BMP; a longer number is not cut,
// so 1000 gives SLIDE1000.BMP.
QString SlideFileName(int number, const QString &extension)
{
    return QStringLiteral("SLIDE%1.%2")
        .arg(number, 3, 10, QLatin1Char('0'))
        .arg(CScenarioUtil::AsciiUpper(extension));
}

// Leading decimal digits of a text, as the version parts are written.
int LeadingNumber(const QString &text)
{
    int value = 0;
    for (const QChar c : text) {
        // Stops at the first character that is not 0 to 9, so "12a4" gives 12; a text that is
        // empty or starts with another character gives 0.
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

CSlideConverter::CSlideConverter(ObjectModel model) : m_model(model) {}

CSlideConverter::~CSlideConverter()
{
    // Without m_app the program was never obtained, so there is nothing to disconnect or quit.
    if (!m_app)
        return;
    // Teardown must reach the end whatever state the program is in: a lost program fails
    // every call, and nothing here may stop the program being let go.
    try {
        // The program was given a raw pointer to the sink, so the connection has to go before
        // m_sink is destroyed.
        if (m_bAdvised)
            m_app->Unadvise(m_nCookie);
    } catch (const std::exception &) {
    }
    m_bAdvised = false;
    m_sink.reset();
    m_presentation.reset();
    // Quitting would close the presentations that were open before this conversion, so the program
    // is only let go in that case.
    if (!m_bInUse) {
        try {
            m_app->Quit();
        } catch (const std::exception &) {
        }
    }
    m_app.reset();
}

// Creates the program, checks its version, then the name, then reads the settings. When a check
// fails after the program was created, m_app stays set and the destructor still shuts it down.
bool CSlideConverter::Init(QWidget *host, const QString &folder, const QString &name,
                           quint32 backgroundColour, int jpegGrade, IConvertProgress *progress)
{
    // The program is only asked for after the wait, but may come up during it.
    ApplicationFactory::Prepare();
    Clock::instance()->wait(1000);
    // Kept before anything can fail, so that a failed call still removes what an earlier
    // conversion left under the same name.
    m_host = host;
    m_strFolder = AppendSeparator(folder, u'/');
    m_strName = name;
    m_colour = backgroundColour;
    m_nJpegGrade = jpegGrade;
    m_progress = progress;
    try {
        m_app = ApplicationFactory::Create();
    } catch (const AutomationError &error) {
        qCDebug(lcCapture) << " capture: cannot start the presentation program:" << error.message();
        SetResult(CAPRESULT_START_FAILED);
        return false;
    }
    m_strVersion = m_app->Version();
    // Splits at the last dot: "12.0" gives major 12 and minor 0. A version without a dot cannot be
    // split and is refused.
    const qsizetype dot = m_strVersion.lastIndexOf(u'.');
    if (dot < 0) {
        SetResult(CAPRESULT_BAD_VERSION);
        return false;
    }
    m_nMajor = LeadingNumber(m_strVersion.left(dot));
    m_nMinor = LeadingNumber(m_strVersion.mid(dot + 1));
    m_nBuild = LeadingNumber(m_app->Build());
    // The newer object model takes major version 10 and up, the other one exactly 9; anything else
    // is refused before a presentation is touched.
    const bool supported = m_model == ObjectModel::Newer ? m_nMajor >= 10 : m_nMajor == 9;
    if (!supported) {
        SetResult(CAPRESULT_BAD_VERSION);
        return false;
    }

    // The name becomes a file and a folder beside the caller's folder: it must stay inside it.
    if (!name.isEmpty() && !CScenarioUtil::IsPlainName(name)) {
        SetResult(CAPRESULT_MKDIR_FAILED);
        return false;
    }

    using S = CCapSettings;
    // Settings are read only once version and name are accepted; after an earlier return these
    // members still hold the defaults from the class.
    m_nNumOfMaxSlide = static_cast<int>(S::ReadCapSettingInRange(
        S::kNumOfMaxSlide, S::kDefaultNumOfMaxSlide, 0, S::kMostNumbered));
    m_nNumOfMaxAnimation = static_cast<int>(S::ReadCapSettingInRange(
        S::kNumOfMaxAnimation, S::kDefaultNumOfMaxAnimation, 0, S::kMostNumbered));
    m_nWaitTimeFirstSlide = static_cast<int>(S::ReadCapSettingInRange(
        S::kWaitTimeFirstSlide, S::kDefaultWaitTimeFirstSlide, 0, S::kLongestWait));
    m_nWaitTimeNextSlide = static_cast<int>(S::ReadCapSettingInRange(
        S::kWaitTimeNextSlide, S::kDefaultWaitTimeNextSlide, 0, S::kLongestWait));
    m_nWaitTimeNextAnimation = static_cast<int>(S::ReadCapSettingInRange(
        S::kWaitTimeNextAnimation, S::kDefaultWaitTimeNextAnimation, 0, S::kLongestWait));
    // Only a stored value of exactly 1 turns this on; every other number counts as off.
    m_bManualOutput = CCapSettings::ReadCapSetting(CCapSettings::kOutputManual,
                                                   CCapSettings::kDefaultOutputManual) == 1;
    m_nSubstituteAnimation = static_cast<int>(S::ReadCapSettingInRange(
        S::kSubstituteAnimation, S::kDefaultSubstituteAnimation, 0, S::kLargestEffectNumber));
    return true;
}

// Connects the events before opening, so the sink is in place when the show runs later. On failure
// the members set so far stay as they are, and the destructor undoes them.
bool CSlideConverter::OpenPresentation(const QString &path)
{
    m_strPresentation = path;
    m_sink = std::make_unique<CShowEventSink>(this);
    try {
        m_nCookie = m_app->Advise(m_sink.get());
        // Set only after Advise succeeded, because the destructor may pass m_nCookie to Unadvise
        // only for a connection that exists.
        m_bAdvised = true;
    } catch (const AutomationError &) {
        SetResult(CAPRESULT_NO_COM);
        return false;
    }
    try {
        // Must be counted before Open below adds a presentation of its own; otherwise the program
        // would always look as if somebody else were using it and would never be quit.
        m_bInUse = m_app->Presentations()->Count() > 0 ? 1 : 0;
    } catch (const AutomationError &) {
        SetResult(CAPRESULT_OPEN_FAILED);
        return false;
    }
    try {
        m_presentation = m_app->Presentations()->Open(path, kFalse, kTrue, kFalse);
    } catch (const AutomationError &error) {
        qCDebug(lcCapture) << " capture: cannot open" << path << error.message();
        SetResult(CAPRESULT_OPEN_FAILED);
        return false;
    }
    try {
        // A looping show or one that waits for clicks would never reach its end unattended, and
        // WaitForShowEnd depends on that end.
        const SlideShowSettingsPtr settings = m_presentation->SlideShowSettings();
        settings->SetShowWithNarration(kFalse);
        settings->SetAdvanceMode(kAdvanceOnTime);
        settings->SetShowType(kShowTypeFullScreen);
        settings->SetLoopUntilStopped(kFalse);
    } catch (const AutomationError &) {
        SetResult(CAPRESULT_OPEN_FAILED);
        return false;
    }
    // A cancel in here only sets the result and this method still returns true; RunCapture checks
    // the result before it rewrites anything.
    RemoveHiddenSlides();
    return true;
}

// Works in two passes: the first collects the IDs of unwanted slides, the second deletes them.
// With a range of 3 to 5 and slide 4 hidden, slides 3 and 5 survive and become 1 and 2.
void CSlideConverter::RemoveHiddenSlides()
{
    const SlidesPtr slides = m_presentation->Slides();
    const int n = slides->Count();
    if (n == 0)
        return;
    Progress(CCaptureStrings::kHiddenSlidesPhase, n);
    const SlideShowSettingsPtr settings = m_presentation->SlideShowSettings();
    int first = 1;
    int last = n;
    switch (settings->RangeType()) {
    case kRangeSlideRange:
        first = settings->StartingSlide();
        last = settings->EndingSlide();
        break;
    // A named show is not followed: the range becomes the whole presentation, and first and last
    // keep covering all slides.
    case kRangeNamedShow:
        settings->SetRangeType(kRangeAll);
        break;
    default:
        break;
    }
    QList<int> marked;
    for (int i = 1; i <= n; ++i) {
        Position(i);
        const SlidePtr slide = slides->Item(i);
        // The ID stays with a slide while its index shifts with each deletion, so indexes
        // collected here would hit the wrong slides later.
        const int id = slide->SlideID();
        // The limit applies to the original position, not to the number kept: with a limit of 100
        // and slides 1 to 10 hidden, 90 slides remain at most.
        if (i < first || i > last || slide->SlideShowTransition()->Hidden() == kTrue
            || i > m_nNumOfMaxSlide) {
            marked.append(id);
        } else if (Cancelled()) {
            // Leaves before the deletion loop, so a cancelled pass has removed no slide.
            SetResult(CAPRESULT_CANCELLED);
            return;
        }
    }
    for (const int id : std::as_const(marked))
        slides->FindBySlideID(id)->Delete();
    // The survivors were renumbered, so a start and end set for the old numbering no longer fit.
    settings->SetRangeType(kRangeAll);
}

QSize CSlideConverter::GetSlidePixelSize()
{
    const PageSetupPtr setup = m_presentation->PageSetup();
    // One point is 1/72 inch, so a slide of 720 by 540 points becomes 960 by 720 pixels; the casts
    // drop fractions.
    const float perPoint = 0.013888889f;
    const int width = static_cast<int>(static_cast<float>(setup->SlideWidth()) * perPoint * kLogPixels);
    const int height = static_cast<int>(static_cast<float>(setup->SlideHeight()) * perPoint * kLogPixels);
    return QSize(width, height);
}

// Stops at the first failure or cancel and leaves the pictures written so far in the folder. A
// presentation without slides succeeds and writes nothing.
bool CSlideConverter::ExportThumbnails(const QString &extension, const QSize &canvas)
{
    const SlidesPtr slides = m_presentation->Slides();
    const int n = slides->Count();
    if (n == 0)
        return true;
    const QSize fitted = CScenarioUtil::FitSize(GetSlidePixelSize(), canvas);
    Progress(CCaptureStrings::kThumbnailsPhase, n);
    for (int i = 1; i <= n; ++i) {
        Position(i);
        const SlidePtr slide = slides->Item(i);
        if (!ExportSlidePicture(slide, i, extension, fitted, fitted, canvas))
            return false;
        if (Cancelled()) {
            SetResult(CAPRESULT_CANCELLED);
            return false;
        }
    }
    return true;
}

// The index counts from 0 while slides and file names count from 1, so index 0 exports slide 1 as
// SLIDE001.
bool CSlideConverter::ExportOneSlide(const QString &extension, int index, const QSize &canvas)
{
    const SlidesPtr slides = m_presentation->Slides();
    const int n = slides->Count();
    // A slide that is not there has no picture: the caller must not take an older file
    // left in the folder for it.
    if (index < 0 || index >= n) {
        SetResult(CAPRESULT_NO_SLIDE_INFO);
        return false;
    }
    const QSize pixels = GetSlidePixelSize();
    const QSize fitted = CScenarioUtil::FitSize(pixels, canvas);
    QSize exportSize = fitted;
    // For this one build a slide that would have to grow is exported at its own size, and
    // ExportSlidePicture enlarges it: a 960 by 720 slide fitted to 1280 by 960 is exported at 960
    // by 720.
    if (m_nMajor == 12 && m_nMinor == 0 && m_nBuild == 6211
        && (pixels.width() < fitted.width() || pixels.height() < fitted.height()))
        exportSize = pixels;
    return ExportSlidePicture(slides->Item(index + 1), index + 1, extension, exportSize, fitted,
                              canvas);
}

// The program writes a temporary bitmap, which is loaded, scaled to the fitted size if needed,
// centred on a canvas and saved as JPEG.
bool CSlideConverter::ExportSlidePicture(const SlidePtr &slide, int number,
                                         const QString &extension, const QSize &exportSize,
                                         const QSize &fitted, const QSize &canvas)
{
    const QString folder = PictureFolder();
    if (!QDir().mkpath(folder)) {
        SetResult(CAPRESULT_MKDIR_FAILED);
        return false;
    }
    const QString bitmapPath = QDir(folder).filePath(SlideFileName(number, QStringLiteral("BMP")));
    const QString picturePath = QDir(folder).filePath(SlideFileName(number, extension));
    try {
        slide->Export(bitmapPath, QString::fromLatin1(kExportFilterBmp), exportSize.width(),
                      exportSize.height());
    } catch (const AutomationError &) {
        // A failed export may have left part of a bitmap behind.
        QFile::remove(bitmapPath);
        SetResult(CAPRESULT_THUMBNAIL_FAILED);
        return false;
    }
    QImage picture = captureframe::Load24(bitmapPath);
    // Has to happen before the save: with BMP as the extension both paths are the same, and a
    // later removal would delete the finished picture.
    QFile::remove(bitmapPath);
    bool saved = false;
    if (!picture.isNull()) {
        if (picture.size() != fitted)
            picture = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage composed = captureframe::CreateDib24(canvas.width(), canvas.height());
        if (!composed.isNull()) {
            QPainter painter(&composed);
            // Splits the spare room evenly: 800 by 450 on an 800 by 600 canvas is drawn at 0, 75.
            painter.drawImage((canvas.width() - fitted.width()) / 2,
                              (canvas.height() - fitted.height()) / 2, picture);
            // The painter must be finished before the image it draws on is read for saving.
            painter.end();
            saved = captureframe::SaveJpeg(composed, picturePath, m_nJpegGrade);
        }
    }
    // A bitmap that did not load, a canvas that could not be created and a failed save all end
    // here with the same result.
    if (!saved) {
        SetResult(CAPRESULT_THUMBNAIL_FAILED);
        return false;
    }
    return true;
}

// Without a presentation or sink no show can be running, so this answers true and nobody waits for
// an end that cannot come.
bool CSlideConverter::IsShowFinished() const
{
    if (!m_presentation || !m_sink)
        return true;
    return m_sink->IsFinished();
}

bool CSlideConverter::ShowStarted() const
{
    return m_sink && m_sink->HasBegun();
}

QString CSlideConverter::GetErrorText() const
{
    if (m_nResult == 0)
        return QString();
    QString text = CCaptureStrings::text(m_model, CCaptureStrings::kResultTextBase + m_nResult);
    // Only this message has a placeholder, filled with the limit that CheckAnimationCount applied.
    if (m_nResult == CAPRESULT_TOO_MANY_ANIMATIONS)
        text.replace(QLatin1String("%d"), QString::number(m_nNumOfMaxAnimation));
    return text;
}

// PictureFolder, ScenarioPath and DeleteOutput all build on this spelling; if one differed,
// DeleteOutput would miss files on a file system that tells case apart.
QString CSlideConverter::OutputName() const
{
    return CScenarioUtil::AsciiUpper(m_strName);
}

QString CSlideConverter::PictureFolder() const
{
    return m_strFolder + OutputName() + u'/';
}

QString CSlideConverter::ScenarioPath() const
{
    return m_strFolder + OutputName() + QStringLiteral(".SIT");
}

void CSlideConverter::DeleteOutput()
{
    if (m_sink)
        m_sink->Abandon();
    // Init stores the name before checking it, so a refused name can arrive here and is stopped
    // again. With an empty name the tree deleted below would be the caller's own folder.
    if (m_strFolder.isEmpty() || m_strName.isEmpty() || !CScenarioUtil::IsPlainName(m_strName))
        return;
    AppServices::DeleteFolderTree(m_strFolder + OutputName());
    QFile::remove(ScenarioPath());
}

// Without a progress window nobody can cancel, so the answer is false.
bool CSlideConverter::Cancelled()
{
    return m_progress && m_progress->IsCancelled();
}

void CSlideConverter::Progress(int phaseText, int upper)
{
    if (!m_progress)
        return;
    m_progress->SetStatusText(CCaptureStrings::text(m_model, phaseText));
    m_progress->SetRange(0, upper);
    m_progress->SetPos(0);
}

void CSlideConverter::Position(int position)
{
    if (m_progress)
        m_progress->SetPos(position);
}
