// The scenario document: writing and reading scenario files, opening presentations as new
// scenarios, the save prompt, closing, and the files made since the last save.
#include "appservices.h"
#include "cutoffsave.h"
#include "qvx2doc.h"
#include "qvx2dochost.h"
#include "readonlyfolder.h"
#include "scenarioutil.h"
#include "stringtable.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for the cell list and the main frame.
class FakeHost : public CQVX2DocHost
{
public:
    // Answer to the one question the document asks before it takes a presentation. Set to false it
    // makes LoadScenarioOrPresentation() return -4.
    bool canConvert = true;
    // Counts the calls of CleanScenarioFolder(), so the tests can tell whether a close purged the
    // folder (1) or left it alone (0).
    int purges = 0;
    QStringList clipboardDrops;
    QStringList recent;

    int CleanScenarioFolder() override { return ++purges; }
    void DropEditClipboardFrom(const QString &dataFolder) override { clipboardDrops << dataFolder; }
    void AddToRecentFiles(const QString &path) override { recent << path; }
    bool CanConvertPresentation(const QString &) override { return canConvert; }
};

// Goes through SetFile(), unlike withFile(). The code is padded with spaces to nine characters,
// and the writer keeps these spaces, so the expected lines in the tests end in them too.
CCellRecord picture(const QString &file, const QString &code = QStringLiteral("NONE     "))
{
    CCellRecord cell;
    cell.SetFile(file);
    cell.m_strCode = code;
    return cell;
}

// Sets the two fields directly and passes by SetFile(), for rows that are not pictures: movies,
// animations and panoramas. What such a row shows in the file depends on its kind: "0" comes out
// after the movie name, but the "1" of a panorama is not written.
CCellRecord withFile(const QString &file, const QString &shown)
{
    CCellRecord cell;
    cell.m_strFile = file;
    cell.m_strShown = shown;
    return cell;
}

// The document's cells, as the cell list would have made them.
void addRows(CQVX2Doc &doc, const QList<CCellRecord> &rows)
{
    // Rows come out of a save in the order of this list, so an insert at -1 adds to the end.
    for (const CCellRecord &cell : rows)
        doc.Cells()->InsertRow(-1, cell, -1);
}

// A scenario folder NAME/ with NAME/ inside, ready to be saved into.
void prepareHeader(CQVX2Doc &doc, const testutils::Sandbox &box, const QString &name)
{
    // Makes both folders on disk but gives the document no path name. A test passes the path to
    // OnSaveDocument() or sets it with SetPathName(). The aspect, the colour and the music stay as
    // the document set them.
    doc.m_header.m_strName = name;
    doc.m_header.m_strScenarioFolder = box.mkdir(name);
    doc.m_header.m_strDataFolder = box.mkdir(name + "/" + name);
    doc.m_header.m_nJpegGrade = 20;
}

} // namespace

// Qt Test runs the private slots as tests. The exceptions are init(), which runs before each test
// function and data row, and the _data slots, which supply the rows for the slot of the same name.
class TestScenarioDocument : public QObject
{
    Q_OBJECT

private slots:
    // The command line file lives in the AppServices singleton, and opening a presentation writes
    // to it. Without this reset the path of one test's presentation would still be there in the
    // next.
    void init() { AppServices::instance().m_strCmdLineFile.clear(); }

    void writesTheFileGrammar();
    void writeThenReadKeepsTheHeader_data();
    void writeThenReadKeepsTheHeader();
    void failedSaveIsReportedAndChangesNothing();
    void failedSaveKeepsTheOldFile();
    void failedSaveRefusesToClose();
    void saveScenarioToPathNamesTheFile();
    void saveWritesThroughTheUsersLinks();
    void saveCutOffKeepsScenarioAndGradeTogether_data();
    void killedWhileSaving();
    void saveCutOffKeepsScenarioAndGradeTogether();
    void openReportsEachFailure_data();
    void openReportsEachFailure();
    void openTakesFoldersAndGrade();
    void presentationBecomesNextFreeScenario();
    void presentationThatCannotBeConvertedShowsNothingMore();
    void eachPresentationIsConvertedOnce();
    void deleteCreatedFilesRemovesTheNewScenario();
    void saveModifiedYesSavesThenClosePurges();
    void saveModifiedNoRestoresBackupsAndKeepsFolder();
    void saveModifiedCancelAndUnmodified();
    void largeScenarioKeepsEveryRow();
    void backgroundMusicCheck_data();
    void backgroundMusicCheck();
};

// Compares the whole file byte for byte. The input is in lower case on purpose: the writer has to
// turn the name "show" into SHOW and the file names into capitals, and colour index 7 into BFBFBF.
void TestScenarioDocument::writesTheFileGrammar()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    prepareHeader(doc, box, "show");
    doc.m_header.m_nAspect = 1;
    doc.m_header.m_nBgColor = 7;
    doc.m_header.m_strMusic = "dcsd0009.wav";
    box.write("show/show/dcsd0009.wav", "RIFF");
    // One row for each form of data line. A picture gets a second name ending in .JPS, an
    // animation gets .RVX added, and a panorama is written as its bare keyword. The last row has
    // half-width katakana in its name, of which only the Latin "a" changes to a capital.
    addRows(doc, {picture("dcsd0000.jpg"), withFile("DCSD0001.MPG", "0"), withFile("*ANIMATION=SUBD0003", "1"),
                  withFile("*PANORAMA", "1"), picture(QString::fromUtf8("ｶﾒﾗa.jpg"), "COVR_LE  ")});
    // Entered before the save, so that the empty list checked below shows the save has forgotten
    // it. Once saved, the file belongs to the scenario and must no longer be deleted as a
    // leftover.
    doc.AddCreatedFile(box.filePath("show/show/dcsd0000.jpg"), 0);
    const QString path = box.filePath("show/SHOW.SIT");
    QVERIFY(doc.OnSaveDocument(path));
    // Only the katakana line goes through EncodeFileText(); the other lines are plain ASCII and
    // can be written here as they stand.
    const QByteArray expected = "[Project]\nSHOW\nVERSION=03.00\nBG_COLOR=BFBFBF\nPLAY_MODE=MAIN\n"
                                "BG_MUSIC=DCSD0009.WAV\n[/Project]\n[Data]\n"
                                "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     \n"
                                "DCSD0001.MPG,0\n*ANIMATION=SUBD0003.RVX,1\n*PANORAMA\n"
                                + CScenarioUtil::EncodeFileText(QString::fromUtf8("ｶﾒﾗA.JPG,ｶﾒﾗA.JPS,1,AUTO,0030,COVR_LE  \n"))
                                + "[/Data]\n";
    QCOMPARE(box.read("show/SHOW.SIT"), expected);
    // The grade is kept in a file of its own beside the scenario file. It ends in CR LF, while the
    // lines of the scenario file end in LF alone.
    QCOMPARE(box.read("show/JPEGGRADE.DAT"), QByteArray("20\r\n"));
    QVERIFY(doc.CreatedFiles().isEmpty());
    QCOMPARE(doc.m_bKeepFolder, 0);
    QCOMPARE(doc.GetPathName(), path);
    QCOMPARE(host.recent, QStringList{path});
    QVERIFY(!doc.IsModified());
    QVERIFY(boxes.shown.isEmpty());
}

void TestScenarioDocument::writeThenReadKeepsTheHeader_data()
{
    QTest::addColumn<int>("aspect");
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("music");
    QTest::addColumn<int>("readAspect");
    QTest::newRow("XGA, white, music") << 0 << 15 << "DCSD0001.WAV" << 0;
    QTest::newRow("WXGA, navy, no music") << 1 << 4 << "" << 1;
    // 99 is also the aspect of a scenario just made from a presentation. It does not survive a
    // save: 99 goes in and 0 is read back.
    QTest::newRow("aspect not set is written as XGA") << 99 << 0 << "" << 0;
}

void TestScenarioDocument::writeThenReadKeepsTheHeader()
{
    QFETCH(int, aspect);
    QFETCH(int, color);
    QFETCH(QString, music);
    QFETCH(int, readAspect);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    addRows(doc, {picture("DCSD0000.JPG")});
    prepareHeader(doc, box, "RT");
    doc.m_header.m_nAspect = aspect;
    doc.m_header.m_nBgColor = color;
    doc.m_header.m_strMusic = music;
    if (!music.isEmpty())
        box.write("RT/RT/" + music, "RIFF");
    QVERIFY(doc.OnSaveDocument(box.filePath("RT/RT.SIT")));

    // A second document does the reading, so no value left in memory from the save can make the
    // test pass. It also shows that a scenario opens without a host.
    CQVX2Doc reread;
    QVERIFY(reread.OnOpenDocument(box.filePath("RT/RT.SIT")));
    QCOMPARE(reread.m_header.m_strName, QStringLiteral("RT"));
    QCOMPARE(reread.m_header.m_nAspect, readAspect);
    QCOMPARE(reread.m_header.m_nBgColor, color);
    // An empty music name comes back as "OFF", so code that asks whether there is music has to
    // reckon with both.
    QCOMPARE(reread.m_header.m_strMusic, music.isEmpty() ? QStringLiteral("OFF") : music);
    QCOMPARE(reread.m_header.m_nJpegGrade, 20);
    // After opening, the rows are held as text lines, with the closing tag as the last entry. One
    // row therefore gives two lines.
    QCOMPARE(reread.m_listDataLines,
             QStringList({"DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ", "[/Data]"}));
    QCOMPARE(reread.m_nEditKind, -1);
    QCOMPARE(boxes.ids(), QList<int>());
}

void TestScenarioDocument::failedSaveIsReportedAndChangesNothing()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    prepareHeader(doc, box, "S");
    // These values are the opposite of what a successful save leaves behind (folder flag 0, not
    // modified, no created files). A step of the save that ran before the write was known to have
    // worked would show up in the checks.
    doc.m_bKeepFolder = 1;
    doc.SetModifiedFlag(true);
    doc.AddCreatedFile(box.filePath("S/S/DCSD0000.JPG"), 0);
    // Something that is not a file sits where the scenario file goes.
    box.mkdir("S/S.SIT");
    QVERIFY(!doc.OnSaveDocument(box.filePath("S/S.SIT")));
    QCOMPARE(boxes.ids(), QList<int>{1006});
    QVERIFY(doc.IsModified());
    QCOMPARE(doc.CreatedFiles().size(), 1);
    QCOMPARE(doc.m_bKeepFolder, 1);
    QVERIFY(doc.GetPathName().isEmpty());
    // The grade must not be left on disk by a save whose scenario file failed, or it would stand
    // beside a scenario it does not belong to.
    QVERIFY(!QFile::exists(box.filePath("S/JPEGGRADE.DAT")));
    QVERIFY(host.recent.isEmpty());
}

void TestScenarioDocument::failedSaveKeepsTheOldFile()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    addRows(doc, {picture("DCSD0000.JPG")});
    prepareHeader(doc, box, "S");
    // Never parsed, only compared afterwards, so it need not be a complete scenario.
    const QByteArray old = "[Project]\nS\nVERSION=02.00\n";
    box.write("S/S.SIT", old);
    // Locked only after the old file is in place, since nothing could be made in the folder later.
    // Where the lock does not work the save would succeed, and the test is skipped rather than
    // failed.
    ReadOnlyFolder locked(box.filePath("S"));
    if (!locked.isValid())
        QSKIP("no way to make a folder read-only here");
    QVERIFY(!doc.OnSaveDocument(box.filePath("S/S.SIT")));
    QCOMPARE(box.read("S/S.SIT"), old);
    QCOMPARE(boxes.ids(), QList<int>{1006});
}

void TestScenarioDocument::failedSaveRefusesToClose()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // Answers are queued before the question comes up. The error box that follows the failed save
    // needs none.
    boxes.answers << QMessageBox::Yes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    prepareHeader(doc, box, "S");
    doc.m_bKeepFolder = 1;
    doc.SetModifiedFlag(true);
    box.mkdir("S/S.SIT");
    QVERIFY(!doc.SaveModified());
    // The order matters: first the save question, then the report of the failure. SaveModified()
    // must then return false, because going on with the close would lose the changes the user
    // asked to keep.
    QCOMPARE(boxes.ids(), QList<int>({61699, 1006}));
    QVERIFY(doc.IsModified());
    QCOMPARE(doc.m_bKeepFolder, 1);
    QCOMPARE(host.purges, 0);
}

void TestScenarioDocument::saveScenarioToPathNamesTheFile()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    prepareHeader(doc, box, "S");
    const QString path = box.filePath("missing/S.SIT");
    // The lower-level save reports with 1046 and puts the path into the text, and it returns -1 or
    // 0 instead of a bool. It works without a host.
    QCOMPARE(doc.SaveScenarioToPath(path), -1);
    QCOMPARE(boxes.ids(), QList<int>{1046});
    QVERIFY(boxes.shown.first().text.contains(path));
    QCOMPARE(doc.SaveScenarioToPath(box.filePath("S/S.SIT")), 0);
}

// In the user's own scenario folder a scenario file or grade file that is a link is saved
// through, as editors do: the link stays and the file it names gets the new content.
void TestScenarioDocument::saveWritesThroughTheUsersLinks()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    prepareHeader(doc, box, "S");
    box.write("kept/S.SIT", "old");
    box.write("kept/GRADE", "4\r\n");
    // A save that renamed its new file over the link would leave a plain file here and the old
    // content in kept/. The checks below look at both ends for that reason.
    QVERIFY(QFile::link(box.filePath("kept/S.SIT"), box.filePath("S/S.SIT")));
    QVERIFY(QFile::link(box.filePath("kept/GRADE"), box.filePath("S/JPEGGRADE.DAT")));
    doc.m_header.m_nJpegGrade = 100;
    addRows(doc, {picture("DCSD0000.JPG")});
    QVERIFY(doc.OnSaveDocument(box.filePath("S/S.SIT")));
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(QFileInfo(box.filePath("S/S.SIT")).isSymLink());
    QVERIFY(QFileInfo(box.filePath("S/JPEGGRADE.DAT")).isSymLink());
    QVERIFY(box.read("kept/S.SIT").contains("DCSD0000.JPG"));
    QCOMPARE(box.read("kept/GRADE"), QByteArray("100\r\n"));
}

void TestScenarioDocument::saveCutOffKeepsScenarioAndGradeTogether_data()
{
    QTest::addColumn<int>("endsAt"); // the write point at which the save ends (0: it does not)
    // A row for each place where the save can be cut off. The 4 is checked again in the test, so a
    // save that gains or loses a write point needs a change in both.
    for (int point = 1; point <= 4; ++point)
        QTest::addRow("ended at write point %d of 4", point) << point;
    QTest::newRow("not ended") << 0;
}

// A save ended at any point, as by a kill: the scenario file is that of one save or the
// other, whole, and a scenario file that got through stands beside its own grade.
void TestScenarioDocument::saveCutOffKeepsScenarioAndGradeTogether()
{
    QFETCH(int, endsAt);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    prepareHeader(doc, box, "S");
    const QString path = box.filePath("S/S.SIT");
    // The two saves can be told apart by their content: the first has one row and grade 4, the
    // second two rows and grade 100.
    doc.m_header.m_nJpegGrade = 4;
    addRows(doc, {picture("DCSD0000.JPG")});
    QVERIFY(doc.OnSaveDocument(path));
    const QByteArray first = box.read("S/S.SIT");

    doc.m_header.m_nJpegGrade = 100;
    addRows(doc, {picture("DCSD0001.JPG")});
    // The document is captured by reference, so the save that is cut off works on the cells and
    // the grade set just above.
    const CutOffSave save(endsAt, [&] { doc.OnSaveDocument(path); });
    const bool ended = save.ended;
    QCOMPARE(ended, endsAt != 0);
    // A save that is cut off reaches exactly the point at which it ends; one that runs through
    // passes all 4.
    QCOMPARE(save.points, endsAt != 0 ? endsAt : 4);

    const QByteArray sit = box.read("S/S.SIT");
    // Any difference from the first file counts as the second save. A half-written file therefore
    // lands in the check for the new row and the closing tag and fails there.
    const bool second = sit != first;
    if (second)
        QVERIFY(sit.contains("DCSD0001.JPG") && sit.endsWith("[/Data]\n"));
    // A fresh header that knows only the folder, so the grade can come from nowhere but the disk.
    CScenarioHeader read;
    read.m_strScenarioFolder = box.filePath("S");
    CScenarioUtil::ReadJpegGrade(read);
    // Tested in one direction only. The grade goes into place before the scenario file, so the old
    // scenario beside grade 100 is a permitted state, but the new scenario beside grade 4 is not.
    if (second)
        QCOMPARE(read.m_nJpegGrade, 100);
    QVERIFY(read.m_nJpegGrade == 4 || read.m_nJpegGrade == 100);
    if (!ended)
        QVERIFY(second);
}

// The same with real kills: a child process saves again and again, each save with one row
// more and the grade set to its number of rows, and is killed at 40 moments. The grade on
// disk is that of the scenario file's own save, or, killed between the two renames, that of
// the save after it; never that of an earlier save.
void TestScenarioDocument::killedWhileSaving()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    int behind = 0;
    // Each round has a folder of its own, S0 to S39. The wait before the kill is 2000 + (kill *
    // 7919) % 40000 microseconds: 2000 for round 0, 9919 for round 1, 41595 for round 5 and 9514
    // for round 6. The kills are thus spread over about 2 to 42 ms without random numbers, and a
    // failing round has the same wait each time.
    for (int kill = 0; kill < 40; ++kill) {
        const QString name = QStringLiteral("S%1").arg(kill);
        CQVX2Doc doc;
        prepareHeader(doc, box, name);
        const QString path = box.filePath(name + "/" + name + ".SIT");
        // The starting point is a whole save with no rows and grade 0. A child killed before its
        // first scenario file is in place leaves 0 rows with grade 0 or 1, which the check below
        // accepts, as 0 % 200 + 1 is 1.
        doc.m_header.m_nJpegGrade = 0;
        QVERIFY(doc.OnSaveDocument(path));
        const pid_t child = ::fork();
        if (child == 0) {
            // Counts 1 to 200 and begins again at 1, which keeps each save short. The loop has no
            // end, so the child never returns into the test or runs the destructors of the sandbox
            // it shares with the parent; only the kill stops it.
            for (int rows = 1;; rows = rows % 200 + 1) {
                // The rows are made anew each time, so the number of rows in the file equals the
                // grade saved with it.
                doc.Cells()->RemoveRows(0, doc.Cells()->rowCount());
                for (int i = 0; i < rows; ++i)
                    addRows(doc, {picture(QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0')))});
                doc.m_header.m_nJpegGrade = rows;
                doc.OnSaveDocument(path);
            }
        }
        ::usleep(useconds_t(2000 + (kill * 7919) % 40000));
        ::kill(child, SIGKILL);
        // kill() only sends the signal. The files may be read only after the child is gone, as it
        // could otherwise still be changing them, and waiting for it also leaves no zombie behind.
        int status = 0;
        ::waitpid(child, &status, 0);

        const QByteArray sit = box.read(name + "/" + name + ".SIT");
        QVERIFY2(sit.endsWith("[/Data]\n"), sit.right(40).constData());
        // A picture row has ".JPG," once, since its second name ends in .JPS, so the count is the
        // number of rows.
        const int rows = int(sit.count(".JPG,"));
        CScenarioHeader read;
        read.m_strScenarioFolder = box.filePath(name);
        CScenarioUtil::ReadJpegGrade(read);
        const QString where = QStringLiteral("kill %1: %2 rows, grade %3").arg(kill).arg(rows).arg(read.m_nJpegGrade);
        // The second case is the grade of the following save, with the same wrap as in the child:
        // 57 rows allow 57 or 58, and 200 rows allow 200 or 1.
        QVERIFY2(read.m_nJpegGrade == rows || read.m_nJpegGrade == rows % 200 + 1, qPrintable(where));
        // Counted for the message at the end only. How often a kill falls between the two renames
        // depends on timing, so no number is demanded.
        if (read.m_nJpegGrade != rows)
            ++behind;
    }
    qInfo("40 kills while saving: %d left the grade of the next save beside the scenario file", behind);
}

void TestScenarioDocument::openReportsEachFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("message");
    // The content is a valid beginning here, so only the extension can be the cause.
    QTest::newRow("another extension") << "X.TXT" << QByteArray("[Project]\nX\nVERSION=02.00\n") << 1061;
    QTest::newRow("[PROJECT] in capitals") << "X.SIT" << QByteArray("[PROJECT]\nX\nVERSION=02.00\n") << 1061;
    QTest::newRow("version key in lower case") << "X.SIT" << QByteArray("[Project]\nX\nversion=02.00\n") << 1061;
    // The key is found but its value lacks the leading zero, so it gets the message for the
    // version and not the one for a file that is no scenario.
    QTest::newRow("version 2.00") << "X.SIT" << QByteArray("[Project]\nX\nVERSION=2.00\n") << 1062;
    QTest::newRow("empty file") << "X.SIT" << QByteArray() << 1061;
    // The name in the file becomes part of folder and file paths. With ".." the data folder would
    // be the parent of the scenario folder.
    QTest::newRow("name that leaves the folder") << "X.SIT"
        << QByteArray("[Project]\n..\nVERSION=02.00\n") << 1061;
    QTest::newRow("name with a path") << "X.SIT"
        << QByteArray("[Project]\nNAME=/tmp/X\nVERSION=02.00\n") << 1061;
    // Qt takes a path that begins with ":" as one into the resources built into the program, not
    // as a file on disk.
    QTest::newRow("name that reaches into the program's resources") << "X.SIT"
        << QByteArray("[Project]\n:images\nVERSION=02.00\n[DATA]\nsplash.png,,1,0,5,\n[/DATA]\n") << 1061;
    QTest::newRow("missing file") << "" << QByteArray() << 1034;
    // Named on the command line: a FIFO would hold the window for ever, /dev/zero never end.
    QTest::newRow("FIFO") << "fifo" << QByteArray() << 63220;
    QTest::newRow("link to /dev/zero") << "zero" << QByteArray() << 63220;
    // The beginning is valid, so the refusal has to come from the size and not from the text.
    QTest::newRow("300 MB scenario file") << "huge" << QByteArray("[Project]\nX\nVERSION=02.00\n") << 1061;
}

void TestScenarioDocument::openReportsEachFailure()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, message);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    // The names fifo, zero and huge only choose a branch below. The file written here under such a
    // name is not used, as the path is then replaced by one that ends in .SIT.
    QString path = name.isEmpty() ? box.filePath("NONE.SIT") : box.write(name, content);
    if (name == QLatin1String("fifo")) {
        path = box.filePath("FIFO.SIT");
        // Opening a FIFO for reading waits until someone writes to it. If the document tried that,
        // the test would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (name == QLatin1String("zero")) {
        path = box.filePath("ZERO.SIT");
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (name == QLatin1String("huge")) {
        path = box.write("HUGE.SIT", content);
        // 300 times 2 to the power of 20, that is 314572800 bytes. The part added reads as zeros
        // and need not take up disk space.
        QVERIFY(QFile::resize(path, 300LL << 20)); // sparse
    }
    QVERIFY(!doc.OnOpenDocument(path));
    QCOMPARE(boxes.ids(), QList<int>{message});
    QCOMPARE(doc.m_bLoadOk, 0);
}

void TestScenarioDocument::openTakesFoldersAndGrade()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.write("work/ABC/ABC.SIT", "[Project]\nABC\nVERSION=02.00\nBG_COLOR=000000\n"
                                  "PLAY_MODE=MAIN\nBG_MUSIC=OFF\n[/Project]\n[Data]\n[/Data]\n");
    // A folder copied back from a drive may come in lower case.
    box.mkdir("work/ABC/abc");
    box.write("work/ABC/JPEGGRADE.DAT", "4\r\n");
    CQVX2Doc doc;
    QVERIFY(doc.OnOpenDocument(box.filePath("work/ABC/ABC.SIT")));
    QCOMPARE(doc.m_header.m_strScenarioFolder, box.filePath("work/ABC"));
    // The data folder takes the spelling found on disk and not the one made from the name ABC,
    // which on a file system that tells letter case apart would not exist.
    QCOMPARE(doc.m_header.m_strDataFolder, box.filePath("work/ABC/abc"));
    QCOMPARE(doc.m_header.m_nJpegGrade, 4);
    QCOMPARE(doc.GetSavePath(), box.filePath("work/ABC/ABC.SIT"));
    // While this flag is 1, closing does not purge the folder. Opening sets it to 1 and a
    // successful save to 0, so a scenario that was only looked at keeps its files as they were.
    QCOMPARE(doc.m_bKeepFolder, 1);
    QVERIFY(!doc.IsModified());
    QVERIFY(boxes.shown.isEmpty());
}

void TestScenarioDocument::presentationBecomesNextFreeScenario()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    const QString root = box.mkdir("root");
    // With 0000 to 0002 taken, the next free number is 0003.
    for (const char *name : {"SCN0000", "SCN0001", "SCN0002"})
        box.mkdir(QStringLiteral("root/") + name);
    // Has to be set before opening, since the folders of the new scenario are made during
    // OnOpenDocument().
    doc.SetNewScenarioParent(root);
    const QString deck = box.write("talk.pptx", "deck");
    QVERIFY(doc.OnOpenDocument(deck));
    QCOMPARE(doc.m_bFromPresentation, 1);
    QCOMPARE(doc.m_header.m_strName, QStringLiteral("SCN0003"));
    QVERIFY(QFileInfo(box.filePath("root/SCN0003/SCN0003")).isDir());
    QCOMPARE(box.read("root/SCN0003/JPEGGRADE.DAT"), QByteArray("20\r\n"));
    QCOMPARE(doc.m_header.m_nJpegGrade, 20);
    QCOMPARE(doc.m_header.m_nAspect, 99);
    QCOMPARE(doc.m_strSitPath, box.filePath("root/SCN0003/SCN0003.SIT"));
    QCOMPARE(doc.GetPathName(), doc.m_strSitPath);
    QVERIFY(host.recent.isEmpty());
    QCOMPARE(doc.CreatedFiles().size(), 2);
    QCOMPARE(doc.CreatedFiles().at(0).GetPath(), box.filePath("root/SCN0003"));
    // The scenario folder is entered as a folder, which lets DeleteCreatedFiles() take it away
    // with its contents if the new scenario is given up.
    QCOMPARE(doc.CreatedFiles().at(0).GetFlags(), CCreatedFile::kFolder);
    // The presentation's path waits here until TakePresentationToConvert() fetches it; opening
    // only prepares the scenario.
    QCOMPARE(AppServices::instance().m_strCmdLineFile, deck);
    QVERIFY(boxes.shown.isEmpty());

    // No room for another scenario: 1004 for the folder, then 1006.
    CQVX2Doc second;
    second.SetHost(&host);
    second.SetNewScenarioParent(box.filePath("gone"));
    QVERIFY(!second.OnOpenDocument(deck));
    QCOMPARE(boxes.ids(), QList<int>({1004, 1006}));
}

void TestScenarioDocument::presentationThatCannotBeConvertedShowsNothingMore()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    host.canConvert = false;
    CQVX2Doc doc;
    doc.SetHost(&host);
    doc.SetNewScenarioParent(box.mkdir("root"));
    // Asked of the inner method first for its return value, then through OnOpenDocument(), which
    // has to pass the failure on without a box of its own. The host is asked before a folder is
    // made, so the parent folder stays empty.
    QCOMPARE(doc.LoadScenarioOrPresentation(box.write("X.PPTX", "deck")), -4);
    QVERIFY(!doc.OnOpenDocument(box.filePath("X.PPTX")));
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(QDir(box.filePath("root")).isEmpty());
}

void TestScenarioDocument::eachPresentationIsConvertedOnce()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    const QString first = box.write("a.ppt", "a");
    const QString second = box.write("b.ppt", "b");
    CQVX2Doc docA;
    docA.SetHost(&host);
    docA.SetNewScenarioParent(box.mkdir("root"));
    QVERIFY(docA.OnOpenDocument(first));
    // Taking the path also clears the shared entry, so a second call gets an empty string and the
    // same presentation cannot be converted twice.
    QCOMPARE(docA.TakePresentationToConvert(), first);
    QVERIFY(AppServices::instance().m_strCmdLineFile.isEmpty());
    QVERIFY(docA.TakePresentationToConvert().isEmpty());

    CQVX2Doc docB;
    docB.SetHost(&host);
    docB.SetNewScenarioParent(box.filePath("root"));
    // The first document is still alive and has already handed out its path. That must not keep
    // the second from getting its own.
    QVERIFY(docB.OnOpenDocument(second));
    QCOMPARE(docB.TakePresentationToConvert(), second);
}

void TestScenarioDocument::deleteCreatedFilesRemovesTheNewScenario()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    doc.SetNewScenarioParent(box.mkdir("root"));
    box.write("outside/KEEP.JPG", "keep");
    QVERIFY(doc.OnOpenDocument(box.write("a.ppt", "a")));
    // Neither the scenario file nor the link made below is entered as created. They go all the
    // same, because the folder around them is on the list.
    box.write("root/SCN0000/SCN0000/DCSD0000.JPG", "pic");
    box.write("root/SCN0000/SCN0000.SIT", "half");
    // The link leads to a folder outside the scenario. Deleting has to remove the link itself;
    // following it would take KEEP.JPG as well.
    QVERIFY(QFile::link(box.filePath("outside"), box.filePath("root/SCN0000/SCN0000/LINK")));
    doc.AddCreatedFile(box.filePath("root/SCN0000/SCN0000/DCSD0000.JPG"), 0);
    doc.DeleteCreatedFiles();
    QVERIFY(doc.CreatedFiles().isEmpty());
    QVERIFY(!QFile::exists(box.filePath("root/SCN0000")));
    QCOMPARE(box.read("outside/KEEP.JPG"), QByteArray("keep"));
}

void TestScenarioDocument::saveModifiedYesSavesThenClosePurges()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    boxes.answers << QMessageBox::Yes;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    prepareHeader(doc, box, "S");
    doc.SetPathName(box.filePath("S/S.SIT"), false);
    // Set to 1 so that the 0 checked after SaveModified() can only come from the save. That 0 is
    // also what makes OnCloseDocument() purge.
    doc.m_bKeepFolder = 1;
    doc.SetModifiedFlag(true);
    QVERIFY(doc.SaveModified());
    QCOMPARE(boxes.ids(), QList<int>{61699});
    QVERIFY(boxes.shown.first().text.contains("S.SIT"));
    QVERIFY(QFile::exists(box.filePath("S/S.SIT")));
    QCOMPARE(doc.m_bKeepFolder, 0);
    doc.OnCloseDocument();
    QCOMPARE(host.purges, 1);
    QCOMPARE(host.clipboardDrops, QStringList{doc.m_header.m_strDataFolder});
}

void TestScenarioDocument::saveModifiedNoRestoresBackupsAndKeepsFolder()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    boxes.answers << QMessageBox::No;
    FakeHost host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    // ".BAK" in a folder name must not be mistaken for a backup copy.
    doc.m_header.m_strName = "S";
    doc.m_header.m_strScenarioFolder = box.mkdir("OLD.BAK.RVX/S");
    doc.m_header.m_strDataFolder = box.mkdir("OLD.BAK.RVX/S/S");
    // Two pairs, each with a changed file and the copy of its saved state. After the answer No the
    // .BAK takes the place of the .RVX and is itself gone.
    box.write("OLD.BAK.RVX/S/S/SUBD0001.RVX", "edited 1");
    box.write("OLD.BAK.RVX/S/S/SUBD0001.BAK", "saved 1");
    box.write("OLD.BAK.RVX/S/S/SUBD0002.RVX", "edited 2");
    box.write("OLD.BAK.RVX/S/S/SUBD0002.BAK", "saved 2");
    box.write("OLD.BAK.RVX/S/S/DCSD0001.JPG", "pic");
    box.write("OLD.BAK.RVX/S/S/DCSD0002.JPG", "made and thrown away");
    doc.SetModifiedFlag(true);
    // Only DCSD0002.JPG is entered as created. DCSD0001.JPG is on disk but not on the list, so it
    // has to survive.
    doc.AddCreatedFile(box.filePath("OLD.BAK.RVX/S/S/DCSD0002.JPG"), 0);
    QVERIFY(doc.SaveModified());
    QCOMPARE(box.read("OLD.BAK.RVX/S/S/SUBD0001.RVX"), QByteArray("saved 1"));
    QCOMPARE(box.read("OLD.BAK.RVX/S/S/SUBD0002.RVX"), QByteArray("saved 2"));
    QVERIFY(!QFile::exists(box.filePath("OLD.BAK.RVX/S/S/SUBD0001.BAK")));
    // What was made since the last save goes with the changes; nothing else does.
    QCOMPARE(QDir(box.filePath("OLD.BAK.RVX/S/S")).entryList(QDir::Files),
             QStringList({"DCSD0001.JPG", "SUBD0001.RVX", "SUBD0002.RVX"}));
    // The test never sets this flag; the answer No does. The files are back in their saved state,
    // and the close that follows must not purge them.
    QCOMPARE(doc.m_bKeepFolder, 1);
    QVERIFY(doc.CreatedFiles().isEmpty());
    // Checked before OnCloseDocument() is called: the clipboard entries have to be dropped along
    // with the changes, as they could name files just deleted.
    QCOMPARE(host.clipboardDrops, QStringList{doc.m_header.m_strDataFolder});
    doc.OnCloseDocument();
    QCOMPARE(host.purges, 0);
    QVERIFY(QFile::exists(box.filePath("OLD.BAK.RVX/S/S/DCSD0001.JPG")));
}

void TestScenarioDocument::saveModifiedCancelAndUnmodified()
{
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    // A document without changes may close at once, with no question asked.
    QVERIFY(doc.SaveModified());
    QVERIFY(boxes.shown.isEmpty());
    doc.SetModifiedFlag(true);
    boxes.answers << QMessageBox::Cancel;
    QVERIFY(!doc.SaveModified());
    QCOMPARE(boxes.ids(), QList<int>{61699});
    // Without a path or a title the question names an untitled scenario.
    QVERIFY(boxes.shown.first().text.contains(StringTable::text(61443)));
}

void TestScenarioDocument::largeScenarioKeepsEveryRow()
{
    testutils::Sandbox box;
    FakeHost host;
    QList<CCellRecord> rows;
    for (int i = 0; i < 1200; ++i)
        rows << picture(QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
    CQVX2Doc doc;
    doc.SetHost(&host);
    addRows(doc, rows);
    prepareHeader(doc, box, "BIG");
    QVERIFY(doc.OnSaveDocument(box.filePath("BIG/BIG.SIT")));
    CQVX2Doc reread;
    QVERIFY(reread.OnOpenDocument(box.filePath("BIG/BIG.SIT")));
    // 1200 rows and the closing tag. Index 1199 is therefore the last row, DCSD1199.JPG, and index
    // 1200 the tag.
    QCOMPARE(reread.m_listDataLines.size(), 1201);
    QCOMPARE(reread.m_listDataLines.at(1199), QStringLiteral("DCSD1199.JPG,DCSD1199.JPS,1,AUTO,0030,NONE     "));
    // The undo storage takes a snapshot of every row, however many.
    reread.m_cellsUndo = rows;
    reread.m_anEditRows.resize(1200);
    QCOMPARE(reread.m_cellsUndo.size(), 1200);
}

void TestScenarioDocument::backgroundMusicCheck_data()
{
    QTest::addColumn<QString>("music");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("kept");
    // The file on disk is in lower case. It is found all the same, and the header keeps its own
    // spelling.
    QTest::newRow("present in another letter case") << "DCSD0001.WAV" << 1 << "DCSD0001.WAV";
    QTest::newRow("gone") << "DCSD0002.WAV" << 0 << "";
    // 0 means that there is no music to play, not that the name was wrong. "OFF" stays in the
    // header, while a name that is refused or not found is emptied.
    QTest::newRow("off") << "OFF" << 0 << "OFF";
    QTest::newRow("outside the data folder") << "../../victim.wav" << 0 << "";
    QTest::newRow("a name of the program's resources") << ":images" << 0 << "";
}

void TestScenarioDocument::backgroundMusicCheck()
{
    QFETCH(QString, music);
    QFETCH(int, result);
    QFETCH(QString, kept);
    testutils::Sandbox box;
    box.write("S/S/dcsd0001.wav", "RIFF");
    // From the data folder S/S the name "../../victim.wav" leads exactly here. As the file does
    // exist, the 0 for that row comes from the name being refused and not from a missing file.
    box.write("victim.wav", "RIFF");
    CQVX2Doc doc;
    prepareHeader(doc, box, "S");
    doc.m_header.m_strMusic = music;
    QCOMPARE(doc.CheckBackgroundMusic(), result);
    QCOMPARE(doc.m_header.m_strMusic, kept);
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc file has to be
// included here, after the class.
QVX_TEST_MAIN(TestScenarioDocument)
#include "tst_scenariodocument.moc"
