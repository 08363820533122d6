// Data rows of a scenario file as the cell list takes them, broken rows included.
#include "scenariorow.h"
#include "testutils.h"

#include <QApplication>
#include <QtTest>

// Parses single lines with CScenarioRow and checks either the complete cell or the broken flag.
// Good rows are compared field by field, so values that the line itself does not carry are pinned
// down too.
class TestScenarioRow : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void namesThatLeaveTheDataFolderBreakTheRow_data();
    void namesThatLeaveTheDataFolderBreakTheRow();
};

void TestScenarioRow::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cell"); // file, thumb, shown, mode, time, code
    QTest::addColumn<QString>("rvx");
    QTest::newRow("picture") << "DCSD0000.JPG,DCSD0000.JPS,0,MANU,0012,COVR_LE  "
        << int(CScenarioRow::Picture)
        << QStringList{"DCSD0000.JPG", "DCSD0000.JPS", "0", "MANU", "0012", "COVR_LE  "} << "";
    QTest::newRow("lower case is upper-cased") << "dcsd0000.jpg,dcsd0000.jps,1,auto,0030,none     "
        << int(CScenarioRow::Picture)
        << QStringList{"DCSD0000.JPG", "DCSD0000.JPS", "1", "AUTO", "0030", "NONE     "} << "";
    // WIPE_LE has seven characters and gets two blanks to fill the nine of a code.
    QTest::newRow("code that lost its trailing blanks") << "A.JPG,A.JPS,1,AUTO,0030,WIPE_LE"
        << int(CScenarioRow::Picture) << QStringList{"A.JPG", "A.JPS", "1", "AUTO", "0030", "WIPE_LE  "} << "";
    QTest::newRow("code without direction that lost all its blanks") << "A.JPG,A.JPS,1,AUTO,0030,RAND"
        << int(CScenarioRow::Picture) << QStringList{"A.JPG", "A.JPS", "1", "AUTO", "0030", "RAND     "} << "";
    // A movie row carries just the name and the shown flag. The thumbnail follows from the name,
    // and the mode is MANU, where an animation gets AUTO.
    QTest::newRow("movie") << "DCSD0001.MPG,0" << int(CScenarioRow::Movie)
        << QStringList{"DCSD0001.MPG", "DCSD0001.MPS", "0", "MANU", "0030", "NONE     "} << "";
    // The cell's file name drops the extension while the animation's own name keeps it. Thumbnail
    // and code stay empty in the cell.
    QTest::newRow("animation with extension and shown flag") << "*ANIMATION=SUBD0002.RVX,0"
        << int(CScenarioRow::Animation)
        << QStringList{"*ANIMATION=SUBD0002", "", "0", "AUTO", "0030", ""} << "SUBD0002.RVX";
    // The missing parts are filled in: .RVX for the name and 1 for the shown flag.
    QTest::newRow("animation without either") << "*animation=subd0003"
        << int(CScenarioRow::Animation)
        << QStringList{"*ANIMATION=SUBD0003", "", "1", "AUTO", "0030", ""} << "SUBD0003.RVX";
}

void TestScenarioRow::parse()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QStringList, cell);
    QFETCH(QString, rvx);
    const CScenarioRow row = CScenarioRow::Parse(line);
    // Checked first, so that a refused line is reported as such and not as a difference in some
    // field.
    QVERIFY(!row.m_bBroken);
    QCOMPARE(int(row.m_kind), kind);
    const CCellRecord &c = row.m_cell;
    QCOMPARE(QStringList({c.m_strFile, c.m_strThumb, c.m_strShown, c.m_strMode, c.m_strTime, c.m_strCode}),
             cell);
    QCOMPARE(row.m_strRvxName, rvx);
    // The animation's thumbnail is kept outside the cell. It is the first eight characters of the
    // name plus .JPS: SUBD0002.RVX gives SUBD0002.JPS.
    if (!rvx.isEmpty())
        QCOMPARE(row.m_strRvxThumb, rvx.left(8) + ".JPS");
}

void TestScenarioRow::namesThatLeaveTheDataFolderBreakTheRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("picture in a parent folder") << "../../X.JPG,X.JPS,1,AUTO,0030,NONE     ";
    // The thumbnail name is checked as strictly as the picture's. CScenarioFile::ParseRow replaces
    // such a name, but here it breaks the row.
    QTest::newRow("thumbnail elsewhere") << "DCSD0000.JPG,/ETC/PASSWD,1,AUTO,0030,NONE     ";
    QTest::newRow("movie by absolute path") << "/HOME/U/A.MPG,1";
    // The prefix does not shield the name behind it, which is checked like any other file.
    QTest::newRow("animation in a parent folder") << "*ANIMATION=../../SUBD0001.RVX,1";
    QTest::newRow("backslash path") << "..\\X.JPG,X.JPS,1,AUTO,0030,NONE     ";
    // An empty name counts as broken even though the other fields are in order.
    QTest::newRow("empty file name") << ",X.JPS,1,AUTO,0030,NONE     ";
}

void TestScenarioRow::namesThatLeaveTheDataFolderBreakTheRow()
{
    QFETCH(QString, line);
    // Only the flag is looked at, so nothing is promised about the cell of a broken row.
    QVERIFY(CScenarioRow::Parse(line).m_bBroken);
}

QVX_TEST_MAIN(TestScenarioRow)
#include "tst_scenariorow.moc"
