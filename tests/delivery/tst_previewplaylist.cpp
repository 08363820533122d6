/*
 * Checks how BuildPreviewPlayList turns a scenario header and its cell records into the steps,
 * music and colour that the player receives. Tables supply the input rows; a test writes the
 * matching files into a sandbox data folder, builds the list and compares the result. Steps are
 * compared as short text lines, so a failing row shows the whole difference. The message boxes are
 * recorded, which lets the tests tell a silent success from a preview given up with a message.
 */
#include "previewplaylist.h"

#include "cellrecord.h"
#include "scenarioheader.h"
#include "testutils.h"

#include <QApplication>
#include <QtTest>

// Scenarios turned into play lists: which cells become steps, what an animation cell's
// animation scenario adds, and what the player is told about music and colour.
namespace {

// The defaults describe a visible, automatic five-second cell without an effect, so a row names
// only what matters to it. All values are text because turning them into numbers and flags is part
// of what is tested.
CCellRecord cell(const QString &file, const QString &shown = QStringLiteral("1"),
                 const QString &mode = QStringLiteral("AUTO"),
                 const QString &time = QStringLiteral("0005"),
                 const QString &code = QStringLiteral("NONE     "))
{
    CCellRecord record;
    record.m_strFile = file;
    record.m_strShown = shown;
    record.m_strMode = mode;
    record.m_strTime = time;
    record.m_strCode = code;
    return record;
}

// Ends right after the [Data] line, so whatever a row appends is data: first the slide, then one
// line per shape.
const QString kRvxHead = QStringLiteral("[Project]\nVERSION=02.00\n[/Project]\n[Data]\n");

// One step as "path x y automatic seconds effect", the path relative to the data folder,
// followed by " movie" when the player plays it as a movie.
QString describe(const PreviewCell &step, const QString &dataFolder)
{
    QString path = step.path;
    // The slash is part of the comparison so that a folder whose name merely begins the same is
    // not cut. A path outside the data folder would stay complete and show up in the result.
    if (path.startsWith(dataFolder + u'/'))
        path = path.mid(dataFolder.size() + 1);
    return QStringLiteral("%1 %2 %3 %4 %5 %6%7")
        .arg(path).arg(step.x).arg(step.y).arg(step.automatic).arg(step.seconds).arg(step.effect)
        .arg(step.IsMovie() ? QStringLiteral(" movie") : QString());
}

} // namespace

using Cells = QList<CCellRecord>;

class TestPreviewPlayList : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_boxes = std::make_unique<testutils::RecordingMessageBoxes>(); }
    void cleanup() { m_boxes.reset(); }

    void steps_data();
    void steps();
    void brokenAnimationAbandonsThePreview_data();
    void brokenAnimationAbandonsThePreview();
    void musicAndColour_data();
    void musicAndColour();

private:
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
};

void TestPreviewPlayList::steps_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QString>("rvx"); // SUBD0001.RVX; empty: no such file
    QTest::addColumn<QStringList>("expected");

    // Nothing to show is still a success with an empty list, and the hidden animation cell does
    // not ask for its missing file.
    QTest::newRow("all cells hidden")
        << Cells{cell("DCSD0001.JPG", "0"), cell("*ANIMATION=SUBD0001", "0")} << QString()
        << QStringList();
    // Text becomes numbers here: 0012 gives 12 seconds, MANU gives 0 for automatic, and an empty
    // effect code gives 0.
    QTest::newRow("pictures and movies, one hidden")
        << Cells{cell("DCSD0001.JPG", "1", "AUTO", "0012", "WIPE_RI  "),
                 cell("DCSD0002.JPG", "0"),
                 cell("DCSD0003.MPG", "1", "MANU", "0030", "")}
        << QString()
        << QStringList{"DCSD0001.JPG 0 0 1 12 24", "DCSD0003.MPG 0 0 0 30 0 movie"};
    // The flag must be exactly 1; even a leading blank hides the cell.
    QTest::newRow("only 1 is shown")
        << Cells{cell("DCSD0001.JPG", "2"), cell("DCSD0002.JPG", ""), cell("DCSD0003.JPG", " 1"),
                 cell("DCSD0004.JPG")}
        << QString() << QStringList{"DCSD0004.JPG 0 0 1 5 0"};
    QTest::newRow("movie named in lower case")
        << Cells{cell("dcsd0003.mpg", "1", "MANU", "0030", "")} << QString()
        << QStringList{"dcsd0003.mpg 0 0 0 30 0 movie"};
    // The time counts as 0 and not 12, but the cell still becomes a step.
    QTest::newRow("full-width digits are no number")
        << Cells{cell("DCSD0001.JPG", "1", "AUTO", QString::fromUtf8("１２"))} << QString()
        << QStringList{"DCSD0001.JPG 0 0 1 0 0"};
    // The animation name is turned into upper case, while the mode is not: auto in lower case
    // counts as manual. Only the first two of a shape's four numbers are used, as its position. A
    // shape at 0,0 is moved to 1,0, which keeps it distinct from a slide at 0,0. The unknown
    // effect gives 0, and lines after [/Data] are ignored.
    QTest::newRow("animation cell: slide and three shapes")
        << Cells{cell("*ANIMATION=subd0001")}
        << kRvxHead + "SLID0001.JPG,AUTO,0003,DSLV_NONE\n"
                      "SHAP0001.JPG,MANU,0002,ZOOM_IN  ,100,50,100,50\n"
                      "SHAP0002.JPG,AUTO,0001,RAND     ,0,0,10,10\n"
                      "SHAP0003.JPG,auto,0004,XXXX_XXXX,0,7,10,10\n[/Data]\nIGNORED,AUTO,1,NONE,5,5\n"
        << QStringList{"SUBD0001/SLID0001.JPG 0 0 1 3 3", "SUBD0001/SHAP0001.JPG 100 50 0 2 57",
                       "SUBD0001/SHAP0002.JPG 1 0 1 1 63", "SUBD0001/SHAP0003.JPG 0 7 0 4 0"};
    // SUBD0009 does not exist, so reading it would abandon the whole preview; success shows that
    // the cell was skipped first.
    QTest::newRow("hidden animation cell is not read")
        << Cells{cell("*ANIMATION=SUBD0009", "0"), cell("DCSD0001.JPG")} << QString()
        << QStringList{"DCSD0001.JPG 0 0 1 5 0"};
    QTest::newRow("no data start: one step naming the folder")
        << Cells{cell("*ANIMATION=SUBD0001")} << QStringLiteral("[Project]\nVERSION=02.00\n")
        << QStringList{"SUBD0001/ 0 0 0 0 0"};
    // Reading stops at the first character that is no digit, so 12x gives 12. Values then wrap to
    // 16 bits: -1 becomes 65535, and 70000 becomes 70000 - 65536 = 4464.
    QTest::newRow("empty shape line is a step; numbers as atoi reads them")
        << Cells{cell("*ANIMATION=SUBD0001")}
        << kRvxHead + "SLID0001.JPG,AUTO, 12x,NONE     \n\nSHAP0001.JPG,AUTO,-1,NONE     ,70000,8\n"
        << QStringList{"SUBD0001/SLID0001.JPG 0 0 1 12 0", "SUBD0001/ 1 0 0 0 0",
                       "SUBD0001/SHAP0001.JPG 4464 8 1 65535 0"};
    // Only the file name is dropped. The step stays in the list with its position, mode and time,
    // and its path ends at the animation's folder.
    QTest::newRow("a shape name that leaves its folder is not joined")
        << Cells{cell("*ANIMATION=SUBD0001")}
        << kRvxHead + "SLID0001.JPG,AUTO,1,NONE     \n../../../etc/passwd,AUTO,1,NONE     ,5,5\n"
        << QStringList{"SUBD0001/SLID0001.JPG 0 0 1 1 0", "SUBD0001/ 5 5 1 1 0"};
}

void TestPreviewPlayList::steps()
{
    QFETCH(Cells, cells);
    QFETCH(QString, rvx);
    QFETCH(QStringList, expected);
    testutils::Sandbox sandbox;
    CScenarioHeader header;
    header.m_strDataFolder = sandbox.mkdir(QStringLiteral("DEMO/DEMO"));
    header.m_nAspect = 0;
    if (!rvx.isEmpty()) {
        sandbox.write(QStringLiteral("DEMO/DEMO/SUBD0001.RVX"), rvx.toUtf8());
        sandbox.mkdir(QStringLiteral("DEMO/DEMO/SUBD0001"));
        // One byte per file is enough, because building the list does not need the pictures to be
        // readable.
        for (const char *name : {"SLID0001.JPG", "SHAP0001.JPG", "SHAP0002.JPG", "SHAP0003.JPG"})
            sandbox.write(QStringLiteral("DEMO/DEMO/SUBD0001/") + QLatin1String(name), "x");
    }

    PreviewPlayList list;
    QVERIFY(BuildPreviewPlayList(header, cells, &list));
    QStringList steps;
    for (const PreviewCell &step : std::as_const(list.cells))
        steps << describe(step, header.m_strDataFolder);
    QCOMPARE(steps, expected);
    // No row may bring up a message, not even those with missing data or odd numbers.
    QCOMPARE(m_boxes->ids(), QList<int>());
}

void TestPreviewPlayList::brokenAnimationAbandonsThePreview_data()
{
    QTest::addColumn<QString>("rvx");
    QTest::addColumn<int>("message");
    // A null text means that the file is not written at all, which has a message of its own. An
    // empty line counts as an error only before the data starts; among the shapes it becomes a
    // step.
    QTest::newRow("no animation scenario") << QString() << 1007;
    QTest::newRow("empty line before the data")
        << QStringLiteral("[Project]\n\n[Data]\nSLID0001.JPG,AUTO,1,NONE\n") << 1010;
}

void TestPreviewPlayList::brokenAnimationAbandonsThePreview()
{
    QFETCH(QString, rvx);
    QFETCH(int, message);
    testutils::Sandbox sandbox;
    CScenarioHeader header;
    header.m_strDataFolder = sandbox.mkdir(QStringLiteral("DEMO/DEMO"));
    if (!rvx.isEmpty())
        sandbox.write(QStringLiteral("DEMO/DEMO/SUBD0001.RVX"), rvx.toUtf8());
    PreviewPlayList list;
    // The good picture comes first on purpose: its step must not be left behind in the list when
    // the animation after it fails.
    QVERIFY(!BuildPreviewPlayList(header, {cell("DCSD0001.JPG"), cell("*ANIMATION=SUBD0001")},
                                  &list));
    QCOMPARE(m_boxes->ids(), QList<int>{message});
    QVERIFY(list.cells.isEmpty());
}

void TestPreviewPlayList::musicAndColour_data()
{
    QTest::addColumn<QString>("music");
    QTest::addColumn<bool>("musicFileExists");
    QTest::addColumn<int>("colourIndex");
    QTest::addColumn<int>("aspect");
    QTest::addColumn<bool>("expectMusic");
    QTest::addColumn<QColor>("expectColour");
    QTest::newRow("music on, red, WXGA") << "BGM.WAV" << true << 9 << 1 << true << QColor(255, 0, 0);
    // The file exists in this row, so it is the word OFF that silences the music and not a missing
    // file.
    QTest::newRow("music OFF") << "OFF" << true << 0 << 0 << false << QColor(0, 0, 0);
    QTest::newRow("music file gone") << "BGM.WAV" << false << 7 << 0 << false << QColor(0xBF, 0xBF, 0xBF);
    QTest::newRow("dark green") << "" << false << 2 << 0 << false << QColor(0, 0x7F, 0);
    // This row and the next try the values just outside 0 to 15; both must fall back to black.
    QTest::newRow("colour index 16 is black") << "" << false << 16 << 0 << false << QColor(0, 0, 0);
    QTest::newRow("colour index -1 is black") << "" << false << -1 << 0 << false << QColor(0, 0, 0);
}

void TestPreviewPlayList::musicAndColour()
{
    QFETCH(QString, music);
    QFETCH(bool, musicFileExists);
    QFETCH(int, colourIndex);
    QFETCH(int, aspect);
    QFETCH(bool, expectMusic);
    QFETCH(QColor, expectColour);
    testutils::Sandbox sandbox;
    CScenarioHeader header;
    header.m_strDataFolder = sandbox.mkdir(QStringLiteral("DEMO/DEMO"));
    header.m_strMusic = music;
    header.m_nBgColor = colourIndex;
    header.m_nAspect = aspect;
    if (musicFileExists)
        sandbox.write(QStringLiteral("DEMO/DEMO/BGM.WAV"), "RIFF");
    PreviewPlayList list;
    // No cells are needed, since music, colour and aspect come from the header alone.
    QVERIFY(BuildPreviewPlayList(header, {}, &list));
    QCOMPARE(list.music, expectMusic ? sandbox.filePath(QStringLiteral("DEMO/DEMO/BGM.WAV")) : QString());
    QCOMPARE(QColor(list.red, list.green, list.blue), expectColour);
    QCOMPARE(list.aspect, aspect);
}

QVX_TEST_MAIN(TestPreviewPlayList)
#include "tst_previewplaylist.moc"
