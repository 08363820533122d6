/*
 * Walks the data rows of a converted .SIT scenario and turns them into files in the data folder
 * plus rows inserted through the sink. An animation row gets a new numbered sub-folder and a
 * copied .RVX; a picture row gets one re-encoded picture under a free name. The row helpers return
 * whether the loop may go on and report separately whether a row went in, so a slide can be
 * skipped without ending the import. Warnings are shown where a failure is noticed, while paths go
 * to the sink so that the caller knows what was made.
 */
#include "presentationimport.h"

#include "appservices.h"
#include "createdfile.h"
#include "messageids.h"
#include "scenariofile.h"
#include "scenarioheader.h"
#include "scenarioutil.h"
#include "sizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Length of a name such as SLIDE003; whatever follows it in the row is left out.
constexpr int kSlideNameLength = 8;

const QString kAnimationMark = QStringLiteral("*ANIMATION");
const QString kAnimationTag = QStringLiteral("*ANIMATION=");

bool isSkippedRow(const QString &line)
{
    return line.contains(QLatin1String("*PANORAMA")) || line.contains(QLatin1String("*INTERACTIVE"))
           || line.contains(QLatin1String("*CONTROL"));
}

QString firstField(const QByteArray &line)
{
    return CScenarioUtil::GetField(CScenarioUtil::DecodeFileText(line), u',', 0);
}

} // namespace

CPresentationImport::CPresentationImport(const CCellImporter &importer, const QString &dataFolder, Sink sink)
    : m_importer(importer)
    , m_strDataFolder(dataFolder)
    , m_sink(std::move(sink))
{
}

void CPresentationImport::created(const QString &path, int flags) const
{
    // This callback alone may be left unset. The other three are called without a test, and an
    // empty std::function throws when called.
    if (m_sink.addCreatedFile)
        m_sink.addCreatedFile(path, flags);
}

int CPresentationImport::ImportConvertedScenario(const QString &folder, const QString &name, int row,
                                                 bool pptx, int *firstRow)
{
    const int rowCount = m_sink.rowCount();
    // With five rows in the list, -1 and 9 both become 5, which appends.
    if (row < 0 || row > rowCount)
        row = rowCount;
    // Set before anything can fail, so the caller has a position even when 0 is returned.
    if (firstRow)
        *firstRow = row;
    QString convertedData = CScenarioUtil::FindInFolder(folder, name);
    if (convertedData.isEmpty())
        convertedData = QDir(folder).filePath(CScenarioUtil::AsciiUpper(name));

    QStringList lines;
    QStringList dataLines;
    CScenarioHeader converted;
    const QString sit = CScenarioUtil::FindInFolder(folder, name + QStringLiteral(".SIT"));
    // Nothing has been created yet, so a scenario that cannot be found, read or parsed leaves the
    // data folder as it was.
    if (sit.isEmpty() || !CScenarioUtil::ReadTextLines(sit, &lines)
        || CScenarioFile::Parse(lines, converted, &dataLines) != CScenarioFile::Ok) {
        AppServices::WarningBoxId(MessageId::kImportFailed);
        return 0;
    }

    int inserted = 0;
    for (const QString &line : std::as_const(dataLines)) {
        if (CScenarioFile::IsEndRow(line))
            break;
        // Tested before the skipped kinds, so a row carrying both marks is still imported as an
        // animation.
        const bool animation = CScenarioUtil::AsciiUpper(line).contains(kAnimationMark);
        if (!animation && isSkippedRow(line))
            continue;
        // Asked again on each pass because the insertions below lengthen the list: at 998 one more
        // row fits, at 999 the import stops.
        if (m_sink.rowCount() >= kMaxRows) {
            AppServices::WarningBoxId(MessageId::kFullList);
            break;
        }
        bool added = false;
        // Only inserted rows move the target: starting at 4, a first success goes to 4, a skipped
        // slide changes nothing, and the next success goes to 5.
        const bool goOn = animation ? importAnimationRow(convertedData, line, row + inserted, pptx, &added)
                                    : importPictureRow(convertedData, line, row + inserted, &added);
        if (added)
            ++inserted;
        if (!goOn)
            break;
    }
    return inserted;
}

bool CPresentationImport::importAnimationRow(const QString &convertedDataFolder, const QString &line, int row,
                                             bool pptx, bool *inserted)
{
    const QString prefix = CScenarioHeader::GetAnimFolderPrefix();
    // A number whose animation scenario or thumbnail is still there belongs to a cell too.
    const QString number = CScenarioUtil::NextFreeNumber(
        prefix, m_strDataFolder, {QString(), QStringLiteral(".RVX"), QStringLiteral(".JPS")});
    if (number.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return false;
    }
    const QString name = prefix + number;
    const QString subFolder = QDir(m_strDataFolder).filePath(name);
    // Unlike the files, the folder is reported before it is made, so the sink can receive a path
    // whose mkdir then failed.
    created(subFolder, CCreatedFile::kFolder);
    if (!QDir().mkdir(subFolder)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return false;
    }
    // The tag is looked for in an upper-case copy but the name is cut from the row itself. For
    // "*ANIMATION=SLIDE003,5" the tag is at 0 and 11 long, so characters 11 to 18 give "SLIDE003".
    const qsizetype tag = CScenarioUtil::AsciiUpper(line).indexOf(kAnimationTag);
    const QString slide = tag < 0 ? QString() : line.mid(tag + kAnimationTag.size(), kSlideNameLength);
    const QString slideFolder = CScenarioUtil::IsPlainName(slide)
        ? QDir(convertedDataFolder).filePath(CScenarioUtil::AsciiUpper(slide))
        : QString();
    // An unusable slide name ends here without calling the copy. The copy may already have shown a
    // more specific warning, in which case this one follows it.
    if (slideFolder.isEmpty() || !CopyAnimationScenario(convertedDataFolder, subFolder, name, slideFolder)) {
        AppServices::WarningBoxId(pptx ? MessageId::kPptxFailed : MessageId::kPptFailed);
        return false;
    }
    *inserted = m_sink.insertAnimationRow(row, kAnimationTag + name) >= 0;
    // A refused insertion does not end the import; the row is merely not counted.
    return true;
}

bool CPresentationImport::importPictureRow(const QString &convertedDataFolder, const QString &line, int row,
                                           bool *inserted)
{
    const QString field = CScenarioUtil::GetField(line, u',', 0);
    if (!CScenarioUtil::IsPlainName(field))
        return true; // not a picture the conversion made: nothing to take
    const QString source = CScenarioUtil::FindInFolder(convertedDataFolder, field);
    const QString sourceThumb = CScenarioUtil::FindInFolder(convertedDataFolder, CCellImporter::SmallCopyName(field));
    const QString picture = CCellImporter::FreeMediaFileName(m_strDataFolder, QStringLiteral(".JPG"));
    if (picture.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotCreateFile);
        return false;
    }
    // Derived from the new picture name, not the converted one, so that the two files stay a pair.
    const QString thumb = CCellImporter::SmallCopyName(picture);
    const QDir data(m_strDataFolder);
    // The thumbnail is optional: without it the picture is still converted and the row inserted.
    if (!sourceThumb.isEmpty() && m_importer.MakeThumbnailFile(sourceThumb, data.filePath(thumb)) == 0)
        created(data.filePath(thumb), 0);
    if (source.isEmpty()
        || m_importer.ConvertToOutputJpeg(source, data.filePath(picture), AspectSize(g_sizeOutput, m_importer.Aspect()))
               != 0)
        return true; // this slide is skipped
    created(data.filePath(picture), 0);
    // The cell takes the converted slide's timing and transition under its own names.
    CCellRecord record = CScenarioFile::ParseRow(line);
    // Must come before the insertion, since the parsed record still names the converted file.
    record.SetFile(picture);
    *inserted = m_sink.insertPictureRow(row, record) >= 0;
    return true;
}

// Goes through the lines in three stages: the header, the first data line, which also supplies the
// thumbnail, and the remaining frames. The text is gathered in memory and saved last, so only a
// failed save can come after files were copied.
bool CPresentationImport::CopyAnimationScenario(const QString &convertedDataFolder, const QString &subFolder,
                                                const QString &newName, const QString &slideFolder)
{
    const QDir data(m_strDataFolder);
    const QString target = data.filePath(newName + QStringLiteral(".RVX"));
    const QString targetThumb = data.filePath(newName + QStringLiteral(".JPS"));
    // The animation scenario lies beside the slide folder, not in it: for conv/SLIDE003 it is
    // SLIDE003.RVX in conv.
    const QString source = CScenarioUtil::FindInFolder(CScenarioUtil::GetFolder(slideFolder),
                                                       CScenarioUtil::AddRvxExt(CScenarioUtil::GetFileName(slideFolder)));
    QList<QByteArray> lines;
    if (!CScenarioUtil::ReadRawLines(source, &lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return false;
    }
    QByteArray out;
    qsizetype at = 0;
    for (; at < lines.size(); ++at) {
        const QByteArray &line = lines.at(at);
        if (line.isEmpty()) {
            AppServices::WarningBoxId(MessageId::kBrokenRvx);
            return false;
        }
        // The raw bytes are kept and decoded only for inspection, so the text's encoding passes
        // through unchanged.
        out += line + '\n';
        if (CScenarioHeader::IsDataStart(QString::fromLatin1(line)))
            break;
    }
    // Covers both a missing start mark, where the index equals the line count, and a mark on the
    // last line. With six lines, a mark at index 4 is the last that leaves a data line.
    if (at >= lines.size() - 1)
        return false; // no data line
    const QByteArray &firstLine = lines.at(++at);
    out += firstLine + '\n';
    const QString frame = firstField(firstLine);
    if (firstLine.isEmpty() || CScenarioHeader::IsDataEnd(QString::fromLatin1(firstLine))
        || !CScenarioUtil::IsPlainName(frame))
        return false;
    const QString frameCopy = QDir(subFolder).filePath(frame);
    const QString frameSource = CScenarioUtil::FindInFolder(slideFolder, frame);
    // Has to precede the thumbnail step, which falls back on this copy.
    if (!frameSource.isEmpty() && CScenarioUtil::CopyFile(frameCopy, frameSource) == 0)
        created(frameCopy, 0);
    const QString frameThumb = CScenarioUtil::FindInFolder(
        convertedDataFolder, frame.left(frame.size() - 4) + QStringLiteral(".JPS"));
    // Without the converted thumbnail the cell's own is made from its first frame.
    if ((!frameThumb.isEmpty() && m_importer.MakeThumbnailFile(frameThumb, targetThumb) == 0)
        || m_importer.MakeThumbnailFile(frameCopy, targetThumb) == 0)
        created(targetThumb, 0);

    // The further frames lie in the folder named after the first frame.
    const QString frameFolder = CScenarioUtil::FindInFolder(convertedDataFolder, frame.section(u'.', 0, 0));
    for (++at; at < lines.size(); ++at) {
        const QByteArray &line = lines.at(at);
        out += line + '\n';
        // The end mark is already in the output, and lines after it are dropped. Without a mark,
        // the loop takes all remaining lines.
        if (CScenarioHeader::IsDataEnd(QString::fromLatin1(line)))
            break;
        const QString name = CScenarioUtil::AsciiUpper(firstField(line));
        // Only the file copy is skipped; the line itself was added above.
        if (!CScenarioUtil::IsPlainName(name) || frameFolder.isEmpty())
            continue;
        const QString from = CScenarioUtil::FindInFolder(frameFolder, name);
        const QString to = QDir(subFolder).filePath(name);
        if (!from.isEmpty() && CScenarioUtil::CopyFile(to, from) == 0)
            created(to, 0);
    }
    if (!CScenarioUtil::SaveFileAtomically(target, out)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return false;
    }
    created(target, 0);
    return true;
}

QString CPresentationImport::GetAnimationThumbnailPath(const QString &dataFolder, const QString &rowText)
{
    // "*ANIMATION=SUBD0007" gives SUBD0007.RVX to read and, with the last four characters removed,
    // SUBD0007 as the folder of its frames.
    const QString name = CScenarioUtil::GetField(rowText, u'=', 1);
    const QString rvxName = CScenarioUtil::AddRvxExt(name);
    const QString base = rvxName.chopped(4);
    const QString rvx = CScenarioUtil::IsPlainName(base) ? CScenarioUtil::FindInFolder(dataFolder, rvxName) : QString();
    QStringList lines;
    if (rvx.isEmpty() || !CScenarioUtil::ReadTextLines(rvx, &lines)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return QString();
    }
    qsizetype at = 0;
    for (; at < lines.size() && !CScenarioHeader::IsDataStart(lines.at(at)); ++at) {
        if (lines.at(at).isEmpty()) {
            AppServices::WarningBoxId(MessageId::kBrokenFile);
            return QString();
        }
    }
    // The loop stopped on the start mark or past the end; either way a data line must follow. From
    // here on an empty result comes without a warning.
    if (at + 1 >= lines.size())
        return QString();
    const QString frame = CScenarioUtil::GetField(lines.at(at + 1), u',', 0);
    if (!CScenarioUtil::IsPlainName(frame))
        return QString();
    // The path is only composed; whether the picture exists is not checked.
    return QDir(QDir(dataFolder).filePath(base)).filePath(frame);
}
