// File and path utility: fields, names, folders, copies, clean-up and the grade file.
#include "filesizelimit.h"
#include "readonlyfolder.h"
#include "scenarioheader.h"
#include "scenarioutil.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Checks the file, name and path helpers of CScenarioUtil, and the free functions
// DeleteScenarioFolder and IsGeneratedName, against exact expected results. A slot ending in _data
// fills a table, and Qt Test then runs the slot of the same name without that ending once for each
// row. Tests that touch the disk build their files in a Sandbox local to the function, so they
// share no files and need no order among themselves. Where a helper is expected to report through
// a message box, a RecordingMessageBoxes is installed first and its record is compared afterwards.
class TestScenarioUtil : public QObject
{
    Q_OBJECT

private slots:
    void getField_data();
    void getField();
    void pathParts();
    void plainNames_data();
    void plainNames();
    void asciiUpperLeavesOtherScriptsAlone();
    void findInFolderToleratesLetterCase();
    void textLinesAcceptBothLineEndsAndCp932();
    void saveFileAtomicallyKeepsOldFileOnFailure();
    void makeDirectories();
    void nextFreeNumber();
    void fitSize_data();
    void fitSize();
    void copyFileOverwrites();
    void copyFileOnAFullDisk_data();
    void copyFileOnAFullDisk();
    void copyScenarioFolderTakesProgramMadeFilesOnly();
    void copyScenarioFolderRefusesItsOwnInside_data();
    void copyScenarioFolderRefusesItsOwnInside();
    void copyScenarioFolderReportsFailedCopies();
    void deleteFolderContentsDoesNotFollowLinks();
    void deleteScenarioFolderRemovesOnlyProgramMadeNames();
    void generatedNames_data();
    void generatedNames();
    void jpegGrade_data();
    void jpegGrade();
    void specialFilesAreNotRead_data();
    void specialFilesAreNotRead();
    void jpegGradeIsWrittenWithCrlf();
    void aspectTitle();
};

void TestScenarioUtil::getField_data()
{
    // QFETCH finds a column by the name and type of the variable, so a column renamed here but not
    // in getField fails only at run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");
    QTest::newRow("first") << "P,Q,R" << QChar(',') << 0 << "P";
    QTest::newRow("middle") << "P,Q,R" << QChar(',') << 1 << "Q";
    QTest::newRow("last runs to the end") << "P,Q,R" << QChar(',') << 2 << "R";
    // Index 3 of three fields gives an empty string, the same answer as for the empty field after
    // "P,": a caller cannot tell the two apart.
    QTest::newRow("past the last") << "P,Q,R" << QChar(',') << 3 << "";
    QTest::newRow("no separator: whole text at 0") << "PQR" << QChar(',') << 0 << "PQR";
    // Without a separator the index is ignored: "PQR" at 5 gives the whole text, while "P,Q,R" at
    // 3 gives nothing.
    QTest::newRow("no separator: whole text at 5") << "PQR" << QChar(',') << 5 << "PQR";
    QTest::newRow("trailing separator") << "P," << QChar(',') << 1 << "";
    QTest::newRow("value after key") << "NAME=ABC" << QChar('=') << 1 << "ABC";
    // A field ends at the next separator, so a value that itself holds "=" comes back cut: "A=B=C"
    // at 1 gives "B", not "B=C".
    QTest::newRow("up to a second separator") << "A=B=C" << QChar('=') << 1 << "B";
    // The code is padded to nine characters and comes back with its blanks, so comparing the field
    // with the bare word "NONE" would fail.
    QTest::newRow("blanks of a code kept") << "A.JPG,AUTO,0030,NONE     " << QChar(',') << 3
                                           << "NONE     ";
}

void TestScenarioUtil::getField()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(int, n);
    QFETCH(QString, field);
    QCOMPARE(CScenarioUtil::GetField(text, separator, n), field);
}

void TestScenarioUtil::pathParts()
{
    QCOMPARE(CScenarioUtil::GetFileName("/d/X/Y.JPG"), QStringLiteral("Y.JPG"));
    QCOMPARE(CScenarioUtil::GetFolder("/d/X/Y.JPG"), QStringLiteral("/d/X"));
    QCOMPARE(CScenarioUtil::GetFileName("Y.JPG"), QStringLiteral("Y.JPG"));
    // With no slash to cut at, GetFolder gives the text back unchanged instead of an empty string.
    // IsPath is what tells a bare name from a path.
    QCOMPARE(CScenarioUtil::GetFolder("Y.JPG"), QStringLiteral("Y.JPG"));
    QVERIFY(!CScenarioUtil::IsPath("Y.JPG"));
    QVERIFY(CScenarioUtil::IsPath("//server/x"));
    QCOMPARE(CScenarioUtil::AddRvxExt("SUBD0001"), QStringLiteral("SUBD0001.RVX"));
    QCOMPARE(CScenarioUtil::AddRvxExt("SUBD0001.RVX"), QStringLiteral("SUBD0001.RVX"));
    // The extension is matched in upper case only: ".rvx" does not count, so a second one is
    // added.
    QCOMPARE(CScenarioUtil::AddRvxExt("SUBD0001.rvx"), QStringLiteral("SUBD0001.rvx.RVX"));
    QCOMPARE(CScenarioUtil::ZeroPad(7, 4), QStringLiteral("0007"));
    // The width is a minimum. A number with more digits keeps them all, so 12345 padded to 4 is
    // five characters long.
    QCOMPARE(CScenarioUtil::ZeroPad(12345, 4), QStringLiteral("12345"));
}

void TestScenarioUtil::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("media name") << "DCSD0001.JPG" << true;
    // In CP932 the first character of this name ends in the byte of a backslash. The check has to
    // look at characters, not at encoded bytes, or this name would be refused like the backslash
    // row below.
    QTest::newRow("Shift-JIS name") << QString::fromUtf8("表示.JPG") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // Two dots in a row are refused anywhere in the name, even where they could not lead to a
    // parent folder.
    QTest::newRow("parent inside") << "A..B" << false;
    QTest::newRow("slash") << "SUB/X.JPG" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\X.JPG" << false;
    QTest::newRow("newline") << "X\n.JPG" << false;
    // 0x7F lies outside the control range below 0x20, so a test of that range alone would let it
    // through.
    QTest::newRow("delete character") << QString("X") + QChar(0x7F) << false;
    // A leading colon marks a Qt resource path. Further inside, as in the next row, a colon is an
    // ordinary character of a file name.
    QTest::newRow("resource prefix") << ":images" << false;
    QTest::newRow("colon inside") << "A:B.JPG" << true;
}

void TestScenarioUtil::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(CScenarioUtil::IsPlainName(name), plain);
}

void TestScenarioUtil::asciiUpperLeavesOtherScriptsAlone()
{
    // The full-width and Greek small letters have capitals of their own, which QString::toUpper
    // would produce. The expected text keeps them small, so only a to z may change.
    const QString text = QString::fromUtf8("abcＡｂｃαβ写真.jpg");
    QCOMPARE(CScenarioUtil::AsciiUpper(text), QString::fromUtf8("ABCＡｂｃαβ写真.JPG"));
    // Both ends of a-z, and the characters just outside them.
    QCOMPARE(CScenarioUtil::AsciiUpper(QStringLiteral("@AZ[`az{")), QStringLiteral("@AZ[`AZ{"));
}

void TestScenarioUtil::findInFolderToleratesLetterCase()
{
    testutils::Sandbox box;
    box.write("D/dcsd0001.jpg", "x");
    box.write("D/DCSD0002.JPG", "x");
    const QString folder = box.filePath("D");
    // The name asked for is in capitals and the file is not: the path returned carries the
    // spelling on disk, so it can be opened on a case-sensitive file system.
    QCOMPARE(CScenarioUtil::FindInFolder(folder, "DCSD0001.JPG"), box.filePath("D/dcsd0001.jpg"));
    QCOMPARE(CScenarioUtil::FindInFolder(folder, "DCSD0002.JPG"), box.filePath("D/DCSD0002.JPG"));
    // Not there yet: the exact name to create.
    QCOMPARE(CScenarioUtil::FindInFolder(folder, "DCSD0003.JPG"), box.filePath("D/DCSD0003.JPG"));
    // This path would resolve to the very file found above, yet the answer is empty, because the
    // name is not a plain one.
    QCOMPARE(CScenarioUtil::FindInFolder(folder, "../D/DCSD0002.JPG"), QString());
    // Names and folders from outside never lead into the program's built-in resources.
    QVERIFY(QFileInfo::exists(":images/splash.png"));
    // QDir treats a name starting with a colon as absolute, so joining it to the folder would
    // yield the resource itself. The check above proves that the resource exists, so these empty
    // results are refusals and not misses.
    QCOMPARE(CScenarioUtil::FindInFolder(folder, ":images"), QString());
    QCOMPARE(CScenarioUtil::FindInFolder(":images", "splash.png"), QString());
}

void TestScenarioUtil::textLinesAcceptBothLineEndsAndCp932()
{
    testutils::Sandbox box;
    // "表" is 0x95 0x5C in CP932: its trail byte is a backslash.
    const QString path = box.write("t.txt", QByteArray("[Project]\r\nA\x95\x5C.JPG\nlast"));
    QStringList lines;
    QVERIFY(CScenarioUtil::ReadTextLines(path, &lines));
    // CRLF and LF both end a line, and "last" counts although nothing ends it. The byte 0x5C stays
    // part of its character and is not read as a backslash.
    QCOMPARE(lines, QStringList({"[Project]", QString::fromUtf8("A表.JPG"), "last"}));
    QVERIFY(CScenarioUtil::SaveTextLines(path, lines));
    // Saving does not keep the old line ends: the CRLF has become LF, and the last line has gained
    // one.
    QCOMPARE(box.read("t.txt"), QByteArray("[Project]\nA\x95\x5C.JPG\nlast\n"));
    // A name CP932 cannot hold would come back as "?": the file is left as it was.
    QString refused;
    QVERIFY(!CScenarioUtil::SaveTextLines(path, {QString::fromUtf8("A😀.JPG")}, &refused));
    QVERIFY(!refused.isEmpty());
    QCOMPARE(box.read("t.txt"), QByteArray("[Project]\nA\x95\x5C.JPG\nlast\n"));
    QString error;
    QVERIFY(!CScenarioUtil::ReadTextLines(box.filePath("missing"), &lines, &error));
    QVERIFY(!error.isEmpty());
}

void TestScenarioUtil::saveFileAtomicallyKeepsOldFileOnFailure()
{
    testutils::Sandbox box;
    const QString path = box.write("S/S.SIT", "old content");
    QVERIFY(CScenarioUtil::SaveFileAtomically(path, "new"));
    // The new content is shorter than the old, so a tail of "old content" would show here.
    QCOMPARE(box.read("S/S.SIT"), QByteArray("new"));
    {
        ReadOnlyFolder locked(box.filePath("S"));
        // Without a folder that really refuses changes the save below would succeed, so the test
        // is skipped instead of failing for a reason outside the code.
        if (!locked.isValid())
            QSKIP("no way to make a folder read-only here");
        QString error;
        // In a read-only folder no new file can be made beside the old one. The save has to fail
        // and say why, and the old content must still be there afterwards.
        QVERIFY(!CScenarioUtil::SaveFileAtomically(path, "newer", &error));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(box.read("S/S.SIT"), QByteArray("new"));
}

void TestScenarioUtil::makeDirectories()
{
    testutils::Sandbox box;
    box.mkdir("A");
    // A folder that is already there gives false, so the result tells whether something was made,
    // not whether the folder exists.
    QVERIFY(!CScenarioUtil::MakeDirectories(box.filePath("A")));
    // Two levels are missing here, B and C, and the slash at the end must not count as a third.
    QVERIFY(CScenarioUtil::MakeDirectories(box.filePath("A/B/C/")));
    QVERIFY(QFileInfo(box.filePath("A/B/C")).isDir());
}

void TestScenarioUtil::nextFreeNumber()
{
    testutils::Sandbox box;
    box.mkdir("SCN0000");
    box.mkdir("SCN0001");
    // SCN0000 and SCN0001 are taken, so the next is 2. Only the four digits come back, and the
    // caller puts the prefix in front.
    QCOMPARE(CScenarioUtil::NextFreeNumber("SCN", box.path()), QStringLiteral("0002"));
    // This file is no entry named exactly DCSD0000, so 0000 still counts as free in the check
    // below.
    box.write("DCSD0000.JPG", "x");
    // The test is on the name without extension.
    QCOMPARE(CScenarioUtil::NextFreeNumber("DCSD", box.path()), QStringLiteral("0000"));
}

void TestScenarioUtil::fitSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    // The height is the tighter limit: 800 / 1200 is 2/3, and 1600 * 2/3 is 1066.67. Cutting the
    // fraction off would give 1066.
    QTest::newRow("4:3 into 16:10, rounded") << QSize(1600, 1200) << QSize(1280, 800) << QSize(1067, 800);
    // A small source is enlarged: 1024 / 800 is 1.28, and 300 * 1.28 is 384, which fits below 768.
    QTest::newRow("wide into 4:3") << QSize(800, 300) << QSize(1024, 768) << QSize(1024, 384);
    // 160 * 100 / 120 is 133.33, which goes down to 133: the rounding is to the nearest pixel, not
    // upwards.
    QTest::newRow("thumbnail") << QSize(160, 120) << QSize(160, 100) << QSize(133, 100);
    QTest::newRow("empty source does not divide by zero") << QSize(0, 0) << QSize(160, 100) << QSize(0, 0);
    // One side of zero is enough to make the result 0 x 0; the width of 100 is not carried over.
    // The same holds for a box with one empty side.
    QTest::newRow("zero height source") << QSize(100, 0) << QSize(160, 100) << QSize(0, 0);
    QTest::newRow("empty box") << QSize(100, 50) << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("box without height") << QSize(100, 50) << QSize(160, 0) << QSize(0, 0);
    // Slides fitted into the capture's canvases and thumbnails.
    QTest::newRow("16:9 slide into 4:3") << QSize(960, 540) << QSize(160, 120) << QSize(160, 90);
    QTest::newRow("4:3 slide into 16:10") << QSize(960, 720) << QSize(160, 100) << QSize(133, 100);
    QTest::newRow("slide of the canvas' shape") << QSize(960, 720) << QSize(1024, 768) << QSize(1024, 768);
    // The width already fits exactly, so the scale is 1 and 80 of the 800 canvas rows stay
    // uncovered.
    QTest::newRow("16:9 slide into 16:10 canvas") << QSize(1280, 720) << QSize(1280, 800) << QSize(1280, 720);
}

void TestScenarioUtil::fitSize()
{
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    QCOMPARE(CScenarioUtil::FitSize(source, box), fitted);
}

void TestScenarioUtil::copyFileOverwrites()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString source = box.write("a", "new");
    // The old content is longer than the new: a copy that did not shorten the file would leave
    // "new and longer".
    const QString target = box.write("b", "old and longer");
    // The target comes first and the source second. Swapped, the call would overwrite the file
    // meant to be read.
    QCOMPARE(CScenarioUtil::CopyFile(target, source), 0);
    QCOMPARE(box.read("b"), QByteArray("new"));
    QCOMPARE(CScenarioUtil::CopyFile(target, box.filePath("missing")), -1);
    // The list holds ids from both calls, so a single 1035 also shows that the successful copy
    // raised no box.
    QCOMPARE(boxes.ids(), QList<int>{1035});
    QCOMPARE(box.read("b"), QByteArray("new"));
}

void TestScenarioUtil::copyFileOnAFullDisk_data()
{
    QTest::addColumn<int>("size");
    // So few bytes can wait in a buffer, so the write call may succeed and the error appear only
    // on flush or close. A copy that checks only the write would take this for a success.
    QTest::newRow("thumbnail-sized, smaller than any write buffer") << 4000;
    QTest::newRow("picture-sized") << 300000;
}

// A copy the disk has no room for is a failure, and the file it was to replace stays whole.
void TestScenarioUtil::copyFileOnAFullDisk()
{
    QFETCH(int, size);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // The source has to be written before the limit is set, since both sizes are above it.
    const QString source = box.write("a", QByteArray(size, 'x'));
    const QString target = box.write("b", "old");
    // Declared outside the block so that only the copy runs under the limit and the checks follow
    // after it.
    int result = 0;
    {
        // A limit of 1024 bytes for a file takes the place of a full disk: both the 4000 and the
        // 300000 bytes run into it.
        FileSizeLimit full(1024);
        result = CScenarioUtil::CopyFile(target, source);
    }
    QCOMPARE(result, -1);
    QCOMPARE(boxes.ids(), QList<int>{1035});
    QCOMPARE(box.read("b"), QByteArray("old"));
}

void TestScenarioUtil::copyScenarioFolderTakesProgramMadeFilesOnly()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.write("src/DCSD0001.JPG", "pic");
    box.write("src/NOTES.TXT", "notes");
    box.write("src/SUBD0002/SHAPE001.JPG", "shape");
    box.write("src/SUBD0002/OTHER.JPG", "other");
    box.write("src/OLD/DCSD0009.JPG", "x");
    box.write("src/OLD/SUBD0003/SHAPE001.JPG", "x");
    box.write("src/KEEP/SUBD0004/SHAPE001.JPG", "x");
    box.write("src/KEEP/OTHERDIR/SHAPE001.JPG", "x");
    box.write("outside/SHAPE009.JPG", "outside");
    // The link bears a program-made name but leads outside the source, so a filter on names alone
    // would let it through.
    QVERIFY(QFile::link(box.filePath("outside"), box.filePath("src/SUBD0005")));
    // The third argument names one subfolder to take along although its name is not program-made.
    // The filter still applies inside it: KEEP/SUBD0004 is copied and KEEP/OTHERDIR is not.
    QCOMPARE(CScenarioUtil::CopyScenarioFolder(box.filePath("dst"), box.filePath("src"), "KEEP"), 0);
    QCOMPARE(box.read("dst/DCSD0001.JPG"), QByteArray("pic"));
    QCOMPARE(box.read("dst/SUBD0002/SHAPE001.JPG"), QByteArray("shape"));
    QVERIFY(!QFile::exists(box.filePath("dst/NOTES.TXT")));
    QVERIFY(!QFile::exists(box.filePath("dst/SUBD0002/OTHER.JPG")));
    // OLD holds program-made names too, but it is neither such a name itself nor the folder passed
    // in, so nothing below it is copied.
    QVERIFY(!QFile::exists(box.filePath("dst/OLD")));
    QVERIFY(QFile::exists(box.filePath("dst/KEEP/SUBD0004/SHAPE001.JPG")));
    QVERIFY(!QFile::exists(box.filePath("dst/KEEP/OTHERDIR")));
    QVERIFY(!QFile::exists(box.filePath("dst/SUBD0005")));
    // Entries left out by the filter are not failures: the result is 0 and no box appears.
    QVERIFY(boxes.shown.isEmpty());
    // An existing target is refused before anything is copied.
    QCOMPARE(CScenarioUtil::CopyScenarioFolder(box.filePath("dst"), box.filePath("src"), "KEEP"), 1);
    QCOMPARE(boxes.ids(), QList<int>{1004});
}

void TestScenarioUtil::copyScenarioFolderRefusesItsOwnInside_data()
{
    QTest::addColumn<QString>("target");
    // SUBD0001 is a name the copy would accept, so a target made here could be met by the walk
    // over the source and copied into itself.
    QTest::newRow("inside the source") << "src/SUBD0001";
    // Neither A nor B exists, so the check has to work for a target whose parent is missing as
    // well.
    QTest::newRow("deeper inside") << "src/A/B";
    // As text, "link/NEW" does not lie under "src", so comparing the paths as written would miss
    // it. The link has to be resolved although NEW itself does not exist yet.
    QTest::newRow("through a link to the source") << "link/NEW";
}

void TestScenarioUtil::copyScenarioFolderRefusesItsOwnInside()
{
    QFETCH(QString, target);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.write("src/SUBD0002/SHAPE001.JPG", "shape");
    QVERIFY(QFile::link(box.filePath("src"), box.filePath("link")));
    QCOMPARE(CScenarioUtil::CopyScenarioFolder(box.filePath(target), box.filePath("src"), "X"), 1);
    QCOMPARE(boxes.ids(), QList<int>{1004});
    // The refusal must come before any folder is made: the source still holds its one entry and no
    // half-made target.
    QCOMPARE(QDir(box.filePath("src")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"SUBD0002"});
}

void TestScenarioUtil::copyScenarioFolderReportsFailedCopies()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.write("src/DCSD0002.JPG", "b");
    // A socket cannot be opened as a file, whatever the rights of the test.
    const QByteArray socketPath = QFile::encodeName(box.filePath("src/DCSD0001.JPG"));
    // Zeroed at the start because the memcpy below copies no ending zero; the bytes left over end
    // the path.
    sockaddr_un address {};
    // sun_path is a short array of fixed size. The strict comparison leaves room for the ending
    // zero, and a long temporary path fails here instead of running past the array.
    QVERIFY(size_t(socketPath.size()) < sizeof(address.sun_path));
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    // Binding is what creates the entry in the folder. Closing the descriptor does not remove it,
    // so the copy still meets a DCSD0001.JPG that it cannot open.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    // A failed file gives 1, the same result as a refused target. Only the box tells them apart:
    // 1035 here, 1004 there.
    QCOMPARE(CScenarioUtil::CopyScenarioFolder(box.filePath("dst"), box.filePath("src"), "X"), 1);
    QCOMPARE(boxes.ids(), QList<int>{1035});
    // The walk went on after the failure.
    QCOMPARE(box.read("dst/DCSD0002.JPG"), QByteArray("b"));
}

void TestScenarioUtil::deleteFolderContentsDoesNotFollowLinks()
{
    testutils::Sandbox box;
    box.write("victim/KEEP.TXT", "keep");
    box.write("tree/a.txt", "a");
    box.write("tree/sub/deeper/b.txt", "b");
    QVERIFY(QFile::link(box.filePath("victim"), box.filePath("tree/sub/link")));
    // Success is 1 for this function, while the copies and DeleteScenarioFolder answer 0.
    QCOMPARE(CScenarioUtil::DeleteFolderContents(box.filePath("tree")), 1);
    // System adds sockets, FIFOs and broken links to the listing; without it such leftovers would
    // go unseen.
    QVERIFY(QDir(box.filePath("tree")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
    QCOMPARE(box.read("victim/KEEP.TXT"), QByteArray("keep"));
}

void TestScenarioUtil::deleteScenarioFolderRemovesOnlyProgramMadeNames()
{
    testutils::Sandbox box;
    // The file behind the link has a program-made name on purpose: if the link were followed, the
    // name filter would not save it.
    box.write("victim/DCSD0001.JPG", "keep");
    box.write("S/DCSD0001.JPG", "x");
    box.write("S/SUBD0001/SHAPE001.JPG", "x");
    box.write("S/SUBD0002/SHAPE001.JPG", "x");
    box.write("S/SUBD0002/MINE.TXT", "mine");
    box.write("S/NOTES.TXT", "notes");
    // A user's own folder holding a program-made name is the user's.
    box.write("S/MINE/DCSD0001.JPG", "mine");
    QVERIFY(QFile::link(box.filePath("victim"), box.filePath("S/SUBD0003")));
    // The result is 0 although the user's files remain, so leaving them does not count as a
    // failure.
    QCOMPARE(DeleteScenarioFolder(box.filePath("S")), 0);
    QVERIFY(!QFile::exists(box.filePath("S/DCSD0001.JPG")));
    // SUBD0001 goes because nothing is left in it. SUBD0002 loses its shape but has to stay, since
    // MINE.TXT is still inside.
    QVERIFY(!QFile::exists(box.filePath("S/SUBD0001")));
    QVERIFY(!QFile::exists(box.filePath("S/SUBD0002/SHAPE001.JPG")));
    QCOMPARE(box.read("S/SUBD0002/MINE.TXT"), QByteArray("mine"));
    QCOMPARE(box.read("S/NOTES.TXT"), QByteArray("notes"));
    QCOMPARE(box.read("S/MINE/DCSD0001.JPG"), QByteArray("mine"));
    QCOMPARE(box.read("victim/DCSD0001.JPG"), QByteArray("keep"));
}

void TestScenarioUtil::generatedNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("generated");
    QTest::newRow("media") << "/s/S/DCSD0001.JPG" << true;
    // Taking what follows the last slash would give an empty name here, so the slash must be
    // dropped before the name is judged.
    QTest::newRow("animation folder with trailing slash") << "/s/S/SUBD0001/" << true;
    QTest::newRow("captured slide") << "SLIDE001.JPG" << true;
    QTest::newRow("shape") << "SHAPE001.JPG" << true;
    QTest::newRow("lower case is the user's") << "/s/S/dcsd0001.jpg" << false;
    // Only the last part of the path counts: the prefix in the folder's name does not make
    // NOTES.TXT program-made.
    QTest::newRow("prefix only in the folder") << "/s/DCSD/NOTES.TXT" << false;
}

void TestScenarioUtil::generatedNames()
{
    QFETCH(QString, path);
    QFETCH(bool, generated);
    QCOMPARE(IsGeneratedName(path), generated);
}

void TestScenarioUtil::jpegGrade_data()
{
    QTest::addColumn<QByteArray>("content");
    // An empty QByteArray cannot tell a missing file from an empty one, so this column decides
    // whether the file is written at all.
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("grade");
    QTest::newRow("written by the program") << QByteArray("20\r\n") << true << 20;
    QTest::newRow("line feed only") << QByteArray("100\n") << true << 100;
    // Reading stops at the first character that is no digit and keeps what came before. A strict
    // conversion would refuse "4x" and give 20.
    QTest::newRow("leading digits") << QByteArray("4x\r\n") << true << 4;
    QTest::newRow("plus sign") << QByteArray("+20\r\n") << true << 20;
    QTest::newRow("missing file") << QByteArray() << false << 20;
    // What holds no number says nothing: the grade of a missing file, not the best one.
    QTest::newRow("empty line") << QByteArray("\r\n") << true << 20;
    QTest::newRow("empty file") << QByteArray("") << true << 20;
    QTest::newRow("not a number") << QByteArray("best\r\n") << true << 20;
    QTest::newRow("sign alone") << QByteArray("-\r\n") << true << 20;
    // Numbers outside the kit's scale are brought into it.
    QTest::newRow("negative") << QByteArray("-5\r\n") << true << 0;
    QTest::newRow("past the scale") << QByteArray("300\r\n") << true << 255;
    // This is larger than a 64-bit integer can hold. An overflow must end at 255, not wrap round
    // or count as no number, which would give 20.
    QTest::newRow("huge") << QByteArray("99999999999999999999\r\n") << true << 255;
    QTest::newRow("blanks before the number") << QByteArray("  4\r\n") << true << 4;
}

void TestScenarioUtil::jpegGrade()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(int, grade);
    testutils::Sandbox box;
    if (present)
        box.write("S/JPEGGRADE.DAT", content);
    CScenarioHeader header;
    header.m_strScenarioFolder = box.filePath("S");
    // No row expects 77, so a reader that left the header untouched would fail in each of them.
    header.m_nJpegGrade = 77;
    CScenarioUtil::ReadJpegGrade(header);
    QCOMPARE(header.m_nJpegGrade, grade);
}

void TestScenarioUtil::specialFilesAreNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("far too large") << "huge";
}

// A FIFO would hold the window for ever and /dev/zero would fill the memory: both are
// refused at once, as is a file far larger than its kind ever is.
void TestScenarioUtil::specialFilesAreNotRead()
{
    QFETCH(QString, kind);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.mkdir("S");
    // A failed QCOMPARE or QVERIFY in here returns from the lambda only: the failure is recorded,
    // but the test goes on.
    const auto plant = [&](const QString &path, qint64 hugeSize) {
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file starts with a valid grade, so reading it in spite of its size would give 4
            // and not the expected 20.
            QVERIFY(file.write("4\r\n") > 0);
            QVERIFY(file.resize(hugeSize)); // sparse
        }
    };
    // 1 << 20 is 1 MiB, where a grade file holds one short number.
    plant(box.filePath("S/JPEGGRADE.DAT"), 1 << 20);
    CScenarioHeader header;
    header.m_strScenarioFolder = box.filePath("S");
    CScenarioUtil::ReadJpegGrade(header);
    QCOMPARE(header.m_nJpegGrade, 20);
    // A refused file is reported, and the grade still falls back to 20. The jpegGrade test
    // installs no recorder, since a missing file or one without a number is expected to pass
    // without a box.
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown.first().text.contains(QStringLiteral("JPEGGRADE.DAT")));

    plant(box.filePath("S/S.SIT"), 300LL << 20);
    QStringList lines;
    QString error;
    // This reader tells of the refusal through the error text, which has to name the file.
    QVERIFY(!CScenarioUtil::ReadTextLines(box.filePath("S/S.SIT"), &lines, &error));
    QVERIFY(error.contains(QStringLiteral("S.SIT")));
}

void TestScenarioUtil::jpegGradeIsWrittenWithCrlf()
{
    testutils::Sandbox box;
    CScenarioHeader header;
    header.m_strScenarioFolder = box.mkdir("S");
    header.m_nJpegGrade = 20;
    QCOMPARE(CScenarioUtil::GetJpegGradePath(header), box.filePath("S/JPEGGRADE.DAT"));
    QCOMPARE(CScenarioUtil::WriteJpegGrade(header), 0);
    QCOMPARE(box.read("S/JPEGGRADE.DAT"), QByteArray("20\r\n"));
    header.m_strScenarioFolder = box.filePath("gone");
    // The folder was never made, and writing the grade does not make it: the call fails with -1.
    QCOMPARE(CScenarioUtil::WriteJpegGrade(header), -1);
    // A grade file in another letter case is read and rewritten, never doubled.
    box.write("L/jpeggrade.dat", "100\r\n");
    header.m_strScenarioFolder = box.filePath("L");
    CScenarioUtil::ReadJpegGrade(header);
    QCOMPARE(header.m_nJpegGrade, 100);
    header.m_nJpegGrade = 4;
    QCOMPARE(CScenarioUtil::WriteJpegGrade(header), 0);
    // The listing catches a second file: a JPEGGRADE.DAT written beside the old one would appear
    // here.
    QCOMPARE(QDir(box.filePath("L")).entryList(QDir::Files), QStringList{"jpeggrade.dat"});
    QCOMPARE(box.read("L/jpeggrade.dat"), QByteArray("4\r\n"));
}

void TestScenarioUtil::aspectTitle()
{
    QCOMPARE(CScenarioUtil::AppendAspectToTitle("T", 0, " "), QStringLiteral("T XGA(4:3)"));
    QCOMPARE(CScenarioUtil::AppendAspectToTitle("T", 1, " "), QStringLiteral("T WXGA(16:10)"));
    // An unknown aspect number adds nothing, not even the separator, so no blank trails the title.
    QCOMPARE(CScenarioUtil::AppendAspectToTitle("T", 99, " "), QStringLiteral("T"));
}

// Supplies main: the environment is prepared before the QApplication exists, and on the offscreen
// platform an unrecorded message box fails the running test. The moc file is included after it
// because a Q_OBJECT class defined in a source file needs its generated code in the same unit.
QVX_TEST_MAIN(TestScenarioUtil)
#include "tst_scenarioutil.moc"
