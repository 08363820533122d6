/*
 * Sends edit commands to cell list views and checks the visible rows, the saved scenario, the
 * files in its data folder and the undo record in the document. A typical test opens five cells,
 * selects rows, calls onCommand, and compares m_nEditKind, m_nEditPos and m_nEditCount before
 * saving and reading the file back. Copy, cut and paste run between two scenarios that share one
 * CMainFrame, because the clipboard lives there and refers to files still lying in the source's
 * data folder. Message boxes are recorded, and the properties dialog and context menu go to
 * callbacks, so nothing waits for a user.
 */
#include "animationscenario.h"
#include "appservices.h"
#include "cellpropertiesdlg.h"
#include "commandids.h"
#include "mainframe.h"
#include "fivecells.h"

#include <QAction>
#include <QComboBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QMenu>
#include <QTest>

using namespace celltest;

namespace {

// Reads the model and not the saved file. The two differ for animation cells: the list shows
// *ANIMATION=SUBD0000, while the saved row also carries .RVX.
QStringList fileColumn(const CQVX2View *view)
{
    QStringList files;
    for (int row = 0; row < view->Model()->rowCount(); ++row)
        files << view->Model()->Text(row, CCellListModel::ColFile);
    return files;
}

// Keeps the order in which the document recorded its files. A path flagged 0x8000 is a folder and
// gets a trailing slash, which sets SUBD0000/ apart from the files around it.
QStringList createdNames(const CQVX2Doc *doc)
{
    QStringList names;
    for (const CCreatedFile &f : doc->CreatedFiles())
        names << QFileInfo(f.GetPath()).fileName() + (f.GetFlags() & 0x8000 ? QStringLiteral("/") : QString());
    return names;
}

using Scenario = ScenarioWindow;

// The five cells open in a scenario window's list, with the clipboards of a main window and
// message boxes recorded.
struct FiveCells
{
    // The order of these members matters. sit is written below box, and s needs both frame and
    // sit; destruction runs backwards, so the window goes before the frame and the sandbox. The
    // tests also unpack the struct by position with a structured binding, so a new or moved member
    // means changing each of those.
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    QString sit = writeFiveCells(box.path(), QStringLiteral("A"));
    Scenario s{frame, sit};
};

} // namespace

class TestCellEdit : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test and every data row, so the process-wide count never
    // carries over from one to the next.
    void init() { AppServices::ResetDataLossCount(); }

    void commandEnabling_data();
    void commandEnabling();
    void editsAndTheirUndoRecords_data();
    void editsAndTheirUndoRecords();
    void pasteIntoAnotherScenario_data();
    void pasteIntoAnotherScenario();
    void pasteAcrossAspects_data();
    void pasteAcrossAspects();
    void cutKeepsFilesUntilPurge();
    void pasteFromVanishedSource_data();
    void pasteFromVanishedSource();
    void pasteOverTheLimit();
    void copyDropsRowsWithMissingFiles();
    void cellProperties_data();
    void cellProperties();
    void contextMenus_data();
    void contextMenus();
    void keysTheListMustNotSee_data();
    void keysTheListMustNotSee();
    void sideViewFollowsSelection();
};

void TestCellEdit::commandEnabling_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("clipCount");
    // Enabled: cut/copy/clear, paste, select all, toggle, show selection, hide selection,
    // properties; then the toggle's text.
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("toggleText");

    // With nothing selected, showing and hiding the selection stay enabled, while cut, toggle and
    // properties do not. Select all needs rows in the list, not a selection.
    QTest::newRow("nothing selected") << QList<int>{} << 0 << "0010110" << "表示";
    QTest::newRow("clipboard filled") << QList<int>{} << 2 << "0110110" << "表示";
    QTest::newRow("shown picture") << QList<int>{0} << 0 << "1011011" << "非表示";
    QTest::newRow("hidden picture") << QList<int>{1} << 0 << "1011101" << "表示";
    // A movie alone turns off the properties, the last digit. The animation cell below keeps them
    // enabled, so being something other than a picture is not what decides.
    QTest::newRow("movie alone") << QList<int>{2} << 0 << "1011010" << "非表示";
    QTest::newRow("animation cell") << QList<int>{3} << 0 << "1011011" << "非表示";
    // A mixed selection enables both show and hide. The toggle's text comes from the first
    // selected row, which is shown, so it offers to hide.
    QTest::newRow("shown and hidden") << QList<int>{0, 1} << 0 << "1011111" << "非表示";
}

void TestCellEdit::commandEnabling()
{
    QFETCH(QList<int>, selection);
    QFETCH(int, clipCount);
    QFETCH(QString, enabled);
    QFETCH(QString, toggleText);
    FiveCells fixture;
    auto &[box, boxes, frame, sit, s] = fixture;
    QVERIFY(s.ok);
    // Only the count is set and no record is put on the clipboard, so the paste state is tested
    // against the count alone.
    frame.m_nClipCount = clipCount;
    selectRows(s.view.get(), selection);
    // Sets the flag by hand to that of the first selected row. The check for an empty selection is
    // needed because constFirst may not be called on an empty list.
    if (!selection.isEmpty())
        s.view->m_strContextShown = s.view->Model()->Text(selection.constFirst(), CCellListModel::ColShown);

    // The order must match the digits of the enabled column, since got is built one digit at a
    // time from this array.
    const int ids[] = {CommandId::EditCut, CommandId::EditPaste, CommandId::EditSelectAll,
                       CommandId::ToggleShown, CommandId::ShowSelection, CommandId::HideSelection,
                       CommandId::CellProperties};
    QString got;
    for (int id : ids) {
        CommandState state;
        QVERIFY(s.view->onUpdateCommand(id, state));
        got += state.enabled ? u'1' : u'0';
        // Copy and clear must agree with cut, which is why three commands share the first digit
        // and have none of their own.
        if (id == CommandId::EditCut) {
            for (int same : {CommandId::EditCopy, CommandId::EditClear}) {
                CommandState other;
                QVERIFY(s.view->onUpdateCommand(same, other));
                QCOMPARE(other.enabled, state.enabled);
            }
        }
        if (id == CommandId::ToggleShown) {
            QCOMPARE(state.text, toggleText);
            // The prompt follows the context row's flag even while nothing is selected.
            QCOMPARE(state.statusTip, s.view->m_strContextShown == u"0" ? QStringLiteral("セルを表示")
                                                                         : QStringLiteral("セルを非表示"));
        }
    }
    QCOMPARE(got, enabled);

    // An empty list has nothing to select.
    OpenScenario empty;
    empty.makeNew(box.path(), QStringLiteral("EMPTY"), 0);
    CommandState all;
    QVERIFY(empty.view->onUpdateCommand(CommandId::EditSelectAll, all));
    QVERIFY(!all.enabled);
}

// saved holds the whole scenario after the edit. A count of -1 means that the count and the edited
// rows are not compared for that kind of edit.
void TestCellEdit::editsAndTheirUndoRecords_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QStringList>("saved");   // rows of the scenario file after saving
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("editRows"); // rows recorded for Undo, in deletion order

    // Rows 1 and 3 go, and the undo record names them as {3, 1}: deleting from the end keeps the
    // number of the earlier row valid.
    QTest::newRow("clear two rows") << CommandId::EditClear << QList<int>{1, 3}
                                    << QStringList{kRows[0], kRows[2], kRows[4]} << 1 << 2 << QList<int>{3, 1};
    QTest::newRow("cut two rows") << CommandId::EditCut << QList<int>{1, 3}
                                  << QStringList{kRows[0], kRows[2], kRows[4]} << 2 << 2 << QList<int>{3, 1};
    QTest::newRow("hide one") << CommandId::ToggleShown << QList<int>{4}
                              << QStringList{kRows[0], kRows[1], kRows[2], kRows[3],
                                             "DCSD0003.JPG,DCSD0003.JPS,0,AUTO,0010,BLND_VERT"}
                              << 4 << -1 << QList<int>{};
    QTest::newRow("show a hidden one") << CommandId::ToggleShown << QList<int>{1}
                                       << QStringList{kRows[0], "DCSD0001.JPG,DCSD0001.JPS,1,MANU,0005,COVR_LE  ",
                                                      kRows[2], kRows[3], kRows[4]}
                                       << 4 << -1 << QList<int>{};
    // Row 1 is hidden already and keeps its text, and row 4 is not selected. Pictures, movies and
    // animation cells carry the shown flag in different places of the row, so all three forms are
    // covered.
    QTest::newRow("hide a mixed selection")
        << CommandId::HideSelection << QList<int>{0, 1, 2, 3}
        << QStringList{"DCSD0000.JPG,DCSD0000.JPS,0,AUTO,0030,NONE     ", kRows[1], "DCSD0002.MPG,0",
                       "*ANIMATION=SUBD0000.RVX,0", kRows[4]}
        << 7 << -1 << QList<int>{};
    // Row 4 is shown already and must come out unchanged. The edit is still recorded as kind 7,
    // with a snapshot of the whole list.
    QTest::newRow("show a selection") << CommandId::ShowSelection << QList<int>{1, 4}
                                      << QStringList{kRows[0], "DCSD0001.JPG,DCSD0001.JPS,1,MANU,0005,COVR_LE  ",
                                                     kRows[2], kRows[3], kRows[4]}
                                      << 7 << -1 << QList<int>{};
}

void TestCellEdit::editsAndTheirUndoRecords()
{
    QFETCH(int, command);
    QFETCH(QList<int>, selection);
    QFETCH(QStringList, saved);
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(QList<int>, editRows);
    FiveCells fixture;
    auto &[box, boxes, frame, sit, s] = fixture;
    QVERIFY(s.ok);
    // Checks the starting point, so that a difference after saving can only come from the command.
    QCOMPARE(sitRows(sit), kRows);
    const QStringList filesBefore = entries(s.dataFolder());
    // The records are read before the command runs, because cut and clear take the rows away and
    // undo must hold exactly these contents.
    QList<CCellRecord> before;
    for (int row = 0; row < s.view->Model()->rowCount(); ++row) {
        before << CCellRecord();
        s.view->ReadCellRecord(before.last(), row);
    }
    selectRows(s.view.get(), selection);

    QVERIFY(s.view->onCommand(command));
    QVERIFY(s.doc->IsModified());
    QCOMPARE(s.doc->m_nEditKind, kind);
    // The kind tells where undo finds the former state: for 1 in the document's saved cells, for 2
    // in the main window's clipboard, for 4 a single row position is enough, and for 7 there is a
    // snapshot of every row. Kinds 3, 6 and 8 appear in the paste and properties tests below.
    switch (kind) {
    case 1: // cleared rows kept in the document, in row order
        QCOMPARE(s.doc->m_nSavedCount, selection.size());
        for (int i = 0; i < selection.size(); ++i) {
            QCOMPARE(s.doc->m_anSavedIndex.at(i), selection.at(i));
            QCOMPARE(s.doc->m_cellsUndo.at(i), before.at(selection.at(i)));
        }
        QCOMPARE(frame.m_nClipCount, 0); // Clear leaves the clipboard alone
        break;
    case 2: // cut rows kept in the clipboard
        QCOMPARE(frame.m_nClipCount, selection.size());
        for (int i = 0; i < selection.size(); ++i)
            QCOMPARE(frame.m_cellsClip.at(i), before.at(selection.at(i)));
        // The clipboard holds records, not files, so it also has to remember the folder in which
        // their files lie.
        QCOMPARE(frame.m_hdrClip.m_strDataFolder, s.dataFolder());
        break;
    case 4:
        QCOMPARE(s.doc->m_nEditPos, selection.constFirst());
        break;
    case 7: // every row as it was, with its selection
        QCOMPARE(s.doc->m_rowSnapshot.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(s.doc->m_cellsUndo.at(i).m_strShown, before.at(i).m_strShown);
            // The snapshot covers rows outside the selection as well, and the state bit must be
            // set for exactly the rows that were selected.
            QCOMPARE(bool(s.doc->m_rowSnapshot.at(i).nState & CQVX2View::kStateSelected), selection.contains(i));
        }
        break;
    }
    if (count >= 0) {
        QCOMPARE(s.doc->m_nEditCount, count);
        QCOMPARE(s.doc->m_anEditRows.mid(0, editRows.size()), editRows);
    }

    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(sit), saved);
    // No edit removes a file: what no cell refers to goes when the saved scenario closes.
    QCOMPARE(entries(s.dataFolder()), filesBefore);
}

void TestCellEdit::pasteIntoAnotherScenario_data()
{
    QTest::addColumn<int>("targetAspect");
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("same aspect") << 0 << QSize(1024, 768);
}

void TestCellEdit::pasteIntoAnotherScenario()
{
    QFETCH(int, targetAspect);
    QFETCH(QSize, pictureSize);
    FiveCells fixture;
    auto &[box, boxes, frame, sitA, a] = fixture;
    QVERIFY(a.ok);
    // B already owns a DCSD0000.JPG. A pasted cell cannot simply keep its number without a check
    // against the files of the target.
    const QString sitB = writeScenario(box.path(), QStringLiteral("B"),
                                       {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ")},
                                       targetAspect);
    writePictureCell(QDir(box.path()).filePath(QStringLiteral("B/B")), QStringLiteral("DCSD0000.JPG"), Qt::gray);
    Scenario b(frame, sitB);
    QVERIFY(b.ok);

    // A hidden picture with its own timing, a movie and an animation cell.
    selectRows(a.view.get(), {1, 2, 3});
    // The copied rows are a hidden picture, a movie and an animation cell, so one paste goes
    // through each way of copying files.
    QVERIFY(a.view->onCommand(CommandId::EditCopy));
    QCOMPARE(frame.m_nClipCount, 3);
    selectRows(b.view.get(), {0});
    CommandState paste;
    QVERIFY(b.view->onUpdateCommand(CommandId::EditPaste, paste));
    QVERIFY(paste.enabled);
    QVERIFY(b.view->onCommand(CommandId::EditPaste));
    QVERIFY(boxes.shown.isEmpty());

    // Before the selected row, with new names of B's own.
    QCOMPARE(fileColumn(b.view.get()), QStringList({"DCSD0001.JPG", "DCSD0002.MPG", "*ANIMATION=SUBD0000",
                                                    "DCSD0000.JPG"}));
    // Kind 3 with position 0 and count 3 describes the pasted block, rows 0 to 2. The row that was
    // there before is now row 3.
    QCOMPARE(b.doc->m_nEditKind, 3);
    QCOMPARE(b.doc->m_nEditPos, 0);
    QCOMPARE(b.doc->m_nEditCount, 3);
    const QString dataB = b.dataFolder();
    // Pictures and movies draw on one series of numbers: 0000 is taken, so they get 0001 and 0002.
    // Animation cells count separately and start at SUBD0000.
    QCOMPARE(QImageReader(QDir(dataB).filePath(QStringLiteral("DCSD0001.JPG"))).size(), pictureSize);
    QCOMPARE(QFile(QDir(dataB).filePath(QStringLiteral("SUBD0000.RVX"))).size(), qint64(kRvx.size()));
    QVERIFY(QFileInfo(QDir(dataB).filePath(QStringLiteral("SUBD0000/SHAPE001.JPG"))).isFile());
    // The document lists everything the paste made, thumbnails included. The animation folder
    // comes before the pictures inside it, and its slash shows that the folder itself is recorded
    // too.
    QCOMPARE(createdNames(b.doc.get()),
             QStringList({"DCSD0001.JPG", "DCSD0001.JPS", "DCSD0002.MPG", "SUBD0000.RVX", "SUBD0000.JPS",
                          "SUBD0000/", "SHAPE001.JPG", "SLIDE001.JPG"}));
    // The animation cell keeps its timing in its own copy of the animation scenario.
    CCellRecord animation;
    b.view->ReadCellRecord(animation, 2);
    QCOMPARE(animation.m_strTime, QStringLiteral("0042"));

    QVERIFY(b.view->OnFileSave());
    // In the saved file the pasted picture keeps its hidden flag, its manual timing and its
    // transition; only the file names have changed.
    QCOMPARE(sitRows(sitB), QStringList({"DCSD0001.JPG,DCSD0001.JPS,0,MANU,0005,COVR_LE  ", "DCSD0002.MPG,1",
                                         "*ANIMATION=SUBD0000.RVX,1",
                                         "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "}));

    // The clipboard keeps its cells: a second paste makes a second set of files.
    selectRows(b.view.get(), {});
    b.view->onCommand(CommandId::EditPaste);
    // With nothing selected the cells go to the end, after the four rows already there. The
    // numbers carry on at 0003 and 0004, and at SUBD0001 for the animation.
    QCOMPARE(fileColumn(b.view.get()).mid(4), QStringList({"DCSD0003.JPG", "DCSD0004.MPG", "*ANIMATION=SUBD0001"}));
    QCOMPARE(b.doc->m_nEditPos, 4);
}

// Aspect 0 makes pictures of 1024 by 768 and aspect 1 pictures of 1280 by 800. Both directions are
// tested, so the size has to come from the target and not from the source.
void TestCellEdit::pasteAcrossAspects_data()
{
    QTest::addColumn<int>("sourceAspect");
    QTest::addColumn<int>("targetAspect");
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("XGA into WXGA") << 0 << 1 << QSize(1280, 800);
    QTest::newRow("WXGA into XGA") << 1 << 0 << QSize(1024, 768);
}

void TestCellEdit::pasteAcrossAspects()
{
    QFETCH(int, sourceAspect);
    QFETCH(int, targetAspect);
    QFETCH(QSize, pictureSize);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    // The source's aspect changes from row to row of the table, so this scenario is written here
    // instead of taken from FiveCells.
    Scenario a(frame, writeFiveCells(box.path(), QStringLiteral("A"), sourceAspect));
    const QString sitB = writeScenario(box.path(), QStringLiteral("B"),
                                       {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ")},
                                       targetAspect);
    writePictureCell(QDir(box.path()).filePath(QStringLiteral("B/B")), QStringLiteral("DCSD0000.JPG"), Qt::gray);
    Scenario b(frame, sitB);
    QVERIFY(a.ok && b.ok);
    const QStringList before = entries(b.dataFolder());

    // A picture is made again for the target's size; an animation cell, laid out for the
    // other size, is refused with a message rather than stretched.
    selectRows(a.view.get(), {1, 3});
    QVERIFY(a.view->onCommand(CommandId::EditCopy));
    selectRows(b.view.get(), {0});
    QVERIFY(b.view->onCommand(CommandId::EditPaste));
    QCOMPARE(boxes.ids(), QList<int>{63350});
    // The refusal of the animation cell does not undo the paste of the picture. The undo count is
    // therefore 1, the number of rows that arrived, and not the 2 on the clipboard.
    QCOMPARE(fileColumn(b.view.get()), QStringList({"DCSD0001.JPG", "DCSD0000.JPG"}));
    QCOMPARE(b.doc->m_nEditKind, 3);
    QCOMPARE(b.doc->m_nEditCount, 1);
    const QDir dataB(b.dataFolder());
    QCOMPARE(QImageReader(dataB.filePath(QStringLiteral("DCSD0001.JPG"))).size(), pictureSize);
    // The thumbnail stays at 160 by 120 in both aspects; only the picture itself follows the
    // target.
    QCOMPARE(QImageReader(dataB.filePath(QStringLiteral("DCSD0001.JPS"))).size(), QSize(160, 120));
    // Besides the two picture files nothing may be new in the folder, so the refused animation
    // cell must leave no partial copy behind.
    QCOMPARE(entries(b.dataFolder()), before + QStringList({"DCSD0001.JPG", "DCSD0001.JPS"}));
    QCOMPARE(createdNames(b.doc.get()), QStringList({"DCSD0001.JPG", "DCSD0001.JPS"}));
}

void TestCellEdit::cutKeepsFilesUntilPurge()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString sitA = writeFiveCells(box.path(), QStringLiteral("A"));
    auto a = std::make_unique<Scenario>(frame, sitA);
    QVERIFY(a->ok);
    OpenScenario b;
    // Gives b's view the same main window as a's, and with it the clipboard that the cut fills.
    b.view->SetMainFrame(&frame);
    b.makeNew(box.path(), QStringLiteral("B"), 0);

    selectRows(a->view.get(), {0, 3});
    // Two of the five rows go, but their files must stay: the clipboard still refers to them, and
    // the paste below copies from this folder.
    a->view->onCommand(CommandId::EditCut);
    QCOMPARE(a->view->Model()->rowCount(), 3);
    const QString dataA = a->dataFolder();
    QVERIFY(QFileInfo::exists(QDir(dataA).filePath(QStringLiteral("DCSD0000.JPG"))));
    QVERIFY(QFileInfo::exists(QDir(dataA).filePath(QStringLiteral("SUBD0000/SLIDE001.JPG"))));

    // A folder left behind under the first free name is not copied into.
    const QString leftover = writePicture(QDir(b.dataFolder()).filePath(QStringLiteral("SUBD0000/SHAPE001.JPG")),
                                          QSize(8, 8), Qt::black, "JPG");
    // The leftover is a folder without a SUBD0000.RVX next to it, so the folder alone must make
    // the name count as taken. The animation gets SUBD0001, and the 8 by 8 picture stays as it
    // was.
    b.view->onCommand(CommandId::EditPaste);
    QCOMPARE(fileColumn(b.view.get()), QStringList({"DCSD0000.JPG", "*ANIMATION=SUBD0001"}));
    QCOMPARE(QImageReader(leftover).size(), QSize(8, 8));

    // Saved and closed, the scenario that lost the cells lets their files go, and the
    // clipboard that came from it is emptied.
    QVERIFY(a->view->OnFileSave());
    // Closing comes after saving, because files are let go by what the saved scenario no longer
    // refers to. Only the document is closed here, so the clipboard is emptied by the separate
    // call that follows.
    a->doc->OnCloseDocument();
    frame.DropEditClipboardFrom(dataA);
    QVERIFY(!QFileInfo::exists(QDir(dataA).filePath(QStringLiteral("DCSD0000.JPG"))));
    QVERIFY(!QFileInfo::exists(QDir(dataA).filePath(QStringLiteral("SUBD0000"))));
    // DCSD0001.JPG belongs to a row that was not cut and has to survive. b's files are copies of
    // its own, so clearing a's folder does not touch them.
    QVERIFY(QFileInfo::exists(QDir(dataA).filePath(QStringLiteral("DCSD0001.JPG"))));
    QVERIFY(QFileInfo::exists(QDir(b.dataFolder()).filePath(QStringLiteral("SUBD0001/SLIDE001.JPG"))));
    QCOMPARE(frame.m_nClipCount, 0);
}

// An animation cell depends on both its scenario file and its picture folder, so each is removed
// in a row of its own. The paste must fail when either one is gone.
void TestCellEdit::pasteFromVanishedSource_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("removed");
    QTest::newRow("picture") << 0 << "DCSD0000.JPG";
    QTest::newRow("movie") << 2 << "DCSD0002.MPG";
    QTest::newRow("animation scenario") << 3 << "SUBD0000.RVX";
    QTest::newRow("animation pictures") << 3 << "SUBD0000";
}

void TestCellEdit::pasteFromVanishedSource()
{
    QFETCH(int, row);
    QFETCH(QString, removed);
    FiveCells fixture;
    auto &[box, boxes, frame, sitA, a] = fixture;
    QVERIFY(a.ok);
    OpenScenario b;
    b.view->SetMainFrame(&frame);
    b.makeNew(box.path(), QStringLiteral("B"), 0);
    b.doc->m_nEditKind = 2; // an earlier Cut whose Undo must survive a failed paste
    b.doc->m_nEditCount = 5;

    // The same row is named twice on purpose: it is still one selected row, so one record is
    // expected on the clipboard.
    selectRows(a.view.get(), {row, row});
    a.view->onCommand(CommandId::EditCopy);
    QCOMPARE(frame.m_nClipCount, 1);
    // The file goes after the copy, because copying itself drops rows whose files are missing.
    // This way the loss is first met by the paste.
    const QString gone = QDir(a.dataFolder()).filePath(removed);
    QVERIFY(QFileInfo(gone).isDir() ? QDir(gone).removeRecursively() : QFile::remove(gone));

    b.view->onCommand(CommandId::EditPaste);
    QCOMPARE(boxes.ids(), QList<int>{1070});
    QCOMPARE(b.view->Model()->rowCount(), 0);
    // A paste that fails must leave neither files nor entries in the created list, even if part of
    // a cell had been copied by then.
    QCOMPARE(entries(b.dataFolder()), QStringList{});
    QVERIFY(b.doc->CreatedFiles().isEmpty());
    // The undo record may be replaced only once a paste has succeeded. Otherwise the earlier cut
    // could no longer be undone, although the list has not changed.
    QCOMPARE(b.doc->m_nEditKind, 2);
    QCOMPARE(b.doc->m_nEditCount, 5);
}

void TestCellEdit::pasteOverTheLimit()
{
    FiveCells fixture;
    auto &[box, boxes, frame, sitA, a] = fixture;
    QVERIFY(a.ok);
    selectRows(a.view.get(), {0, 1});
    a.view->onCommand(CommandId::EditCopy);

    OpenScenario b;
    b.view->SetMainFrame(&frame);
    b.makeNew(box.path(), QStringLiteral("B"), 0);
    CCellRecord filler;
    filler.SetFile(QStringLiteral("DCSD0000.JPG"));
    // The rows go straight into the model and share one file name, so no files are made for them
    // and the data folder stays empty.
    for (int i = 0; i < 998; ++i)
        b.view->Model()->InsertRow(-1, filler, -1);
    b.view->onCommand(CommandId::EditPaste);
    // 998 rows and two records would make 1000, over the limit of 999. The paste is refused as a
    // whole and does not take the first record, unlike a drag, which takes what fits.
    QCOMPARE(boxes.ids(), QList<int>{1019});
    QCOMPARE(b.view->Model()->rowCount(), 998);
    QCOMPARE(entries(b.dataFolder()), QStringList{});

    // One record still fits.
    boxes.clear();
    selectRows(a.view.get(), {4});
    a.view->onCommand(CommandId::EditCopy);
    b.view->onCommand(CommandId::EditPaste);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(b.view->Model()->rowCount(), 999);
}

void TestCellEdit::copyDropsRowsWithMissingFiles()
{
    FiveCells fixture;
    auto &[box, boxes, frame, sitA, a] = fixture;
    QVERIFY(a.ok);
    // Clears the flag so that the check at the end shows that the copy itself set it.
    a.doc->SetModifiedFlag(false);
    QVERIFY(QFile::remove(QDir(a.dataFolder()).filePath(QStringLiteral("DCSD0001.JPS"))));
    QVERIFY(QFile::remove(QDir(a.dataFolder()).filePath(QStringLiteral("SUBD0000.JPS"))));

    // Rows 1 and 3 have lost just their thumbnails, and that is enough to drop them. Two of the
    // four selected cells are left to copy, and a single message covers both losses.
    selectRows(a.view.get(), {0, 1, 3, 4});
    QCOMPARE(a.view->CopySelectionToClipboard(CQVX2View::EditClipboard), 2);
    QCOMPARE(boxes.ids(), QList<int>{1068});
    QCOMPARE(fileColumn(a.view.get()), QStringList({"DCSD0000.JPG", "DCSD0002.MPG", "DCSD0003.JPG"}));
    QCOMPARE(frame.m_cellsClip.at(0).m_strFile, QStringLiteral("DCSD0000.JPG"));
    QCOMPARE(frame.m_cellsClip.at(1).m_strFile, QStringLiteral("DCSD0003.JPG"));
    // The rows to cut are where the copied cells are now.
    QCOMPARE(a.view->m_anCopiedRows.mid(0, 3), QList<int>({0, 2, -1}));
    // The dropped rows are gone from the list as well, so a command that normally only reads has
    // changed the scenario.
    QVERIFY(a.doc->IsModified());
}

// The kind depends on the selection: 6 for a single picture, 7 for several cells, 8 for a single
// animation cell, and -1 when nothing was applied.
void TestCellEdit::cellProperties_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("time");     // typed into the dialog, null: left alone
    QTest::addColumn<QString>("effect");   // chosen in the dialog, null: left alone
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("slideLine"); // first data line of the animation scenario after
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("modified");

    // The first line as it stands before any edit. The rows of the table that do not touch the
    // animation cell expect it unchanged.
    const QString slide = QStringLiteral("SLIDE001.JPG,MANU,0042,NONE     ,0000,0000,1024,0768");
    // Typing 15 gives the four-digit 0015 in the saved row. The test presses the automatic button
    // before it types a time, so every edited time comes with AUTO.
    QTest::newRow("one cell, time")
        << QList<int>{0} << true << "15" << QString()
        << QStringList{"DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0015,NONE     ", kRows[1], kRows[2], kRows[3], kRows[4]}
        << slide << 6 << true;
    // The keys moved the selection after the last click: the selected cell is edited, not
    // the animation cell clicked before.
    QTest::newRow("one cell, clicked row no longer selected")
        << QList<int>{-3, 0} << true << "15" << QString()
        << QStringList{"DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0015,NONE     ", kRows[1], kRows[2], kRows[3], kRows[4]}
        << slide << 6 << true;
    QTest::newRow("one cell, cancelled") << QList<int>{0} << false << "15" << QString() << kRows << slide << -1
                                         << false;
    // Row 1 changes from manual to automatic along with its new time, yet each picture keeps its
    // own transition. The movie is selected too, but its row has no timing to change.
    QTest::newRow("several: timing only, transitions kept")
        << QList<int>{0, 1, 2, 4} << true << "7" << QString()
        << QStringList{"DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0007,NONE     ",
                       "DCSD0001.JPG,DCSD0001.JPS,0,AUTO,0007,COVR_LE  ", kRows[2], kRows[3],
                       "DCSD0003.JPG,DCSD0003.JPS,1,AUTO,0007,BLND_VERT"}
        << slide << 7 << true;
    // Only the transition changes, so row 1 stays at MANU and 0005. The code is padded with blanks
    // to nine characters. For the animation cell the change goes into its own scenario file, and
    // its row in the list stays as it was.
    QTest::newRow("several: transition only, with an animation cell")
        << QList<int>{1, 3} << true << QString() << "ディゾルブ"
        << QStringList{kRows[0], "DCSD0001.JPG,DCSD0001.JPS,0,MANU,0005,DSLV     ", kRows[2], kRows[3], kRows[4]}
        << QStringLiteral("SLIDE001.JPG,MANU,0042,DSLV     ,0000,0000,1024,0768") << 7 << true;
    // An animation scenario rewritten in place is a change: closing asks, "No" puts it back.
    QTest::newRow("several animation-only changes mark the scenario modified")
        << QList<int>{2, 3} << true << "9" << QString() << kRows
        << QStringLiteral("SLIDE001.JPG,AUTO,0009,NONE     ,0000,0000,1024,0768") << 7 << true;
    // The saved rows do not change at all. The new time and transition are found only in the first
    // line of the animation scenario.
    QTest::newRow("one animation cell: its first line")
        << QList<int>{3} << true << "12" << "ワイプ" << kRows
        << QStringLiteral("SLIDE001.JPG,AUTO,0012,WIPE_LE  ,0000,0000,1024,0768") << 8 << true;
}

void TestCellEdit::cellProperties()
{
    QFETCH(QList<int>, selection);
    QFETCH(bool, accept);
    QFETCH(QString, time);
    QFETCH(QString, effect);
    QFETCH(QStringList, saved);
    QFETCH(QString, slideLine);
    QFETCH(int, kind);
    QFETCH(bool, modified);
    FiveCells fixture;
    auto &[box, boxes, frame, sit, s] = fixture;
    QVERIFY(s.ok);
    // Clears the flag, so that its value afterwards shows the effect of the dialog alone.
    s.doc->SetModifiedFlag(false);
    // A negative first entry: the row clicked last (minus), which is not the selection.
    const int clicked = selection.constFirst() < 0 ? -selection.takeFirst() : -1;
    selectRows(s.view.get(), selection);
    // For {-3, 0} clicked is 3 and the selection that remains is {0}. Row 0 cannot be marked as
    // clicked in this way, since it has no negative.
    if (clicked >= 0)
        s.view->m_nContextRow = clicked;
    CCellRecord before;
    s.view->ReadCellRecord(before, selection.constFirst());
    before.JoinAnimation();

    bool shown = false;
    // Takes the place of running the dialog modally. Nothing else starts the dialog, so the
    // callback initialises it, fills in the fields and accepts it by hand, then returns the result
    // as a modal run would.
    s.view->runCellDialog = [&](CCellPropertiesDlg &dialog) {
        shown = true;
        dialog.OnInitDialog();
        // A null string leaves the field untouched, which is what the transition-only row needs.
        // An empty but non-null string would still clear the field.
        if (!time.isNull()) {
            QTest::mouseClick(dialog.autoButton(), Qt::LeftButton);
            dialog.secondsEdit()->clear();
            QTest::keyClicks(dialog.secondsEdit(), time);
        }
        if (!effect.isNull())
            dialog.effectList()->setCurrentIndex(dialog.effectList()->findText(effect));
        // The fields have been filled in by now, so a cancel has to discard real input and not
        // just an unchanged dialog.
        if (!accept)
            return int(QDialog::Rejected);
        dialog.accept();
        return dialog.result();
    };
    QVERIFY(s.view->onCommand(CommandId::CellProperties));
    // Without this check a command that never opened the dialog could pass the cancelled row,
    // where nothing is expected to change.
    QVERIFY(shown);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(s.doc->m_nEditKind, kind);
    QCOMPARE(s.doc->IsModified(), modified);
    // A single picture needs only its position and its three former values to be undone, not a
    // snapshot of the list.
    if (kind == 6) {
        QCOMPARE(s.doc->m_nEditPos, selection.constFirst());
        QCOMPARE(s.doc->m_strUndoMode, before.m_strMode);
        QCOMPARE(s.doc->m_strUndoTime, before.m_strTime);
        QCOMPARE(s.doc->m_strUndoCode, before.m_strCode);
    }
    const QString base = QDir(s.dataFolder()).filePath(QStringLiteral("SUBD0000"));
    // Read before the scenario is saved: the animation scenario is rewritten as soon as the dialog
    // is accepted, not at the next save.
    const auto first = CAnimationScenario::ReadFirstShapeLine(CAnimationScenario::RvxPathOf(base));
    QVERIFY(first);
    QCOMPARE(first->FormatLine(), slideLine);
    if (kind == 7) {
        // Undo finds the former rows and knows which animation scenario to take back.
        QCOMPARE(s.doc->m_cellsUndo.size(), kRows.size());
        // The changed mark says which animation scenario has a former version to restore. It is
        // checked both ways: set when row 3 was selected, and clear when it was not.
        QCOMPARE(s.doc->m_cellsUndo.at(3).m_bChanged, int(selection.contains(3)));
        if (selection.contains(3))
            QVERIFY(QFileInfo::exists(CAnimationScenario::RvBackupPathOf(base)));
    }
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(sit), saved);
}

void TestCellEdit::contextMenus_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("pointRow");     // row under the mouse, -1: below the rows
    QTest::addColumn<int>("menu");         // 0: none
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("contextRow");

    // The empty string is the separator. Entry 5 is the toggle, which the next lines exchange for
    // its other text to describe a hidden cell.
    const QStringList cell{"切り取り", "コピー", "貼り付け", "クリア", "", "非表示", "セルのプロパティ"};
    QStringList hiddenCell = cell;
    hiddenCell[5] = QStringLiteral("表示");
    const QStringList several{"切り取り", "コピー", "貼り付け", "クリア", "", "表示", "非表示", "セルのプロパティ"};
    QTest::newRow("shown cell") << QList<int>{0} << false << 0 << 135 << cell << 0;
    QTest::newRow("hidden cell") << QList<int>{1} << false << 1 << 135 << hiddenCell << 1;
    // The menu key has no mouse position, so the point is not used and the context row has to come
    // from the selection.
    QTest::newRow("menu key") << QList<int>{4} << true << -1 << 135 << cell << 4;
    // Off the rows the same menu 135 appears, with no context row and the toggle offering to show.
    QTest::newRow("empty space") << QList<int>{} << false << -1 << 135 << hiddenCell << -1;
    QTest::newRow("several cells") << QList<int>{0, 1} << false << 1 << 368 << several << 1;
    // -2 stands for a point on the column header, where no menu may open.
    QTest::newRow("column header") << QList<int>{0} << false << -2 << 0 << QStringList{} << -1;
}

void TestCellEdit::contextMenus()
{
    QFETCH(QList<int>, selection);
    QFETCH(bool, keyboard);
    QFETCH(int, pointRow);
    QFETCH(int, menu);
    QFETCH(QStringList, items);
    QFETCH(int, contextRow);
    FiveCells fixture;
    auto &[box, boxes, frame, sit, s] = fixture;
    QVERIFY(s.ok);
    // The view has to be laid out on screen before visualRect can be used, and tall enough that
    // empty space remains below the five rows.
    s.view->resize(400, 800);
    s.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.view.get()));
    selectRows(s.view.get(), selection);
    // Resets the context row, so that a value found later was set by the menu call and not by the
    // selection.
    s.view->m_nContextRow = -1;

    QStringList shownItems;
    QPoint shownAt;
    int menus = 0;
    // Opening a real menu would block until it was closed. The callback notes the entries and the
    // position instead, and counts the calls.
    s.view->popupMenu = [&](QMenu *popup, const QPoint &at) {
        ++menus;
        shownAt = at;
        for (QAction *action : popup->actions())
            shownItems << action->text();
    };
    QPoint point;
    if (pointRow == -2)
        point = QPoint(20, 2); // on the column header
    else if (pointRow == -1)
        point = s.view->viewport()->mapTo(s.view.get(), QPoint(20, s.view->viewport()->height() - 2));
    else
        point = s.view->viewport()->mapTo(s.view.get(),
                                          s.view->visualRect(s.view->Model()->index(pointRow, 2)).center());
    // QPoint(-1, -1) is how a request from the keyboard is announced. The menu must then open at
    // (5, 5) inside the view instead of at that position.
    s.view->OnContextMenu(keyboard ? QPoint(-1, -1) : s.view->mapToGlobal(point));

    QCOMPARE(menus, menu ? 1 : 0);
    // With no menu expected, the fields below have nothing to be compared with.
    if (!menu)
        return;
    QCOMPARE(s.view->m_nShownMenu, menu);
    QCOMPARE(shownItems, items);
    QCOMPARE(s.view->m_nContextRow, contextRow);
    QCOMPARE(shownAt, s.view->mapToGlobal(keyboard ? QPoint(5, 5) : point));
    // Several selected cells have no single cell for the side view, so its row must be -1.
    if (menu == 368)
        QCOMPARE(s.view->m_nSideRow, -1);
}

// The lists of five and of one row separate two cases: the down key moves on in the first and has
// nowhere to go in the second.
void TestCellEdit::keysTheListMustNotSee_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("current"); // row current after the key, from row 0
    QTest::newRow("left") << 5 << int(Qt::Key_Left) << 0;
    QTest::newRow("right") << 5 << int(Qt::Key_Right) << 0;
    QTest::newRow("D does not search the names") << 5 << int(Qt::Key_D) << 0;
    QTest::newRow("down moves in a longer list") << 5 << int(Qt::Key_Down) << 1;
    QTest::newRow("down in a list of one") << 1 << int(Qt::Key_Down) << 0;
}

void TestCellEdit::keysTheListMustNotSee()
{
    QFETCH(int, rows);
    QFETCH(int, key);
    QFETCH(int, current);
    FiveCells fixture;
    auto &[box, boxes, frame, sit, s] = fixture;
    QVERIFY(s.ok);
    // Deletes from the end, so row 0, where the key is sent, stays the same cell.
    while (s.view->Model()->rowCount() > rows)
        s.view->DeleteRowAt(s.view->Model()->rowCount() - 1);
    s.view->setCurrentIndex(s.view->Model()->index(0, 2));
    // The text matters for the D key, because Qt's item views search by the text of the event and
    // not by its key code. Names such as DCSD0001.JPG begin with D, so a search could move the
    // current row.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_D ? QStringLiteral("d") : QString());
    QApplication::sendEvent(s.view.get(), &press);
    QCOMPARE(s.view->currentIndex().row(), current);
}

void TestCellEdit::sideViewFollowsSelection()
{
    FiveCells fixture;
    auto &[box, boxes, frame, sit, s] = fixture;
    QVERIFY(s.ok);
    // -2 is neither a row nor the -1 for no single row, so the first comparison fails if the
    // signal never came.
    int told = -2;
    connect(s.view.get(), &CQVX2View::sideRowChanged, this, [&](int row) { told = row; });

    selectRows(s.view.get(), {2});
    QCOMPARE(told, 2);
    // A second selected row takes the side view away, and going back to one row brings it back
    // with that row's number.
    selectRows(s.view.get(), {2, 4});
    QCOMPARE(told, -1);
    selectRows(s.view.get(), {4});
    QCOMPARE(told, 4);
    QCOMPARE(s.view->m_nSideRow, 4);

    // An animation cell's edit can be undone only while the list stays as it was.
    s.doc->m_nEditKind = 8;
    // The edit kind is set by hand, without a real edit. Selecting another row is enough to
    // withdraw the undo, even though no cell has changed.
    selectRows(s.view.get(), {0});
    QCOMPARE(s.doc->m_nEditKind, -1);
}

QVX_TEST_MAIN(TestCellEdit)
#include "tst_celledit.moc"
