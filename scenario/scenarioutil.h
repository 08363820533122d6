#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class CScenarioHeader;

// Stateless file and path helpers shared by the whole program.
//
// Names read from files (scenario files, animation scenarios, the autorun list, drag payloads)
// are untrusted: check them with IsPlainName before joining them to a folder, and look them
// up with FindInFolder, which tolerates a different letter case on disk.
class CScenarioUtil
{
public:
    virtual ~CScenarioUtil() = default;

    // --- Names and text ---------------------------------------------------------------
    // Upper-cases a-z only; every other character (full-width, Greek, kana...) stays.
    static QString AsciiUpper(const QString &text);
    // True for a single path component: not empty, not "." or "..", no "/" or "\\", no
    // control characters, no leading ":" (Qt's prefix of built-in resources).
    static bool IsPlainName(const QString &name);
    // Path of `name` inside `folder`: the exact name when it exists, else an entry whose name
    // differs only in ASCII letter case, else the exact join (for a file still to be made).
    // "" when `name` is not a plain name or no folder on the file system is known.
    static QString FindInFolder(const QString &folder, const QString &name);

    // Scenario files are CP932 on disk and QString inside the program.
    static QString DecodeFileText(const QByteArray &bytes);
    // The lines of a file as raw bytes, line ends (LF or CRLF) removed; false when it cannot
    // be read. Lines the program does not change are written back byte for byte, so text that
    // does not decode cleanly survives.
    // At most a scenario file's size is read; a FIFO, a device or a larger file is refused
    // with the reason in `error`.
    static bool ReadRawLines(const QString &path, QList<QByteArray> *lines, QString *error = nullptr);
    // `ok` turns false when a character has no CP932 form (it would be written as "?").
    static QByteArray EncodeFileText(const QString &text, bool *ok = nullptr);
    // Reads a CP932 text file into lines; accepts LF and CRLF. False when it cannot be read.
    static bool ReadTextLines(const QString &path, QStringList *lines, QString *error = nullptr);

    // Replaces the file at `path` atomically: the old content stays until the new one is
    // complete on disk. False (with the system's reason in `error`) when anything failed.
    static bool SaveFileAtomically(const QString &path, const QByteArray &bytes,
                                   QString *error = nullptr);
    // The two halves of that, for files that are saved together: every file is staged
    // (written beside its place and flushed to the medium) before the first one is
    // committed (renamed into place), so that a save cut off part-way leaves each file
    // whole and the files differ only for the time between two renames. A file staged and
    // never committed is removed with its StagedFile. A path that is a link is saved
    // through: the link stays and the file it names is replaced.
    class StagedFile
    {
    public:
        explicit StagedFile(const QString &path);
        ~StagedFile();
        StagedFile(const StagedFile &) = delete;
        StagedFile &operator=(const StagedFile &) = delete;
        bool Stage(const QByteArray &bytes, QString *error = nullptr);
        bool Commit(QString *error = nullptr);

    private:
        QString m_target;
        QString m_staged;
    };
    // Where a save has got to; tests end a save there, as a process killed at that moment.
    enum class SaveStep { Staged, Committed };
    static std::function<void(const QString &path, SaveStep step)> SaveStepHook;
    // `lines` encoded as CP932, each followed by `lineEnd`. Text that CP932 cannot hold is
    // refused rather than written with a name changed.
    static bool EncodeTextLines(const QStringList &lines, QByteArray *bytes, QString *error = nullptr,
                                const char *lineEnd = "\n");
    // `lines` encoded as above and saved atomically.
    static bool SaveTextLines(const QString &path, const QStringList &lines,
                              QString *error = nullptr, const char *lineEnd = "\n");

    // --- Fields and parts of paths ----------------------------------------------------
    // Field n (from 0) of `text` split at `separator`; the whole text when it holds no
    // separator; "" when there are fewer fields; the last field runs to the end.
    static QString GetField(const QString &text, QChar separator, int n);
    static bool IsPath(const QString &text);
    static QString AddRvxExt(const QString &text);
    static QString GetFileName(const QString &path);
    static QString GetFolder(const QString &path);
    static int FileExists(const QString &path);
    static QString ZeroPad(int value, int width);

    // --- Palette ----------------------------------------------------------------------
    static quint32 ColorFromIndex(int index);
    static int IndexFromColor(quint32 rgb);

    // --- JPEGGRADE.DAT ----------------------------------------------------------------
    static QString GetJpegGradePath(const CScenarioHeader &header);
    static int WriteJpegGrade(const CScenarioHeader &header);
    // The content of JPEGGRADE.DAT for the header's grade.
    static QByteArray JpegGradeBytes(const CScenarioHeader &header);
    // A missing file, an empty one or one that holds no number gives the default grade; a
    // number outside the kit's scale is brought into it. A file that is no regular file or
    // is far too large for a grade is reported and gives the default.
    static void ReadJpegGrade(CScenarioHeader &header);
    static int ParseJpegGrade(const QByteArray &bytes);
    static constexpr int kDefaultJpegGrade = 20;
    static constexpr int kMinJpegGrade = 0;
    static constexpr int kMaxJpegGrade = 255;

    // --- Files and folders ------------------------------------------------------------
    // kind 0: 1035 (transfer failed); kind 1: 1034 with `text`; other kinds: an empty box.
    static void ShowTransferError(int kind, const QString &text = QString());
    // Copies `source` over `target`; on failure reports 1035 and returns -1.
    static int CopyFile(const QString &target, const QString &source);
    // Creates every missing folder of `path`; false when nothing had to be made or a
    // creation failed.
    static bool MakeDirectories(const QString &path);
    // Copies the program-made content of `source` into a new folder `target`. Returns 0
    // when everything was copied; 1 when the target could not be made, lies in the source,
    // or some file could not be copied (each failure has been reported).
    static int CopyScenarioFolder(const QString &target, const QString &source,
                                  const QString &name);
    // Empties a folder tree without following links; 1 when a sub-folder had to be emptied.
    static int DeleteFolderContents(const QString &folder);
    // Four digits of the lowest n in 0..9998 for which no entry folder/prefix+nnnn+ext exists
    // for any of `extensions`, or "". Names on disk count in any letter case (a folder copied
    // from a FAT drive), so a new name never shadows an old one.
    static QString NextFreeNumber(const QString &prefix, const QString &folder,
                                  const QStringList &extensions = {QString()});
    // Largest size with the proportions of `source` inside `box`; empty for an empty source.
    static QSize FitSize(const QSize &source, const QSize &box);
    // `title` + `text` + the aspect's name ("XGA(4:3)"/"WXGA(16:10)"); other aspects: unchanged.
    static QString AppendAspectToTitle(const QString &title, int aspect, const QString &text);
};

// True when the last component of `path` starts with one of the prefixes of program-made
// names (DCSD, SLID, SHAP, SUBD), exact case.
bool IsGeneratedName(const QString &path);
// Removes the program-made content of `folder`, then the folder when it is empty.
int DeleteScenarioFolder(const QString &folder);
