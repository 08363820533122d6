/*
 * Checks how animation files are read, edited, rewritten and put back: CP932 text with a header
 * and a [Data] block whose first row is the slide and whose further rows are its shapes. Most
 * tests write such a file into a sandbox folder, let CAnimationScenario or the two folder-wide
 * backup functions work on it, and compare the bytes left on disk and the ids of the message boxes
 * shown. Within a scenario the order is SetBase, which fixes the file, then ReadShapeList, then
 * changes to the records, then WriteShapeList.
 */
#include "animationscenario.h"
#include "cellrecord.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Ends with the [Data] line, so a test adds the rows and the end line itself. Used alone it is a
// file that stops just after its data block was opened.
const QByteArray kHeader = "[Project]\nSUBD0001\nVERSION=02.00\nBG_COLOR=000000\n"
                           "PLAY_MODE=ANIMATION\nBG_MUSIC=OFF\n[/Project]\n[Data]\n";
// The fields are file, mode, time, the nine-character code, then x, y, width and height in four
// digits each. The two blanks after COVR_LE belong to the code.
const QByteArray kSlideLine = "SLIDE001.JPG,MANU,0005,COVR_LE  ,0000,0000,1024,0768\n";
const QByteArray kShapeLine = "SHAPE001.JPG,AUTO,0003,WIPE_LE  ,0120,0080,0200,0100\n";

// An unreadable fixture gives an empty array. In readShapeList that means "no file", so the row
// that expects three records fails instead of passing unnoticed.
QByteArray fixture(const QString &name)
{
    QFile f(testutils::fixturePath(QStringLiteral("rvx/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray cp932(const QString &text)
{
    QStringEncoder encoder("CP932");
    // encode returns a light object that still refers to the encoder. The conversion to QByteArray
    // takes place in this return, while the encoder is alive.
    return encoder.encode(text);
}

// Names in the order of the rows. A broken row contributes an empty string, so positions still
// match the records.
QStringList fileNames(const CAnimationScenario &scenario)
{
    QStringList names;
    for (const auto &shape : scenario.Shapes())
        names << shape->GetFileName();
    return names;
}

// Makes every file write of this process beyond `bytes` fail part-way, as a full disk does,
// while alive; works for every user, root included. Nothing may be logged meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit
        // returns an error instead, which is what the code under test has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without special rights.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

class TestAnimationScenario : public QObject
{
    Q_OBJECT
private slots:
    void parseLine_data();
    void parseLine();
    void formatLineNormalisesTheCode();
    void setTime_data();
    void setTime();

    void readShapeList_data();
    void readShapeList();
    void readsCp932WithCrLf();
    void readFirstShapeLine_data();
    void readFirstShapeLine();
    void findsFilesInAnotherLetterCase();
    void loadShapesForTheStrip();

    void writeShapeListKeepsHeaderAndFormatsRows();
    void failedRewriteKeepsTheOldFile();
    void updateFirstShapeLine_data();
    void updateFirstShapeLine();
    void updateRefusesAMissingOrBrokenSlideLine_data();
    void updateRefusesAMissingOrBrokenSlideLine();
    void undoRestoresTheStateBeforeTheEdit();

    void backupAndRestoreAnimationFiles();
    void copiesMatchTheFileNameOnly();
    void restoreKeepsTheCopyWhenItCannotBePutBack();
};

void TestAnimationScenario::parseLine_data()
{
    // `rvxRow` chooses between the two row layouts. The rows with result -1 also list every field,
    // to show how far SetLine got and that the fields after that point keep their defaults.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("rvxRow");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QRect>("place"); // x, y, cx, cy

    const QString shape = QStringLiteral("SHAPE001.JPG,AUTO,0003,WIPE_LE  ,0120,0080,0200,0100");
    QTest::newRow("animation row") << shape << true << 0 << "SHAPE001.JPG" << "AUTO" << "0003"
                                   << "WIPE_LE  " << QRect(120, 80, 200, 100);
    // Rows of a scenario file carry a thumbnail name and one more field before the mode, and no
    // place. The default QRect() equals QRect(0, 0, 0, 0), which is what the record is compared
    // with.
    QTest::newRow("scenario file row") << "DCSD0000.JPG,DCSD0000.JPS,1,MANU,0010,NONE     " << false
                                       << 0 << "DCSD0000.JPG" << "MANU" << "0010" << "NONE     " << QRect();
    // In Shift-JIS the second byte of 表 is 0x5C, the code of a backslash. The name must still be
    // accepted, whereas the real backslash in a later row makes the file name a path.
    QTest::newRow("Shift-JIS name with a 0x5C trail byte")
        << "表紙.JPG,AUTO,0001,NONE     ,0000,0000,0001,0001" << true << 0 << "表紙.JPG" << "AUTO" << "0001"
        << "NONE     " << QRect(0, 0, 1, 1);
    // Fields that a short row lacks are no error: the time stays 0030 and the code stays NONE.
    QTest::newRow("short line keeps the defaults") << "SHAPE002.JPG,MANU" << true << 0 << "SHAPE002.JPG"
                                                   << "MANU" << "0030" << "NONE     " << QRect();

    QTest::newRow("no comma after the file") << "SHAPE001.JPG" << true << -1 << "" << "AUTO" << "0030"
                                             << "NONE     " << QRect();
    // The file name was already taken over when the missing thumbnail stopped the parsing, so it
    // stays. In the row before, the file field itself failed and the name is empty.
    QTest::newRow("no comma after the thumbnail") << "DCSD0000.JPG,DCSD0000.JPS" << false << -1
                                                  << "DCSD0000.JPG" << "AUTO" << "0030" << "NONE     " << QRect();
    // File names must be plain names. One that could lead out of the animation's folder breaks the
    // row and is not kept, not even for display.
    QTest::newRow("file climbs out of the folder") << "../../X.JPG,AUTO,0003,NONE     ,1,2,3,4" << true
                                                   << -1 << "" << "AUTO" << "0030" << "NONE     " << QRect();
    QTest::newRow("file with a slash") << "SUB/X.JPG,AUTO,0003,NONE     ,1,2,3,4" << true << -1 << ""
                                       << "AUTO" << "0030" << "NONE     " << QRect();
    QTest::newRow("file with a backslash") << "SUB\\X.JPG,AUTO,0003,NONE     ,1,2,3,4" << true << -1
                                           << "" << "AUTO" << "0030" << "NONE     " << QRect();
    QTest::newRow("thumbnail that is a path") << "A.JPG,/tmp/A.JPS,1,AUTO,0001,NONE     " << false << -1
                                              << "A.JPG" << "AUTO" << "0030" << "NONE     " << QRect();
}

void TestAnimationScenario::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, rvxRow);
    QFETCH(int, result);
    QFETCH(QString, file);
    QFETCH(QString, mode);
    QFETCH(QString, time);
    QFETCH(QString, code);
    QFETCH(QRect, place);

    CShapeRecord record(QString(), false, rvxRow);
    QCOMPARE(record.SetLine(line), result);
    QCOMPARE(record.GetFileName(), file);
    QCOMPARE(record.m_cell.m_strMode, mode);
    QCOMPARE(record.m_cell.m_strTime, time);
    QCOMPARE(record.GetAnimationCode(), code);
    QCOMPARE(QRect(record.m_x, record.m_y, record.m_cx, record.m_cy), place);
    // The raw text is kept for broken rows too.
    QCOMPARE(record.m_strLine, line);
    // Seven commas mean all eight fields are there, and only then can formatting give back the
    // same text. A short row such as "SHAPE002.JPG,MANU" would come back with its defaults filled
    // in.
    if (rvxRow && result == 0 && line.count(u',') == 7)
        QCOMPARE(record.FormatLine(), line);
}

void TestAnimationScenario::formatLineNormalisesTheCode()
{
    CShapeRecord record(QStringLiteral("SHAPE009.JPG,AUTO,0003,ZOOM_IN  ,5,6,7,8"));
    // An empty effect with the direction NONE has to be written as NONE and five blanks, so that
    // the code keeps its nine characters. The places 5 to 8 are padded to four digits at the same
    // time.
    record.m_cell.m_strEffect = QString();
    record.m_cell.m_strDirection = QStringLiteral("NONE");
    QCOMPARE(record.FormatLine(), QStringLiteral("SHAPE009.JPG,AUTO,0003,NONE     ,0005,0006,0007,0008"));
}

void TestAnimationScenario::setTime_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("one digit") << "5" << "0005";
    QTest::newRow("four digits") << "1800" << "1800";
    // Padding only fills up to four digits; a longer time is not cut.
    QTest::newRow("five digits kept") << "12345" << "12345";
}

void TestAnimationScenario::setTime()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    CShapeRecord record;
    record.SetTime(given);
    QCOMPARE(record.m_cell.m_strTime, stored);
}

void TestAnimationScenario::readShapeList_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("boxes");

    QTest::newRow("slide taken as written, steps upper-cased")
        << fixture(QStringLiteral("SUBD0001.RVX")) << 3
        << QStringList{"Slide001.jpg", "SHAPE001.JPG", "表紙.JPG"} << QList<int>{};
    // A block without rows is a valid animation: the result is 0 and no message appears. A file
    // that cannot be read gives -1 and a message.
    QTest::newRow("empty data block has no records")
        << kHeader + "[/Data]\n" << 0 << QStringList{} << QList<int>{};
    QTest::newRow("empty data block at the end of the file") << kHeader << 0 << QStringList{} << QList<int>{};
    // The end line is recognised in any letter case, here as [/data], and the shape row behind it
    // is ignored.
    QTest::newRow("lines after the end line are not read")
        << kHeader + kSlideLine + "[/data]\n" + kShapeLine << 1 << QStringList{"SLIDE001.JPG"} << QList<int>{};
    QTest::newRow("an empty line ends the list")
        << kHeader + kSlideLine + "\n" + kShapeLine << 1 << QStringList{"SLIDE001.JPG"} << QList<int>{};
    QTest::newRow("no end line: rows to the end of the file")
        << kHeader + kSlideLine + kShapeLine << 2 << QStringList{"SLIDE001.JPG", "SHAPE001.JPG"} << QList<int>{};
    // The broken row is counted and keeps its place with an empty name, and no message appears.
    // Dropping it would shift the positions of the rows behind it.
    QTest::newRow("a step naming a path is a broken row")
        << kHeader + kSlideLine + "../SUBD0002/SHAPE001.JPG,AUTO,0003,NONE     ,1,1,1,1\n[/Data]\n" << 2
        << QStringList{"SLIDE001.JPG", ""} << QList<int>{};
    // An empty line ends a row list quietly but is an error before [Data] is reached. It is
    // reported with 1010, while a missing file gives 1007.
    QTest::newRow("empty line in the header") << "[Project]\n\n[Data]\n" + kSlideLine << -1 << QStringList{}
                                              << QList<int>{1010};
    QTest::newRow("missing file") << QByteArray() << -1 << QStringList{} << QList<int>{1007};
}

void TestAnimationScenario::readShapeList()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, boxes);

    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    // filePath only names the file without creating it, which gives the "missing file" case.
    const QString path = content.isEmpty() ? sandbox.filePath(QStringLiteral("SUBD0001.RVX"))
                                           : sandbox.write(QStringLiteral("SUBD0001.RVX"), content);
    CAnimationScenario scenario;
    QCOMPARE(scenario.ReadShapeList(path), result);
    QCOMPARE(fileNames(scenario), files);
    QCOMPARE(messages.ids(), boxes);
    // Only the first record, the slide, carries the mark. In a list of one the last record is also
    // the first, so 1 is expected there.
    if (!files.isEmpty()) {
        QCOMPARE(scenario.ShapeAt(0)->m_bFirstLine, 1);
        QCOMPARE(scenario.ShapeAt(scenario.ShapeCount() - 1)->m_bFirstLine, files.size() == 1 ? 1 : 0);
    }
}

void TestAnimationScenario::readsCp932WithCrLf()
{
    testutils::Sandbox sandbox;
    const QString path = sandbox.write(QStringLiteral("SLIDE002.RVX"), fixture(QStringLiteral("SLIDE002.RVX")));
    CAnimationScenario scenario;
    QCOMPARE(scenario.ReadShapeList(path), 2);
    CShapeRecord *shape = scenario.ShapeAt(1);
    QCOMPARE(shape->GetAnimationCode(), QStringLiteral("PEEK_UP  ")); // blanks survive the CR
    QCOMPARE(QRect(shape->m_x, shape->m_y, shape->m_cx, shape->m_cy), QRect(640, 400, 100, 50));
}

void TestAnimationScenario::readFirstShapeLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("file");
    QTest::newRow("slide line") << kHeader + kSlideLine + kShapeLine + "[/Data]\n" << "SLIDE001.JPG";
    QTest::newRow("empty data block") << kHeader + "[/Data]\n" << "";
    QTest::newRow("no data line at all") << kHeader << "";
}

void TestAnimationScenario::readFirstShapeLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, file);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    // This is a static function that needs no scenario object. An empty `file` in the table means
    // that no record may come back at all.
    const auto first = CAnimationScenario::ReadFirstShapeLine(sandbox.write(QStringLiteral("A.RVX"), content));
    if (file.isEmpty()) {
        QVERIFY(!first);
    } else {
        QVERIFY(first);
        QCOMPARE(first->GetFileName(), file);
        QCOMPARE(first->m_cell.m_strMode, QStringLiteral("MANU"));
    }
}

void TestAnimationScenario::findsFilesInAnotherLetterCase()
{
    testutils::Sandbox sandbox;
    const QString data = sandbox.mkdir(QStringLiteral("DATA"));
    // The files are in lower case and are asked for in upper case below. On a case-sensitive file
    // system the lookup has to find the real spelling and return it in its paths.
    sandbox.write(QStringLiteral("DATA/subd0001.rvx"), kHeader + kSlideLine + kShapeLine + "[/Data]\n");
    sandbox.write(QStringLiteral("DATA/subd0001/shape001.jpg"), "picture");

    CAnimationScenario scenario;
    // The folder ../DATA does exist, so it is the form of the name that is refused: a base must be
    // a plain name.
    QVERIFY(!scenario.SetBase(data, QStringLiteral("../DATA")));
    QVERIFY(scenario.SetBase(data, QStringLiteral("SUBD0001")));
    QCOMPARE(scenario.GetRvxPath(), sandbox.filePath(QStringLiteral("DATA/subd0001.rvx")));
    QCOMPARE(scenario.ReadShapeList(scenario.GetRvxPath()), 2);
    // Pictures lie in a folder named like the animation, beside the .rvx file.
    QCOMPARE(scenario.GetPicturePath(*scenario.ShapeAt(1)),
             sandbox.filePath(QStringLiteral("DATA/subd0001/shape001.jpg")));

    // The name of this record was refused and is empty. Its picture path must be empty too, not
    // the path of the folder the name would be added to.
    CShapeRecord broken(QStringLiteral("../../SECRET.JPG,AUTO,0001,NONE     ,0,0,0,0"));
    QCOMPARE(scenario.GetPicturePath(broken), QString());
}

void TestAnimationScenario::loadShapesForTheStrip()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    // Without an end line the rows run to the end of the file: one slide and three shapes, which
    // makes four.
    sandbox.write(QStringLiteral("SUBD0003.RVX"), kHeader + kSlideLine + kShapeLine + kShapeLine + kShapeLine);

    CAnimationScenario scenario;
    QCOMPARE(scenario.LoadShapes(sandbox.path(), QStringLiteral("SUBD0003")), 4);
    // Each record takes the thumbnail's width plus 8, and 16 are added once to both directions: 4
    // * 200 + 16 = 816 wide and 120 + 16 = 136 high.
    QCOMPARE(scenario.StripExtent(QSize(192, 120)), QSize(4 * (192 + 8) + 16, 136));

    // An animation that cannot be read shows as an empty strip.
    QCOMPARE(scenario.LoadShapes(sandbox.path(), QStringLiteral("SUBD0004")), 0);
    // The four records of the first load must be gone, which leaves just the margin of 16.
    // LoadShapes answers 0 here, where ReadShapeList would give -1, but the message still appears.
    QCOMPARE(scenario.StripExtent(QSize(192, 120)), QSize(16, 136));
    QCOMPARE(messages.ids(), QList<int>{1007});
}

void TestAnimationScenario::writeShapeListKeepsHeaderAndFormatsRows()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    // A header line with a Shift-JIS name is written back byte for byte, CRLF becomes LF.
    const QByteArray header = QByteArray(kHeader).replace("SUBD0001", cp932(QStringLiteral("表紙"))).replace("\n", "\r\n");
    // The header and the end line have CRLF while the rows have LF, so the file mixes both kinds.
    sandbox.write(QStringLiteral("SUBD0001.RVX"), header + kSlideLine + kShapeLine + "[/Data]\r\n");

    CAnimationScenario scenario;
    // WriteShapeList takes no path; it writes to the file fixed here, so the base has to be set
    // first.
    QVERIFY(scenario.SetBase(sandbox.path(), QStringLiteral("SUBD0001")));
    QCOMPARE(scenario.ReadShapeList(scenario.GetRvxPath()), 2);
    CShapeRecord *shape = scenario.ShapeAt(1);
    shape->SetTime(QStringLiteral("7"));
    shape->SetAnimation(QStringLiteral("STRH_CT  "));
    QCOMPARE(scenario.WriteShapeList(), 0);

    // Only the second row differs: "7" was padded to 0007 and the new code keeps its two blanks.
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")),
             QByteArray(header).replace("\r\n", "\n") + kSlideLine
                 + "SHAPE001.JPG,AUTO,0007,STRH_CT  ,0120,0080,0200,0100\n[/Data]\n");
    QVERIFY(messages.ids().isEmpty());
}

void TestAnimationScenario::failedRewriteKeepsTheOldFile()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    const QByteArray original = kHeader + kSlideLine + kShapeLine + "[/Data]\n";
    sandbox.write(QStringLiteral("SUBD0001.RVX"), original);
    CAnimationScenario scenario;
    QVERIFY(scenario.SetBase(sandbox.path(), QStringLiteral("SUBD0001")));
    QCOMPARE(scenario.ReadShapeList(scenario.GetRvxPath()), 2);

    CCellRecord cell;
    cell.m_strTime = QStringLiteral("0009");
    // Both results start at 0, the value for success, so the -1 checked below can only come from
    // the calls.
    int written = 0;
    int updated = 0;
    {
        // 16 bytes do not even hold the header, so neither rewrite can finish. The limit lasts
        // only for this block: the checks come after it, because a failing check prints, and that
        // output could run into the limit as well.
        FileSizeLimit full(16);
        written = scenario.WriteShapeList();
        updated = CAnimationScenario::UpdateFirstShapeLine(scenario.GetBase(), cell, true, false);
    }
    QCOMPARE(written, -1);
    QCOMPARE(updated, -1);
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")), original);
    // The two attempts report the failure separately.
    QCOMPARE(messages.ids(), (QList<int>{1007, 1007}));
    // No half-written file may stay behind, nor the .RV_ copy that a successful update leaves.
    QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files), QStringList{"SUBD0001.RVX"});
}

void TestAnimationScenario::updateFirstShapeLine_data()
{
    QTest::addColumn<bool>("timing");
    QTest::addColumn<bool>("animation");
    QTest::addColumn<QByteArray>("slideLine");
    // The timing flag takes over mode and time together, and the code stays as it was. The
    // animation flag does the reverse.
    QTest::newRow("timing") << true << false << QByteArray("SLIDE001.JPG,AUTO,0012,COVR_LE  ,0000,0000,1024,0768\n");
    QTest::newRow("animation") << false << true << QByteArray("SLIDE001.JPG,MANU,0005,RAND     ,0000,0000,1024,0768\n");
    QTest::newRow("both") << true << true << QByteArray("SLIDE001.JPG,AUTO,0012,RAND     ,0000,0000,1024,0768\n");
}

void TestAnimationScenario::updateFirstShapeLine()
{
    QFETCH(bool, timing);
    QFETCH(bool, animation);
    QFETCH(QByteArray, slideLine);

    testutils::Sandbox sandbox;
    // The name in lower case and the CRLF show how other rows are treated: they are copied as text
    // and not parsed and formatted again, which would change the letter case.
    const QByteArray lowerShape = "shape001.jpg,AUTO,0003,WIPE_LE  ,0120,0080,0200,0100\r\n";
    const QByteArray original = kHeader + kSlideLine + lowerShape + "[/Data]\n";
    sandbox.write(QStringLiteral("SUBD0001.RVX"), original);

    // All four members are set for every row of the table, so a value written without its flag
    // shows up in the slide line.
    CCellRecord cell;
    cell.m_strMode = QStringLiteral("AUTO");
    cell.m_strTime = QStringLiteral("12");
    cell.m_strEffect = QStringLiteral("RAND");
    cell.m_strDirection = QStringLiteral("NONE");
    // The function is given the base path without .RVX and adds the extension itself.
    QCOMPARE(CAnimationScenario::UpdateFirstShapeLine(sandbox.filePath(QStringLiteral("SUBD0001")), cell,
                                                      timing, animation),
             0);
    // Only the slide line changes; the other lines stay as written, with LF line ends.
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")),
             kHeader + slideLine + "shape001.jpg,AUTO,0003,WIPE_LE  ,0120,0080,0200,0100\n[/Data]\n");
    // The content before the update stays beside the file as .RV_, with its line ends already
    // turned into LF.
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RV_")), QByteArray(original).replace("\r\n", "\n"));
}

void TestAnimationScenario::updateRefusesAMissingOrBrokenSlideLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty data block") << kHeader + "[/Data]\n";
    QTest::newRow("no data line") << kHeader;
    // The slide row is the one to be changed, so a broken one cannot be skipped as it is when a
    // list is read.
    QTest::newRow("slide line names a path") << kHeader + "../X.JPG,MANU,0005,NONE     ,0,0,1,1\n[/Data]\n";
    QTest::newRow("slide line without fields") << kHeader + "SLIDE001.JPG\n[/Data]\n";
}

void TestAnimationScenario::updateRefusesAMissingOrBrokenSlideLine()
{
    QFETCH(QByteArray, content);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    sandbox.write(QStringLiteral("SUBD0001.RVX"), content);
    CCellRecord cell;
    QCOMPARE(CAnimationScenario::UpdateFirstShapeLine(sandbox.filePath(QStringLiteral("SUBD0001")), cell, true,
                                                      true),
             -1);
    // The refusal comes before anything is written, so the file keeps every byte.
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")), content);
    QCOMPARE(messages.ids(), QList<int>{1010});
}

void TestAnimationScenario::undoRestoresTheStateBeforeTheEdit()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes messages;
    const QByteArray original = kHeader + kSlideLine + kShapeLine + "[/Data]\n";
    sandbox.write(QStringLiteral("SUBD0001.RVX"), original);
    CAnimationScenario scenario;
    QVERIFY(scenario.SetBase(sandbox.path(), QStringLiteral("SUBD0001")));

    // Undo needs the copy made by BackupCurrentShapeList. Without one it fails with a message and
    // leaves the scenario usable for the steps below.
    QCOMPARE(scenario.UndoShapeEdit(), -1); // nothing backed up yet
    QCOMPARE(messages.ids(), QList<int>{1007});

    QCOMPARE(scenario.ReadShapeList(scenario.GetRvxPath()), 2);
    // The copy has to be made before WriteShapeList, since it is the state that Undo puts back.
    QCOMPARE(scenario.BackupCurrentShapeList(), 0);
    scenario.ShapeAt(1)->m_cell.m_strMode = QStringLiteral("MANU");
    QCOMPARE(scenario.WriteShapeList(), 0);
    // Proves that the edit reached the disk. Otherwise the comparison after Undo would hold even
    // if Undo did nothing.
    QVERIFY(sandbox.read(QStringLiteral("SUBD0001.RVX")) != original);

    // Undo returns the number of records, like ReadShapeList. File and records both go back, so
    // the mode is read through ShapeAt once more.
    QCOMPARE(scenario.UndoShapeEdit(), 2);
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")), original);
    QCOMPARE(scenario.ShapeAt(1)->m_cell.m_strMode, QStringLiteral("AUTO"));
}

void TestAnimationScenario::backupAndRestoreAnimationFiles()
{
    testutils::Sandbox sandbox;
    // The CRLF of the end line shows that these copies are made byte for byte, unlike the .RV_
    // copy, whose line ends are changed.
    const QByteArray one = kHeader + kSlideLine + "[/Data]\r\n";
    const QByteArray two = kHeader + kShapeLine + "[/Data]\n";
    sandbox.write(QStringLiteral("SUBD0001.RVX"), one);
    sandbox.write(QStringLiteral("SUBD0002.RVX"), two);
    // The name contains .RVX but does not end with it, so the file must be neither copied nor
    // restored.
    sandbox.write(QStringLiteral("SUBD0002.RVX.TXT"), "not an animation");

    QVERIFY(BackupAnimationFiles(sandbox.path()));
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.BAK")), one); // byte copy
    sandbox.write(QStringLiteral("SUBD0001.RVX"), "edited");
    sandbox.write(QStringLiteral("SUBD0002.RVX"), "edited");

    QVERIFY(RestoreAnimationFiles(sandbox.path()));
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")), one);
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0002.RVX")), two);
    // The .BAK files are gone: a successful restore uses up its copies. entryList sorts by name,
    // so the order of the list is fixed.
    QCOMPARE(QDir(sandbox.path()).entryList(QDir::Files),
             (QStringList{"SUBD0001.RVX", "SUBD0002.RVX", "SUBD0002.RVX.TXT"}));
}

// A folder whose own path holds ".BAK" or ".RVX" must not make every file in it a copy.
void TestAnimationScenario::copiesMatchTheFileNameOnly()
{
    testutils::Sandbox sandbox;
    const QString folder = sandbox.mkdir(QStringLiteral("OLD.BAK.RVX/DATA"));
    sandbox.write(QStringLiteral("OLD.BAK.RVX/DATA/NOTES.TXT"), "notes");
    sandbox.write(QStringLiteral("OLD.BAK.RVX/DATA/SUBD0001.RVX"), "animation");

    QVERIFY(BackupAnimationFiles(folder));
    QVERIFY(RestoreAnimationFiles(folder));
    // Were the whole path searched for the endings, NOTES.TXT would be taken for an animation or a
    // copy because of its folder's name.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"NOTES.TXT", "SUBD0001.RVX"}));
    QCOMPARE(sandbox.read(QStringLiteral("OLD.BAK.RVX/DATA/NOTES.TXT")), QByteArray("notes"));
    QCOMPARE(sandbox.read(QStringLiteral("OLD.BAK.RVX/DATA/SUBD0001.RVX")), QByteArray("animation"));
}

void TestAnimationScenario::restoreKeepsTheCopyWhenItCannotBePutBack()
{
    testutils::Sandbox sandbox;
    const QByteArray saved = kHeader + kSlideLine + kShapeLine + "[/Data]\n";
    // The copy is written by hand, without BackupAnimationFiles: the restore relies only on what
    // it finds in the folder.
    sandbox.write(QStringLiteral("SUBD0001.BAK"), saved);
    sandbox.write(QStringLiteral("SUBD0001.RVX"), "x");
    // Starts as true so that only the call can turn it false.
    bool restored = true;
    {
        // The copy is far longer than 16 bytes, so putting it back fails part-way. The block ends
        // before the checks, which must not run under the limit.
        FileSizeLimit full(16);
        restored = RestoreAnimationFiles(sandbox.path());
    }
    QVERIFY(!restored);
    // The copy may go only after it has been put back, because until then it is the only good
    // version. The "x" checked next shows that the current file is not cut short by the failed
    // attempt either.
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.BAK")), saved);
    QCOMPARE(sandbox.read(QStringLiteral("SUBD0001.RVX")), QByteArray("x"));
}

QVX_TEST_MAIN(TestAnimationScenario)
#include "tst_animationscenario.moc"
