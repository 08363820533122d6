/*
 * Checks what Save As writes, what it refuses and what it leaves behind when it cannot finish.
 * Four of the tests build a scenario A in a sandbox folder, open it in a window and then compare
 * folder listings, scenario rows and the document's own path from before and after the operation.
 * Message boxes are recorded instead of shown, so a refusal is recognised by its message number.
 * The last test drives the dialog alone, without a document.
 */
#include "appservices.h"
#include "commandids.h"
#include "mainframe.h"
#include "saveasdlg.h"
#include "scenariopropdlg.h"
#include "scenario/cutoffsave.h"
#include "scenario/readonlyfolder.h"
#include "fivecells.h"

#include <QDirIterator>
#include <QPushButton>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <unistd.h>

using namespace celltest;

namespace {


// A small file system of its own, so that a copy runs out of room part-way.
class SmallDrive
{
public:
    // The user check comes first and short-circuits, so for anyone but root no mount process is
    // started and isValid() stays false. The folder is made before that because mount needs an
    // existing mount point.
    explicit SmallDrive(const QString &path)
        : m_path(path)
    {
        QDir().mkpath(path);
        m_ok = ::geteuid() == 0
               && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                             QStringLiteral("-o"), QStringLiteral("size=24k"),
                                                             QStringLiteral("tmpfs"), path})
                      == 0;
    }
    // Unmounts only what the constructor mounted; a failed mount leaves a plain folder that needs
    // no umount.
    ~SmallDrive()
    {
        if (m_ok)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    bool isValid() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

using Scenario = ScenarioWindow;

} // namespace

class TestSaveAs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so a count left by one
    // case cannot carry into the next.
    void init() { AppServices::ResetDataLossCount(); }
    void copiesReferencedFilesAndEditsTheCopy();
    void refusals_data();
    void refusals();
    void renameByPropertiesRefusesAnExistingScenario();
    void saveAsCutOffLeavesNoHalfScenario();
    void dialog();
};

void TestSaveAs::copiesReferencedFilesAndEditsTheCopy()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    // Left-overs no cell refers to, and a file of the user's: none of them is copied.
    writePicture(QDir(s.dataFolder()).filePath(QStringLiteral("DCSD0099.JPG")), QSize(8, 8), Qt::red, "JPG");
    writeBytes(QDir(s.dataFolder()).filePath(QStringLiteral("notes.txt")), "mine");
    writeBytes(QDir(s.dataFolder()).filePath(QStringLiteral("SUBD0000/SHAPE009.JPG")), "old");
    // Taken after the left-overs are written, so the later comparisons also prove that Save As
    // does not tidy them out of the source.
    const QStringList sourceBefore = entriesBelow(work);
    // The edit is deliberately left unsaved: it must reach the copy through the document in
    // memory, while A's file on disk keeps the old row.
    selectRows(s.view.get(), {1});
    QVERIFY(s.view->onCommand(CommandId::ToggleShown));
    QVERIFY(s.doc->IsModified());

    // None of the three folders exists yet, so Save As has to create the whole path.
    const QString parent = box.filePath(QStringLiteral("elsewhere/not/yet"));
    QVERIFY(s.saveAs(parent, QStringLiteral("B")));
    QCOMPARE(boxes.ids(), QList<int>{});
    const QString target = QDir(parent).filePath(QStringLiteral("B"));
    // The document moves as a whole: its path and the data folder in its header must both point
    // into the copy, or later edits would still change A's media.
    QCOMPARE(s.doc->GetPathName(), QDir(target).filePath(QStringLiteral("B.SIT")));
    QCOMPARE(s.doc->m_header.m_strDataFolder, QDir(target).filePath(QStringLiteral("B")));
    QVERIFY(!s.doc->IsModified());
    // The list is compared exactly, so a file too many fails as surely as a missing one.
    // DCSD0099.JPG, notes.txt and SUBD0000/SHAPE009.JPG are absent from it.
    QCOMPARE(entriesBelow(target),
             QStringList({"B", "B.SIT", "B/DCSD0000.JPG", "B/DCSD0000.JPS", "B/DCSD0001.JPG", "B/DCSD0001.JPS",
                          "B/DCSD0002.MPG", "B/DCSD0003.JPG", "B/DCSD0003.JPS", "B/SUBD0000", "B/SUBD0000.BAK",
                          "B/SUBD0000.JPS", "B/SUBD0000.RVX", "B/SUBD0000/SHAPE001.JPG",
                          "B/SUBD0000/SLIDE001.JPG", "JPEGGRADE.DAT"}));
    QStringList edited = kRows;
    // The two blanks at the end belong to the row as it is written; the comparison is exact, so
    // trimming them would fail the test.
    edited[1] = QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,MANU,0005,COVR_LE  ");
    QCOMPARE(sitRows(s.doc->GetPathName()), edited);
    // The former scenario stays as it was on disk, unsaved edit and all.
    QCOMPARE(entriesBelow(work), sourceBefore);
    QCOMPARE(sitRows(sit), kRows);

    // From now on the copy is the one being edited.
    QVERIFY(s.view->onCommand(CommandId::ToggleShown));
    // The second toggle reverses the first, so a save into B brings its rows back to kRows. If the
    // save still went to A, B would keep the edited row and the next check would fail.
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(s.doc->GetPathName()), kRows);
    QCOMPARE(sitRows(sit), kRows);
    QCOMPARE(entriesBelow(work), sourceBefore);
}

void TestSaveAs::refusals_data()
{
    // The scenario's folder is the parent plus the name: "work" and "A" give work/A, the open
    // scenario itself. Work/A holds A.SIT and work/A/A is its data folder, so the two "inside"
    // rows would put the copy within its own source.
    QTest::addColumn<QString>("where"); // the target's parent, relative to the sandbox
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("blocker"); // "", "readonly", "full", "existing"
    QTest::addColumn<int>("message");

    QTest::newRow("same folder and name") << "work" << "A" << "" << 1013;
    QTest::newRow("an existing scenario of that name") << "other" << "B" << "existing" << 1013;
    QTest::newRow("inside the scenario folder") << "work/A" << "C" << "" << 1004;
    QTest::newRow("inside the data folder") << "work/A/A" << "C" << "" << 1004;
    QTest::newRow("read-only target") << "locked" << "B" << "readonly" << 1004;
    QTest::newRow("target runs full") << "small" << "B" << "full" << 1035;
}

void TestSaveAs::refusals()
{
    QFETCH(QString, where);
    QFETCH(QString, name);
    QFETCH(QString, blocker);
    QFETCH(int, message);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    const QString parent = box.filePath(where);
    // The parent is made up front so that it is part of the listing taken below and there is a
    // folder to lock or mount on.
    QDir().mkpath(parent);
    if (blocker == u"existing")
        writeScenario(parent, name);
    // Held at function scope so that the block lasts through all the checks. Both are declared
    // after the sandbox and so are released before it, leaving no mount or locked folder in place
    // when the sandbox goes.
    std::unique_ptr<ReadOnlyFolder> locked;
    std::unique_ptr<SmallDrive> small;
    if (blocker == u"readonly") {
        locked = std::make_unique<ReadOnlyFolder>(parent);
        if (!locked->isValid())
            QSKIP("this machine cannot make a folder read-only");
    } else if (blocker == u"full") {
        small = std::make_unique<SmallDrive>(parent);
        if (!small->isValid())
            QSKIP("a small file system can be mounted only by root");
    }
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    selectRows(s.view.get(), {1});
    QVERIFY(s.view->onCommand(CommandId::ToggleShown));
    // Taken once the blocker and the edit are in place, so a later difference can come only from
    // the refused Save As.
    const QStringList everything = entriesBelow(box.path());

    QVERIFY(!s.saveAs(parent, name));
    // value(0) yields 0 when no box was shown, which fails the comparison instead of reading past
    // the end of the list.
    QCOMPARE(boxes.ids().value(0), message);
    // Still the same scenario, still modified, and nothing of a copy anywhere.
    QCOMPARE(s.doc->GetPathName(), sit);
    QCOMPARE(s.doc->m_header.m_strName, QStringLiteral("A"));
    QCOMPARE(s.doc->m_header.m_strDataFolder, QDir(work).filePath(QStringLiteral("A/A")));
    QVERIFY(s.doc->IsModified());
    QCOMPARE(entriesBelow(box.path()), everything);
    // A refusal must leave the document usable: an ordinary save still goes to A and carries the
    // pending edit.
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(sit).value(1), QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,MANU,0005,COVR_LE  "));
}

// Save As ended at each of its write points in turn, as by a kill: the chosen folder then
// holds the new scenario whole, or no folder of that name at all.
void TestSaveAs::saveAsCutOffLeavesNoHalfScenario()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    QByteArray whole;
    // The number of write points is not known here. The loop cuts one point later on each pass and
    // ends with the first save that runs to completion. Each pass has its own parent, copies/1,
    // copies/2 and so on, so remains of one cannot hide a fault in the next.
    for (int endsAt = 1;; ++endsAt) {
        const QString parent = box.filePath(QStringLiteral("copies/%1").arg(endsAt));
        const QString target = QDir(parent).filePath(QStringLiteral("B"));
        CMainFrame frame;
        Scenario s(frame, sit);
        QVERIFY(s.ok);
        bool saved = false;
        // The save has run or been cut off by the time the constructor returns; `saved` is looked
        // at only when it was not cut off.
        const CutOffSave save(endsAt, [&] { saved = s.saveAs(parent, QStringLiteral("B")); });
        if (!save.ended) {
            QVERIFY(saved);
            // Guards the test itself: if no write points were counted, the first pass would
            // complete at once and nothing would have been cut off.
            QVERIFY(endsAt > 10);
            QFile file(QDir(target).filePath(QStringLiteral("B.SIT")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            whole = file.readAll();
            QVERIFY(!whole.isEmpty());
            break;
        }
        const QString message = QStringLiteral("ended at write point %1").arg(endsAt);
        if (QFileInfo::exists(target))
            QVERIFY2(QFileInfo::exists(QDir(target).filePath(QStringLiteral("B.SIT"))), qPrintable(message));
        // Nothing else of the copy shows in the chosen folder.
        for (const QString &entry : QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QCOMPARE(entry, QStringLiteral("B"));
    }
    QCOMPARE(boxes.shown.size(), 0);
}

void TestSaveAs::renameByPropertiesRefusesAnExistingScenario()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    // B lies beside A in the same parent, so renaming A to B would land on it.
    writeScenario(work, QStringLiteral("B"));
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    // Planted as the mark of an earlier edit; a property change that goes through records 5
    // instead.
    s.doc->m_nEditKind = 4;
    const QStringList everything = entriesBelow(box.path());
    // True here means only that the properties were run, not that the rename was accepted; the
    // refusal shows in the message and the unchanged path.
    QVERIFY(s.properties([](CScenarioPropDlg &d) { d.m_strName = QStringLiteral("B"); }));
    QCOMPARE(boxes.ids(), QList<int>{1013});
    QCOMPARE(s.doc->GetPathName(), sit);
    QCOMPARE(entriesBelow(box.path()), everything);
    // The refused change is no edit: the one before it can still be undone.
    QCOMPARE(s.doc->m_nEditKind, 4);
}

void TestSaveAs::dialog()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    editortest::useHome(box.mkdir(QStringLiteral("home")));
    const QString work = box.mkdir(QStringLiteral("work"));
    writeScenario(work, QStringLiteral("A"));

    CSaveAsDlg dlg;
    dlg.m_strFolder = work;
    dlg.m_strName = QStringLiteral("A");
    dlg.OnInitDialog();
    QCOMPARE(dlg.curNameEdit()->text(), QStringLiteral("A"));
    // Pictures are taken only when the variable names a folder; the checks below do not depend on
    // them.
    const QString shots = qEnvironmentVariable("QVX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        dlg.adjustSize();
        dlg.grab().save(QDir(shots).filePath(QStringLiteral("saveas-default.png")));
        dlg.resize(dlg.minimumSizeHint());
        dlg.grab().save(QDir(shots).filePath(QStringLiteral("saveas-smallest.png")));
    }
    QVERIFY(dlg.curFolderEdit()->isReadOnly());
    // The current name in the current folder is taken.
    dlg.accept();
    QCOMPARE(boxes.ids(), QList<int>{1013});
    // 0 is QDialog::Rejected and also the value before the dialog is finished, so a refused
    // accept() has not closed it as accepted.
    QCOMPARE(dlg.result(), 0);

    // The filter works on text that is set as well as typed: letters become capitals, and the
    // hyphen and the blank are dropped, so "b-2 x" becomes "B2X".
    dlg.nameEdit()->setText(QStringLiteral("b-2 x"));
    QCOMPARE(dlg.nameEdit()->text(), QStringLiteral("B2X"));
    dlg.folderEdit()->setText(QStringLiteral("   ") + work);
    QCOMPARE(dlg.folderEdit()->text(), work);
    // A folder of blanks alone counts as none, which switches OK off until a real one is set.
    dlg.folderEdit()->setText(QStringLiteral(" "));
    QVERIFY(!dlg.okButton()->isEnabled());
    dlg.folderEdit()->setText(work);
    QVERIFY(dlg.okButton()->isEnabled());
    // Forgets the earlier 1013, so that the list compared below holds just the message for the
    // empty name.
    boxes.clear();
    dlg.nameEdit()->clear();
    dlg.accept();
    QCOMPARE(boxes.ids(), QList<int>{1043});
    dlg.nameEdit()->setText(QStringLiteral("B"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The choice comes back in the same members that brought in the current name and folder.
    QCOMPARE(dlg.m_strName, QStringLiteral("B"));
    QCOMPARE(dlg.m_strFolder, work);

    // Without a current folder the working root is offered.
    CSaveAsDlg fresh;
    fresh.m_strName = QStringLiteral("A");
    fresh.OnInitDialog();
    QCOMPARE(fresh.curFolderEdit()->text(), QString());
    QCOMPARE(fresh.folderEdit()->text(), AppServices::GetWorkingRoot());
}

QTEST_MAIN(TestSaveAs)
#include "tst_saveas.moc"
