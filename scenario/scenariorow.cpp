/*
 * Splits one data row into a cell for the list. The row is upper-cased first, then its first
 * character and its file name decide between animation, movie and picture, and each branch fills
 * the cell and sets the broken flag. Parse still returns the filled row when a name is bad, so
 * callers must look at m_bBroken before they use a name in a path.
 */
#include "scenariorow.h"

#include "qvx2doc.h"
#include "scenarioutil.h"

CScenarioRow CScenarioRow::Parse(const QString &line)
{
    CScenarioRow row;
    QString text = CScenarioUtil::AsciiUpper(line);
    CCellRecord &cell = row.m_cell;

    if (text.startsWith(u'*')) {
        row.m_kind = Animation;
        if (text.size() >= 2 && text.at(text.size() - 2) == u',') {
            cell.m_strShown = text.right(1);
            text.chop(2);
        } else {
            cell.m_strShown = QStringLiteral("1");
        }
        const QString name = CScenarioUtil::GetField(text, u'=', 1);
        row.m_strRvxName = CScenarioUtil::AddRvxExt(name);
        // AddRvxExt ensures the four characters cut here: "SUBD0002" becomes "SUBD0002.RVX", then
        // "SUBD0002.JPS".
        row.m_strRvxThumb = row.m_strRvxName.left(row.m_strRvxName.size() - 4) + QStringLiteral(".JPS");
        if (text.endsWith(QLatin1String(".RVX")))
            text.chop(4);
        cell.m_strFile = text;
        cell.m_strThumb.clear();
        row.m_bBroken = !CScenarioUtil::IsPlainName(name);
        return row;
    }

    const QString file = text.left(text.indexOf(u','));
    cell.m_strFile = file;
    if (CQVX2Doc::IsMovieFileName(file)) {
        row.m_kind = Movie;
        // "DCSD0002.MPG" gets the thumbnail "DCSD0002.MPS".
        cell.m_strThumb = file.left(file.size() - 1) + QLatin1Char('S');
        cell.m_strShown = text.right(1);
        cell.m_strMode = QStringLiteral("MANU");
        cell.JoinAnimation();
        row.m_bBroken = !CScenarioUtil::IsPlainName(file);
        return row;
    }
    row.m_kind = Picture;
    cell.m_strThumb = CScenarioUtil::GetField(text, u',', 1);
    cell.m_strShown = CScenarioUtil::GetField(text, u',', 2);
    cell.m_strMode = CScenarioUtil::GetField(text, u',', 3);
    cell.m_strTime = CScenarioUtil::GetField(text, u',', 4);
    // The code runs to the end of the line; its trailing blanks may have been lost on the way.
    qsizetype at = -1;
    int commas = 0;
    // Stops at the fifth comma or when none is left; with fewer than five the code becomes nine
    // blanks.
    while (commas < 5 && (at = text.indexOf(u',', at + 1)) >= 0)
        ++commas;
    const QString rest = commas == 5 ? text.mid(at + 1) : QString();
    cell.m_strCode = rest.leftJustified(9, u' ', true);
    cell.SplitAnimation(cell.m_strCode);
    // A picture may lack a thumbnail, but an empty file name makes the row broken.
    row.m_bBroken = !CScenarioUtil::IsPlainName(file)
                    || (!cell.m_strThumb.isEmpty() && !CScenarioUtil::IsPlainName(cell.m_strThumb));
    return row;
}
