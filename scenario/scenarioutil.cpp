/*
 * Holds the file and text helpers that the scenario code shares: reading and writing CP932 text,
 * checking names, copying and clearing folders, and small conversions for colours, grades and
 * sizes. Reading goes from ReadRawLines through ReadTextLines, which decodes each line. Saving
 * goes from EncodeTextLines to SaveFileAtomically, where a StagedFile first writes a temporary
 * file beside the target and then renames it into place. Names taken from a file should pass
 * IsPlainName before they are joined to a folder, as FindInFolder does. Folder work lists its
 * entries through LinkSafeFs and does not descend into links.
 */
#include "scenarioutil.h"

#include "appservices.h"
#include "boundedfile.h"
#include "folderindex.h"
#include "linksafefs.h"
#include "messageids.h"
#include "palette.h"
#include "pathoverlap.h"
#include "scenarioheader.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kFileCodec = "CP932";

bool startsWithAny(const QString &name, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Whole-number quotient a * b / c rounded to the nearest integer.
int mulDivRound(qint64 a, qint64 b, qint64 c)
{
    // Works in 64 bits so that the product of two int sizes fits. Adding half the divisor rounds
    // correctly for positive values only: 3 * 5 / 2 gives (15 + 1) / 2 = 8. The divisor must not
    // be zero, which FitSize checks beforehand.
    return int((a * b + c / 2) / c);
}

// A failed entry sets the result to 1 but does not stop the loop, so the rest is still copied.
// Files whose names start with none of the listed prefixes, JPEGGRADE.DAT for one, are left out.
int copyTree(const QString &target, const QString &source, const QString &name)
{
    if (!CScenarioUtil::MakeDirectories(target)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return 1;
    }
    int result = 0;
    for (const QFileInfo &entry : LinkSafeFs::Entries(source)) {
        if (entry.isSymLink())
            continue;
        const QString entryName = entry.fileName();
        const QString to = QDir(target).filePath(entryName);
        if (entry.isDir()) {
            // At the top level the data folder, named like the scenario, is followed as well. The
            // recursion passes an empty name, which no entry can equal.
            if (entryName.startsWith(QLatin1String("SUBD")) || entryName == name) {
                // Below the top level only animation folders are followed.
                if (copyTree(to, entry.filePath(), QString()) != 0)
                    result = 1;
            }
        } else if (startsWithAny(entryName, {"SUBD", "DCSD", "SHAPE", "SLID"})) {
            if (CScenarioUtil::CopyFile(to, entry.filePath()) != 0)
                result = 1;
        }
    }
    return result;
}

} // namespace

// Changes only a to z and keeps the length. QString::toUpper would also change other letters, such
// as full-width ones, and a name would then no longer match its file.
QString CScenarioUtil::AsciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

// Refuses whatever could lead out of the folder a name is joined to. ".." is refused anywhere in
// the name, so "A..B" fails too, and an empty name is never plain.
bool CScenarioUtil::IsPlainName(const QString &name)
{
    // A leading ":" would make Qt read the program's built-in resources instead of a file.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.startsWith(u':'))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return name != QLatin1String(".");
}

QString CScenarioUtil::FindInFolder(const QString &folder, const QString &name)
{
    if (!IsPlainName(name) || folder.isEmpty() || folder.startsWith(u':'))
        return QString(); // nothing outside text names may lead off the file system
    const QString exact = QDir(folder).filePath(name);
    // exists() follows links and is false for one whose target is gone, hence the second test. The
    // folder index is only consulted when the exact spelling is not there.
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return exact;
    return CFolderIndex(folder).Find(name);
}

QString CScenarioUtil::DecodeFileText(const QByteArray &bytes)
{
    QStringDecoder decoder(kFileCodec);
    return decoder.decode(bytes);
}

QByteArray CScenarioUtil::EncodeFileText(const QString &text, bool *ok)
{
    QStringEncoder encoder(kFileCodec);
    const QByteArray bytes = encoder.encode(text);
    // An unencodable character does not stop the encoder, so the bytes are returned either way and
    // only this flag tells that text was lost.
    if (ok)
        *ok = !encoder.hasError();
    return bytes;
}

bool CScenarioUtil::ReadTextLines(const QString &path, QStringList *lines, QString *error)
{
    QList<QByteArray> raw;
    // Splitting comes before decoding, and the caller's list is replaced only once all lines are
    // decoded; a failed read leaves it as it was.
    if (!ReadRawLines(path, &raw, error))
        return false;
    QStringList result;
    result.reserve(raw.size());
    for (const QByteArray &line : raw)
        result.append(DecodeFileText(line));
    *lines = result;
    return true;
}

// Called after a file is staged and after it is put in place, when set. Each call is guarded,
// because calling an empty std::function throws.
std::function<void(const QString &, CScenarioUtil::SaveStep)> CScenarioUtil::SaveStepHook;

bool CScenarioUtil::SaveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // The old content stays in place until the rename in Commit. If either step fails, no
    // temporary file outlives this object.
    StagedFile file(path);
    return file.Stage(bytes, error) && file.Commit(error);
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(::strerror(error));
}

// The file a save of `path` replaces: a link is written through, as editors do, so that the
// link stays and the file it names gets the new content.
QString saveTarget(const QString &path)
{
    QString target = path;
    // The limit ends the walk through links that lead back to each other.
    for (int hops = 0; hops < 16; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

} // namespace

// The link is resolved once, here, so that Stage and Commit work on the same target.
CScenarioUtil::StagedFile::StagedFile(const QString &path)
    : m_target(saveTarget(path))
{
}

CScenarioUtil::StagedFile::~StagedFile()
{
    // A name still held here means a staged file that was not put in place; Commit clears the name
    // once its rename has succeeded.
    if (!m_staged.isEmpty())
        ::unlink(QFile::encodeName(m_staged).constData());
}

bool CScenarioUtil::StagedFile::Stage(const QByteArray &bytes, QString *error)
{
    // The error code comes in by value, so the clean-up calls may change errno without spoiling
    // the message. A descriptor of -1 means there is none to close.
    auto fail = [&](int code, int fd) {
        if (fd >= 0)
            ::close(fd);
        if (!m_staged.isEmpty())
            ::unlink(QFile::encodeName(m_staged).constData());
        m_staged.clear();
        if (error)
            *error = systemError(code);
        return false;
    };
    // What stands at the place must be a file that may be replaced: a folder there, or a
    // file that may not be written, fails the save before anything of it is put in place.
    struct stat old {};
    const QByteArray target = QFile::encodeName(m_target);
    // A stat that fails for any reason counts as a new file; if the folder itself is missing,
    // creating the temporary file below reports it.
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL, -1);
    // A rename needs write permission on the folder only, so without this test a read-only file
    // would be replaced.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno, -1);
    // Beside the file it replaces, so that putting it in place is a rename on one volume.
    QByteArray name = target + ".XXXXXX";
    // mkostemp overwrites the six X in the buffer with the name it chose, so m_staged can be taken
    // from it only afterwards.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno, -1);
    m_staged = QFile::decodeName(name);
    // The mode of the file it replaces, or the user's usual mode for a new one.
    mode_t mode;
    if (exists) {
        // mkostemp creates the file for its owner alone; without this the saved file would lose
        // the access that others had to the old one.
        mode = old.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno, fd);
    // write may take fewer bytes than offered, so the loop goes on from what is done; an
    // interrupted call is simply repeated. With no bytes the loop is skipped and the staged file
    // stays empty.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, fd);
        }
        done += put;
    }
    // On the medium now, so that putting it in place is no more than a rename.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno, fd);
    // After a failed close the descriptor must not be closed again, hence the -1.
    if (::close(fd) != 0)
        return fail(errno, -1);
    if (SaveStepHook)
        SaveStepHook(m_target, SaveStep::Staged);
    return true;
}

bool CScenarioUtil::StagedFile::Commit(QString *error)
{
    // The rename replaces the target in one step, so a reader sees either the old file or the new
    // one. Without a staged file, because Stage failed or Commit has already run, the error is
    // EBADF. If the rename fails, the name is kept and the destructor removes the file.
    if (m_staged.isEmpty() || ::rename(QFile::encodeName(m_staged).constData(), QFile::encodeName(m_target).constData()) != 0) {
        if (error)
            *error = systemError(m_staged.isEmpty() ? EBADF : errno);
        return false;
    }
    m_staged.clear();
    if (SaveStepHook)
        SaveStepHook(m_target, SaveStep::Committed);
    return true;
}

bool CScenarioUtil::EncodeTextLines(const QStringList &lines, QByteArray *bytes, QString *error, const char *lineEnd)
{
    QString text;
    const QLatin1String end(lineEnd);
    // The line end follows every line, the last one included, which matches the single empty piece
    // that ReadRawLines drops.
    for (const QString &line : lines)
        text += line + end;
    bool encoded = false;
    *bytes = EncodeFileText(text, &encoded);
    if (!encoded) {
        if (error)
            *error = QStringLiteral("text that the file's encoding (CP932) cannot hold");
        return false;
    }
    return true;
}

bool CScenarioUtil::SaveTextLines(const QString &path, const QStringList &lines, QString *error,
                                  const char *lineEnd)
{
    QByteArray bytes;
    // Encoding comes first, so text that cannot be encoded leaves the file on disk untouched.
    return EncodeTextLines(lines, &bytes, error, lineEnd) && SaveFileAtomically(path, bytes, error);
}

// Fields count from 0: in "A,B,C" field 1 is "B", field 2 is "C" and field 3 is empty. A text
// without the separator is returned whole for any n, which lets Parse read a name line written
// with or without a key. An empty result may mean an empty field or a missing one.
QString CScenarioUtil::GetField(const QString &text, QChar separator, int n)
{
    qsizetype start = 0;
    int hits = 0;
    while (true) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            break;
        if (hits == n)
            return text.mid(start, next - start);
        ++hits;
        start = next + 1;
    }
    if (hits == 0)
        return text;
    return hits == n ? text.mid(start) : QString();
}

bool CScenarioUtil::IsPath(const QString &text)
{
    return text.contains(u'/');
}

// The test is for upper case, so the text should be upper-cased first; "A.rvx" would become
// "A.rvx.RVX".
QString CScenarioUtil::AddRvxExt(const QString &text)
{
    return text.endsWith(QLatin1String(".RVX")) ? text : text + QLatin1String(".RVX");
}

QString CScenarioUtil::GetFileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// A path without a slash comes back whole, not empty.
QString CScenarioUtil::GetFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.left(slash);
}

int CScenarioUtil::FileExists(const QString &path)
{
    const QFileInfo info(path);
    // A link counts as present even when its target is gone, since its name is taken.
    return !path.isEmpty() && (info.exists() || info.isSymLink()) ? 1 : 0;
}

QString CScenarioUtil::ZeroPad(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

quint32 CScenarioUtil::ColorFromIndex(int index)
{
    // An index outside the palette is moved to its nearest end, so the array access stays in
    // range.
    return g_rgbBgColors[qBound(0, index, kBgColorCount - 1)];
}

// Needs an exact match; an unknown colour becomes index 0, so turning it into an index and back
// gives the first palette colour.
int CScenarioUtil::IndexFromColor(quint32 rgb)
{
    for (int i = 0; i < kBgColorCount; ++i) {
        if (g_rgbBgColors[i] == rgb)
            return i;
    }
    return 0;
}

QString CScenarioUtil::GetJpegGradePath(const CScenarioHeader &header)
{
    // A folder copied back from a drive may carry the name in another letter case: keep
    // using that file rather than adding a second one.
    return FindInFolder(header.m_strScenarioFolder, QStringLiteral("JPEGGRADE.DAT"));
}

QByteArray CScenarioUtil::JpegGradeBytes(const CScenarioHeader &header)
{
    // The grade file has always been a DOS text file: keep its CRLF.
    return QByteArray::number(header.m_nJpegGrade) + "\r\n";
}

int CScenarioUtil::WriteJpegGrade(const CScenarioHeader &header)
{
    return SaveFileAtomically(GetJpegGradePath(header), JpegGradeBytes(header)) ? 0 : -1;
}

void CScenarioUtil::ReadJpegGrade(CScenarioHeader &header)
{
    // Set before anything can fail, so each early return leaves the default grade and not that of
    // an earlier scenario.
    header.m_nJpegGrade = kDefaultJpegGrade;
    const QString path = GetJpegGradePath(header);
    QByteArray bytes;
    const BoundedFile::Result read = BoundedFile::read(path, BoundedFile::kGradeLimit, &bytes);
    if (!read.ok()) {
        // No grade file is no error; a FIFO, a device or a huge file in its place is.
        if (read.status != BoundedFile::Status::Missing)
            AppServices::Ask(BoundedFile::describe(path, read), QMessageBox::Ok, QMessageBox::Warning,
                             QMessageBox::NoButton, BoundedFile::messageId(read));
        return;
    }
    header.m_nJpegGrade = ParseJpegGrade(bytes);
}

int CScenarioUtil::ParseJpegGrade(const QByteArray &bytes)
{
    // The first line: leading blanks, a sign, then the leading digits. A line without digits
    // does not say which grade was meant, so the grade that a missing file gives holds.
    const QByteArray line = bytes.left(bytes.indexOf('\n'));
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        negative = line[i++] == '-';
    if (i >= line.size() || line[i] < '0' || line[i] > '9')
        return kDefaultJpegGrade;
    qint64 value = 0;
    // Stops once the value exceeds the maximum, so a long run of digits cannot overflow; the clamp
    // below then brings it into range.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && value <= kMaxJpegGrade)
        value = value * 10 + (line[i++] - '0');
    return int(std::clamp<qint64>(negative ? -value : value, kMinJpegGrade, kMaxJpegGrade));
}

void CScenarioUtil::ShowTransferError(int kind, const QString &text)
{
    if (kind == 0) {
        AppServices::WarningBoxId(MessageId::kFileTransferFailed);
    } else if (kind == 1) {
        AppServices::Ask(StringTable::text(MessageId::kCannotOpenFile).replace(QLatin1String("%s"), text),
                         QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         MessageId::kCannotOpenFile);
    } else {
        AppServices::WarningBox(QString());
    }
}

// Copies in pieces of 1 MiB into a temporary file that commit() puts in place, so a failed copy
// leaves an existing target as it was. The warning is shown here; callers only need to note the
// result.
int CScenarioUtil::CopyFile(const QString &target, const QString &source)
{
    QFile in(source);
    QSaveFile out(target);
    // Unbuffered for the same reason as SaveFileAtomically: a small file would otherwise be
    // written out only by commit(), which misses a disk that fills up.
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // read() returns an empty array on an error too, so the error state is checked before the
        // piece is written.
        ok = in.error() == QFileDevice::NoError && out.write(chunk) == chunk.size();
    }
    ok = ok && out.commit();
    if (ok && SaveStepHook)
        SaveStepHook(target, SaveStep::Committed);
    if (!ok) {
        out.cancelWriting();
        ShowTransferError(0);
        return -1;
    }
    return 0;
}

// Makes each missing folder from the top down: for "/a/b" first "/a", then "/a/b". The result is
// that of the last mkdir, so a path that already exists in full gives false, and copyTree
// therefore does not copy into an existing folder.
bool CScenarioUtil::MakeDirectories(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty())
        return false;
    bool made = false;
    // Starts behind a leading slash, or the first prefix would be empty.
    qsizetype from = cleaned.startsWith(u'/') ? 1 : 0;
    while (true) {
        const qsizetype slash = cleaned.indexOf(u'/', from);
        const QString prefix = slash < 0 ? cleaned : cleaned.left(slash);
        if (!QFileInfo::exists(prefix))
            made = QDir().mkdir(prefix);
        if (slash < 0)
            break;
        from = slash + 1;
    }
    return made;
}

int CScenarioUtil::CopyScenarioFolder(const QString &target, const QString &source,
                                      const QString &name)
{
    // A target inside its own source would copy itself again and again.
    if (PathOverlap::sameOrInside(target, source)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return 1;
    }
    return copyTree(target, source, name);
}

// Empties the folder but leaves the folder itself to the caller.
int CScenarioUtil::DeleteFolderContents(const QString &folder)
{
    int result = 0;
    for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
        if (LinkSafeFs::IsRealFolder(entry)) {
            QDir dir;
            // rmdir succeeds only on an empty folder, so one with content is emptied by recursion
            // and then tried again.
            if (!dir.rmdir(entry.filePath())) {
                DeleteFolderContents(entry.filePath());
                result = 1;
                dir.rmdir(entry.filePath());
            }
        } else {
            QFile::remove(entry.filePath());
        }
    }
    return result;
}

QString CScenarioUtil::NextFreeNumber(const QString &prefix, const QString &folder,
                                     const QStringList &extensions)
{
    QSet<QString> taken;
    // One listing serves all numbers. Hidden and system entries are included because their names
    // are taken as well, and upper-casing makes "dcsd0000.jpg" block DCSD0000.JPG.
    for (const QString &entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                       | QDir::Hidden | QDir::System))
        taken.insert(AsciiUpper(entry));
    const QString upperPrefix = AsciiUpper(prefix);
    for (int n = 0; n <= 9998; ++n) {
        const QString number = ZeroPad(n, 4);
        // A number is free only if none of the extensions uses it: with .JPG and .JPS, an existing
        // DCSD0000.JPS alone moves the result on to "0001". When 0000 to 9998 are all used, the
        // result is empty.
        const bool used = std::any_of(extensions.cbegin(), extensions.cend(), [&](const QString &ext) {
            return taken.contains(upperPrefix + number + AsciiUpper(ext));
        });
        if (!used)
            return number;
    }
    return QString();
}

QSize CScenarioUtil::FitSize(const QSize &source, const QSize &box)
{
    if (source.width() <= 0 || source.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return QSize(0, 0);
    // Fits the width first and turns to the height if that overflows. A source of 4000 x 3000 in a
    // box of 1280 x 800 gives a height of 960, which is too much, so the result is 1067 x 800. A
    // source smaller than the box is enlarged.
    int width = box.width();
    int height = mulDivRound(source.height(), box.width(), source.width());
    if (height > box.height()) {
        width = mulDivRound(source.width(), box.height(), source.height());
        height = box.height();
    }
    return QSize(width, height);
}

QString CScenarioUtil::AppendAspectToTitle(const QString &title, int aspect, const QString &text)
{
    if (aspect == 0)
        return title + text + StringTable::text(MessageId::kXgaTitle);
    if (aspect == 1)
        return title + text + StringTable::text(MessageId::kWxgaTitle);
    // An aspect not set yet leaves the title alone, without `text` as well.
    return title;
}

bool IsGeneratedName(const QString &path)
{
    QString trimmed = path;
    // With a trailing slash GetFileName would return an empty name: "/x/SUBD0001/" has to be
    // judged as "SUBD0001".
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return startsWithAny(CScenarioUtil::GetFileName(trimmed), {"DCSD", "SLID", "SHAP", "SUBD"});
}

// Removes only what carries a generated name, first inside the generated subfolders, then in the
// folder itself. Other files stay, and so does any folder that holds them.
int DeleteScenarioFolder(const QString &folder)
{
    // A data folder that is a link, or the mount point of another volume, is none of the
    // scenario's: its content lies elsewhere.
    if (!LinkSafeFs::IsRealFolder(QFileInfo(folder)))
        return 0;
    QDir dir;
    for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
        if (!LinkSafeFs::IsRealFolder(entry) || !IsGeneratedName(entry.fileName()))
            continue;
        bool othersLeft = false;
        for (const QFileInfo &inner : LinkSafeFs::Entries(entry.filePath())) {
            // Anything else, a nested folder included, is kept and stops the removal of the
            // subfolder around it.
            if (!LinkSafeFs::IsRealFolder(inner) && IsGeneratedName(inner.fileName()))
                QFile::remove(inner.filePath());
            else
                othersLeft = true;
        }
        if (!othersLeft)
            dir.rmdir(entry.filePath());
    }
    for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
        if (!LinkSafeFs::IsRealFolder(entry) && IsGeneratedName(entry.fileName()))
            QFile::remove(entry.filePath());
    }
    // Takes effect only when nothing is left in the folder, since rmdir does not remove one with
    // content.
    dir.rmdir(folder);
    return 0;
}

bool CScenarioUtil::ReadRawLines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    QByteArray bytes;
    const BoundedFile::Result read = BoundedFile::read(path, BoundedFile::kScenarioLimit, &bytes);
    if (!read.ok()) {
        if (error)
            *error = BoundedFile::describe(path, read);
        return false;
    }
    // A CP932 trail byte is never a line feed or carriage return, so splitting bytes is safe.
    QList<QByteArray> result = bytes.split('\n');
    // "A\nB\n" splits into "A", "B" and an empty piece, which is not a line. Only that one is
    // dropped; blank lines before it stay, because the header is read by line position.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    for (QByteArray &line : result) {
        // Takes off one carriage return, so files with CRLF and with LF give the same lines.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    *lines = result;
    return true;
}
