/*
 * Qt tests for copying a scenario to a drive: which files a transfer takes, when it refuses, what
 * a failure leaves behind and how the windows around it behave. The core tests build a
 * TransferEngine on a sandbox scenario, call prepare(), which checks, asks and lists the files,
 * and after its success call copyNext() until it no longer returns More. Other tests drive the
 * progress and destination windows with a timer from inside their event loop, or run the whole
 * flow without windows. Failures are brought about by hooks on the engine, links and small mounted
 * volumes.
 */
#include "deliveryfixtures.h"
#include "testutils.h"

#include "drivefield.h"
#include "durablefiles.h"
#include "scenariocompleteness.h"
#include "transferdestdlg.h"
#include "transferengine.h"
#include "transferflow.h"
#include "transferprogressdlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QSemaphore>
#include <QSettings>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

using namespace deliveryfixtures;

namespace {

// Cuts the folder and one separator off each path: with the folder /tmp/a, /tmp/a/SHOW.SIT loses 7
// characters and leaves SHOW.SIT. The folder must therefore come without a trailing slash. Sorting
// makes the result independent of the order in which the engine copies.
QStringList copiedRelative(const TransferEngine &engine, const QString &scenarioFolder)
{
    QStringList rel;
    for (const QString &file : engine.files())
        rel << file.mid(scenarioFolder.size() + 1);
    rel.sort();
    return rel;
}

// Needs a prepared engine. The call that copies the last file returns Finished itself, so a
// transfer of nine files takes nine calls, eight of them answering More. A failure ends the loop
// at once.
TransferEngine::Step runToEnd(TransferEngine &engine)
{
    TransferEngine::Step step;
    do {
        step = engine.copyNext();
    } while (step == TransferEngine::Step::More);
    return step;
}

// Plays the owner of the scenario for the flow test: it hands out a fixed folder and fixed
// references, and counts how often it is asked to save or to drop files. The two flags make the
// save or the collecting fail.
class FakeSource : public TransferSource
{
public:
    QString folder;
    ReferencedFiles refs;
    bool saveOk = true;
    bool collectOk = true;
    int saves = 0;
    int drops = 0;
    QString dataFolder() const override { return folder; }
    bool saveFirst() override
    {
        ++saves;
        return saveOk;
    }
    void dropMissingFiles() override { ++drops; }
    // The list is filled even when the answer is false, so a flow that ignored the return value
    // would copy the files and fail the test.
    bool collectReferencedFiles(ReferencedFiles *files) override
    {
        *files = refs;
        return collectOk;
    }
};

// Runs the real TransferFlow with its three window steps replaced: the destination is preset, the
// copy runs straight through in the calling thread, and a request to edit the autorun list is
// recorded together with its folder.
class WindowlessFlow : public TransferFlow
{
public:
    using TransferFlow::TransferFlow;
    QString destination;
    QStringList autorunOpenedOn;

protected:
    QString chooseDestination(const QString &) override { return destination; }
    CTransferProgressDlg::Result copy(TransferEngine &engine) override
    {
        // A refusal by prepare() is kept apart from a failure during the copy, because they are
        // different results for the flow.
        if (!engine.prepare())
            return CTransferProgressDlg::Result::Refused;
        return runToEnd(engine) == TransferEngine::Step::Finished ? CTransferProgressDlg::Result::Copied
                                                                  : CTransferProgressDlg::Result::Failed;
    }
    void editAutorun(const QString &dest) override { autorunOpenedOn << dest; }
};

} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void completeness_data();
    void completeness();
    void copiesExactlyTheReferencedFiles();
    void missingReferenceStops_data();
    void missingReferenceStops();
    void scenarioLimit_data();
    void scenarioLimit();
    void replaceQuestion_data();
    void replaceQuestion();
    void overlapIsRefused_data();
    void overlapIsRefused();
    void bindMountedSourceIsRefused();
    void linkOnTheDriveIsNeverFollowed_data();
    void linkOnTheDriveIsNeverFollowed();
    void linksInTheSourceAreNotCopied_data();
    void linksInTheSourceAreNotCopied();
    void killedTransferListsNoHalfScenario_data();
    void killedTransferListsNoHalfScenario();
    void killedTransferProcess_data();
    void killedTransferProcess();
    void replaceCountsTheBytesFirst_data();
    void replaceCountsTheBytesFirst();
    void diskFullRemovesPartialCopy();
    void readOnlyDestination_data();
    void readOnlyDestination();
    void pulledDriveStopsTheCopy_data();
    void pulledDriveStopsTheCopy();
    void stalledDriveCancelsAtOnce();
    void copyKeepsEveryByte_data();
    void copyKeepsEveryByte();
    void driveThatDoesNotAnswer_data();
    void driveThatDoesNotAnswer();
    void destinationStillToBeMade_data();
    void destinationStillToBeMade();
    void percentAfterEachCopy_data();
    void percentAfterEachCopy();
    void copyNeverWritesThroughALink();
    void cancelKeepsWhatWasCopied();
    void destinationDialog_data();
    void destinationDialog();
    void driveFieldOpensOnADrive_data();
    void driveFieldOpensOnADrive();
    void destinationDialogRefusesAnIncompleteScenario();
    void flow_data();
    void flow();
};

void TestTransfer::completeness_data()
{
    QTest::addColumn<QString>("remove");      // file of the data folder removed before the check
    QTest::addColumn<QByteArray>("rows");     // data rows replacing the fixture's, "" keeps them
    QTest::addColumn<QByteArray>("music");    // music line, "" keeps the fixture's
    QTest::addColumn<bool>("complete");

    QTest::newRow("every file present") << "" << QByteArray() << QByteArray() << true;
    // The rows consist of nothing but the closing tag, so the scenario has no cells. An empty
    // scenario counts as complete.
    QTest::newRow("no cells") << "" << QByteArray("[/Data]\n") << QByteArray() << true;
    QTest::newRow("music OFF needs no file") << "DCSD0003.WAV" << QByteArray() << QByteArray("BG_MUSIC=OFF\n") << true;
    QTest::newRow("music file missing") << "DCSD0003.WAV" << QByteArray() << QByteArray() << false;
    QTest::newRow("music line ended by CR LF") << "" << QByteArray() << QByteArray("BG_MUSIC=DCSD0003.WAV\r\n") << true;
    // The removed file has to exist in the fixture, since the test verifies the removal. That
    // makes this row a real contrast to the next: a movie does without its thumbnail, a picture
    // does not.
    QTest::newRow("movie needs no thumbnail") << "DCSD0001.JPS" << QByteArray() << QByteArray() << true;
    QTest::newRow("picture thumbnail missing") << "DCSD0000.JPS" << QByteArray() << QByteArray() << false;
    // The first row, the movie, is in order, and only the second names a picture that does not
    // exist. A check that stopped after the first cell would pass this scenario.
    QTest::newRow("second row names a missing picture")
        << "" << QByteArray("DCSD0001.MPG,1\nDCSD0007.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     \n[/Data]\n")
        << QByteArray() << false;
    QTest::newRow("animation thumbnail missing") << "SUBD0002.JPS" << QByteArray() << QByteArray() << false;
    QTest::newRow("animation picture missing") << "SUBD0002/SHAPE001.JPG" << QByteArray() << QByteArray() << false;
    // SHOW.SIT does exist one level above the data folder, so a plain test for existence would
    // accept the name. The answer must be false because the path leaves the folder.
    QTest::newRow("name that leaves the data folder")
        << "" << QByteArray("../SHOW.SIT,DCSD0000.JPS,1,AUTO,0030,NONE     \n[/Data]\n") << QByteArray() << false;
    // The cell names the picture in small letters while the fixture stores it in capitals. On a
    // file system that tells them apart, the check has to look the name up without regard to
    // letter case.
    QTest::newRow("file stored in lower case") << "" << QByteArray("dcsd0000.jpg,DCSD0000.JPS,1,AUTO,0030,NONE     \n[/Data]\n")
                                               << QByteArray() << true;
}

void TestTransfer::completeness()
{
    QFETCH(QString, remove);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, music);
    QFETCH(bool, complete);
    testutils::Sandbox box;
    const Scenario s = Scenario::make(box.path());
    if (!remove.isEmpty())
        QVERIFY(QFile::remove(s.data(remove)));
    QByteArray sit = readFile(s.sit());
    // Replaces the whole line including its newline: with the key at 40 and the newline at 60, 60
    // - 40 + 1 = 21 bytes go. The replacement must bring its own line end, or the next line would
    // be joined to it.
    if (!music.isEmpty()) {
        const qsizetype at = sit.indexOf("BG_MUSIC=");
        sit.replace(at, sit.indexOf('\n', at) - at + 1, music);
    }
    // Keeps everything up to and including the 7 bytes of the opening tag and its newline, and
    // drops the rest of the file. The rows given in the table therefore have to carry the closing
    // tag themselves.
    if (!rows.isEmpty())
        sit = sit.left(sit.indexOf("[Data]\n") + 7) + rows;
    writeFile(s.sit(), sit);
    QCOMPARE(ScenarioCompleteness::check(s.dataFolder), complete);
}

void TestTransfer::copiesExactlyTheReferencedFiles()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    // Beside the scenario: another scenario's file (lower-case extension) and a note.
    writeFile(QDir(s.scenarioFolder).filePath(QStringLiteral("OTHER.sit")), "other");
    writeFile(QDir(s.scenarioFolder).filePath(QStringLiteral("NOTES.TXT")), "notes");
    // In the data folder: a backup, a user's file, an unreferenced folder, and in the
    // referenced animation folder an extra picture and a deeper folder.
    writeFile(s.data(QStringLiteral("SUBD0002.RV_")), "backup");
    writeFile(s.data(QStringLiteral("USER.TXT")), "user");
    writeFile(s.data(QStringLiteral("SUBD0009/SLIDE001.JPG")), "stale");
    writeFile(s.data(QStringLiteral("SUBD0002/EXTRA.JPG")), "extra");
    writeFile(s.data(QStringLiteral("SUBD0002/DEEP/X.JPG")), "deep");
    // Links are never followed: one back up to the data folder, and two that point at each other.
    QVERIFY(QFile::link(s.dataFolder, s.data(QStringLiteral("SUBD0002/UP"))));
    QVERIFY(QFile::link(s.data(QStringLiteral("SUBD0002/LOOPB")), s.data(QStringLiteral("SUBD0002/LOOPA"))));
    QVERIFY(QFile::link(s.data(QStringLiteral("SUBD0002/LOOPA")), s.data(QStringLiteral("SUBD0002/LOOPB"))));
    // A medium stored in another letter case than the cell names it still goes.
    QVERIFY(QFile::rename(s.data(QStringLiteral("DCSD0000.JPS")), s.data(QStringLiteral("dcsd0000.jps"))));
    ReferencedFiles refs = s.references();
    // The backup is put among the references on purpose and is still absent from the expected
    // list: being referenced is not enough to get a file of this kind copied.
    refs.files << s.data(QStringLiteral("SUBD0002.RV_"));
    const QString dest = box.mkdir(QStringLiteral("stick"));

    // The destination is given with a trailing slash here and without one in other tests; both
    // forms have to lead to the same paths.
    TransferEngine engine(s.dataFolder, dest + QLatin1Char('/'), refs);
    QVERIFY(engine.prepare());
    // OTHER.sit goes along although nothing refers to it, while NOTES.TXT beside it does not. From
    // the referenced animation folder the unreferenced EXTRA.JPG is taken too, but not the deeper
    // folder or the links. The list is sorted with capitals first, which puts dcsd0000.jps last.
    const QStringList expected = {
        QStringLiteral("OTHER.sit"),
        QStringLiteral("SHOW.SIT"),
        QStringLiteral("SHOW/DCSD0000.JPG"),
        QStringLiteral("SHOW/DCSD0001.MPG"),
        QStringLiteral("SHOW/DCSD0003.WAV"),
        QStringLiteral("SHOW/SUBD0002.JPS"),
        QStringLiteral("SHOW/SUBD0002.RVX"),
        QStringLiteral("SHOW/SUBD0002/EXTRA.JPG"),
        QStringLiteral("SHOW/SUBD0002/SHAPE001.JPG"),
        QStringLiteral("SHOW/SUBD0002/SLIDE001.JPG"),
        QStringLiteral("SHOW/dcsd0000.jps"),
    };
    QCOMPARE(copiedRelative(engine, s.scenarioFolder), expected);
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Finished);
    QCOMPARE(engine.copiedCount(), expected.size());
    QCOMPARE(tree(dest), expected);
    for (const QString &rel : expected)
        QCOMPARE(readFile(QDir(dest).filePath(rel)), readFile(QDir(s.scenarioFolder).filePath(rel)));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(clock.totalWaited(), 2000); // the pause before a first transfer, on the fake clock
}

void TestTransfer::missingReferenceStops_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("createIt");
    QTest::addColumn<bool>("oldCopy");
    QTest::newRow("referenced picture no longer on disk") << "DCSD0042.JPG" << false << false;
    // The file is created and does exist, but its folder SUBD0005 is not among the referenced
    // folders. The transfer has to stop all the same, rather than leave the file out without a
    // word.
    QTest::newRow("referenced file in a folder not listed as referenced") << "SUBD0005/SLIDE001.JPG" << true << false;
    QTest::newRow("thumbnail name without its movie") << "DCSD0042.MPS" << false << false;
    QTest::newRow("older copy on the drive stays whole") << "DCSD0042.JPG" << false << true;
}

void TestTransfer::missingReferenceStops()
{
    QFETCH(QString, reference);
    QFETCH(bool, createIt);
    QFETCH(bool, oldCopy);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    if (createIt)
        writeFile(s.data(reference), "x");
    ReferencedFiles refs = s.references();
    refs.files << s.data(reference);
    const QString dest = box.mkdir(QStringLiteral("stick"));
    // The queued Ok makes an early replace question visible twice over: it would add its id to the
    // recorded boxes, and the transfer would go on to replace the old copy.
    if (oldCopy) {
        writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
        writeFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG")), "old picture");
        boxes.answers << QMessageBox::Ok; // "replace", were it asked
    }
    const QStringList before = tree(dest);

    TransferEngine engine(s.dataFolder, dest, refs);
    // One refusal box that names the file is all the user sees. The tree comparison also shows
    // that no folder for the scenario was begun on the drive.
    QVERIFY(!engine.prepare());
    // Refused before the replace question: nothing on the drive has changed.
    QCOMPARE(boxes.ids(), QList<int>{61449});
    QVERIFY(boxes.shown.first().text.contains(reference));
    QCOMPARE(tree(dest), before);
    if (oldCopy)
        QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))), QByteArray("old picture"));
}

void TestTransfer::scenarioLimit_data()
{
    QTest::addColumn<int>("others");
    QTest::addColumn<bool>("oldCopy");
    QTest::addColumn<bool>("accepted");
    // The limit goes by the scenario files already on the drive: 254 leave room for one more, 255
    // do not. The third row has 254 others plus the old SHOW.SIT, which makes 255, and is refused
    // although replacing that file would not raise the number.
    QTest::newRow("254 scenario files") << 254 << false << true;
    QTest::newRow("255 scenario files") << 255 << false << false;
    QTest::newRow("255 with the one to be replaced") << 254 << true << false;
}

void TestTransfer::scenarioLimit()
{
    QFETCH(int, others);
    QFETCH(bool, oldCopy);
    QFETCH(bool, accepted);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString dest = box.mkdir(QStringLiteral("stick"));
    // Even numbers get .sit and odd ones .SIT, as in S0000.sit and S0001.SIT. A count that knew
    // just one spelling would find about half of them and never reach the limit.
    for (int i = 0; i < others; ++i)
        writeFile(QDir(dest).filePath(QStringLiteral("S%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 2 ? "SIT" : "sit")), "x");
    if (oldCopy) {
        writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
        writeFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG")), "old picture");
    }

    TransferEngine engine(s.dataFolder, dest, s.references());
    QCOMPARE(engine.prepare(), accepted);
    if (accepted) {
        QVERIFY(boxes.ids().isEmpty());
        return;
    }
    // Refused before the replace question: the old copy is untouched.
    QCOMPARE(boxes.ids(), QList<int>{1044});
    if (oldCopy)
        QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))), QByteArray("old picture"));
}

void TestTransfer::replaceQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("replace") << int(QMessageBox::Ok);
    QTest::newRow("keep the old copy") << int(QMessageBox::Cancel);
}

void TestTransfer::replaceQuestion()
{
    QFETCH(int, answer);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString dest = box.mkdir(QStringLiteral("stick"));
    writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
    writeFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0099.JPG")), "stale picture");
    writeFile(QDir(dest).filePath(QStringLiteral("SHOW/USER.TXT")), "user's file");
    boxes.answers << QMessageBox::StandardButton(answer);

    TransferEngine engine(s.dataFolder, dest, s.references());
    // The answer is stored because prepare() asks the user; calling it again for the second check
    // would ask again.
    const bool prepared = engine.prepare();
    QCOMPARE(boxes.ids(), QList<int>{1000});
    QVERIFY(boxes.shown.first().text.contains(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))));
    // The pause of 2000 before a first transfer does not occur when the drive already holds the
    // scenario.
    QCOMPARE(clock.totalWaited(), 0);
    if (answer == QMessageBox::Cancel) {
        QVERIFY(!prepared);
        QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), QByteArray("old"));
        QVERIFY(QFile::exists(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0099.JPG"))));
        return;
    }
    QVERIFY(prepared);
    // What became of the old copy is checked after the run, since its files may stay until the new
    // copy is complete. The stale picture has to be gone by then, while USER.TXT, which no
    // scenario owns, has to remain.
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Finished);
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), readFile(s.sit()));
    QVERIFY(!QFile::exists(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0099.JPG"))));
    QVERIFY(QFile::exists(QDir(dest).filePath(QStringLiteral("SHOW/USER.TXT"))));
}

void TestTransfer::overlapIsRefused_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("destination is the scenario folder") << "same";
    QTest::newRow("destination inside the data folder") << "inside";
    QTest::newRow("destination holds the scenario folder under the scenario's name") << "parent";
    QTest::newRow("destination is a link to the scenario folder") << "link";
    QTest::newRow("target data folder is a link to the source data folder") << "target link";
    QTest::newRow("scenario folder inside the target data folder") << "source inside target";
    QTest::newRow("target data folder is a link to another folder") << "target link elsewhere";
}

void TestTransfer::overlapIsRefused()
{
    QFETCH(QString, layout);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    boxes.defaultAnswer = QMessageBox::Ok; // a replace question, if asked, would be answered yes

    Scenario s;
    QString dest;
    // The target data folder would be stick/SHOW, and the whole source is made inside it. The old
    // SHOW.SIT makes this look like an ordinary replacement, whose clean-up of the old data folder
    // would reach the files being copied.
    if (layout == QLatin1String("source inside target")) {
        dest = box.mkdir(QStringLiteral("stick"));
        s = Scenario::make(QDir(dest).filePath(QStringLiteral("SHOW")));
        writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
    } else {
        s = Scenario::make(box.path());
        // The trailing slash makes the destination differ from the scenario folder as text. The
        // engine has to recognise the same folder under both spellings.
        if (layout == QLatin1String("same")) {
            dest = s.scenarioFolder + QLatin1Char('/');
        } else if (layout == QLatin1String("parent")) {
            dest = box.path();
            writeFile(box.filePath(QStringLiteral("SHOW.SIT")), "old");
        } else if (layout == QLatin1String("inside")) {
            dest = s.data(QStringLiteral("SUBD0002"));
        } else if (layout == QLatin1String("link")) {
            dest = box.filePath(QStringLiteral("stick"));
            QVERIFY(QFile::link(s.scenarioFolder, dest));
        } else if (layout == QLatin1String("target link elsewhere")) {
            // This link leads away from the source, so nothing overlaps. It is refused
            // nevertheless: replacing the old scenario through it would delete and write files in
            // a folder that is not the drive's.
            dest = box.mkdir(QStringLiteral("stick"));
            writeFile(box.filePath(QStringLiteral("elsewhere/DCSD0000.JPG")), "theirs");
            QVERIFY(QFile::link(box.filePath(QStringLiteral("elsewhere")), QDir(dest).filePath(QStringLiteral("SHOW"))));
            writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
        } else {
            dest = box.mkdir(QStringLiteral("stick"));
            QVERIFY(QFile::link(s.dataFolder, QDir(dest).filePath(QStringLiteral("SHOW"))));
            writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
        }
    }
    const QStringList before = tree(s.scenarioFolder);
    const QByteArray sit = readFile(s.sit());

    // Only the last layout fills this folder. For the others the comparison at the end has nothing
    // to find.
    const QStringList elsewhere = tree(box.filePath(QStringLiteral("elsewhere")));

    TransferEngine engine(s.dataFolder, dest, s.references());
    QVERIFY(!engine.prepare());
    // No box appears: prepare() answers these layouts with a bare false, unlike a referenced file
    // that is not there, which brings up 61449. The replace question is not asked either, though
    // the default answer would have agreed to it.
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(tree(s.scenarioFolder), before);
    QCOMPARE(readFile(s.sit()), sit);
    QCOMPARE(tree(box.filePath(QStringLiteral("elsewhere"))), elsewhere);
}

// A bind mount gives the scenario folder a second path that contains no link. Resolving links
// leaves the two paths different, so comparing paths cannot reveal that source and destination are
// one folder.
void TestTransfer::bindMountedSourceIsRefused()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    ScratchMount bind(box.filePath(QStringLiteral("bind")), QByteArray(), QByteArray(),
                      QFile::encodeName(s.scenarioFolder), MS_BIND);
    DELIVERY_MOUNT_OR_SKIP(bind);
    const QStringList before = tree(s.scenarioFolder);

    TransferEngine engine(s.dataFolder, box.filePath(QStringLiteral("bind")), s.references());
    QVERIFY(!engine.prepare());
    QCOMPARE(tree(s.scenarioFolder), before);
}

void TestTransfer::linkOnTheDriveIsNeverFollowed_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("reason");
    QTest::newRow("animation folder on the drive is a link") << "folder link" << QStringLiteral("リンク");
    QTest::newRow("picture on the drive is a link") << "file link" << QStringLiteral("リンク");
    QTest::newRow("another volume mounted on the animation folder") << "mount" << QStringLiteral("別のドライブ");
}

// A drive that is not FAT may hold links and mount points where the scenario's own folders
// and files belong: the copy stops with a message that says so, and nothing they lead to
// is written or deleted.
void TestTransfer::linkOnTheDriveIsNeverFollowed()
{
    QFETCH(QString, layout);
    QFETCH(QString, reason);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString dest = box.mkdir(QStringLiteral("stick"));
    const QString elsewhere = box.mkdir(QStringLiteral("elsewhere"));
    // Both names are those of files the scenario will copy. If a link were followed, the copy
    // would land on them and the word theirs would be gone.
    writeFile(QDir(elsewhere).filePath(QStringLiteral("SLIDE001.JPG")), "theirs");
    writeFile(QDir(elsewhere).filePath(QStringLiteral("DCSD0000.JPG")), "theirs");
    // The data folder exists but SHOW.SIT does not, so the drive lists no old copy and no replace
    // question comes up. The one box recorded later is the failure.
    QDir().mkpath(QDir(dest).filePath(QStringLiteral("SHOW")));
    std::optional<ScratchMount> volume;
    if (layout == QLatin1String("folder link")) {
        QVERIFY(QFile::link(elsewhere, QDir(dest).filePath(QStringLiteral("SHOW/SUBD0002"))));
    } else if (layout == QLatin1String("file link")) {
        QVERIFY(QFile::link(QDir(elsewhere).filePath(QStringLiteral("DCSD0000.JPG")),
                            QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))));
    } else {
        volume.emplace(QDir(dest).filePath(QStringLiteral("SHOW/SUBD0002")), "tmpfs", "size=1m");
        DELIVERY_MOUNT_OR_SKIP(*volume);
        writeFile(QDir(dest).filePath(QStringLiteral("SHOW/SUBD0002/SLIDE001.JPG")), "theirs");
    }
    // This is the folder that must come through unchanged: the mounted volume itself in the mount
    // layout, and the target of the link in the other two.
    const QString other = layout == QLatin1String("mount") ? QDir(dest).filePath(QStringLiteral("SHOW/SUBD0002"))
                                                           : elsewhere;
    const QStringList before = tree(other);

    TransferEngine engine(s.dataFolder, dest, s.references());
    // Preparation succeeds, and the link or mount is met during the copy. The result is therefore
    // a failed step with a box, not a refusal.
    QVERIFY(engine.prepare());
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Failed);
    QCOMPARE(boxes.ids(), QList<int>{61449});
    QVERIFY2(boxes.shown.first().text.contains(reason), qPrintable(boxes.shown.first().text));
    QCOMPARE(tree(other), before);
    for (const QString &file : before)
        QCOMPARE(readFile(QDir(other).filePath(file)), QByteArray("theirs"));
    // The scenario file takes its name last, so a copy stopped at any picture leaves the drive
    // without a listed scenario.
    QVERIFY(!QFileInfo::exists(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))));
}

void TestTransfer::linksInTheSourceAreNotCopied_data()
{
    QTest::addColumn<QString>("link");   // below the scenario folder
    QTest::addColumn<bool>("refused");   // the transfer stops before it writes
    QTest::newRow("another scenario file beside it") << "LINKED.SIT" << false;
    QTest::newRow("picture in the animation folder, not referenced") << "SHOW/SUBD0002/EXTRA.JPG" << false;
    QTest::newRow("referenced picture") << "SHOW/DCSD0000.JPG" << true;
    QTest::newRow("referenced animation step") << "SHOW/SUBD0002/SHAPE001.JPG" << true;
    QTest::newRow("the scenario's own file, read through") << "SHOW.SIT" << false;
}

// A link in the scenario folder may lead to anything of the user's: it never reaches the
// drive. Only the scenario file itself is read through a link, as it is saved through one.
void TestTransfer::linksInTheSourceAreNotCopied()
{
    QFETCH(QString, link);
    QFETCH(bool, refused);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString path = QDir(s.scenarioFolder).filePath(link);
    const bool ownFile = link == QLatin1String("SHOW.SIT");
    const QString target = ownFile ? box.filePath(QStringLiteral("kept/SHOW.SIT")) : box.filePath(QStringLiteral("secret.txt"));
    // The order matters for the scenario's own file: its content is read here, before the next
    // step removes it to make room for the link. The removal may find nothing, as for LINKED.SIT
    // and EXTRA.JPG, which do not exist yet, so its result is not checked.
    writeFile(target, ownFile ? readFile(s.sit()) : QByteArray("secret"));
    QFile::remove(path);
    QVERIFY(QFile::link(target, path));
    const QString dest = box.mkdir(QStringLiteral("stick"));

    TransferEngine engine(s.dataFolder, dest, s.references());
    if (refused) {
        QVERIFY(!engine.prepare());
        QCOMPARE(boxes.ids(), QList<int>{61449});
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("リンク")), qPrintable(boxes.shown.first().text));
        QVERIFY(tree(dest).isEmpty());
        return;
    }
    QVERIFY(engine.prepare());
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Finished);
    QVERIFY(boxes.shown.isEmpty());
    // Searches every file on the drive for the secret, whatever its name, so that a link copied
    // under some other name would be noticed too.
    for (const QString &file : tree(dest))
        QVERIFY2(readFile(QDir(dest).filePath(file)) != "secret", qPrintable(file));
    // The link's name turns up on the drive just in the row of the scenario's own file, where its
    // content was read through the link.
    QCOMPARE(QFileInfo::exists(QDir(dest).filePath(link)), ownFile);
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), readFile(s.sit()));
}

void TestTransfer::killedTransferListsNoHalfScenario_data()
{
    QTest::addColumn<bool>("oldCopy");
    QTest::newRow("first transfer") << false;
    QTest::newRow("replacing an older copy") << true;
}

// The process may end at any point of a transfer. Whatever the drive holds then, it lists
// the scenario only when the scenario is complete: the scenario file takes its name last.
void TestTransfer::killedTransferListsNoHalfScenario()
{
    QFETCH(bool, oldCopy);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    boxes.defaultAnswer = QMessageBox::Ok;
    const Scenario s = Scenario::make(box.path());
    int count = 0;
    // The number of files is known only after prepare(), so the loop has no bound of its own. With
    // nine files it drops the engine after 0 to 8 of them and leaves at 9, which is tested as a
    // whole run below. Each round has a new folder, so none builds on another's remains.
    for (int killedAfter = 0;; ++killedAfter) {
        const QString dest = box.mkdir(QStringLiteral("stick%1").arg(killedAfter));
        if (oldCopy) {
            writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), readFile(s.sit()));
            writeFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG")), "old picture");
        }
        // The engine is dropped after `killedAfter` files, without any clean-up: as a
        // process ends when it is killed.
        auto engine = std::make_unique<TransferEngine>(s.dataFolder, dest, s.references());
        QVERIFY(engine->prepare());
        count = engine->fileCount();
        if (killedAfter >= count)
            break;
        for (int i = 0; i < killedAfter; ++i)
            QCOMPARE(engine->copyNext(), TransferEngine::Step::More);
        engine.reset();
        // A drive with room for both keeps the old copy, whole and listed, until the new
        // one is complete; a first transfer lists nothing yet.
        const QString where = QStringLiteral("killed after %1 of %2 files").arg(killedAfter).arg(count);
        // One comparison covers both rows: with an old copy the scenario file must exist, on a
        // first transfer it must not.
        QVERIFY2(QFileInfo::exists(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))) == oldCopy, qPrintable(where));
        if (oldCopy)
            QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))), QByteArray("old picture"));
    }
    // The fixture gives eight data files and the scenario file. The last folder made by the loop,
    // stick9, has been prepared by an engine that copied nothing; a new engine must be able to
    // take it over and finish.
    QCOMPARE(count, 9);
    const QString dest = box.filePath(QStringLiteral("stick%1").arg(count));
    TransferEngine engine(s.dataFolder, dest, s.references());
    QVERIFY(engine.prepare());
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Finished);
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), readFile(s.sit()));
    QVERIFY(!QFileInfo::exists(QDir(dest).filePath(QStringLiteral("SHOW.SI_"))));
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))), QByteArray("picture"));
}

// The rows are the same as for the simulated kills. Qt Test finds a table by the name of the slot,
// so this test needs a _data slot of its own to reuse them.
void TestTransfer::killedTransferProcess_data()
{
    killedTransferListsNoHalfScenario_data();
}

// The same with real kills: a child process runs the transfer of some 1000 files and is
// killed at eight points spread over the time a whole transfer takes. A scenario file on
// the drive always belongs to a complete copy.
void TestTransfer::killedTransferProcess()
{
    QFETCH(bool, oldCopy);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    boxes.defaultAnswer = QMessageBox::Ok;
    const Scenario s = Scenario::make(box.path());
    ReferencedFiles refs = s.references();
    // Adds DCSD0010.JPG to DCSD1009.JPG, 1000 pictures, starting above the numbers the fixture
    // uses. With the fixture's eight data files that makes the 1008 counted further down.
    for (int i = 10; i < 1010; ++i) {
        const QString name = QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        writeFile(s.data(name), QByteArray(2048, 'p'));
        refs.files << s.data(name);
    }
    // A volume of its own where possible, so that the flush at the end is quick.
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=64m");
    // Unlike the content of the new scenario file, so that reading SHOW.SIT after a kill tells
    // which of the two copies the drive lists.
    const QByteArray oldSit = "[Project]\nOLD\n";
    int run = 0;
    // Runs the transfer in a child; kills it after `killAfterUs` (never when negative).
    auto transfer = [&](qint64 killAfterUs, qint64 *tookUs) {
        const QString dest = QDir(box.filePath(QStringLiteral("stick"))).filePath(QString::number(run++));
        QDir().mkpath(dest);
        if (oldCopy) {
            writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), oldSit);
            writeFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG")), "old picture");
        }
        QElapsedTimer timer;
        timer.start();
        // The child works on its own copy of this process and leaves through _exit(), which runs
        // no destructors: the sandbox and the mount belong to the parent, which goes on using
        // them. Its exit code is 0 after a finished transfer and 1 otherwise.
        const pid_t child = ::fork();
        if (child == 0) {
            TransferEngine engine(s.dataFolder, dest, refs);
            ::_exit(engine.prepare() && runToEnd(engine) == TransferEngine::Step::Finished ? 0 : 1);
        }
        if (killAfterUs >= 0) {
            ::usleep(useconds_t(killAfterUs));
            ::kill(child, SIGKILL);
        }
        // Waiting makes sure the child has ended before the drive is looked at, and clears it from
        // the process table. The status is not examined; the test judges by the files.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (tookUs)
            *tookUs = timer.nsecsElapsed() / 1000;
        return dest;
    };
    // The first run is not killed. It gives the time scale for the others and, in newCopy, the
    // file list that a complete copy must match.
    qint64 whole = 0;
    const QString complete = transfer(-1, &whole);
    QCOMPARE(readFile(QDir(complete).filePath(QStringLiteral("SHOW.SIT"))), readFile(s.sit()));
    const QStringList newCopy = tree(QDir(complete).filePath(QStringLiteral("SHOW")));
    QCOMPARE(newCopy.size(), 1008);

    int listedNew = 0, listedOld = 0, unlisted = 0;
    // With a whole run of 900 ms the kills come after 100, 200 and so on up to 800 ms. The run is
    // divided by 9 and not by 8, so that the last kill still falls before the measured end.
    for (int k = 1; k <= 8; ++k) {
        const QString dest = transfer(whole * k / 9, nullptr);
        const QByteArray sit = readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")));
        const QString where = QStringLiteral("killed at %1/9 of %2 ms").arg(k).arg(whole / 1000);
        // Having no scenario file is allowed on a first transfer alone. When an old copy was
        // there, either it or the new one has to be listed at every moment, so this branch fails
        // the row.
        if (!QFileInfo::exists(QDir(dest).filePath(QStringLiteral("SHOW.SIT")))) {
            QVERIFY2(!oldCopy, qPrintable(where));
            ++unlisted;
        } else if (sit == oldSit) {
            QVERIFY2(oldCopy, qPrintable(where));
            QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))), QByteArray("old picture"));
            ++listedOld;
        } else {
            QVERIFY2(sit == readFile(s.sit()), qPrintable(where));
            QCOMPARE(tree(QDir(dest).filePath(QStringLiteral("SHOW"))), newCopy);
            ++listedNew;
        }
    }
    // The three counts are reported but not checked, because they depend on timing: a child that
    // is faster than the measured run may finish before its kill.
    qInfo("8 kills over %lld ms: %d left the new copy complete, %d the old copy whole, %d no scenario listed",
          whole / 1000, listedNew, listedOld, unlisted);
}

void TestTransfer::replaceCountsTheBytesFirst_data()
{
    QTest::addColumn<int>("movieKb");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<bool>("copyFails"); // the third file cannot be written
    // The volume has 1024 KB and the old movie takes 600. A new movie of 500 does not fit beside
    // it, as 1100 KB would be needed, but fits alone; 2048 never fits. In the last two rows 100 +
    // 600 = 700 leaves room for both copies.
    QTest::newRow("fits once the old copy is gone") << 500 << true << false;
    QTest::newRow("does not fit even then: the old copy stays") << 2048 << false << false;
    QTest::newRow("both fit, the copy fails: the old copy stays") << 100 << true << true;
    QTest::newRow("both fit: the old copy goes at the end") << 100 << true << false;
}

// Replacing a scenario on a small drive: the old copy is removed only once the new one is
// known to fit in the space that frees.
void TestTransfer::replaceCountsTheBytesFirst()
{
    QFETCH(int, movieKb);
    QFETCH(bool, fits);
    QFETCH(bool, copyFails);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    boxes.defaultAnswer = QMessageBox::Ok;
    const Scenario s = Scenario::make(box.path());
    writeFile(s.data(QStringLiteral("DCSD0001.MPG")), QByteArray(movieKb * 1024, 'm'));
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m");
    DELIVERY_MOUNT_OR_SKIP(stick);
    const QString dest = box.filePath(QStringLiteral("stick"));
    writeFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT")), "old");
    writeFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0005.MPG")), QByteArray(600 * 1024, 'o'));
    writeFile(QDir(dest).filePath(QStringLiteral("SHOW/NOTES.TXT")), "the user's");

    TransferEngine engine(s.dataFolder, dest, s.references());
    int copies = 0;
    // Passes each call on to the real copy, except that with copyFails set the third call reports
    // an I/O error and writes nothing. Two files have arrived by then, so there is something to
    // undo.
    engine.copyFileOp = [&](const QString &source, const QString &root, const QString &relative,
                            DurableFiles::Buffer *buffer) {
        if (copyFails && ++copies == 3)
            return DurableFiles::Result{false, EIO, false};
        return DurableFiles::copyFile(source, root, relative, buffer);
    };
    if (!fits) {
        QVERIFY(!engine.prepare());
        // The user is asked first and has agreed when the count shows that the copy cannot fit.
        // That agreement alone must not cost him the old copy, which is why its movie is checked
        // at full size.
        QCOMPARE(boxes.ids(), (QList<int>{1000, 61448}));
        QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), QByteArray("old"));
        QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0005.MPG"))).size(), 600 * 1024);
        return;
    }
    QVERIFY(engine.prepare());
    if (copyFails) {
        QCOMPARE(runToEnd(engine), TransferEngine::Step::Failed);
        QCOMPARE(boxes.ids(), (QList<int>{1000, 61449}));
        // The list is exact: the two files copied before the error are gone again, and the old
        // scenario still stands with the user's notes.
        QCOMPARE(tree(dest), (QStringList{QStringLiteral("SHOW.SIT"), QStringLiteral("SHOW/DCSD0005.MPG"),
                                          QStringLiteral("SHOW/NOTES.TXT")}));
        QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), QByteArray("old"));
        return;
    }
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Finished);
    QCOMPARE(boxes.ids(), QList<int>{1000});
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), readFile(s.sit()));
    QVERIFY(!QFileInfo::exists(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0005.MPG"))));
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/NOTES.TXT"))), QByteArray("the user's"));
    // Nothing of the replace is left beside the scenario.
    for (const QString &file : tree(dest))
        QVERIFY2(file == QLatin1String("SHOW.SIT") || file.startsWith(QLatin1String("SHOW/")), qPrintable(file));
}

// A movie of 2 MB meets a volume of 1 MB on a first transfer. prepare() lets it through, so the
// lack of space shows during the copy, with the same box 61448 that a replacement gets beforehand.
// Here the engine cleans up after itself, unlike after a cancel.
void TestTransfer::diskFullRemovesPartialCopy()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    writeFile(s.data(QStringLiteral("DCSD0001.MPG")), QByteArray(2 * 1024 * 1024, 'm'));
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m");
    DELIVERY_MOUNT_OR_SKIP(stick);
    writeFile(box.filePath(QStringLiteral("stick/EARLIER.SIT")), "another scenario");

    TransferEngine engine(s.dataFolder, box.filePath(QStringLiteral("stick")), s.references());
    QVERIFY(engine.prepare());
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Failed);
    QCOMPARE(boxes.ids(), QList<int>{61448});
    // The partial copy is gone; what was on the drive before stays.
    QCOMPARE(tree(box.filePath(QStringLiteral("stick"))), QStringList{QStringLiteral("EARLIER.SIT")});
    QCOMPARE(readFile(s.data(QStringLiteral("DCSD0001.MPG"))).size(), 2 * 1024 * 1024);
}

void TestTransfer::readOnlyDestination_data()
{
    QTest::addColumn<bool>("bind");
    QTest::newRow("write-protected volume") << false;
    QTest::newRow("read-only bind mount of a folder") << true;
}

void TestTransfer::readOnlyDestination()
{
    QFETCH(bool, bind);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString folder = box.mkdir(QStringLiteral("folder"));
    // Both branches create the mount in place, so no mount object is moved. The first shows an
    // ordinary folder read-only at stick while the folder itself stays writable, the second mounts
    // a whole volume read-only.
    ScratchMount stick = bind ? ScratchMount(box.filePath(QStringLiteral("stick")), QByteArray(), QByteArray(),
                                             QFile::encodeName(folder), MS_BIND | MS_RDONLY)
                              : ScratchMount(box.filePath(QStringLiteral("stick")), "tmpfs", "size=1m", "tmpfs",
                                             MS_RDONLY);
    DELIVERY_MOUNT_OR_SKIP(stick);

    TransferEngine engine(s.dataFolder, box.filePath(QStringLiteral("stick")), s.references());
    // Write protection is not noticed by prepare(). The first copy runs into it, so the count of
    // copied files stays at 0.
    QVERIFY(engine.prepare());
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Failed);
    QCOMPARE(boxes.ids(), QList<int>{61449});
    // The box says why, in the interface's words, not the system's.
    QVERIFY2(boxes.shown.first().text.endsWith(QStringLiteral("\n書き込みが禁止されています。")),
             qPrintable(boxes.shown.first().text));
    QCOMPARE(engine.copiedCount(), 0);
    QVERIFY(tree(folder).isEmpty());
}

void TestTransfer::pulledDriveStopsTheCopy_data()
{
    QTest::addColumn<int>("copiedBefore"); // files copied before the stick is pulled
    QTest::addColumn<bool>("whileCopying"); // pulled as the next copy ends, not before it
    QTest::newRow("pulled before the first file") << 0 << false;
    QTest::newRow("pulled between two files") << 3 << false;
    QTest::newRow("pulled before the last file") << 8 << false;
    QTest::newRow("pulled while the last file copies") << 8 << true;
}

void TestTransfer::pulledDriveStopsTheCopy()
{
    QFETCH(int, copiedBefore);
    QFETCH(bool, whileCopying);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString mountPoint = box.mkdir(QStringLiteral("media/stick"));
    // The disk below the mount point holds a scenario of the same name, which no clean-up
    // after the pull may touch.
    writeFile(QDir(mountPoint).filePath(QStringLiteral("SHOW.SIT")), "below");
    writeFile(QDir(mountPoint).filePath(QStringLiteral("SHOW/DCSD0000.JPG")), "below");
    // Listed before the mount, while these files can still be seen. Once the tmpfs covers them
    // they are out of sight until the stick is pulled, and then the same path leads to them.
    const QStringList below = tree(mountPoint);
    ScratchMount stick(mountPoint, "tmpfs", "size=4m");
    DELIVERY_MOUNT_OR_SKIP(stick);

    TransferEngine engine(s.dataFolder, mountPoint, s.references());
    QVERIFY(engine.prepare());
    QCOMPARE(engine.fileCount(), 9);
    for (int i = 0; i < copiedBefore; ++i)
        QCOMPARE(engine.copyNext(), TransferEngine::Step::More);
    // As a desktop does when the stick is pulled: the mount goes, its folder stays.
    if (whileCopying) {
        // The last file is copied completely and the drive vanishes before the engine gets the
        // result. The hook returns a success, so the engine has to look at the drive again after
        // the copy to notice.
        engine.copyFileOp = [&](const QString &source, const QString &root, const QString &relative,
                                DurableFiles::Buffer *buffer) {
            const DurableFiles::Result copied = DurableFiles::copyFile(source, root, relative, buffer);
            stick.unmount();
            return copied;
        };
    } else {
        stick.unmount();
    }
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Failed);
    // In the row where the pull comes as the last copy ends, the count stays at 8: a file whose
    // drive has gone does not count as copied, although its copy reported success.
    QCOMPARE(engine.copiedCount(), copiedBefore);
    QCOMPARE(boxes.ids(), QList<int>{61449});
    QVERIFY2(boxes.shown.first().text.endsWith(QStringLiteral("\nドライブが取り外されました。")),
             qPrintable(boxes.shown.first().text));
    // Nothing landed on the disk below the mount point, nothing there was removed, and the
    // source is untouched.
    QCOMPARE(tree(mountPoint), below);
    QCOMPARE(readFile(QDir(mountPoint).filePath(QStringLiteral("SHOW/DCSD0000.JPG"))), QByteArray("below"));
    QCOMPARE(readFile(s.data(QStringLiteral("DCSD0001.MPG"))), QByteArray("movie"));
}

// Cancel has to work while a copy hangs, so the dialog must run the copy outside the GUI thread.
// The test lets the second file block, cancels from inside the event loop and releases the copy
// only after run() has returned.
void TestTransfer::stalledDriveCancelsAtOnce()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString dest = box.mkdir(QStringLiteral("stick"));
    TransferEngine engine(s.dataFolder, dest, s.references());
    // The drive stops answering at the second file and does not come back until released.
    QSemaphore stalled, released, returned;
    std::atomic<int> calls{0};
    engine.copyFileOp = [&](const QString &source, const QString &root, const QString &relative,
                            DurableFiles::Buffer *buffer) {
        if (++calls == 2) {
            stalled.release();
            released.acquire();
            returned.release();
            return DurableFiles::Result{};
        }
        return DurableFiles::copyFile(source, root, relative, buffer);
    };
    CTransferProgressDlg dialog(engine);
    QTimer poll;
    poll.setInterval(0);
    int ticksWhileStalled = 0;
    // run() blocks, so the test acts from a timer with interval 0, which fires whenever the event
    // loop is free. Until the stall it calls tick() between copies to move the transfer on without
    // waiting for the dialog's own pace.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible())
            return;
        if (!stalled.tryAcquire()) {
            if (!dialog.copying())
                dialog.tick();
            return;
        }
        // The window still takes its ticks and its Cancel while the copy hangs.
        poll.stop();
        // Three ticks arrive during the stall and the number of calls stays at 2: a tick must not
        // start another copy while one is still under way.
        for (; ticksWhileStalled < 3; ++ticksWhileStalled)
            dialog.tick();
        QCOMPARE(calls.load(), 2);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    poll.start();
    QCOMPARE(dialog.run(), CTransferProgressDlg::Result::Cancelled);
    QCOMPARE(engine.copiedCount(), 1);
    QVERIFY(boxes.shown.isEmpty());
    // The abandoned copy returns later; its failure reaches no one and changes nothing.
    released.release();
    // The hook refers to local variables, so the test waits for it, up to 60 seconds, before they
    // go away. Running the event loop afterwards gives a late result the chance to show a box,
    // which it must not do.
    QVERIFY(returned.tryAcquire(1, 60000));
    QTest::qWait(0);
    QVERIFY(boxes.shown.isEmpty());
    // The first file, copied before the stall, is all that is on the drive.
    QCOMPARE(tree(dest).size(), 1);
}

void TestTransfer::copyKeepsEveryByte_data()
{
    QTest::addColumn<bool>("otherVolume");
    QTest::newRow("same volume") << false;
    QTest::newRow("onto another file system") << true;
}

void TestTransfer::copyKeepsEveryByte()
{
    QFETCH(bool, otherVolume);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    ScratchMount stick(box.filePath(QStringLiteral("stick")), "tmpfs", "size=16m");
    if (otherVolume)
        DELIVERY_MOUNT_OR_SKIP(stick);
    const QString dest = otherVolume ? box.filePath(QStringLiteral("stick")) : box.mkdir(QStringLiteral("dest"));
    // Larger than the copy buffer and not a multiple of it, then a small file after it:
    // a reused buffer must leave nothing of the first file in the second.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // Each byte comes from its position, so lost or zeroed parts show up in the comparison. For i
    // = 1, 7919 >> 3 is 989, of which the low byte 221 is kept.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 3);
    const QString bigSource = box.write(QStringLiteral("big.mpg"), big);
    const QString smallSource = box.write(QStringLiteral("small.jpg"), "small");
    writeFile(QDir(dest).filePath(QStringLiteral("small.jpg")), QByteArray(4096, 'x')); // replaced, not kept
    DurableFiles::Buffer buffer;
    QVERIFY(DurableFiles::copyFile(bigSource, dest, QStringLiteral("big.mpg"), &buffer).ok);
    QVERIFY(DurableFiles::copyFile(smallSource, dest, QStringLiteral("small.jpg"), &buffer).ok);
    QVERIFY(readFile(QDir(dest).filePath(QStringLiteral("big.mpg"))) == big);
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("small.jpg"))), QByteArray("small"));
    QVERIFY(DurableFiles::flush(dest, {QDir(dest).filePath(QStringLiteral("big.mpg"))}, {dest}).ok);
}

void TestTransfer::driveThatDoesNotAnswer_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("prepared");
    // failures is the number of calls that find the drive silent. With 2, the calls one and two
    // bring up a box each and the third succeeds. With 5, the second box is cancelled, and the
    // drive is not asked again.
    QTest::newRow("answers after two retries") << 2 << QList<QMessageBox::StandardButton>{QMessageBox::Retry, QMessageBox::Retry} << true;
    QTest::newRow("user gives up") << 5 << QList<QMessageBox::StandardButton>{QMessageBox::Retry, QMessageBox::Cancel} << false;
}

void TestTransfer::driveThatDoesNotAnswer()
{
    QFETCH(int, failures);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, prepared);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString dest = box.mkdir(QStringLiteral("stick"));
    boxes.answers = answers;
    int calls = 0;

    TransferEngine engine(s.dataFolder, dest, s.references());
    engine.driveAnswers = [&](const QString &) { return ++calls > failures; };
    QCOMPARE(engine.prepare(), prepared);
    // Each box uses up one queued answer, so equal numbers mean one box per silent call and none
    // after the drive has answered.
    QCOMPARE(boxes.shown.size(), answers.size());
    QCOMPARE(boxes.shown.first().buttons, QMessageBox::Retry | QMessageBox::Cancel);
    QVERIFY(boxes.shown.first().text.contains(dest));
}

void TestTransfer::destinationStillToBeMade_data()
{
    // A typed destination below the drive: its last level is made, nothing above it.
    QTest::addColumn<QString>("typed"); // below the sandbox; "stick" exists
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<int>("notReadyBoxes");
    QTest::newRow("last level missing") << "stick/SHOWS" << true << 0;
    QTest::newRow("last level missing, typed with a slash") << "stick/SHOWS/" << true << 0;
    QTest::newRow("its parent missing too: the drive is not ready") << "stick/NEW/SHOWS" << false << 1;
    QTest::newRow("a file in its place") << "stick/FILE" << false << 0;
}

// A single new folder at the end of the path is taken as a wish to create it. A gap higher up is
// treated as a drive that is not there, with the Retry box, because making the whole path could
// fill an empty mount point. A file of that name is refused without a box.
void TestTransfer::destinationStillToBeMade()
{
    QFETCH(QString, typed);
    QFETCH(bool, prepared);
    QFETCH(int, notReadyBoxes);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    boxes.defaultAnswer = QMessageBox::Cancel; // a Retry loop would never end
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString stick = box.mkdir(QStringLiteral("stick"));
    writeFile(QDir(stick).filePath(QStringLiteral("FILE")), "user's file");

    TransferEngine engine(s.dataFolder, box.filePath(typed), s.references());
    QCOMPARE(engine.prepare(), prepared);
    QCOMPARE(boxes.shown.size(), notReadyBoxes);
    if (notReadyBoxes)
        QCOMPARE(boxes.shown.first().buttons, QMessageBox::Retry | QMessageBox::Cancel);
    if (!prepared) {
        // A refusal leaves no half-made path behind: neither NEW nor SHOWS has appeared beside the
        // user's file.
        QCOMPARE(tree(stick), QStringList{QStringLiteral("FILE")});
        QCOMPARE(readFile(QDir(stick).filePath(QStringLiteral("FILE"))), QByteArray("user's file"));
        return;
    }
    QCOMPARE(runToEnd(engine), TransferEngine::Step::Finished);
    const QString dest = QDir(stick).filePath(QStringLiteral("SHOWS"));
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW.SIT"))), readFile(s.sit()));
    QCOMPARE(readFile(QDir(dest).filePath(QStringLiteral("SHOW/DCSD0001.MPG"))), QByteArray("movie"));
}

void TestTransfer::percentAfterEachCopy_data()
{
    QTest::addColumn<int>("dataFiles");
    QTest::addColumn<QList<int>>("percents");
    // The percentage is taken over the number of files less one: with five files the copies one to
    // four give 25, 50, 75 and 100. The copy of the last file returns Finished, so no percentage
    // is read after it, and a single file shows none.
    QTest::newRow("one file: no percentage") << 0 << QList<int>{};
    QTest::newRow("two files: the first copy shows 100%") << 1 << QList<int>{100};
    QTest::newRow("five files") << 4 << QList<int>{25, 50, 75, 100};
}

void TestTransfer::percentAfterEachCopy()
{
    QFETCH(int, dataFiles);
    QFETCH(QList<int>, percents);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    ReferencedFiles refs;
    // Only the data folder is listed, without the animation folder, whose contents would add files
    // to the count. The total is then the chosen data files plus the scenario file.
    refs.folders << s.dataFolder;
    const QStringList names = {QStringLiteral("DCSD0000.JPG"), QStringLiteral("DCSD0000.JPS"),
                               QStringLiteral("DCSD0001.MPG"), QStringLiteral("SUBD0002.RVX")};
    for (int i = 0; i < dataFiles; ++i)
        refs.files << s.data(names[i]);

    TransferEngine engine(s.dataFolder, box.mkdir(QStringLiteral("stick")), refs);
    QVERIFY(engine.prepare());
    QCOMPARE(engine.fileCount(), dataFiles + 1);
    QList<int> seen;
    while (engine.copyNext() == TransferEngine::Step::More)
        seen << engine.percent();
    QCOMPARE(seen, percents);
}

void TestTransfer::copyNeverWritesThroughALink()
{
    testutils::Sandbox box;
    const QString source = box.write(QStringLiteral("source.jpg"), "new");
    const QString outside = box.write(QStringLiteral("home/precious.txt"), "precious");
    QVERIFY(QFile::link(outside, box.filePath(QStringLiteral("target.jpg"))));
    // The link bears the name the copy is to be written to. Opening it in the usual way would
    // empty precious.txt, so the copy has to fail before it writes.
    QVERIFY(!DurableFiles::copyFile(source, box.path(), QStringLiteral("target.jpg")).ok);
    QCOMPARE(box.read(QStringLiteral("home/precious.txt")), QByteArray("precious"));
}

void TestTransfer::cancelKeepsWhatWasCopied()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    const Scenario s = Scenario::make(box.path());
    const QString dest = box.mkdir(QStringLiteral("stick"));
    TransferEngine engine(s.dataFolder, dest, s.references());
    CTransferProgressDlg dialog(engine);
    // Two files, then Cancel, as soon as the window is up (the preparation runs before).
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        // Waits until the window is up and no copy is running, so that each tick starts exactly
        // the next file and the cancel falls between two files.
        if (!dialog.isVisible() || dialog.copying())
            return;
        if (engine.copiedCount() < 2) {
            dialog.tick();
            return;
        }
        poll.stop();
        dialog.reject();
    });
    poll.start();
    QCOMPARE(dialog.run(), CTransferProgressDlg::Result::Cancelled);
    // At least two, not exactly two, since the dialog may move on between the calls of the timer.
    // The tree must hold as many files as the engine counted: a cancel leaves complete files and
    // removes none.
    QVERIFY(engine.copiedCount() >= 2);
    QVERIFY(engine.copiedCount() < engine.fileCount());
    QCOMPARE(tree(dest).size(), engine.copiedCount());
    QVERIFY(boxes.shown.isEmpty());
}

void TestTransfer::destinationDialog_data()
{
    QTest::addColumn<QString>("browsed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<QString>("destination");
    QTest::newRow("folder gets a trailing slash") << "/media/stick/SHOWS" << "" << true << "/media/stick/SHOWS/";
    QTest::newRow("drive root keeps its one slash") << "/media/stick/" << "" << true << "/media/stick/";
    QTest::newRow("browse cancelled: OK stays off") << "" << "" << false << "";
    QTest::newRow("typed or pasted path") << "" << "/media/stick/typed" << true << "/media/stick/typed/";
    // A path of blanks counts as empty. In the accepted rows the result has exactly one slash at
    // the end, whether or not it was given with one.
    QTest::newRow("blanks typed: OK stays off") << "" << "  " << false << "";
}

void TestTransfer::destinationDialog()
{
    QFETCH(QString, browsed);
    QFETCH(QString, typed);
    QFETCH(bool, okEnabled);
    QFETCH(QString, destination);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const Scenario s = Scenario::make(box.path());
    // With an empty list of drives the field has nothing to propose, so OK starts disabled. Given
    // drives, the dialog would open with a destination and OK enabled, as another test shows.
    CTransferDestDlg dialog(nullptr, {});
    dialog.setDataFolder(s.dataFolder);
    // Takes the place of the folder chooser and returns at once. An empty string means that the
    // user cancelled it.
    dialog.chooseFolder = [&](QWidget *, const QString &, const QString &) { return browsed; };
    QTimer poll;
    poll.setInterval(0);
    // run() does not return before the window closes, so the checks happen here, on the first call
    // that finds it visible. The timer stops itself before acting, so that the input is given
    // once.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible())
            return;
        poll.stop();
        QVERIFY(!dialog.okButton()->isEnabled());
        // Typing goes through key events, which reach the field as they would from a user, while
        // browsing goes through the replaced chooser. Both ways have to update OK.
        if (typed.isEmpty()) {
            dialog.browse();
        } else {
            dialog.destinationEdit()->setFocus();
            QTest::keyClicks(dialog.destinationEdit(), typed);
        }
        QCOMPARE(dialog.okButton()->isEnabled(), okEnabled);
        if (okEnabled)
            dialog.okButton()->click();
        else
            dialog.reject();
    });
    poll.start();
    const CTransferDestDlg::Result result = dialog.run();
    QCOMPARE(result, okEnabled ? CTransferDestDlg::Result::Chosen : CTransferDestDlg::Result::Cancelled);
    QCOMPARE(dialog.destination(), destination);
    QVERIFY(boxes.shown.isEmpty());
}

void TestTransfer::driveFieldOpensOnADrive_data()
{
    QTest::addColumn<QString>("remembered"); // relative to the sandbox; "" for none
    QTest::addColumn<QString>("shown");      // relative to the sandbox
    QTest::newRow("first use: the first removable volume") << "" << "stick";
    QTest::newRow("the drive used last, still mounted") << "other/SHOWS" << "other/SHOWS";
    // The folder gone/SHOWS is never created, which is how a drive that has been taken away looks
    // to the dialog. The field falls back to the first drive.
    QTest::newRow("the drive used last is gone") << "gone/SHOWS" << "stick";
}

void TestTransfer::driveFieldOpensOnADrive()
{
    QFETCH(QString, remembered);
    QFETCH(QString, shown);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    box.mkdir(QStringLiteral("stick"));
    box.mkdir(QStringLiteral("other/SHOWS"));
    const QList<DriveVolume> drives = {{box.filePath(QStringLiteral("stick")), QStringLiteral("STICK"), QString(), true},
                                       {box.filePath(QStringLiteral("other")), QStringLiteral("OTHER"), QString(), true},
                                       {QStringLiteral("/"), QStringLiteral("/"), QString(), false}};
    // Settings outlast a single row, so what an earlier row remembered is cleared first. Without
    // this the row for the first use would open on an old drive.
    QSettings().remove(QStringLiteral("Delivery"));
    if (!remembered.isEmpty())
        DriveField::remember(box.filePath(remembered));
    CTransferDestDlg dialog(nullptr, drives);
    QCOMPARE(dialog.destinationEdit()->text(), box.filePath(shown));
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.driveField()->count(), drives.size());
    // Browse starts where the field points.
    QString start;
    // The start folder is kept for the check, and the empty return value cancels the browsing, so
    // the field keeps its text.
    dialog.chooseFolder = [&](QWidget *, const QString &, const QString &from) {
        start = from;
        return QString();
    };
    dialog.browse();
    QCOMPARE(start, box.filePath(shown));
}

// Nobody closes the window here: run() has to check the scenario and return before it starts to
// wait for the user, or the test would hang. One thumbnail is enough to make the scenario
// incomplete.
void TestTransfer::destinationDialogRefusesAnIncompleteScenario()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const Scenario s = Scenario::make(box.path());
    QVERIFY(QFile::remove(s.data(QStringLiteral("DCSD0000.JPS"))));
    CTransferDestDlg dialog;
    dialog.setDataFolder(s.dataFolder);
    QCOMPARE(dialog.run(), CTransferDestDlg::Result::Incomplete);
    QCOMPARE(boxes.ids(), QList<int>{1069});
}

void TestTransfer::flow_data()
{
    QTest::addColumn<bool>("saveOk");
    QTest::addColumn<bool>("collectOk");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<bool>("autorun");

    using B = QList<QMessageBox::StandardButton>;
    // The ids show the path through the flow: 1018 asks for confirmation before the copy, 1015
    // offers the autorun list after it, and 1016 reports a failure. Declining the offer changes
    // nothing about the result, which stays Transferred.
    QTest::newRow("transferred, autorun offered and taken")
        << true << true << B{QMessageBox::Ok, QMessageBox::Ok} << int(TransferFlow::Outcome::Transferred)
        << QList<int>{1018, 1015} << true << true;
    QTest::newRow("transferred, autorun declined")
        << true << true << B{QMessageBox::Ok, QMessageBox::Cancel} << int(TransferFlow::Outcome::Transferred)
        << QList<int>{1018, 1015} << true << false;
    QTest::newRow("cancel at the confirmation")
        << true << true << B{QMessageBox::Cancel} << int(TransferFlow::Outcome::Stopped)
        << QList<int>{1018} << false << false;
    // No answer is needed: the save comes before the confirmation, so 1018 does not appear.
    QTest::newRow("save failed: nothing is copied")
        << false << true << B{} << int(TransferFlow::Outcome::Failed) << QList<int>{1016} << false << false;
    // The references are collected after the user has confirmed, so the failure box follows 1018.
    // A cancel at the same question counts as Stopped, not as Failed.
    QTest::newRow("references could not be collected")
        << true << false << B{QMessageBox::Ok} << int(TransferFlow::Outcome::Failed)
        << QList<int>{1018, 1016} << false << false;
}

void TestTransfer::flow()
{
    QFETCH(bool, saveOk);
    QFETCH(bool, collectOk);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, outcome);
    QFETCH(QList<int>, ids);
    QFETCH(bool, arrived);
    QFETCH(bool, autorun);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    boxes.answers = answers;
    const Scenario s = Scenario::make(box.path());
    FakeSource source;
    source.folder = s.dataFolder;
    source.refs = s.references();
    source.saveOk = saveOk;
    source.collectOk = collectOk;
    WindowlessFlow flow(source);
    // The trailing slash matches the form the destination dialog returns. The same string has to
    // arrive in editAutorun().
    flow.destination = box.mkdir(QStringLiteral("stick")) + QLatin1Char('/');

    QCOMPARE(int(flow.run()), outcome);
    QCOMPARE(boxes.ids(), ids);
    // One save in each row, also in the one where it fails: the flow does not try again.
    QCOMPARE(source.saves, 1);
    // A file from the animation folder stands for the whole copy, as it is the deepest of the
    // scenario's files and needs two folders made on the way.
    QCOMPARE(QFile::exists(box.filePath(QStringLiteral("stick/SHOW/SUBD0002/SHAPE001.JPG"))), arrived);
    QCOMPARE(flow.autorunOpenedOn, autorun ? QStringList{flow.destination} : QStringList{});
    if (ids.contains(1018))
        QVERIFY(boxes.shown.first().text.contains(s.dataFolder));
}

QVX_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
