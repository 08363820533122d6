// Records, palette and per-aspect sizes.
#include "cellrecord.h"
#include "palette.h"
#include "scenarioheader.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "testutils.h"

#include <QApplication>
#include <QtTest>

// Checks the record, header, palette and size helpers directly, without reading a scenario.
// Effect, direction and the joined code are separate fields of a cell, so several tests look at
// when one is brought in line with the others. Only the music test needs a real file.
class TestScenarioRecords : public QObject
{
    Q_OBJECT

private slots:
    void splitThenJoin_data();
    void splitThenJoin();
    void joinNormalisesEffect();
    void setFileReplacesLastCharacter_data();
    void setFileReplacesLastCharacter();
    void copyFromNormalisesBoth();
    void musicPath();
    void musicPathRefusesNamesLeavingTheDataFolder_data();
    void musicPathRefusesNamesLeavingTheDataFolder();
    void versionTextAndDataLines();
    void paletteLookups_data();
    void paletteLookups();
    void aspectTablesNeverIndexPastTheEnd();
};

void TestScenarioRecords::splitThenJoin_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("joined");
    // A code is four letters of effect, one separator and four of direction. COVR_LE with two
    // blanks gives COVR and LE with two blanks; trimming the direction would shorten the joined
    // code.
    QTest::newRow("two-letter direction keeps its blanks")
        << "COVR_LE  " << "COVR" << "LE  " << "COVR_LE  ";
    // The way back is not symmetrical: a direction of NONE is written as blanks, separator
    // included, so _NONE never reappears.
    QTest::newRow("_NONE direction joins to five blanks")
        << "NONE_NONE" << "NONE" << "NONE" << "NONE     ";
    // Here the direction is four blanks and not NONE, yet it joins to the same blank form.
    QTest::newRow("five-blank form") << "RAND     " << "RAND" << "    " << "RAND     ";
    QTest::newRow("empty code") << "" << "NONE" << "NONE" << "NONE     ";
    // Four characters leave the direction empty, while an empty code gives NONE for both parts.
    // Joined, the two cases are equal again.
    QTest::newRow("four characters only") << "NONE" << "NONE" << "" << "NONE     ";
    QTest::newRow("four-letter direction") << "ZOOM_INCT" << "ZOOM" << "INCT" << "ZOOM_INCT";
}

void TestScenarioRecords::splitThenJoin()
{
    QFETCH(QString, code);
    QFETCH(QString, effect);
    QFETCH(QString, direction);
    QFETCH(QString, joined);
    CCellRecord cell;
    // The marker shows that splitting fills only effect and direction. The code changes when
    // JoinAnimation runs, so a caller that edits the parts must join before using it.
    cell.m_strCode = QStringLiteral("UNCHANGED");
    cell.SplitAnimation(code);
    QCOMPARE(cell.m_strEffect, effect);
    QCOMPARE(cell.m_strDirection, direction);
    QCOMPARE(cell.m_strCode, QStringLiteral("UNCHANGED"));
    cell.JoinAnimation();
    QCOMPARE(cell.m_strCode, joined);
}

void TestScenarioRecords::joinNormalisesEffect()
{
    CCellRecord cell;
    // A blank effect becomes NONE in the code and in the field itself, while the direction beside
    // it is kept.
    cell.m_strEffect = QStringLiteral("    ");
    cell.m_strDirection = QStringLiteral("LE  ");
    cell.JoinAnimation();
    QCOMPARE(cell.m_strCode, QStringLiteral("NONE_LE  "));
    QCOMPARE(cell.m_strEffect, QStringLiteral("NONE"));
}

void TestScenarioRecords::setFileReplacesLastCharacter_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("thumb");
    QTest::newRow("picture") << "DCSD0001.JPG" << "DCSD0001.JPS";
    // Just the last character is replaced, whatever the extension, so MPG becomes MPS and not JPS.
    QTest::newRow("movie: any extension") << "DCSD0001.MPG" << "DCSD0001.MPS";
    // An empty name has no last character to replace, so the thumbnail must stay empty too.
    QTest::newRow("empty name stays empty") << "" << "";
}

void TestScenarioRecords::setFileReplacesLastCharacter()
{
    QFETCH(QString, file);
    QFETCH(QString, thumb);
    CCellRecord cell;
    cell.SetFile(file);
    QCOMPARE(cell.m_strFile, file);
    QCOMPARE(cell.m_strThumb, thumb);
}

void TestScenarioRecords::copyFromNormalisesBoth()
{
    CCellRecord source;
    source.SetFile(QStringLiteral("DCSD0004.JPG"));
    source.m_strShown = QStringLiteral("0");
    source.m_strMode = QStringLiteral("MANU");
    source.m_strTime = QStringLiteral("0007");
    // With the effect unset, the code can come out right only if CopyFrom joins the parts first.
    source.m_strEffect = QString();
    source.m_strDirection = QStringLiteral("UP  ");
    CCellRecord target;
    // The source is changed as well: its parts are joined into NONE_UP with two blanks, and the
    // target ends up with the same code.
    QCOMPARE(target.CopyFrom(source), 0);
    QCOMPARE(source.m_strCode, QStringLiteral("NONE_UP  "));
    QCOMPARE(target.m_strCode, QStringLiteral("NONE_UP  "));
    QCOMPARE(target.m_strThumb, QStringLiteral("DCSD0004.JPS"));
    QCOMPARE(target.m_strShown, QStringLiteral("0"));
    QCOMPARE(target.m_strMode, QStringLiteral("MANU"));
    QCOMPARE(target.m_strTime, QStringLiteral("0007"));
}

void TestScenarioRecords::musicPath()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("S/S/dcsd0002.wav"), "RIFF");
    CScenarioHeader header;
    // The data folder lies inside the scenario folder and has the same name, hence S/S.
    header.m_strDataFolder = box.filePath(QStringLiteral("S/S"));
    // A missing entry counts as no music, just as the word OFF does.
    QVERIFY(CScenarioHeader::IsMusicOff(QString()));
    header.m_strMusic = QStringLiteral("OFF");
    QCOMPARE(header.GetMusicPath(), QString());
    // The file was written upper-cased but lies on disk in another case.
    header.m_strMusic = QStringLiteral("DCSD0002.WAV");
    // The path returned has the spelling found on disk, which a file system that tells upper from
    // lower case needs to open the file.
    QCOMPARE(header.GetMusicPath(), box.filePath(QStringLiteral("S/S/dcsd0002.wav")));
}

void TestScenarioRecords::musicPathRefusesNamesLeavingTheDataFolder_data()
{
    QTest::addColumn<QString>("music");
    QTest::newRow("parent folder") << "../../ESCAPE.WAV";
    QTest::newRow("absolute path") << "/etc/passwd";
    QTest::newRow("backslash path") << "..\\X.WAV";
    QTest::newRow("control character") << "A\tB.WAV";
}

void TestScenarioRecords::musicPathRefusesNamesLeavingTheDataFolder()
{
    QFETCH(QString, music);
    CScenarioHeader header;
    header.m_strDataFolder = QStringLiteral("/tmp/S/S");
    header.m_strMusic = music;
    // A refused name gives the same empty path as music that is off, so a caller cannot tell the
    // two apart from the result.
    QCOMPARE(header.GetMusicPath(), QString());
}

void TestScenarioRecords::versionTextAndDataLines()
{
    CScenarioHeader header;
    // A new header starts with aspect 99, which is written as version 02.00; aspect 1 gives 03.00.
    QCOMPARE(header.m_nAspect, 99);
    QCOMPARE(header.GetVersionText(), QStringLiteral("02.00"));
    header.m_nAspect = 1;
    QCOMPARE(header.GetVersionText(), QStringLiteral("03.00"));
    QVERIFY(CScenarioHeader::IsDataStart(QStringLiteral("[data]")));
    QVERIFY(CScenarioHeader::IsDataEnd(QStringLiteral("[/Data]")));
    // The marker has to match to the end of the line: one blank after it and the line no longer
    // closes the data.
    QVERIFY(!CScenarioHeader::IsDataEnd(QStringLiteral("[/Data] ")));
    header.m_strScenarioFolder = QStringLiteral("/w/ABC");
    header.m_strName = QStringLiteral("ABC");
    // This folder is set to show that it is ignored: the path is built from the scenario folder
    // and the name alone.
    header.m_strDataFolder = QStringLiteral("/elsewhere");
    QCOMPARE(header.BuildDataFolderPath(), QStringLiteral("/w/ABC/ABC"));
}

void TestScenarioRecords::paletteLookups_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("rgb");
    QTest::addColumn<int>("indexOfRgb");
    QTest::newRow("white") << 15 << 0xFFFFFFu << 15;
    QTest::newRow("light grey") << 7 << 0xBFBFBFu << 7;
    // An index past the end is answered with white, whose own index is 15, so 16 does not come
    // back as 16.
    QTest::newRow("index past the end is white") << 16 << 0xFFFFFFu << 15;
    QTest::newRow("unlisted colour reads as black") << 0 << 0x000000u << 0;
}

void TestScenarioRecords::paletteLookups()
{
    QFETCH(int, index);
    QFETCH(uint, rgb);
    QFETCH(int, indexOfRgb);
    QCOMPARE(CScenarioUtil::ColorFromIndex(index), quint32(rgb));
    QCOMPARE(CScenarioUtil::IndexFromColor(rgb), indexOfRgb);
    // A colour that is not in the palette gives 0, the same answer as black, so 0 does not prove
    // that the colour was listed.
    QCOMPARE(CScenarioUtil::IndexFromColor(0x123456), 0);
    // Drawing colours are the same colours.
    for (int i = 0; i < kBgColorCount; ++i)
        QCOMPARE(g_crBgColors[i], QRgb(0xFF000000u | g_rgbBgColors[i]));
}

void TestScenarioRecords::aspectTablesNeverIndexPastTheEnd()
{
    QCOMPARE(AspectSize(g_sizeOutput, 1), QSize(1280, 800));
    // 99 is the value of a new header and far beyond any table position, so it has to select a
    // fallback entry and not be used as an index.
    QCOMPARE(AspectSize(g_sizeOutput, 99), QSize(1024, 768));
    // The thumbnail keeps the shape of the output size for the same aspect: 1280 by 800 and 160 by
    // 100 are both 1.6 to 1.
    QCOMPARE(AspectSize(g_sizeThumbImage, 1), QSize(160, 100));
}

QVX_TEST_MAIN(TestScenarioRecords)
#include "tst_scenariorecords.moc"
