/*
 * Keeps the shape list of one animation in step with its BASE.RVX file, and makes the copies that
 * undo and closing without saving rely on. Files are handled as lists of raw lines, and only the
 * lines that are needed get decoded, so an edit passes the others through as bytes. Reading finds
 * the data start, takes the slide line, then the step lines up to the data end. BASE.RV_ must be
 * written before an edit for UndoShapeEdit to have the right state to return to. BASE.BAK is
 * managed by the two free functions at the end, for a whole folder at a time.
 */
#include "animationscenario.h"

#include "appservices.h"
#include "boundedfile.h"
#include "cellrecord.h"
#include "folderindex.h"
#include "messageids.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {


const QLatin1String kRvxExt(".RVX");
const QLatin1String kRvBackupExt(".RV_");
const QLatin1String kBakExt(".BAK");

// Every line gets a line feed, the last one too, whatever line ends the source had. An empty path,
// which siblingPath returns for an unusable name, is refused before anything is written.
bool saveRawLines(const QString &path, const QList<QByteArray> &lines)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    for (const QByteArray &line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return CScenarioUtil::SaveFileAtomically(path, bytes);
}

QString decode(const QByteArray &line)
{
    return CScenarioUtil::DecodeFileText(line);
}

QString upper(const QByteArray &line)
{
    return CScenarioUtil::AsciiUpper(decode(line));
}

// The marker is matched in any letter case, which is why "[Data]" and "[DATA]" both work. This
// takes the raw line, while isDataEnd expects text that is already upper-cased.
bool isDataStart(const QByteArray &line)
{
    return upper(line) == QLatin1String("[DATA]");
}

bool isDataEnd(const QString &upperLine)
{
    return upperLine == QLatin1String("[/DATA]");
}

// Index of the first line after "[DATA]", or -1 after reporting a file that is broken before
// it (an empty header line). A file without "[DATA]" gives the line count: no data lines.
int findDataStart(const QList<QByteArray> &lines)
{
    // With "[DATA]" at index 3 the result is 4. When it is the last line, the result equals the
    // line count, so callers must check the range before reading the slide line.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty()) {
            AppServices::WarningBoxId(MessageId::kBrokenFile);
            return -1;
        }
        if (isDataStart(lines.at(i)))
            return i + 1;
    }
    return int(lines.size());
}

// True when `index` holds the slide line; an empty data block has none, and its end line is
// never mistaken for one.
bool hasFirstDataLine(const QList<QByteArray> &lines, int index)
{
    if (index < 0 || index >= lines.size() || lines.at(index).isEmpty())
        return false;
    return !isDataEnd(upper(lines.at(index)));
}

// `base` split into its folder and its last component, which must be a plain name.
bool splitBase(const QString &base, QString *folder, QString *name)
{
    const QFileInfo info(base);
    *folder = info.path();
    *name = info.fileName();
    return CScenarioUtil::IsPlainName(*name);
}

// For a base ending in SUBD0001 and the extension ".RVX" this looks for SUBD0001.RVX in the folder
// of the base. The extension is appended, not substituted, so a dot in the name would be kept.
QString siblingPath(const QString &base, const QLatin1String &ext)
{
    QString folder, name;
    if (!splitBase(base, &folder, &name))
        return QString();
    return CScenarioUtil::FindInFolder(folder, name + ext);
}

// Copies the bytes unchanged, unlike CopyTextFile, which rewrites the line ends. The whole file is
// read first, so a source that fails or exceeds the limit leaves the target untouched.
bool copyFileAtomically(const QString &source, const QString &target)
{
    QByteArray bytes;
    if (!BoundedFile::read(source, BoundedFile::kScenarioLimit, &bytes).ok())
        return false;
    return CScenarioUtil::SaveFileAtomically(target, bytes);
}

// Regular files directly in `folder` whose name ends in `ext` (exact case); links are left
// alone.
QStringList filesEndingWith(const QString &folder, const QLatin1String &ext)
{
    QStringList names;
    const QDir dir(folder);
    // Only the names with the ending are looked at further: a folder of hundreds of pictures
    // is not examined file by file.
    for (const FolderEntry &entry : ListFolderEntries(folder)) {
        const QString &name = entry.name;
        // A name that consists of the extension alone has no base and is skipped.
        if (name.size() <= ext.size() || !name.endsWith(ext))
            continue;
        if (entry.regularFile) {
            names.append(name);
            continue;
        }
        const QFileInfo info(dir.filePath(name));
        if (info.isFile() && !info.isSymLink())
            names.append(name);
    }
    // The list is complete before the caller starts, so files it creates or removes while looping
    // do not disturb the loop.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// An empty m_strCellName means that no animation is chosen. A refused name clears both fields, so
// the path getters return "" rather than paths of the previous animation.
bool CAnimationScenario::SetBase(const QString &dataFolder, const QString &cellName)
{
    if (!CScenarioUtil::IsPlainName(cellName)) {
        m_strDataFolder.clear();
        m_strCellName.clear();
        return false;
    }
    m_strDataFolder = dataFolder;
    m_strCellName = cellName;
    return true;
}

QString CAnimationScenario::GetBase() const
{
    if (m_strCellName.isEmpty())
        return QString();
    return QDir(m_strDataFolder).filePath(m_strCellName);
}

QString CAnimationScenario::GetRvxPath() const
{
    return m_strCellName.isEmpty() ? QString() : RvxPathOf(GetBase());
}

// Two lookups are needed, because the letter case of the picture folder on disk may differ as well
// as that of the picture.
QString CAnimationScenario::GetPicturePath(const CShapeRecord &shape) const
{
    if (m_strCellName.isEmpty() || !CScenarioUtil::IsPlainName(shape.GetFileName()))
        return QString();
    const QString pictureFolder = CScenarioUtil::FindInFolder(m_strDataFolder, m_strCellName);
    return CScenarioUtil::FindInFolder(pictureFolder, shape.GetFileName());
}

// The list is cleared before the name is checked, so a refused name cannot leave the shapes of the
// previous cell on show.
int CAnimationScenario::LoadShapes(const QString &dataFolder, const QString &cellName)
{
    ClearShapeList();
    if (!SetBase(dataFolder, cellName))
        return 0;
    return std::max(ReadShapeList(GetRvxPath()), 0);
}

// Each box takes 8 pixels more than its picture, with 16 added once in each direction: three
// shapes of 100 x 80 give 340 x 96.
QSize CAnimationScenario::StripExtent(const QSize &picture) const
{
    return QSize((picture.width() + 8) * ShapeCount() + 16, picture.height() + 16);
}

// The list keeps ownership. The pointer dies when the list is cleared or read again, which
// includes LoadShapes and a successful restore in UndoShapeEdit.
CShapeRecord *CAnimationScenario::ShapeAt(int index) const
{
    if (index < 0 || index >= ShapeCount())
        return nullptr;
    return m_listShapes[size_t(index)].get();
}

// The old list is dropped first, so both -1 and 0 leave it empty. After the slide line, the first
// empty line or the data end stops the reading, and an absent data end is accepted.
int CAnimationScenario::ReadShapeList(const QString &rvxPath)
{
    ClearShapeList();
    QList<QByteArray> lines;
    if (!CScenarioUtil::ReadRawLines(rvxPath, &lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    int index = findDataStart(lines);
    if (index < 0)
        return -1;
    if (!hasFirstDataLine(lines, index))
        return 0;

    // The slide line is taken as written; the step lines are read upper-cased.
    m_listShapes.push_back(std::make_unique<CShapeRecord>(decode(lines.at(index)), true, true));
    for (++index; index < lines.size(); ++index) {
        const QString line = upper(lines.at(index));
        if (line.isEmpty() || isDataEnd(line))
            break;
        m_listShapes.push_back(std::make_unique<CShapeRecord>(line, false, true));
    }
    return ShapeCount();
}

int CAnimationScenario::ReadPlayLines(const QString &rvxPath, QStringList *lines)
{
    lines->clear();
    QList<QByteArray> raw;
    if (!CScenarioUtil::ReadRawLines(rvxPath, &raw)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    qsizetype index = findDataStart(raw);
    if (index < 0)
        return -1;
    if (index >= raw.size())
        return 0;
    lines->append(decode(raw.at(index)));
    for (++index; index < raw.size(); ++index) {
        // The upper-cased copy serves only to recognise the data end; the line itself is kept as
        // written. Unlike in ReadShapeList, an empty line does not stop the loop.
        const QString line = decode(raw.at(index));
        if (isDataEnd(CScenarioUtil::AsciiUpper(line)))
            break;
        lines->append(line);
    }
    return int(lines->size());
}

// The header comes from the file on disk, so BASE.RVX must exist and be readable. Everything after
// its "[Data]" line is replaced, including any lines behind the old data end. No undo copy is made
// here: BackupCurrentShapeList has to run before the call.
int CAnimationScenario::WriteShapeList()
{
    const QString path = GetRvxPath();
    QList<QByteArray> lines;
    if (!CScenarioUtil::ReadRawLines(path, &lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    QList<QByteArray> output;
    for (const QByteArray &line : std::as_const(lines)) {
        output.append(line);
        if (isDataStart(line))
            break;
    }
    for (const auto &shape : m_listShapes)
        output.append(CScenarioUtil::EncodeFileText(shape->FormatLine()));
    output.append(QByteArrayLiteral("[/Data]"));

    if (!saveRawLines(path, output)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    return 0;
}

int CAnimationScenario::BackupCurrentShapeList()
{
    return BackupShapeList(GetBase());
}

int CAnimationScenario::RestoreCurrentShapeList()
{
    return RestoreShapeList(GetBase());
}

// When the restore fails, the list in memory stays as it was. On success the result is a record
// count, not 0. BASE.RV_ is not removed, so a second undo returns to the same state.
int CAnimationScenario::UndoShapeEdit()
{
    const int restored = RestoreCurrentShapeList();
    if (restored != 0)
        return restored;
    return ReadShapeList(GetRvxPath());
}

QString CAnimationScenario::RvxPathOf(const QString &base)
{
    return siblingPath(base, kRvxExt);
}

QString CAnimationScenario::RvBackupPathOf(const QString &base)
{
    return siblingPath(base, kRvBackupExt);
}

// A file broken before its data is reported by findDataStart, but a missing slide line gives
// nullptr without a message.
std::unique_ptr<CShapeRecord> CAnimationScenario::ReadFirstShapeLine(const QString &rvxPath)
{
    QList<QByteArray> lines;
    if (!CScenarioUtil::ReadRawLines(rvxPath, &lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return nullptr;
    }
    const int index = findDataStart(lines);
    if (!hasFirstDataLine(lines, index))
        return nullptr;
    return std::make_unique<CShapeRecord>(decode(lines.at(index)), true, true);
}

// Only the slide line is replaced; the step lines go back with the bytes they had. The backup
// comes first, so a failure after it leaves BASE.RVX as it was but BASE.RV_ already holding that
// same state. With `animationChanged` the code of `cell` is rebuilt too, so the caller's record
// may change.
int CAnimationScenario::UpdateFirstShapeLine(const QString &base, CCellRecord &cell,
                                             bool timingChanged, bool animationChanged)
{
    // Without the undo copy a later Undo would bring back an older state: do not go on.
    if (BackupShapeList(base) != 0)
        return -1;

    const QString path = RvxPathOf(base);
    QList<QByteArray> lines;
    if (!CScenarioUtil::ReadRawLines(path, &lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    // This search passes over empty header lines, which findDataStart would report. Without a data
    // start the index ends up beyond the list, and hasFirstDataLine turns it down.
    qsizetype index = 0;
    while (index < lines.size() && !isDataStart(lines.at(index)))
        ++index;
    ++index;
    // A missing slide line, or one that cannot be read back, is not replaced by a made-up one.
    CShapeRecord first;
    if (!hasFirstDataLine(lines, int(index))
        || first.SetLine(decode(lines.at(index))) != 0) {
        AppServices::WarningBoxId(MessageId::kBrokenFile);
        return -1;
    }
    first.m_bFirstLine = 1;

    if (timingChanged) {
        first.m_cell.m_strMode = cell.m_strMode;
        bool ok = false;
        const int seconds = cell.m_strTime.trimmed().toInt(&ok);
        // "12" becomes "0012", and text that is not a number becomes "0000". The value is padded
        // but not limited, so callers should pass a time that already went through FormatTime.
        first.m_cell.m_strTime = QString::asprintf("%04d", ok ? seconds : 0);
    }
    if (animationChanged) {
        cell.JoinAnimation();
        first.SetAnimation(cell.m_strCode);
    }
    lines[index] = CScenarioUtil::EncodeFileText(first.FormatLine());

    if (!saveRawLines(path, lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    return 0;
}

int CAnimationScenario::BackupShapeList(const QString &base)
{
    return CopyTextFile(RvxPathOf(base), RvBackupPathOf(base));
}

int CAnimationScenario::RestoreShapeList(const QString &base)
{
    return CopyTextFile(RvBackupPathOf(base), RvxPathOf(base));
}

int CAnimationScenario::CopyTextFile(const QString &source, const QString &target)
{
    QList<QByteArray> lines;
    if (!CScenarioUtil::ReadRawLines(source, &lines) || !saveRawLines(target, lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return -1;
    }
    return 0;
}

// A failed copy does not stop the loop: the remaining files are still tried, and only the result
// tells. SUBD0001.RVX is copied to SUBD0001.BAK.
bool BackupAnimationFiles(const QString &folder, bool onlyMissing)
{
    bool allCopied = true;
    const QDir dir(folder);
    for (const QString &name : filesEndingWith(folder, kRvxExt)) {
        const QString backup = name.left(name.size() - kRvxExt.size()) + kBakExt;
        if (onlyMissing && QFileInfo::exists(dir.filePath(backup)))
            continue;
        allCopied &= copyFileAtomically(dir.filePath(name), dir.filePath(backup));
    }
    return allCopied;
}

// A copy that was put back but could not be removed also makes the result false, and it will be
// applied again by the next call.
bool RestoreAnimationFiles(const QString &folder)
{
    bool allRestored = true;
    const QDir dir(folder);
    for (const QString &name : filesEndingWith(folder, kBakExt)) {
        const QString rvx = name.left(name.size() - kBakExt.size()) + kRvxExt;
        // The copy is removed only once it is safely back in place.
        if (copyFileAtomically(dir.filePath(name), dir.filePath(rvx)))
            allRestored &= QFile::remove(dir.filePath(name));
        else
            allRestored = false;
    }
    return allRestored;
}
