#pragma once

#include "presentationcapture.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// The program's one way into the capture libraries. Every call asks the presentation
// program's version afresh and goes to slidecapxp (the newer object model, version 10 and
// later) or slidecap2k (older, or no presentation program at all, which then says so itself).
// The libraries report their own failures; these calls only translate the results.
//
// What answers is a process-wide backend: the two linked libraries and the version probe,
// which tests replace with scripted ones.
class CCaptureCalls : public PresentationCapture
{
public:
    // The four exports of one library, with the program's own types.
    struct Library
    {
        // folder, name, presentation, 0xRRGGBB, grade, WXGA question, aspect (in and out),
        // capture sizes [2], thumbnail sizes [2]
        std::function<int(const QString &, const QString &, const QString &, quint32, int,
                          const QString &, int *, const QSize *, const QSize *)>
            capture;
        std::function<int(const QString &, int, const QSize &)> exportAllSlides;
        std::function<int(const QString &, int, int, const QSize &, const QSize &)> exportSlide;
        std::function<QSize(const QString &)> documentSize;
    };
    struct Backend
    {
        Library newer; // slidecapxp
        Library older; // slidecap2k
        // The presentation program's version text; empty when it cannot be had.
        std::function<QString()> versionText;
        // The programs a conversion needs that are not installed, by the names the user
        // installs them under; none (or no probe) when everything is there.
        std::function<QStringList()> missingPrograms;
    };

    static constexpr int kCancelled = 200;
    static constexpr int kNoLibrary = 100; // as if the presentation program could not start
    static constexpr int kCancelPauseMs = 2000;
    static constexpr int kNewerModelVersion = 10;
    static constexpr int kPptxVersion = 12;
    static constexpr int kSlideListGrade = 10;
    static constexpr QSize kSlideListBox{165, 124};

    // The shared instance the browser and the cell lists call.
    static CCaptureCalls &instance();
    // Replaces the backend (and forgets that a missing program was reported); returns the
    // one it replaced.
    static Backend Install(Backend backend);
    // The linked libraries and the probe of the installed office.
    static Backend LinkedBackend();

    // The major version in a version text: the digits before its last "." ("12.0.4518"
    // gives 12); 0 for an empty text or one without a dot.
    static int MajorVersion(const QString &text);
    // The presentation program's major version, 0 when it cannot be determined.
    static int GetPowerPointVersion();
    // True when `version` selects slidecapxp.
    static bool UsesNewerLibrary(int version) { return version >= kNewerModelVersion; }

    // Deletes the files (not sub-folders, not names beginning with ".") of `folder`.
    static void DeleteFolderFiles(const QString &folder);

    // Converts `presentation` into <folder>/<name>.SIT and its data folder. -1 when the name
    // is not 8 characters or the folder is empty (nothing called), 0 on success, 1 otherwise
    // (the library has reported the failure; a cancel costs a pause first). `aspect` may be
    // rewritten with the user's choice.
    int CaptureScenario(const QString &name, const QString &folder, const QString &presentation,
                        quint32 bgColor, int jpegGrade, int *aspect);

    // Nothing converts while LibreOffice Impress or the display server it draws on is
    // missing: that is said once (message 1132) and the presentation is refused. Otherwise a
    // .pptx needs a presentation program of version 12 or later (message 1127 otherwise);
    // anything else is allowed without asking.
    bool CanConvertPresentation(const QString &path) override;
    int ExportThumbnails(const QString &path, const QString &folder) override;
    int ExportOneSlide(const QString &path, const QString &folder, int index, int jpegGrade,
                       int aspect) override;

private:
    static const Library &chosenLibrary();
    // True when a program the conversion needs is missing; the first time in a run the user
    // is told which.
    bool OfficeMissing();

    bool m_bMissingReported = false;
};
