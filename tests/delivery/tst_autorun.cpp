/*
 * Checks the list of scenarios that a drive plays by itself, from the bytes of AUTORUN.SFC up to
 * the dialog that edits it. The lower tests call the format, parse, read and write functions
 * directly; the next ones go through the list object, which scans a drive and takes entries from
 * that scan; the last group drives the editor, the wait window and the choice of drive. Each test
 * builds its own drive as a sandbox folder, a mounted image or a scratch mount, so no state passes
 * from one to the next. Message boxes are recorded, and several tests count them as part of the
 * expected result.
 */
#include "deliveryfixtures.h"
#include "testutils.h"

#include "autoruneditdlg.h"
#include "autorunfile.h"
#include "autorunlist.h"
#include "drivelist.h"
#include "scenarioscan.h"
#include "scenarioutil.h"
#include "shortpathname.h"
#include "waitdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QStandardPaths>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

using namespace deliveryfixtures;

// Qt Test runs these slots in the order they are declared, and runs a slot once for each row added
// by the slot of the same name ending in _data. A failed QVERIFY or QCOMPARE returns from the slot
// at once, so clean-up such as unmounting belongs in destructors.
class TestAutorun : public QObject
{
    Q_OBJECT

private slots:
    void writesTheGoldenFile();
    void parse_data();
    void parse();
    void specialListIsRefused_data();
    void specialListIsRefused();
    void listThatIsALinkIsNotReplaced();
    void add_data();
    void add();
    void shortNamesOnFat();
    void scanListsScenarioFilesOnly();
    void editorOpensOnThePresetDrive();
    void editorStaysOpenWhenTheListCannotBeWritten_data();
    void editorStaysOpenWhenTheListCannotBeWritten();
    void stalledDriveLeavesCancelWorking();
    void arrowButtonsBetweenTheLists_data();
    void arrowButtonsBetweenTheLists();
    void keysQueuedDuringTheScanAreDropped();
    void waitWindowIgnoresEnterAndEsc();
    void removableDevice_data();
    void removableDevice();
    void defaultDrive_data();
    void defaultDrive();
};

// Pins the file format to stored bytes first, then sends the same entries through write and read.
// The round trip alone would not notice a change made to both the writer and the reader.
void TestAutorun::writesTheGoldenFile()
{
    const QByteArray golden = readFile(QFINDTESTDATA("data/autorun_golden.sfc"));
    QVERIFY(!golden.isEmpty());
    // One scenario directly on the drive and one in a folder, in this order; the order is part of
    // what is compared, both in the bytes and after reading back.
    const QStringList entries = {QStringLiteral("SCN0001.SIT"), QStringLiteral("SHOW/SHOW.SIT")};
    QCOMPARE(AutorunFile::format(entries, true), golden);

    testutils::Sandbox box;
    QVERIFY(AutorunFile::write(box.path(), entries, true));
    QCOMPARE(box.read(QStringLiteral("AUTORUN.SFC")), golden);
    AutorunFile::Contents back;
    QVERIFY(AutorunFile::read(box.path(), &back).ok());
    QCOMPARE(back.entries, entries);
    QVERIFY(back.repeat);
}

// Each row gives raw file bytes with the entries and the REPEAT flag they must yield; no drive is
// involved, so cases that the writer would not produce can be fed in as well.
void TestAutorun::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("repeat");

    QTest::newRow("empty list") << QByteArray("[Autorun]\n") << QStringList{} << false;
    // A list edited elsewhere keeps its entries and REPEAT: the next save would drop them.
    QTest::newRow("lines ended by CR LF read as with LF")
        << QByteArray("[Autorun]\r\nA.SIT\r\nB/C.SIT\nREPEAT\r\n")
        << QStringList{QStringLiteral("A.SIT"), QStringLiteral("B/C.SIT")} << true;
    // REPEAT counts only as a complete line: without the final line feed the flag stays false, and
    // the word does not turn into an entry either.
    QTest::newRow("REPEAT without its line feed") << QByteArray("[Autorun]\nA.SIT\nREPEAT")
                                                  << QStringList{QStringLiteral("A.SIT")} << false;
    QTest::newRow("lower-case sit: file name upper-cased, folder kept")
        << QByteArray("[Autorun]\nshow/abc.sit\n") << QStringList{QStringLiteral("show/ABC.SIT")} << false;
    // The first line is dropped whatever it holds, so A.SIT is lost here and only B.SIT is read.
    QTest::newRow("first line is not an entry") << QByteArray("A.SIT\nB.SIT\n") << QStringList{QStringLiteral("B.SIT")} << false;
    // "IT" and the empty line are passed over without ending the parse, which is why the REPEAT
    // after them still counts.
    QTest::newRow("lines of fewer than three characters") << QByteArray("[Autorun]\nIT\n\nREPEAT\n") << QStringList{} << true;
    // 516 letters and the four of ".SIT" make 520 bytes, one more than the limit. The line is
    // dropped whole, not cut down to a shorter entry.
    QTest::newRow("line longer than 519 bytes") << QByteArray("[Autorun]\n" + QByteArray(516, 'A') + ".SIT\n")
                                                << QStringList{} << false;
    // The folder name is encoded with the program's own helper and must come back as the same
    // Unicode text, so the parser has to decode the bytes as CP932 and not as UTF-8.
    QTest::newRow("folder name in CP932")
        << QByteArray("[Autorun]\n") + CScenarioUtil::EncodeFileText(QStringLiteral("発表会/SHOW.SIT")) + "\n"
        << QStringList{QStringLiteral("発表会/SHOW.SIT")} << false;
}

void TestAutorun::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(bool, repeat);
    const AutorunFile::Contents contents = AutorunFile::parse(bytes);
    QCOMPARE(contents.entries, entries);
    QCOMPARE(contents.repeat, repeat);
}

void TestAutorun::specialListIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("link to a list off the drive") << "link";
    QTest::newRow("300 MB file") << "huge";
}

// A list that would hang the window (FIFO), never end (/dev/zero) or fill the memory is
// refused with a message, and the editor works on with an empty list.
void TestAutorun::specialListIsRefused()
{
    QFETCH(QString, kind);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // The drive is a subfolder, which leaves room in the sandbox for a file that lies off the
    // drive.
    const QString root = box.mkdir(QStringLiteral("stick"));
    const QString list = QDir(root).filePath(QStringLiteral("AUTORUN.SFC"));
    // The target is a valid list with one entry. If the link were followed, A.SIT would turn up in
    // the contents and the check for no entries would fail.
    const QString outside = box.write(QStringLiteral("elsewhere.sfc"), "[Autorun]\nA.SIT\n");
    if (kind == QLatin1String("fifo")) {
        // Nothing ever opens the FIFO for writing, so a plain blocking open for reading would wait
        // here without end.
        QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), list));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(outside, list));
    } else {
        QFile huge(list);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The file starts as a proper list, so its size is the only ground for refusing it.
        QVERIFY(huge.write("[Autorun]\nA.SIT\n") > 0);
        QVERIFY(huge.resize(300LL * 1024 * 1024)); // sparse: no disk space taken
    }
    AutorunFile::Contents contents;
    QVERIFY(!AutorunFile::read(root, &contents).ok());
    QVERIFY(contents.entries.isEmpty());

    // The same list is now met through the editor: initialize() has to return, leave the
    // right-hand list empty and show exactly one box that names the file.
    CAutorunEditDlg dialog(nullptr, {DriveVolume{root, QStringLiteral("stick"), QString(), true}});
    dialog.setPresetDrive(root);
    dialog.initialize();
    QCOMPARE(dialog.autorunList()->count(), 0);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("AUTORUN.SFC")), qPrintable(boxes.shown.first().text));
}

// A link in place of the list must be neither followed nor replaced: following it would overwrite
// a file elsewhere, and replacing it would silently drop the user's link.
void TestAutorun::listThatIsALinkIsNotReplaced()
{
    testutils::Sandbox box;
    const QString root = box.mkdir(QStringLiteral("stick"));
    const QString outside = box.write(QStringLiteral("home/notes.txt"), "precious");
    QVERIFY(QFile::link(outside, QDir(root).filePath(QStringLiteral("AUTORUN.SFC"))));
    int error = 0;
    QVERIFY(!AutorunFile::write(root, {QStringLiteral("A.SIT")}, true, &error));
    // The error comes back as an errno value; ELOOP is also what open() gives when told not to
    // follow a link that it meets.
    QCOMPARE(error, ELOOP);
    QCOMPARE(box.read(QStringLiteral("home/notes.txt")), QByteArray("precious"));
    // Deleting a scenario edits the same list: its target stays untouched too.
    AutorunFile::removeEntries(root, {QStringLiteral("A.SIT")}, &error);
    QCOMPARE(box.read(QStringLiteral("home/notes.txt")), QByteArray("precious"));
    // The target being intact is not enough, since deleting the link and writing a new file would
    // leave it intact too. This shows that the link itself is still there.
    QVERIFY(QFileInfo(QDir(root).filePath(QStringLiteral("AUTORUN.SFC"))).isSymLink());
}

void TestAutorun::add_data()
{
    QTest::addColumn<QString>("onDisk");   // file made on the drive
    QTest::addColumn<QString>("listed");   // as the scenario list shows it
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("entry");

    // Thirteen times nine characters make 117. With the nine of ABCDE.SIT the entry has 126
    // characters and is taken; with the ten of ABCDEF.SIT it has 127 and is refused. Each folder
    // name has eight letters, so no shortening comes into play.
    const QString deep13 = QStringLiteral("AAAAAAAA/").repeated(13);
    QTest::newRow("scenario in a folder") << "SHOW/SHOW.SIT" << "SHOW/SHOW.SIT" << QStringList{}
                                          << int(AutorunList::AddResult::Added) << "SHOW/SHOW.SIT";
    // The scan shows the file name in upper case while the disk holds abc.SIT. On a case-sensitive
    // file system the listed path does not exist as written, yet adding it must work.
    QTest::newRow("file stored in lower case") << "show/abc.SIT" << "show/ABC.SIT" << QStringList{}
                                               << int(AutorunList::AddResult::Added) << "show/ABC.SIT";
    QTest::newRow("126 characters") << deep13 + "ABCDE.SIT" << deep13 + "ABCDE.SIT" << QStringList{}
                                    << int(AutorunList::AddResult::Added) << deep13 + "ABCDE.SIT";
    QTest::newRow("127 characters") << deep13 + "ABCDEF.SIT" << deep13 + "ABCDEF.SIT" << QStringList{}
                                    << int(AutorunList::AddResult::TooLong) << "";
    QTest::newRow("already listed") << "SHOW/SHOW.SIT" << "SHOW/SHOW.SIT" << QStringList{QStringLiteral("SHOW/SHOW.SIT")}
                                    << int(AutorunList::AddResult::AlreadyListed) << "";
    // "My Shows" has just eight characters, so its length would fit; it is the space that calls
    // for a short name, and the sandbox folder has none to offer.
    QTest::newRow("folder without a short name") << "My Shows/SHOW.SIT" << "My Shows/SHOW.SIT" << QStringList{}
                                                 << int(AutorunList::AddResult::NoShortName) << "";
}

// Runs one add() on a list loaded from a drive that holds a single scenario. Rows that expect a
// refusal give an empty entry, which means the list must stay exactly as it was before.
void TestAutorun::add()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, listed);
    QFETCH(QStringList, before);
    QFETCH(int, result);
    QFETCH(QString, entry);
    testutils::Sandbox box;
    box.write(onDisk, "[Project]\n");
    // Without earlier entries no AUTORUN.SFC is written at all, so these rows also cover loading a
    // drive that has no list yet.
    if (!before.isEmpty())
        QVERIFY(AutorunFile::write(box.path(), before, false));
    AutorunList list;
    list.load(box.path());
    // add() is given names as the scan lists them, so the row is only meaningful if the scan found
    // the file under that name.
    QVERIFY(list.scenarios().contains(listed));
    QCOMPARE(int(list.add(listed)), result);
    QCOMPARE(list.entries(), entry.isEmpty() ? before : before + QStringList{entry});
}

// Short names exist only where the file system keeps them, so this test makes a small FAT12 image
// and mounts it. Without the tools or the right to mount, it is skipped.
void TestAutorun::shortNamesOnFat()
{
    if (QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
        QSKIP("mkfs.fat (dosfstools) is not installed");
    testutils::Sandbox box;
    const QString image = box.filePath(QStringLiteral("stick.img"));
    QFile file(image);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(4 * 1024 * 1024));
    file.close();
    // True only if the program started, ended within the default wait of QProcess and returned 0,
    // so a missing program counts as a failure like any other.
    const auto run = [](const QString &program, const QStringList &args) {
        QProcess process;
        process.start(program, args);
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    QVERIFY(run(QStringLiteral("/usr/sbin/mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("12"), image}));
    const QString root = box.mkdir(QStringLiteral("fat"));
    if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, root}))
        QSKIP("mounting a FAT image is not permitted here (root and the kernel's vfat are needed)");
    // Unmounts on every way out, including the early return of a failed check. It is declared
    // after the sandbox and therefore destroyed before it, so the image is off the folder by the
    // time the sandbox goes.
    struct Unmount {
        QString root;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {root}); }
    } unmount{root};

    box.write(QStringLiteral("fat/Long Folder Name/abc.SIT"), "[Project]\n");
    // The long folder name loses its spaces, is cut to six letters and gets a number: LONGFO~1.
    // The file name already fits eight and three characters and only appears in upper case.
    QCOMPARE(ShortPathName::shortForm(root, QStringLiteral("Long Folder Name/ABC.SIT")),
             QStringLiteral("LONGFO~1/ABC.SIT"));
    AutorunList list;
    list.load(root);
    // The scan goes on showing the long name; the short form is used only for the entry that goes
    // into the list file.
    QCOMPARE(list.scenarios(), QStringList{QStringLiteral("Long Folder Name/ABC.SIT")});
    QCOMPARE(list.add(list.scenarios().first()), AutorunList::AddResult::Added);
    QVERIFY(list.save());
    QCOMPARE(readFile(QDir(root).filePath(QStringLiteral("AUTORUN.SFC"))), QByteArray("[Autorun]\nLONGFO~1/ABC.SIT\n"));
}

// Only b.SIT, A.SIT and D.SIT pass, the first with its name in upper case. c.sit is left out
// because the extension must be in capitals on disk.
void TestAutorun::scanListsScenarioFilesOnly()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("A.SIT"), "x");
    box.write(QStringLiteral("show/b.SIT"), "x");
    box.write(QStringLiteral("show/c.sit"), "x");
    box.write(QStringLiteral("show/deeper/D.SIT"), "x");
    // A folder with a scenario's name must not be listed as a scenario.
    box.mkdir(QStringLiteral("E.SIT"));
    // This link leads back to the root of the scan: a scan that followed folder links would go
    // round in circles or list the same files again under show/loop.
    QVERIFY(QFile::link(box.path(), box.filePath(QStringLiteral("show/loop"))));
    QVERIFY(QFile::link(box.filePath(QStringLiteral("A.SIT")), box.filePath(QStringLiteral("LINKED.SIT"))));
    QCOMPARE(ScenarioScan::scan(box.path()),
             (QStringList{QStringLiteral("A.SIT"), QStringLiteral("show/B.SIT"), QStringLiteral("show/deeper/D.SIT")}));
}

// Walks through a whole edit: open on the preset drive, add, try to add again, remove, switch on
// repeat, save, and then compare the bytes in the file.
void TestAutorun::editorOpensOnThePresetDrive()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.write(QStringLiteral("one/FIRST.SIT"), "x");
    box.write(QStringLiteral("two/SHOW/SHOW.SIT"), "x");
    box.write(QStringLiteral("two/AUTORUN.SFC"), "[Autorun]\nOLD.SIT\n");
    const QList<DriveVolume> drives = {
        {box.filePath(QStringLiteral("one")), QStringLiteral("one"), QString(), true},
        {box.filePath(QStringLiteral("two")), QStringLiteral("two"), QString(), true},
    };
    CAutorunEditDlg dialog(nullptr, drives);
    // The preset is a folder inside the second drive, not its root, so the editor has to find the
    // drive that contains it.
    dialog.setPresetDrive(box.filePath(QStringLiteral("two/SHOW")));
    dialog.initialize();
    QCOMPARE(dialog.driveCombo()->currentIndex(), 1);
    QCOMPARE(dialog.scenarioList()->count(), 1);
    // OLD.SIT is shown although no such file is on the drive; entries are kept as read and not
    // checked against the scan.
    QCOMPARE(dialog.autorunList()->count(), 1);

    dialog.scenarioList()->setCurrentRow(0);
    dialog.addSelected();
    dialog.addSelected(); // twice: refused
    QCOMPARE(boxes.ids(), QList<int>{61447});
    QVERIFY(boxes.shown.first().text.contains(QStringLiteral("SHOW/SHOW.SIT")));
    // Row 0 is OLD.SIT, as new entries go to the end. Removing it leaves only the scenario just
    // added.
    dialog.autorunList()->setCurrentRow(0);
    dialog.removeSelected();
    dialog.repeatBox()->click();
    dialog.show();
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(box.read(QStringLiteral("two/AUTORUN.SFC")), QByteArray("[Autorun]\nSHOW/SHOW.SIT\nREPEAT\n"));
}

void TestAutorun::editorStaysOpenWhenTheListCannotBeWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("write-protected drive") << "read-only" << QStringLiteral("書き込みが禁止されています。");
    QTest::newRow("drive pulled, its folder left behind") << "pulled" << QStringLiteral("ドライブが取り外されました。");
    QTest::newRow("list is a link off the drive") << "link" << QStringLiteral("/stick/AUTORUN.SFC はリンクのため、使用できません。");
}

// Whatever makes the save fail, accept() must show one box with the right reason, keep the dialog
// open with its edits, and write nothing in the mount folder or through the link.
void TestAutorun::editorStaysOpenWhenTheListCannotBeWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const bool pulled = kind == QLatin1String("pulled");
    const bool link = kind == QLatin1String("link");
    // The stick is a separate file system of 1 MB, so that it can be write-protected or taken away
    // as a whole. MS_RDONLY works in a single step here, since this is not a bind mount.
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m", "tmpfs",
                       kind == QLatin1String("read-only") ? MS_RDONLY : 0);
    DELIVERY_MOUNT_OR_SKIP(stick);
    const QString outside = box.write(QStringLiteral("home/notes.txt"), "precious");
    if (link)
        QVERIFY(QFile::link(outside, box.filePath(QStringLiteral("stick/AUTORUN.SFC"))));
    CAutorunEditDlg dialog(nullptr, {{box.filePath(QStringLiteral("stick")), QStringLiteral("stick"), QString(), true}});
    dialog.initialize();
    if (link) {
        // Said when the drive is read; the save below says it again.
        QCOMPARE(boxes.shown.size(), 1);
        boxes.clear();
    }
    dialog.repeatBox()->click();
    dialog.show();
    // Unmounting leaves the empty mount folder behind, and that folder is writable. A save that
    // did not notice would succeed there and put the list on the wrong disk; the check of the
    // folder's tree below would show it.
    if (pulled)
        stick.unmount();
    dialog.accept();
    QCOMPARE(boxes.ids(), QList<int>{1034});
    QVERIFY(boxes.shown.first().text.contains(QStringLiteral("AUTORUN.SFC")));
    // For the first two kinds the reason stands on a line of its own. For the link it starts with
    // the end of the file's path, whose beginning depends on the sandbox, so no line break can be
    // expected before it.
    QVERIFY2(boxes.shown.first().text.endsWith((link ? QString() : QStringLiteral("\n")) + reason),
             qPrintable(boxes.shown.first().text));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.list().repeat()); // the edits are kept for another try
    QCOMPARE(tree(box.filePath(QStringLiteral("stick"))), link ? QStringList{QStringLiteral("AUTORUN.SFC")} : QStringList());
    QCOMPARE(box.read(QStringLiteral("home/notes.txt")), QByteArray("precious"));
}

// A save that never returns must not lock the user in. The replaced saveList blocks its thread,
// while Cancel is clicked from a timer of the dialog; this can only work if the save runs outside
// the GUI thread.
void TestAutorun::stalledDriveLeavesCancelWorking()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.mkdir(QStringLiteral("one"));
    CAutorunEditDlg dialog(nullptr, {{box.filePath(QStringLiteral("one")), QStringLiteral("one"), QString(), true}});
    dialog.initialize();
    Stall stall;
    dialog.saveList = [&stall](const AutorunList &) {
        stall.hang();
        return 0;
    };
    // Queued before exec(), so that accept() runs inside the dialog's own event loop, as a real
    // click on OK would.
    QTimer::singleShot(0, &dialog, &CAutorunEditDlg::accept); // OK, on a drive that hangs
    cancelWhenStalled(&dialog, &stall);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // The hung call still refers to the local stall, so it has to be let go and waited for before
    // this function returns.
    QVERIFY(stall.release());
    // Gives anything the late save has posted to the GUI thread a chance to run. A save that was
    // abandoned must not bring up a box afterwards.
    QTest::qWait(0);
    QVERIFY(boxes.shown.isEmpty());
}

void TestAutorun::arrowButtonsBetweenTheLists_data()
{
    QTest::addColumn<bool>("smallest");
    QTest::newRow("default size") << false;
    QTest::newRow("smallest size") << true;
}

// Guards the layout: at both sizes the arrow buttons must lie inside the dialog and clear of the
// two lists, which stay side by side. The long folder name gives the scenario list a wide row.
void TestAutorun::arrowButtonsBetweenTheLists()
{
    QFETCH(bool, smallest);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.write(QStringLiteral("one/A_RATHER_LONG_FOLDER_NAME/SCENARIO.SIT"), "x");
    CAutorunEditDlg dialog(nullptr, {{box.filePath(QStringLiteral("one")), QStringLiteral("one"), QString(), true}});
    dialog.initialize();
    dialog.show();
    if (smallest)
        dialog.resize(dialog.minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The widgets may have different parents, so their rectangles are brought into the dialog's
    // coordinates before they are compared.
    const auto area = [&](QWidget *w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() != QLatin1String(">>") && button->text() != QLatin1String("<<"))
            continue;
        QVERIFY(!area(button).intersects(area(dialog.scenarioList())));
        QVERIFY(!area(button).intersects(area(dialog.autorunList())));
        QVERIFY(dialog.rect().contains(area(button)));
    }
    QVERIFY(area(dialog.scenarioList()).right() < area(dialog.autorunList()).left());
}

// Keys typed while the drive is being read were meant for the old state of the window. Let
// through, Down could select a row in the new list and Escape would close the dialog.
void TestAutorun::keysQueuedDuringTheScanAreDropped()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("one/A.SIT"), "x");
    box.write(QStringLiteral("one/B.SIT"), "x");
    CAutorunEditDlg dialog(nullptr, {{box.path() + QStringLiteral("/one"), QStringLiteral("one"), QString(), true}});
    dialog.show();
    dialog.scenarioList()->setFocus();
    // Pressed while the drive is being read: they arrive after the lists were refilled.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Escape}) {
        // Posted, not sent: the events wait in the queue until something processes it, and Qt
        // deletes them after delivery. Both the list and the dialog get them, as either could
        // react.
        QCoreApplication::postEvent(dialog.scenarioList(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(&dialog, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
    dialog.initialize();
    // Delivers whatever initialize() left in the queue, so a key that was merely delayed would do
    // its damage here, ahead of the checks.
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.scenarioList()->count(), 2);
    QVERIFY(dialog.scenarioList()->selectedItems().isEmpty());
    // Once the lists are up, the keys work again.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

// Enter and Escape would close an ordinary dialog, but this window must stay up until the program
// closes it. close() is tried as well, so ignoring the keys must not block the regular way out.
void TestAutorun::waitWindowIgnoresEnterAndEsc()
{
    CWaitDlg wait;
    wait.create();
    QVERIFY(wait.isVisible());
    QTest::keyClick(&wait, Qt::Key_Escape);
    QTest::keyClick(&wait, Qt::Key_Return);
    QVERIFY(wait.isVisible());
    wait.close();
    QVERIFY(!wait.isVisible());
}

void TestAutorun::removableDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("removable");
    QTest::newRow("partition of a removable disk") << "/dev/sdb1" << true;
    QTest::newRow("removable disk without partitions") << "/dev/sdb" << true;
    QTest::newRow("partition of a fixed disk") << "/dev/sda2" << false;
    // File systems without a disk have a plain word as their device, which has no entry under
    // class/block; the answer is then false and not an error.
    QTest::newRow("no block device") << "tmpfs" << false;
}

// Uses a made-up sysfs tree passed in as the root, so the result does not depend on the disks of
// the machine.
void TestAutorun::removableDevice()
{
    QFETCH(QString, device);
    QFETCH(bool, removable);
    testutils::Sandbox sys;
    // The kernel's layout: disks under devices/, partitions inside them, links in class/block.
    sys.write(QStringLiteral("devices/usb1/block/sdb/removable"), "1\n");
    // A partition has no removable file of its own; the flag sits one folder up, with its disk.
    // For /dev/sdb1 the link in class/block must be resolved first, because the folder above the
    // link itself is only class/block.
    sys.write(QStringLiteral("devices/usb1/block/sdb/sdb1/partition"), "1\n");
    // The file exists for fixed disks too, so its content has to be read; its presence says
    // nothing.
    sys.write(QStringLiteral("devices/ata1/block/sda/removable"), "0\n");
    sys.write(QStringLiteral("devices/ata1/block/sda/sda2/partition"), "2\n");
    sys.mkdir(QStringLiteral("class/block"));
    for (const QString &link : {QStringLiteral("usb1/block/sdb"), QStringLiteral("usb1/block/sdb/sdb1"),
                                QStringLiteral("ata1/block/sda"), QStringLiteral("ata1/block/sda/sda2")})
        QVERIFY(QFile::link(sys.filePath(QStringLiteral("devices/") + link),
                            sys.filePath(QStringLiteral("class/block/") + QFileInfo(link).fileName())));
    QCOMPARE(DriveList::isRemovableDevice(device, sys.path()), removable);
}

void TestAutorun::defaultDrive_data()
{
    QTest::addColumn<QList<bool>>("removable");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("index");
    // Both drives are removable, so index 1 can only come from the preset, which is a folder below
    // the drive and ends in a slash.
    QTest::newRow("preset drive") << QList<bool>{true, true} << QStringList{"/media/a", "/media/b"} << "/media/b/SHOW/" << 1;
    QTest::newRow("first removable") << QList<bool>{false, true} << QStringList{"/home", "/media/a"} << "" << 1;
    // With nothing removable, the first drive other than "/" is taken.
    QTest::newRow("never the system root") << QList<bool>{false, false} << QStringList{"/", "/home"} << "" << 1;
    // /srv/show lies on the system root, the only listed drive that contains it. The preset is
    // then passed over and the removable drive is chosen as if none had been given.
    QTest::newRow("a preset on the system root is not taken") << QList<bool>{false, true} << QStringList{"/", "/media/a"}
                                                               << "/srv/show" << 1;
    // -1 means that no drive is preselected; callers must not use it as an index.
    QTest::newRow("only the system root") << QList<bool>{false} << QStringList{"/"} << "" << -1;
}

void TestAutorun::defaultDrive()
{
    QFETCH(QList<bool>, removable);
    QFETCH(QStringList, roots);
    QFETCH(QString, preset);
    QFETCH(int, index);
    QList<DriveVolume> drives;
    for (int i = 0; i < roots.size(); ++i)
        drives.append({roots[i], roots[i], QString(), removable[i]});
    QCOMPARE(DriveList::defaultIndex(drives, preset), index);
}

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, or the
// program does not link.
QVX_TEST_MAIN(TestAutorun)
#include "tst_autorun.moc"
