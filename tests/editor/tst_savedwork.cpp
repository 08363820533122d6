// What the user saved stays saved: Undo after Save As or after a save of a renamed scenario,
// closing a renamed scenario without saving, the files of an undone paste when the changes
// are thrown away, and a save whose animation backups cannot be written.

#include "appservices.h"
#include "cellpropertiesdlg.h"
#include "commandids.h"
#include "mainframe.h"
#include "saveasdlg.h"
#include "scenariopropdlg.h"
#include "scenario/filesizelimit.h"
#include "fivecells.h"

#include <QTest>

using namespace celltest;

namespace {

// Every file a scenario file names (media, thumbnails, animation scenarios and the files
// their lines name) that is not on disk.
QStringList missingFilesNamedBy(const QString &sitPath)
{
    const QDir data(QDir(QFileInfo(sitPath).path()).filePath(QFileInfo(sitPath).completeBaseName()));
    QStringList missing;
    auto need = [&](const QString &relative) {
        if (!QFileInfo(data.filePath(relative)).isFile())
            missing << relative;
    };
    for (const QString &row : sitRows(sitPath)) {
        const QString file = row.section(u',', 0, 0);
        if (file.startsWith(u'*')) {
            const QString base = file.section(u'=', 1).remove(QStringLiteral(".RVX"));
            need(base + QStringLiteral(".RVX"));
            need(base + QStringLiteral(".JPS"));
            for (const QString &line : sitRows(data.filePath(base + QStringLiteral(".RVX"))))
                need(base + u'/' + line.section(u',', 0, 0));
        } else {
            need(file);
            if (!file.endsWith(QLatin1String(".MPG")))
                need(row.section(u',', 1, 1));
        }
    }
    return missing;
}

// The entries below a folder but the animation backups: "No" on closing uses up the saved
// ones, and the one an edit keeps for its Undo names nothing a scenario plays.
QStringList withoutBackups(const QString &root)
{
    QStringList entries = entriesBelow(root);
    entries.removeIf([](const QString &entry) { return entry.endsWith(QLatin1String(".BAK")) || entry.endsWith(QLatin1String(".RV_")); });
    return entries;
}

// A scenario window's document and lists, with the recent files its host was told of.
struct Scenario : ScenarioWindow
{
    using ScenarioWindow::ScenarioWindow;
    void AddToRecentFiles(const QString &path) override { recent << path; }
    // Closing the window, answering the question to save with `answer`.
    bool close(testutils::RecordingMessageBoxes &boxes, QMessageBox::StandardButton answer)
    {
        boxes.answers << answer;
        if (!doc->SaveModified())
            return false;
        doc->OnCloseDocument();
        return true;
    }
    QStringList recent;
};

} // namespace

class TestSavedWork : public QObject
{
    Q_OBJECT
private slots:
    void init() { AppServices::ResetDataLossCount(); }
    void undoKeepsWhatWasSaved_data();
    void undoKeepsWhatWasSaved();
    void renameThenCloseWithoutSaving();
    void discardRemovesAnUndonePaste();
    void backupThatCannotBeWrittenFailsTheSave();
    void refusedRenameKeepsTheUndoBeforeIt();
};

void TestSavedWork::undoKeepsWhatWasSaved_data()
{
    QTest::addColumn<QString>("change"); // the property change before the save
    QTest::addColumn<bool>("saveAs");    // Save As to B, else Save in place
    QTest::addColumn<QString>("saved");  // the scenario file the save wrote, relative to work

    QTest::newRow("grade, then Save As") << "grade" << true << "B/B.SIT";
    QTest::newRow("rename, then Save As") << "rename" << true << "B/B.SIT";
    QTest::newRow("rename, then Save") << "rename" << false << "C/C.SIT";
}

void TestSavedWork::undoKeepsWhatWasSaved()
{
    QFETCH(QString, change);
    QFETCH(bool, saveAs);
    QFETCH(QString, saved);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    QVERIFY(s.properties([&](CScenarioPropDlg &d) {
        if (change == u"grade")
            d.m_nJpegGrade = 100;
        else
            d.m_strName = QStringLiteral("C");
    }));
    QCOMPARE(s.doc->m_nEditKind, 5);
    if (saveAs)
        QVERIFY(s.saveAs(work, QStringLiteral("B")));
    else
        QVERIFY(s.view->OnFileSave());
    const QString savedSit = QDir(work).filePath(saved);
    QCOMPARE(s.doc->GetPathName(), savedSit);
    const QStringList everything = entriesBelow(work);
    const QByteArray savedBytes = bytesOf(savedSit);

    // Ctrl+Z neither deletes the saved scenario nor takes the window away from it: the
    // change can no longer be undone.
    QVERIFY(s.view->onCommand(CommandId::EditUndo));
    QCOMPARE(entriesBelow(work), everything);
    QCOMPARE(bytesOf(savedSit), savedBytes);
    QCOMPARE(missingFilesNamedBy(savedSit), QStringList());
    QCOMPARE(s.doc->GetPathName(), savedSit);
    CommandState state;
    QVERIFY(s.view->onUpdateCommand(CommandId::EditUndo, state));
    QVERIFY(!state.enabled);
    QCOMPARE(boxes.ids(), QList<int>{});
}

void TestSavedWork::renameThenCloseWithoutSaving()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    const QString outside = writePicture(box.filePath(QStringLiteral("in/new.png")), QSize(64, 48), Qt::gray);
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    const QByteArray aBefore = bytesOf(sit);
    // An unsaved edit, then a rename, then another edit.
    QCOMPARE(s.view->InsertFileAsCell(1, outside, true), 1);
    QVERIFY(s.properties([](CScenarioPropDlg &d) { d.m_strName = QStringLiteral("C"); }));
    const QString cSit = QDir(work).filePath(QStringLiteral("C/C.SIT"));
    QCOMPARE(s.doc->GetPathName(), cSit);
    const QByteArray cWritten = bytesOf(cSit);
    QVERIFY(!cWritten.isEmpty());
    const QStringList cFiles = withoutBackups(QDir(work).filePath(QStringLiteral("C")));
    const QByteArray cRvx = bytesOf(QDir(work).filePath(QStringLiteral("C/C/SUBD0000.RVX")));
    selectRows(s.view.get(), {0});
    QVERIFY(s.view->onCommand(CommandId::ToggleShown));
    selectRows(s.view.get(), {4});
    s.view->runCellDialog = [](CCellPropertiesDlg &d) {
        d.m_cell.m_strTime = QStringLiteral("9");
        d.m_bTimingChanged = 1;
        return int(QDialog::Accepted);
    };
    QVERIFY(s.view->onCommand(CommandId::CellProperties));
    QVERIFY(bytesOf(QDir(work).filePath(QStringLiteral("C/C/SUBD0000.RVX"))) != cRvx);
    QVERIFY(s.doc->IsModified());

    QVERIFY(s.close(boxes, QMessageBox::No));
    QCOMPARE(boxes.ids(), QList<int>{61699});
    // C stays whole, as the rename wrote it; A stays as it was saved.
    QCOMPARE(bytesOf(cSit), cWritten);
    QCOMPARE(missingFilesNamedBy(cSit), QStringList());
    QCOMPARE(withoutBackups(QDir(work).filePath(QStringLiteral("C"))), cFiles);
    QCOMPARE(bytesOf(QDir(work).filePath(QStringLiteral("C/C/SUBD0000.RVX"))), cRvx);
    QCOMPARE(bytesOf(sit), aBefore);
    QCOMPARE(missingFilesNamedBy(sit), QStringList());
    QVERIFY(s.recent.contains(cSit));
    for (const QString &path : std::as_const(s.recent))
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
}

void TestSavedWork::discardRemovesAnUndonePaste()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString sitA = writeFiveCells(box.mkdir(QStringLiteral("a")), QStringLiteral("A"));
    const QString sitB = writeFiveCells(box.mkdir(QStringLiteral("b")), QStringLiteral("B"));
    Scenario a(frame, sitA);
    Scenario b(frame, sitB);
    QVERIFY(a.ok && b.ok);
    const QStringList before = withoutBackups(box.filePath(QStringLiteral("b")));

    // A picture, a movie and an animation cell, pasted and undone.
    selectRows(a.view.get(), {0, 2, 3});
    QVERIFY(a.view->onCommand(CommandId::EditCopy));
    selectRows(b.view.get(), {1});
    QVERIFY(b.view->onCommand(CommandId::EditPaste));
    b.view->WaitForThumbnails();
    QCOMPARE(b.view->Model()->rowCount(), 8);
    QVERIFY(b.view->onCommand(CommandId::EditUndo));
    QCOMPARE(b.view->Model()->rowCount(), 5);

    QVERIFY(b.close(boxes, QMessageBox::No));
    QCOMPARE(withoutBackups(box.filePath(QStringLiteral("b"))), before);
    QCOMPARE(boxes.ids(), QList<int>{61699});
}

void TestSavedWork::backupThatCannotBeWrittenFailsTheSave()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    // An animation scenario larger than the scenario file: the disk takes one, not the other.
    const QString rvx = QDir(work).filePath(QStringLiteral("A/A/SUBD0000.RVX"));
    QByteArray big = kRvx;
    const QByteArray shape = "SHAPE001.JPG,AUTO,0001,WIPE_LE  ,0100,0100,0200,0100\n";
    big.insert(big.indexOf("[/Data]"), shape.repeated(160));
    writeBytes(rvx, big);
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    const QString bak = QDir(work).filePath(QStringLiteral("A/A/SUBD0000.BAK"));
    const QByteArray bakBefore = bytesOf(bak);
    QVERIFY(!bakBefore.isEmpty());
    // The animation cell's timing is edited in its animation scenario, then a cell hidden.
    selectRows(s.view.get(), {3});
    s.view->runCellDialog = [](CCellPropertiesDlg &d) {
        d.m_cell.m_strTime = QStringLiteral("9");
        d.m_bTimingChanged = 1;
        return int(QDialog::Accepted);
    };
    QVERIFY(s.view->onCommand(CommandId::CellProperties));
    QVERIFY(bytesOf(rvx) != bakBefore);
    selectRows(s.view.get(), {0});
    QVERIFY(s.view->onCommand(CommandId::ToggleShown));

    bool saved = true;
    {
        FileSizeLimit disk(4096);
        saved = s.view->OnFileSave();
    }
    QVERIFY(!saved);
    QCOMPARE(boxes.ids(), QList<int>{1006});
    QVERIFY(s.doc->IsModified());
    // Once the disk has room again the save goes through, backups and all.
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(bytesOf(bak), bytesOf(rvx));
    QVERIFY(!s.doc->IsModified());
}

void TestSavedWork::refusedRenameKeepsTheUndoBeforeIt()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    writeFiveCells(work, QStringLiteral("B"));
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    QVERIFY(s.properties([](CScenarioPropDlg &d) { d.m_nJpegGrade = 100; }));
    // A rename to a name that is taken is refused and changes nothing, Undo's record included.
    QVERIFY(s.properties([](CScenarioPropDlg &d) { d.m_strName = QStringLiteral("B"); }));
    QCOMPARE(boxes.ids(), QList<int>{MessageId::kChooseOtherName});
    QCOMPARE(s.doc->GetPathName(), sit);
    QVERIFY(s.view->onCommand(CommandId::EditUndo));
    QCOMPARE(s.doc->m_header.m_nJpegGrade, 20);
    QCOMPARE(s.doc->GetPathName(), sit);
}

QTEST_MAIN(TestSavedWork)
#include "tst_savedwork.moc"
