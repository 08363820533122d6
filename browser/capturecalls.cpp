/*
 * Turns presentations into slide pictures by calling one of two capture libraries through a
 * replaceable table of functions, the backend. An exporting call shows the wait cursor, stops if
 * the office programs are missing, picks the newer or older library by the version the backend
 * reports, and maps the library's result to its own return codes. The backend is one object shared
 * by all calls; Install() swaps it and returns the former one. A build without the libraries
 * leaves the functions empty, so each must be tested before it is called.
 */
#include "capturecalls.h"

#include "appservices.h"
#include "clock.h"
#include "messageids.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "stringtable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef QVX_WITH_CAPTURE_LIBRARIES
#include "slidecap.h"
#endif

namespace {


// The wait cursor for the whole of one call, put back however the call ends.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Override cursors belong to QApplication, so without one, as in a console program,
        // nothing is set. The destructor makes the same test, which keeps each set paired with one
        // restore.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and take away one set by an outer call.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// What the office the libraries drive needs and this machine lacks: its program and the
// private display server it draws on.
QStringList MissingOfficePrograms()
{
    // The names gathered here are shown to the user by OfficeMissing(); an empty list means the
    // office can run.
    QStringList missing;
#ifdef QVX_OFFICE_PROGRAM
    if (!QFileInfo(QStringLiteral(QVX_OFFICE_PROGRAM)).isExecutable())
        missing << QStringLiteral("LibreOffice Impress");
#else
    // With no office path set at build time, the office is reported missing on every machine.
    missing << QStringLiteral("LibreOffice Impress");
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        missing << QStringLiteral("Xvfb");
    return missing;
}

#ifdef QVX_WITH_CAPTURE_LIBRARIES

CAPSIZE ToCapSize(const QSize &size)
{
    return CAPSIZE{size.width(), size.height()};
}

// Wraps one library's four C functions in Qt types. The functions are template arguments, so the
// lambdas capture nothing and the same code serves both libraries.
template <auto CaptureFn, auto ExportAllFn, auto ExportSlideFn, auto SizeFn>
CCaptureCalls::Library MakeLibrary()
{
    CCaptureCalls::Library library;
    library.capture = [](const QString &folder, const QString &name, const QString &presentation,
                         quint32 colour, int grade, const QString &question, int *aspect,
                         const QSize *captureSizes, const QSize *thumbSizes) {
        // Both size arrays must hold at least two entries.
        const CAPSIZE captures[2] = {ToCapSize(captureSizes[0]), ToCapSize(captureSizes[1])};
        const CAPSIZE thumbs[2] = {ToCapSize(thumbSizes[0]), ToCapSize(thumbSizes[1])};
        // The aspect goes in and comes back: the library may change `chosen`, which is then copied
        // to the caller. With a null `aspect` it is given 99 and its answer is dropped.
        ASPECTRATE chosen = static_cast<ASPECTRATE>(aspect ? *aspect : 99);
        // The encoded strings are temporaries that live until this call returns, so the library
        // must not keep the pointers.
        const int result = CaptureFn(QFile::encodeName(folder).constData(),
                                     QFile::encodeName(name).constData(),
                                     QFile::encodeName(presentation).constData(), colour, grade,
                                     question.toUtf8().constData(), &chosen, captures, thumbs);
        if (aspect)
            *aspect = static_cast<int>(chosen);
        return result;
    };
    library.exportAllSlides = [](const QString &presentation, int grade, const QSize &canvas) {
        return ExportAllFn(QFile::encodeName(presentation).constData(), grade, ToCapSize(canvas));
    };
    library.exportSlide = [](const QString &presentation, int index, int grade, const QSize &picture,
                             const QSize &thumb) {
        return ExportSlideFn(QFile::encodeName(presentation).constData(), index, grade,
                             ToCapSize(picture), ToCapSize(thumb));
    };
    library.documentSize = [](const QString &presentation) {
        const CAPSIZE size = SizeFn(QFile::encodeName(presentation).constData());
        return QSize(size.cx, size.cy);
    };
    return library;
}

#endif

CCaptureCalls::Backend &CurrentBackend()
{
    // Built on first use, so it is ready even for a call made while other static objects are being
    // set up.
    static CCaptureCalls::Backend backend = CCaptureCalls::LinkedBackend();
    return backend;
}

// Passes any result but kCancelled through unchanged. A cancel first waits kCancelPauseMs on the
// Clock, then becomes the code the caller chose.
int TranslateCancel(int result, int cancelledAs)
{
    if (result != CCaptureCalls::kCancelled)
        return result;
    Clock::instance()->wait(CCaptureCalls::kCancelPauseMs);
    return cancelledAs;
}

} // namespace

CCaptureCalls &CCaptureCalls::instance()
{
    static CCaptureCalls calls;
    return calls;
}

CCaptureCalls::Backend CCaptureCalls::Install(Backend backend)
{
    // A new backend may lack other programs, so it gets its own message.
    instance().m_bMissingReported = false;
    // The former backend is returned so that the caller can put it back later.
    return std::exchange(CurrentBackend(), std::move(backend));
}

CCaptureCalls::Backend CCaptureCalls::LinkedBackend()
{
    Backend backend;
#ifdef QVX_WITH_CAPTURE_LIBRARIES
    backend.newer = MakeLibrary<CaptureXP, ExportAllSlidesXP, ExportSlideXP, GetDocumentSizeXP>();
    backend.older = MakeLibrary<Capture, ExportAllSlides, ExportSlide, GetDocumentSize>();
#endif
    // The office answers at the newer object-model level unless a library is built for the
    // older one, and that library checks the level itself. Starting a whole office only to
    // hear that would cost seconds on every call, so the probe asks only whether the office
    // can run.
    backend.versionText = [] { return MissingOfficePrograms().isEmpty() ? QStringLiteral("12.0") : QString(); };
    backend.missingPrograms = &MissingOfficePrograms;
    return backend;
}

// Reads the number before the first dot: "12.0" gives 12 and "16.0.1" gives 16. Text without a
// dot, such as "12", or without a leading digit gives 0.
int CCaptureCalls::MajorVersion(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    if (text.isEmpty() || dot < 0)
        return 0;
    // The leading digits only, as far as they go.
    int major = 0;
    // The limit stops the loop once the value reaches 100000, so it cannot pass 999999 and
    // overflow the int.
    for (qsizetype i = 0; i < dot && text.at(i).isDigit() && major < 100000; ++i)
        major = major * 10 + text.at(i).digitValue();
    return major;
}

int CCaptureCalls::GetPowerPointVersion()
{
    const Backend &backend = CurrentBackend();
    // 0 stands for an unknown version: no version function, or text that MajorVersion() cannot
    // read.
    return backend.versionText ? MajorVersion(backend.versionText()) : 0;
}

bool CCaptureCalls::OfficeMissing()
{
    const Backend &backend = CurrentBackend();
    // Asked anew on each call, so the answer follows the machine's present state. A backend
    // without this function counts as having all it needs.
    const QStringList missing = backend.missingPrograms ? backend.missingPrograms() : QStringList();
    if (missing.isEmpty())
        return false;
    // Said once: the browser asks on every presentation the user clicks.
    if (!std::exchange(m_bMissingReported, true))
        AppServices::Ask(StringTable::text(MessageId::kOfficeMissing).arg(missing.join(QStringLiteral(", "))),
                         QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton, MessageId::kOfficeMissing);
    return true;
}

const CCaptureCalls::Library &CCaptureCalls::chosenLibrary()
{
    const Backend &backend = CurrentBackend();
    // The reference points into the shared backend, so Install() must not run while a caller still
    // uses it.
    return UsesNewerLibrary(GetPowerPointVersion()) ? backend.newer : backend.older;
}

void CCaptureCalls::DeleteFolderFiles(const QString &folder)
{
    // An empty path would make QDir mean the current folder, and its files would be deleted.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Subfolders are not listed and so stay. Hidden files are listed, but names starting with a
    // dot are skipped below.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (!entry.fileName().startsWith(u'.'))
            QFile::remove(entry.filePath());
    }
}

// Returns 0 on success, -1 for an unusable name or folder, and 1 for everything else, a cancel
// included.
int CCaptureCalls::CaptureScenario(const QString &name, const QString &folder, const QString &presentation,
                                   quint32 bgColor, int jpegGrade, int *aspect)
{
    WaitCursor wait;
    // Counts UTF-8 bytes, not characters: "DCSD0001" fits, and so does a name of seven letters of
    // which one takes two bytes.
    if (name.isEmpty() || name.toUtf8().size() != 8 || folder.isEmpty())
        return -1;
    if (OfficeMissing())
        return 1;
    const Library &library = chosenLibrary();
    if (!library.capture)
        return 1; // a build without the libraries converts nothing
    const int result = library.capture(folder, name, presentation, bgColor, jpegGrade,
                                       StringTable::text(MessageId::kWxgaQuestion), aspect, g_sizeOutput,
                                       g_sizeThumbImage);
    return TranslateCancel(result, 1) == 0 ? 0 : 1;
}

bool CCaptureCalls::CanConvertPresentation(const QString &path)
{
    if (OfficeMissing())
        return false;
    // Only names ending in x, such as .pptx or .PPSX, depend on the version; a .ppt passes at
    // once.
    if (!path.endsWith(u'x', Qt::CaseInsensitive))
        return true;
    if (GetPowerPointVersion() >= kPptxVersion)
        return true;
    AppServices::WarningBoxId(MessageId::kPptxRefused);
    return false;
}

// Returns 1 if the office is missing or the export was cancelled. Any other library result becomes
// 0, as does a build without the libraries, so 0 does not prove that pictures were written.
int CCaptureCalls::ExportThumbnails(const QString &path, const QString &folder)
{
    Q_UNUSED(folder); // the library writes to the slide export folder of its own
    WaitCursor wait;
    if (OfficeMissing())
        return 1;
    const Library &library = chosenLibrary();
    if (!library.documentSize || !library.exportAllSlides)
        return 0;
    // The canvas is derived from the document's own size, so the library is asked for that first.
    const QSize fitted = CScenarioUtil::FitSize(library.documentSize(path), kSlideListBox);
    const int result = library.exportAllSlides(path, kSlideListGrade, fitted);
    return result == kCancelled ? TranslateCancel(result, 1) : 0;
}

// Unlike CaptureScenario(), hands the library's own result back unchanged, except that a cancel
// becomes 1. kNoLibrary tells the caller that no export was tried.
int CCaptureCalls::ExportOneSlide(const QString &path, const QString &folder, int index, int jpegGrade,
                                  int aspect)
{
    Q_UNUSED(folder);
    WaitCursor wait;
    if (OfficeMissing())
        return kNoLibrary;
    const Library &library = chosenLibrary();
    if (!library.exportSlide)
        return kNoLibrary;
    // The caller has already settled the aspect here, so one picture size and one thumbnail size
    // are passed, where CaptureScenario() passes two of each.
    const int result = library.exportSlide(path, index, jpegGrade, AspectSize(g_sizeOutput, aspect),
                                           AspectSize(g_sizeThumbImage, aspect));
    return TranslateCancel(result, 1);
}
