/*
 * Qt tests for deleting scenarios from a drive, through the dialog CScenarioDeleteDlg and directly
 * through ScenarioDeleter. A test lays out a drive in a sandbox, selects rows in the dialog's
 * list, calls accept() and then compares the files left, the recorded message box ids or the
 * autorun list with what it expects. The recording boxes and the fake clock are set up before the
 * dialog, so that questions and pauses go to them. Where it matters which volume a path lies on, a
 * tmpfs or bind mount plays the drive, and the test is skipped if it cannot be mounted.
 */
#include "deliveryfixtures.h"
#include "testutils.h"

#include "scenariodeletedlg.h"
#include "scenariodeleter.h"
#include "volumeidentity.h"

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <cerrno>
#include <optional>

using namespace deliveryfixtures;

namespace {

// A drive that received three scenarios by transfer, plus a user's own file in one data
// folder and an autorun list.
void makeDrive(const testutils::Sandbox &box)
{
    // For ALPHA this gives stick/ALPHA.SIT and the data folder stick/ALPHA, tied together by the
    // name without its extension. The fourth scenario, written further down in small letters,
    // brings in the extension .sit.
    for (const QString &name : {QStringLiteral("ALPHA"), QStringLiteral("BETA"), QStringLiteral("GAMMA")}) {
        box.write(QStringLiteral("stick/%1.SIT").arg(name), "[Project]\n");
        box.write(QStringLiteral("stick/%1/DCSD0000.JPG").arg(name), "picture");
        box.write(QStringLiteral("stick/%1/SUBD0001/SLIDE001.JPG").arg(name), "slide");
    }
    box.write(QStringLiteral("stick/lower.sit"), "[Project]\n");
    box.write(QStringLiteral("stick/lower/DCSD0000.JPG"), "picture");
    box.write(QStringLiteral("stick/BETA/NOTES.TXT"), "user's notes");
    box.write(QStringLiteral("stick/AUTORUN.SFC"), "[Autorun]\nALPHA.SIT\nBETA.SIT\n");
}

// Sets the whole selection: a row whose text is not in names is deselected, so an empty list
// leaves nothing chosen. Names are compared in full with their letter case, and a name that is not
// listed is passed over silently.
void select(QListWidget *list, const QStringList &names)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSelected(names.contains(list->item(row)->text()));
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data, which fills a table, and runs the
// test once per row. If a test is renamed, its _data slot must follow, or QFETCH finds no table.
class TestScenarioDelete : public QObject
{
    Q_OBJECT

private slots:
    void deletesTheSelectedScenarios_data();
    void deletesTheSelectedScenarios();
    void actsOnTheListedFolderOnly();
    void neverLeavesTheDrive_data();
    void neverLeavesTheDrive();
    void undeletableScenarioKeepsTheDialogOpen();
    void pulledDriveDeletesNothing();
    void stalledDriveLeavesCancelWorking();
    void deletedScenarioLeavesTheAutorunList_data();
    void deletedScenarioLeavesTheAutorunList();
};

void TestScenarioDelete::deletesTheSelectedScenarios_data()
{
    // List comparison depends on order, so the column left is written sorted, capitals before
    // small letters: lower.sit comes after the files of GAMMA. The column ids holds the message
    // boxes in the order they appear.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("left");

    const QStringList all = {"ALPHA.SIT", "ALPHA/DCSD0000.JPG", "ALPHA/SUBD0001/SLIDE001.JPG", "AUTORUN.SFC",
                             "BETA.SIT", "BETA/DCSD0000.JPG", "BETA/NOTES.TXT", "BETA/SUBD0001/SLIDE001.JPG",
                             "GAMMA.SIT", "GAMMA/DCSD0000.JPG", "GAMMA/SUBD0001/SLIDE001.JPG",
                             "lower.sit", "lower/DCSD0000.JPG"};
    QTest::newRow("two of four, a user's file stays")
        << "stick" << QStringList{"BETA.SIT", "lower.sit"} << QMessageBox::Ok << QList<int>{1001}
        << QStringList{"ALPHA.SIT", "ALPHA/DCSD0000.JPG", "ALPHA/SUBD0001/SLIDE001.JPG", "AUTORUN.SFC",
                       "BETA/NOTES.TXT", "GAMMA.SIT", "GAMMA/DCSD0000.JPG", "GAMMA/SUBD0001/SLIDE001.JPG"};
    QTest::newRow("folder typed with a trailing slash") << "stick/" << QStringList{"GAMMA.SIT"} << QMessageBox::Ok
        << QList<int>{1001}
        << QStringList{"ALPHA.SIT", "ALPHA/DCSD0000.JPG", "ALPHA/SUBD0001/SLIDE001.JPG", "AUTORUN.SFC",
                       "BETA.SIT", "BETA/DCSD0000.JPG", "BETA/NOTES.TXT", "BETA/SUBD0001/SLIDE001.JPG",
                       "lower.sit", "lower/DCSD0000.JPG"};
    // This row and the next leave all files in place but differ in ids: a Cancel comes after
    // question 1001, while an empty selection asks nothing and the queued Ok goes unused.
    QTest::newRow("cancel at the question") << "stick" << QStringList{"ALPHA.SIT"} << QMessageBox::Cancel
                                            << QList<int>{1001} << all;
    QTest::newRow("nothing selected: no question") << "stick" << QStringList{} << QMessageBox::Ok << QList<int>{} << all;
}

void TestScenarioDelete::deletesTheSelectedScenarios()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, selected);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, left);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    boxes.answers << answer;
    makeDrive(box);

    CScenarioDeleteDlg dialog;
    dialog.show();
    dialog.folderEdit()->setText(box.filePath(typed));
    // The list is full as soon as setText() returns, with no event loop run in between. It holds
    // the three scenarios in capitals and lower.sit, but not AUTORUN.SFC.
    QCOMPARE(dialog.scenarioList()->count(), 4);
    QCOMPARE(dialog.scenarioList()->item(0)->text(), QStringLiteral("ALPHA.SIT"));
    select(dialog.scenarioList(), selected);
    dialog.accept();
    QCOMPARE(boxes.ids(), ids);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(tree(box.filePath(QStringLiteral("stick"))), left);
    // The fake clock adds up the pauses, 500 for each deleted scenario, so two selected scenarios
    // give 1000.
    if (answer == QMessageBox::Ok && !selected.isEmpty())
        QCOMPARE(clock.totalWaited(), 500 * selected.size());
}

void TestScenarioDelete::actsOnTheListedFolderOnly()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    makeDrive(box);
    // Another folder with a scenario of the same name, reached by typing on.
    box.write(QStringLiteral("stick/sub/BETA.SIT"), "[Project]\n");
    box.write(QStringLiteral("stick/sub/BETA/DCSD0000.JPG"), "picture");

    CScenarioDeleteDlg dialog;
    dialog.folderEdit()->setText(box.filePath(QStringLiteral("stick")));
    select(dialog.scenarioList(), {QStringLiteral("BETA.SIT")});
    // The user goes on typing a path that does not exist: the list, and its folder, stay.
    dialog.folderEdit()->setText(box.filePath(QStringLiteral("stick/sub/nothing")));
    QCOMPARE(dialog.listedFolder(), box.filePath(QStringLiteral("stick")));
    dialog.accept();
    QVERIFY(!QFile::exists(box.filePath(QStringLiteral("stick/BETA.SIT"))));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("stick/sub/BETA.SIT"))));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("stick/sub/BETA/DCSD0000.JPG"))));
}

void TestScenarioDelete::neverLeavesTheDrive_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("data folder is a link") << "data link";
    QTest::newRow("animation folder is a link") << "animation link";
    QTest::newRow("autorun list is a link") << "autorun link";
    QTest::newRow("another volume mounted on the animation folder") << "animation mount";
    QTest::newRow("a folder bind-mounted on the data folder") << "data bind";
}

// Links and mount points on a drive lead to files that are none of the drive's: deleting a
// scenario removes the scenario file and what lies on the drive itself, and never a file
// they lead to. An autorun list that is a link is left as it is, and the user is told.
void TestScenarioDelete::neverLeavesTheDrive()
{
    QFETCH(QString, layout);
    testutils::Sandbox box;
    testutils::FakeClock clock;
    // The autorun list lies at the root of the drive's volume.
    std::optional<ScratchMount> drive;
    // The mount comes before any file is written: a volume mounted later would cover the files
    // already in stick and put them out of reach by that path.
    if (layout == QLatin1String("autorun link")) {
        drive.emplace(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m");
        DELIVERY_MOUNT_OR_SKIP(*drive);
    }
    box.write(QStringLiteral("stick/SHOW.SIT"), "[Project]\n");
    box.write(QStringLiteral("stick/SHOW/DCSD0001.JPG"), "on the drive");
    box.write(QStringLiteral("work/SHOW/DCSD0000.JPG"), "the user's working copy");
    box.write(QStringLiteral("work/SHOW/SUBD0001/SLIDE001.JPG"), "the user's working copy");
    box.write(QStringLiteral("work/list.sfc"), "[Autorun]\nSHOW.SIT\n");
    const QString stick = box.filePath(QStringLiteral("stick"));
    const QString work = box.filePath(QStringLiteral("work"));
    std::optional<ScratchMount> mount;
    if (layout == QLatin1String("data link")) {
        QDir(box.filePath(QStringLiteral("stick/SHOW"))).removeRecursively();
        QVERIFY(QFile::link(box.filePath(QStringLiteral("work/SHOW")), box.filePath(QStringLiteral("stick/SHOW"))));
    } else if (layout == QLatin1String("animation link")) {
        QVERIFY(QFile::link(box.filePath(QStringLiteral("work/SHOW/SUBD0001")),
                            box.filePath(QStringLiteral("stick/SHOW/SUBD0001"))));
    } else if (layout == QLatin1String("autorun link")) {
        QVERIFY(QFile::link(box.filePath(QStringLiteral("work/list.sfc")), box.filePath(QStringLiteral("stick/AUTORUN.SFC"))));
    } else if (layout == QLatin1String("animation mount")) {
        mount.emplace(box.filePath(QStringLiteral("stick/SHOW/SUBD0001")), "tmpfs", "size=1m");
        DELIVERY_MOUNT_OR_SKIP(*mount);
        box.write(QStringLiteral("stick/SHOW/SUBD0001/SLIDE001.JPG"), "on another volume");
    } else {
        // A bind mount shows a folder at a second path without changing its device number. A check
        // that compares device numbers alone would see no border between the drive and work/SHOW
        // if both lie on one file system, and would go on to the user's files.
        mount.emplace(box.filePath(QStringLiteral("stick/SHOW")), QByteArray(), QByteArray(),
                      QFile::encodeName(box.filePath(QStringLiteral("work/SHOW"))), MS_BIND);
        DELIVERY_MOUNT_OR_SKIP(*mount);
    }
    const QStringList before = tree(work);
    const QStringList mounted = mount ? tree(box.filePath(QStringLiteral("stick/SHOW/SUBD0001"))) : QStringList();

    const ScenarioDeleter::Outcome outcome =
        ScenarioDeleter::remove(stick, {QStringLiteral("SHOW.SIT")}, VolumeIdentity::of(stick));
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.deleted, 1);
    QVERIFY(!QFileInfo::exists(box.filePath(QStringLiteral("stick/SHOW.SIT"))));
    QCOMPARE(tree(work), before);
    QCOMPARE(box.read(QStringLiteral("work/SHOW/DCSD0000.JPG")), QByteArray("the user's working copy"));
    QCOMPARE(box.read(QStringLiteral("work/list.sfc")), QByteArray("[Autorun]\nSHOW.SIT\n"));
    if (layout == QLatin1String("animation mount")) {
        QCOMPARE(tree(box.filePath(QStringLiteral("stick/SHOW/SUBD0001"))), mounted);
        QCOMPARE(box.read(QStringLiteral("stick/SHOW/SUBD0001/SLIDE001.JPG")), QByteArray("on another volume"));
    }
    // A list that is a link does not fail the deletion: ok stays true, and the link is reported
    // separately, with ELOOP, the system's error for a link that may not be followed, and the path
    // for the message.
    if (layout == QLatin1String("autorun link")) {
        QCOMPARE(outcome.autorunError, ELOOP);
        QCOMPARE(outcome.autorunPath, box.filePath(QStringLiteral("stick/AUTORUN.SFC")));
    } else {
        QVERIFY(outcome.autorunPath.isEmpty());
    }
}

void TestScenarioDelete::undeletableScenarioKeepsTheDialogOpen()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    makeDrive(box);
    // The same drive, write-protected.
    ScratchMount locked(box.filePath(QStringLiteral("locked")), QByteArray(), QByteArray(),
                        QFile::encodeName(box.filePath(QStringLiteral("stick"))), MS_BIND);
    DELIVERY_MOUNT_OR_SKIP(locked);
    // MS_REMOUNT together with MS_BIND changes the flags of this one mount, so the same files stay
    // writable under stick while locked refuses writes.
    ScratchMount readOnly(box.filePath(QStringLiteral("locked")), QByteArray(), QByteArray(), "none",
                          MS_BIND | MS_REMOUNT | MS_RDONLY);
    DELIVERY_MOUNT_OR_SKIP(readOnly);

    CScenarioDeleteDlg dialog;
    dialog.show();
    dialog.folderEdit()->setText(box.filePath(QStringLiteral("locked")));
    select(dialog.scenarioList(), {QStringLiteral("ALPHA.SIT"), QStringLiteral("BETA.SIT")});
    dialog.accept();
    // Two scenarios are selected but one error box follows the question: the work ends at the
    // first failure, and the box names ALPHA.SIT. BETA is not touched.
    QCOMPARE(boxes.ids(), (QList<int>{1001, 63201}));
    QVERIFY(boxes.shown.last().text.contains(QStringLiteral("ALPHA.SIT")));
    QVERIFY(boxes.shown.last().text.endsWith(QStringLiteral("\n書き込みが禁止されています。")));
    QVERIFY(dialog.isVisible());
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("stick/BETA/DCSD0000.JPG"))));
}

// After the pull, the path and the file names still match what the dialog listed, so the refusal
// can rest only on the identity of the volume, taken while the stick was mounted.
void TestScenarioDelete::pulledDriveDeletesNothing()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m");
    DELIVERY_MOUNT_OR_SKIP(stick);
    makeDrive(box);
    CScenarioDeleteDlg dialog(nullptr, {});
    dialog.show();
    dialog.folderEdit()->setText(box.filePath(QStringLiteral("stick")));
    select(dialog.scenarioList(), {QStringLiteral("ALPHA.SIT")});
    // The stick is pulled; the folder left behind happens to hold files of the same names.
    stick.unmount();
    makeDrive(box);
    const QStringList before = tree(box.filePath(QStringLiteral("stick")));
    dialog.accept();
    QCOMPARE(boxes.ids(), (QList<int>{1001, 63201}));
    QVERIFY2(boxes.shown.last().text.endsWith(QStringLiteral("\nドライブが取り外されました。")),
             qPrintable(boxes.shown.last().text));
    QVERIFY(dialog.isVisible());
    QCOMPARE(tree(box.filePath(QStringLiteral("stick"))), before);
}

void TestScenarioDelete::stalledDriveLeavesCancelWorking()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    makeDrive(box);
    CScenarioDeleteDlg dialog(nullptr, {});
    Stall stall;
    // Replaces the real deletion by one that blocks until released. Cancel can work meanwhile only
    // if the dialog runs this call off the GUI thread. The lambda holds stall by reference, so the
    // test has to release it before stall goes out of scope.
    dialog.removeScenarios = [&stall](const QString &, const QStringList &, const VolumeIdentity &) {
        stall.hang();
        return ScenarioDeleter::Outcome{};
    };
    dialog.folderEdit()->setText(box.filePath(QStringLiteral("stick")));
    select(dialog.scenarioList(), {QStringLiteral("ALPHA.SIT")});
    QTimer::singleShot(0, &dialog, &CScenarioDeleteDlg::accept); // OK, on a drive that hangs
    cancelWhenStalled(&dialog, &stall);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(boxes.ids(), QList<int>{1001});
    QVERIFY(stall.release());
    // Lets queued events run, so that a late result could arrive. The one question stays the only
    // box: an outcome that comes in after Cancel is dropped.
    QTest::qWait(0);
    QCOMPARE(boxes.ids(), QList<int>{1001});
}

void TestScenarioDelete::deletedScenarioLeavesTheAutorunList_data()
{
    QTest::addColumn<QString>("folder"); // below the drive's root
    QTest::addColumn<QByteArray>("autorun");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("at the root, repeat kept")
        << "" << QByteArray("[Autorun]\nALPHA.SIT\nBETA.SIT\nREPEAT\n") << QByteArray("[Autorun]\nBETA.SIT\nREPEAT\n");
    // Entries are paths from the root of the drive, matched without regard to letter case:
    // SHOWS/alpha.sit stands for the deleted SHOWS/ALPHA.SIT. The bare ALPHA.SIT means a scenario
    // at the root and stays, although the file name is the same.
    QTest::newRow("in a folder, named in lower case")
        << "SHOWS" << QByteArray("[Autorun]\nSHOWS/alpha.sit\nALPHA.SIT\n") << QByteArray("[Autorun]\nALPHA.SIT\n");
    QTest::newRow("not listed: the file is left as it was")
        << "" << QByteArray("[Autorun]\r\nBETA.SIT\r\n") << QByteArray("[Autorun]\r\nBETA.SIT\r\n");
}

void TestScenarioDelete::deletedScenarioLeavesTheAutorunList()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, autorun);
    QFETCH(QByteArray, after);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m");
    DELIVERY_MOUNT_OR_SKIP(stick);
    // With an empty folder, filePath() returns the directory's own path and the scenario lies at
    // the root. With SHOWS it lies one level down, while the autorun list stays at the root.
    const QString where = QDir(box.filePath(QStringLiteral("stick"))).filePath(folder);
    writeFile(QDir(where).filePath(QStringLiteral("ALPHA.SIT")), "[Project]\n");
    writeFile(QDir(where).filePath(QStringLiteral("ALPHA/DCSD0000.JPG")), "picture");
    writeFile(box.filePath(QStringLiteral("stick/AUTORUN.SFC")), autorun);

    CScenarioDeleteDlg dialog(nullptr, {});
    dialog.folderEdit()->setText(where);
    select(dialog.scenarioList(), {QStringLiteral("ALPHA.SIT")});
    dialog.accept();
    QCOMPARE(boxes.ids(), QList<int>{1001});
    QVERIFY(!QFile::exists(QDir(where).filePath(QStringLiteral("ALPHA.SIT"))));
    QCOMPARE(box.read(QStringLiteral("stick/AUTORUN.SFC")), after);
}

QVX_TEST_MAIN(TestScenarioDelete)
#include "tst_scenariodelete.moc"
