/*
 * Turns the lines of a scenario file into a header and cell records, and composes such lines
 * again. Read loads the lines, Parse checks the fixed header lines and passes on the data rows,
 * and ParseRow makes a record of each row before the end row. In the other direction ComposeLines
 * joins the header lines, one composed row per cell and the end line, and leaves the writing to
 * its caller. Nothing is kept between calls, so both directions must agree on line positions,
 * field order and the dropped ".RVX".
 */
#include "scenariofile.h"

#include "mediakind.h"
#include "scenarioutil.h"

namespace {

// A line past the end reads as empty, so a header cut short meets the same checks as a wrong one:
// without a third line the "VERSION=" test fails and Parse gives Broken.
QString lineAt(const QStringList &lines, qsizetype index)
{
    return index < lines.size() ? lines.at(index) : QString();
}

// The text after the first "=", or the whole line when it has none.
QString valueOf(const QString &line)
{
    return line.mid(line.indexOf(u'=') + 1);
}

// "BG_COLOR=" followed by up to six hexadecimal digits in either case; -1 when the line
// does not scan.
qint64 scanColor(const QString &line)
{
    static const QLatin1String key("BG_COLOR=");
    if (!line.startsWith(key))
        return -1;
    // Scanning stops at the first character that is no digit: "BG_COLOR=80FFzz" gives 0x80FF and
    // "BG_COLOR=zz" gives -1.
    const QString digits = line.mid(key.size(), 6);
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    qsizetype count = 0;
    while (count < digits.size() && isHex(digits.at(count)))
        ++count;
    if (count == 0)
        return -1;
    return digits.left(count).toLongLong(nullptr, 16);
}

// Field n of a data row, or `fallback` when the row is too short to have it.
QString fieldOr(const QString &line, int n, const QString &fallback)
{
    // The commas are counted because GetField returns the whole text when it holds no separator:
    // for "DCSD0001.JPG" and n = 1 it would give the file name as the thumbnail.
    const QString field = CScenarioUtil::GetField(line, u',', n);
    return line.count(u',') >= n && !field.isEmpty() ? field : fallback;
}

} // namespace

int CScenarioFile::Parse(const QStringList &lines, CScenarioHeader &header, QStringList *dataLines)
{
    dataLines->clear();
    if (lineAt(lines, 0) != QLatin1String("[Project]"))
        return Broken;

    // The name becomes the data folder's name: nothing but a plain name may come through.
    const QString name = CScenarioUtil::GetField(lineAt(lines, 1), u'=', 1);
    if (!CScenarioUtil::IsPlainName(name))
        return Broken;
    // The header is filled step by step: a WrongVersion result leaves this name set, while version
    // and aspect keep their former values.
    header.SetName(name);

    const QString version = lineAt(lines, 2);
    if (!version.startsWith(QLatin1String("VERSION=")))
        return Broken;
    // Only the major part decides: "VERSION=02.00" ends in "02.00", whose first three characters
    // are "02.".
    const QString major = version.right(5).left(3);
    if (major == QLatin1String("02."))
        header.m_nAspect = 0;
    else if (major == QLatin1String("03."))
        header.m_nAspect = 1;
    else
        return WrongVersion;
    header.SetVersion(valueOf(version));

    const qint64 color = scanColor(lineAt(lines, 3));
    // A line that does not scan gives palette index 0, and so does a colour that the palette does
    // not hold.
    header.m_nBgColor = color < 0 ? 0 : CScenarioUtil::IndexFromColor(quint32(color));
    header.SetPlayMode(valueOf(lineAt(lines, 4)));
    header.m_strMusic = valueOf(lineAt(lines, 5));

    // Indexes 0 to 7 are the header, "[/Project]" and "[Data]" included, so the rows start at 8.
    // The header is read by position, which is why blank and comment lines are skipped only from
    // here on.
    for (qsizetype i = 8; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        dataLines->append(line);
        if (IsEndRow(line))
            break;
    }
    return Ok;
}

int CScenarioFile::Read(const QString &path, CScenarioHeader &header, QList<CCellRecord> *rows)
{
    rows->clear();
    QStringList lines;
    if (!CScenarioUtil::ReadTextLines(path, &lines))
        return Broken;
    QStringList dataLines;
    const int result = Parse(lines, header, &dataLines);
    if (result != Ok)
        return result;
    for (const QString &line : std::as_const(dataLines)) {
        // Parse passes the end row on too; it must not become a cell.
        if (IsEndRow(line))
            break;
        rows->append(ParseRow(line));
    }
    return Ok;
}

CCellRecord CScenarioFile::ParseRow(const QString &dataLine)
{
    QString line = CScenarioUtil::AsciiUpper(dataLine);
    CCellRecord record;
    if (line.startsWith(u'*')) {
        // "*ANIMATION=SUBD0001.RVX,1" gives the flag "1" and the file "*ANIMATION=SUBD0001". The
        // flag has to go first, or the row would not end in ".RVX".
        if (line.size() >= 2 && line.at(line.size() - 2) == u',') {
            record.m_strShown = line.right(1);
            line.chop(2);
        }
        if (line.endsWith(QLatin1String(".RVX")))
            line.chop(4);
        record.m_strFile = line;
        return record;
    }
    record.SetFile(CScenarioUtil::GetField(line, u',', 0));
    record.m_strCode = QStringLiteral("NONE     ");
    if (MediaKindOf(record.m_strFile) == MediaKind::Movie) {
        const QString last = line.contains(u',') ? line.right(1) : QString();
        // Only a closing "0" is kept; another flag, or none, reads as "1".
        record.m_strShown = last == QLatin1String("0") ? last : QStringLiteral("1");
        record.m_strMode = QStringLiteral("MANU");
        return record;
    }
    // The thumbnail's name is joined to the data folder later: only a plain name counts.
    const QString thumbField = fieldOr(line, 1, record.m_strThumb);
    record.m_strThumb = CScenarioUtil::IsPlainName(thumbField) ? thumbField : record.m_strThumb;
    record.m_strShown = fieldOr(line, 2, record.m_strShown);
    record.m_strMode = fieldOr(line, 3, record.m_strMode);
    record.m_strTime = fieldOr(line, 4, record.m_strTime);
    if (line.count(u',') >= 5) {
        // The count above guarantees five commas, so this search cannot run out. The code is
        // everything after the fifth, further commas included.
        qsizetype fifth = -1;
        for (int i = 0; i < 5; ++i)
            fifth = line.indexOf(u',', fifth + 1);
        // Blank-filled to nine: a code cut short ("RAND") would otherwise split into a
        // direction of stray blanks and be joined into a code nobody knows.
        record.m_strCode = line.mid(fifth + 1).leftJustified(9, u' ', true);
    }
    return record;
}

QStringList CScenarioFile::HeaderLines(const QString &name, const QString &versionText, quint32 color,
                                       const QString &playMode, const QString &music)
{
    // The order is fixed, since Parse finds these lines by index. The colour is padded to six
    // digits: 0x80FF becomes "0080FF".
    return {QStringLiteral("[Project]"),
            CScenarioUtil::AsciiUpper(name),
            QStringLiteral("VERSION=") + versionText,
            QStringLiteral("BG_COLOR=%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper(),
            QStringLiteral("PLAY_MODE=") + CScenarioUtil::AsciiUpper(playMode),
            QStringLiteral("BG_MUSIC=")
                + (music.isEmpty() ? QStringLiteral("OFF") : CScenarioUtil::AsciiUpper(music)),
            QStringLiteral("[/Project]"),
            QStringLiteral("[Data]")};
}

QStringList CScenarioFile::HeaderLines(const CScenarioHeader &header)
{
    // The version comes from the aspect, not from m_strVersion, so the two cannot disagree in the
    // file.
    return HeaderLines(header.m_strName, header.GetVersionText(),
                       CScenarioUtil::ColorFromIndex(header.m_nBgColor), header.m_strPlayMode,
                       header.m_strMusic);
}

QString CScenarioFile::ComposeRow(const CCellRecord &cell)
{
    QString row = cell.m_strFile;
    if (row.startsWith(u'*')) {
        // Puts back the ".RVX" that ParseRow took off. Other rows starting with "*" are written
        // without an added flag.
        if (row.startsWith(QLatin1String("*ANIMATION")))
            row += QStringLiteral(".RVX,") + cell.m_strShown;
    } else if (MediaKindOf(row) == MediaKind::Movie) {
        row += u',' + cell.m_strShown;
    } else {
        QString code = cell.m_strCode;
        if (code.isEmpty()) {
            // Joined on a copy, so the caller's record keeps its empty code.
            CCellRecord joined = cell;
            joined.JoinAnimation();
            code = joined.m_strCode;
        }
        row += u',' + cell.m_strThumb + u',' + cell.m_strShown + u',' + cell.m_strMode + u','
               + cell.m_strTime + u',' + code;
    }
    return CScenarioUtil::AsciiUpper(row);
}

QStringList CScenarioFile::ComposeLines(const CScenarioHeader &header, const QList<CCellRecord> &rows)
{
    QStringList lines = HeaderLines(header);
    for (const CCellRecord &cell : rows)
        lines << ComposeRow(cell);
    lines << EndLine();
    return lines;
}
