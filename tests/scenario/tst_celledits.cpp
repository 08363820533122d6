/*
 * Runs the cell edits of CCellEdits against a CQVX2Doc with no window, and checks both the rows
 * that result and the undo record the edit leaves in the document's fields. The tests start from
 * the same four cells, put in by fill(), or append their own, and read the outcome back a column
 * at a time. A CCellEdits works on the document it is given and the undo record lives in that
 * document, so a later edit replaces what an earlier one recorded. Each test builds its own
 * document and does not depend on the others.
 */
#include "celledits.h"
#include "qvx2doc.h"
#include "testutils.h"

#include <QtTest>

namespace {

CCellRecord picture(const QString &file, const QString &shown, const QString &mode, const QString &time,
                    const QString &code)
{
    CCellRecord cell;
    cell.SetFile(file);
    cell.m_strShown = shown;
    cell.m_strMode = mode;
    cell.m_strTime = time;
    cell.m_strCode = code;
    return cell;
}

// Four cells held by a document, no window anywhere.
void fill(CQVX2Doc &doc)
{
    // Row -1 appends, so the cells end up in file-name order, and the tests below count on rows 0
    // to 3 matching DCSD0000 to DCSD0003.
    CCellListModel *cells = doc.Cells();
    cells->InsertRow(-1, picture("DCSD0000.JPG", "1", "AUTO", "0030", "NONE     "), -1);
    cells->InsertRow(-1, picture("DCSD0001.JPG", "0", "MANU", "0005", "COVR_LE  "), -1);
    // The odd one out at row 2: joined to an animation and given no time, code or shown flag here.
    // The tests still read "0030" and "NONE     " from it, so those values come from the record
    // itself.
    CCellRecord movie;
    movie.SetFile(QStringLiteral("DCSD0002.MPG"));
    movie.m_strMode = QStringLiteral("MANU");
    movie.JoinAnimation();
    cells->InsertRow(-1, movie, -1);
    cells->InsertRow(-1, picture("DCSD0003.JPG", "1", "AUTO", "0010", "BLND_VERT"), -1);
}

QStringList column(const CQVX2Doc &doc, int col)
{
    QStringList texts;
    for (int row = 0; row < doc.Cells()->rowCount(); ++row)
        texts << doc.Cells()->Text(row, col);
    return texts;
}

} // namespace

class TestCellEdits : public QObject
{
    Q_OBJECT
private slots:
    void clearKeepsRowsForUndo();
    void cutRowsAndFailedInsertion();
    void shownFlags();
    void severalCellsTakeOnlyWhatChanged_data();
    void severalCellsTakeOnlyWhatChanged();
    void singleCellTime_data();
    void singleCellTime();
    void animationCellEditsStayInTheDataFolder_data();
    void animationCellEditsStayInTheDataFolder();
    void saveForUndoStopsAt999();
};

void TestCellEdits::clearKeepsRowsForUndo()
{
    // Message boxes are caught by this object for as long as it lives, so it is made before the
    // edits that might raise one.
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    fill(doc);
    const QList<CCellRecord> before = doc.Cells()->Records();
    QCOMPARE(CCellEdits(doc).ClearRows({1, 3}), 2);
    QCOMPARE(column(doc, CCellListModel::ColFile), QStringList({"DCSD0000.JPG", "DCSD0002.MPG"}));
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditClear));
    QCOMPARE(doc.m_nEditCount, 2);
    QCOMPARE(doc.m_nSavedCount, 2);
    // The saved indexes run upwards, in step with m_cellsUndo, while the edit rows run downwards:
    // taking row 3 out first leaves row 1 where it was. The lists may be longer than the edit, so
    // only the first two entries are compared.
    QCOMPARE(doc.m_anSavedIndex.mid(0, 2), QList<int>({1, 3}));
    QCOMPARE(doc.m_anEditRows.mid(0, 2), QList<int>({3, 1}));
    QCOMPARE(doc.m_cellsUndo.at(0).m_strFile, before.at(1).m_strFile);
    QCOMPARE(doc.m_cellsUndo.at(1).m_strCode, QStringLiteral("BLND_VERT"));
    QVERIFY(doc.IsModified());

    // Nothing selected: nothing recorded.
    doc.m_nEditKind = -1;
    // The kind was set to -1 just before, so any record written for an empty selection would show.
    QCOMPARE(CCellEdits(doc).ClearRows({}), 0);
    QCOMPARE(doc.m_nEditKind, -1);
}

void TestCellEdits::cutRowsAndFailedInsertion()
{
    CQVX2Doc doc;
    fill(doc);
    CCellEdits edits(doc);
    CCellRecord first, third;
    // The records have to be read before the rows go, because deleting row 0 would move row 2 up
    // to 1. RecordCut is then handed the copies, and the rows it recalls are the old positions 2
    // and 0.
    edits.ReadCellRecord(first, 0);
    edits.ReadCellRecord(third, 2);
    edits.DeleteRows({0, 2}, true);
    edits.RecordCut({first, third});
    QCOMPARE(column(doc, CCellListModel::ColFile), QStringList({"DCSD0001.JPG", "DCSD0003.JPG"}));
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditCut));
    QCOMPARE(doc.m_anEditRows.mid(0, 2), QList<int>({2, 0}));
    QCOMPARE(doc.m_cellsUndo, QList<CCellRecord>({first, third}));
    // A paste that inserted nothing leaves the Cut undoable.
    edits.RecordInsertion(1, 0);
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditCut));
    QCOMPARE(doc.m_nEditCount, 2);
    // An insertion of three rows at position 1 does take the Cut's place in the undo record.
    edits.RecordInsertion(1, 3);
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditInsert));
    QCOMPARE(doc.m_nEditPos, 1);
    QCOMPARE(doc.m_nEditCount, 3);
}

void TestCellEdits::shownFlags()
{
    CQVX2Doc doc;
    fill(doc);
    CCellEdits edits(doc);
    // ToggleShown returns the new flag. Row 1 starts as "0", so two calls bring it back, which the
    // snapshot below relies on.
    QCOMPARE(edits.ToggleShown(1), QStringLiteral("1"));
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditToggleShown));
    QCOMPARE(doc.m_nEditPos, 1);
    QCOMPARE(edits.ToggleShown(1), QStringLiteral("0"));

    QList<CQVX2Doc::RowSnapshot> states(4);
    states[2].nState = 2;
    // The snapshot comes before SetShown so that it holds the old flags. The kind is still
    // EditSnapshot afterwards: SetShown records nothing of its own, and one undo covers all three
    // rows. The state 2 on row 2 is a mark to recognise the list by.
    edits.SnapshotRows(states);
    edits.SetShown({0, 1, 2}, false);
    QCOMPARE(column(doc, CCellListModel::ColShown), QStringList({"0", "0", "0", "1"}));
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditSnapshot));
    QCOMPARE(doc.m_rowSnapshot.at(2).nState, 2);
    QCOMPARE(doc.m_cellsUndo.at(0).m_strShown, QStringLiteral("1"));
    QCOMPARE(doc.m_cellsUndo.at(1).m_strShown, QStringLiteral("0"));

    // A cell without a flag is shown, and is saved so, however it came in.
    CCellRecord cell = doc.Cells()->Fields(3);
    // An empty flag is tried by three routes: a record written over row 3, the same record
    // inserted at the front, and the text of row 1 cleared. From 0,0,0,1 the column goes to
    // 1,0,0,0,1 after the insertion and to 1,1,0,0,1 at the end.
    cell.m_strShown.clear();
    edits.WriteCellRecord(cell, 3);
    doc.Cells()->InsertRow(0, cell, -1);
    doc.Cells()->SetText(1, CCellListModel::ColShown, QString());
    QCOMPARE(column(doc, CCellListModel::ColShown), QStringList({"1", "1", "0", "0", "1"}));
}

void TestCellEdits::severalCellsTakeOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("timing");
    QTest::addColumn<bool>("transition");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("changed");
    const QStringList times{"0030", "0005", "0030", "0010"};
    const QStringList codes{"NONE     ", "COVR_LE  ", "NONE     ", "BLND_VERT"};
    // The typed "42" is stored as "0042". Row 2 is the movie, which takes neither timing nor
    // transition, so three of the four cells count as changed.
    QTest::newRow("timing") << true << false << QStringList{"0042", "0042", "0030", "0042"} << codes << 3;
    QTest::newRow("transition") << false << true << times
                                << QStringList{"WIPE_UP  ", "WIPE_UP  ", "NONE     ", "WIPE_UP  "} << 3;
    QTest::newRow("nothing") << false << false << times << codes << 0;
}

void TestCellEdits::severalCellsTakeOnlyWhatChanged()
{
    QFETCH(bool, timing);
    QFETCH(bool, transition);
    QFETCH(QStringList, times);
    QFETCH(QStringList, codes);
    QFETCH(int, changed);
    CQVX2Doc doc;
    fill(doc);
    CCellRecord chosen = picture("DCSD0000.JPG", "1", "AUTO", "42", "");
    // The code passed in is empty, so the stored one is made from effect and direction: "WIPE", an
    // underscore and "UP  " give the nine characters "WIPE_UP  ".
    chosen.m_strEffect = QStringLiteral("WIPE");
    chosen.m_strDirection = QStringLiteral("UP  ");
    QCOMPARE(CCellEdits(doc).ApplyToSeveralCells({0, 1, 2, 3}, chosen, timing, transition), changed);
    QCOMPARE(column(doc, CCellListModel::ColTime), times);
    QCOMPARE(column(doc, CCellListModel::ColCode), codes);
    // The movie keeps its mode whatever was chosen.
    QCOMPARE(doc.Cells()->Text(2, CCellListModel::ColMode), QStringLiteral("MANU"));
    QCOMPARE(doc.IsModified(), changed > 0);
}

void TestCellEdits::singleCellTime_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A stored time is four digits from 0000 to 9999. Values outside are drawn to the nearest end,
    // and "1a" counts as 0 as a whole, not as its leading 1.
    QTest::newRow("short") << "7" << "0007";
    QTest::newRow("above 9999") << "12345" << "9999";
    QTest::newRow("below 0") << "-3" << "0000";
    QTest::newRow("not a number") << "1a" << "0000";
}

void TestCellEdits::singleCellTime()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    CQVX2Doc doc;
    fill(doc);
    CCellEdits edits(doc);
    CCellRecord before;
    edits.ReadCellRecord(before, 1);
    CCellRecord cell = before;
    cell.m_strTime = typed;
    cell.m_strMode = QStringLiteral("AUTO");
    // `before` is the record as it was ahead of the edit. Its mode, time and code are what the
    // undo strings must hold, not the new values.
    edits.ApplyCellProperties(1, cell, before);
    QCOMPARE(doc.Cells()->Text(1, CCellListModel::ColTime), stored);
    QCOMPARE(doc.Cells()->Text(1, CCellListModel::ColMode), QStringLiteral("AUTO"));
    QCOMPARE(doc.m_nEditKind, int(CCellEdits::EditCellProperties));
    QCOMPARE(doc.m_nEditPos, 1);
    QCOMPARE(doc.m_strUndoMode, QStringLiteral("MANU"));
    QCOMPARE(doc.m_strUndoTime, QStringLiteral("0005"));
    QCOMPARE(doc.m_strUndoCode, QStringLiteral("COVR_LE  "));
}

void TestCellEdits::animationCellEditsStayInTheDataFolder_data()
{
    QTest::addColumn<QString>("cellName");
    QTest::addColumn<QString>("rvx"); // relative to the sandbox; the data folder is S/S
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("in the data folder") << "SUBD0001" << "S/S/SUBD0001.RVX" << true;
    // From S/S two steps up lead to the sandbox itself, so this name points at X.RVX there, a file
    // that does exist and would be changed if the folder were not checked.
    QTest::newRow("named out of the data folder") << "../../X" << "X.RVX" << false;
}

// A cell's animation scenario is read and rewritten only inside the data folder, whatever
// a hand-edited scenario file names.
void TestCellEdits::animationCellEditsStayInTheDataFolder()
{
    QFETCH(QString, cellName);
    QFETCH(QString, rvx);
    QFETCH(bool, rewritten);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    const QByteArray original = "[Project]\nSUBD0001\nVERSION=02.00\nBG_COLOR=000000\n"
                                "PLAY_MODE=ANIMATION\nBG_MUSIC=OFF\n[/Project]\n[Data]\n"
                                "SLIDE001.JPG,MANU,0005,NONE     ,0000,0000,1024,0768\n[/Data]\n";
    sandbox.write(rvx, original);
    CQVX2Doc doc;
    doc.m_header.m_strDataFolder = sandbox.mkdir(QStringLiteral("S/S"));
    CCellRecord animation;
    animation.m_strFile = QStringLiteral("*ANIMATION=") + cellName;
    animation.m_strThumb = QStringLiteral("SUBD0001.JPS");
    doc.Cells()->InsertRow(-1, animation, -1);

    CCellEdits edits(doc);
    CCellRecord chosen = picture("X.JPG", "1", "AUTO", "42", "");
    chosen.m_strEffect = QStringLiteral("WIPE");
    chosen.m_strDirection = QStringLiteral("UP  ");
    edits.ApplyToSeveralCells({0}, chosen, true, true);
    // Mode, time and transition are looked for as one run of text, which proves that the slide
    // line took all three.
    QCOMPARE(sandbox.read(rvx).contains("AUTO,0042,WIPE_UP  "), rewritten);
    // A rewritten animation scenario is a change that closing asks to save (or puts back).
    QCOMPARE(doc.IsModified(), rewritten);
    // Flag and file are put back so that the single-cell route starts from the same state as the
    // one for several cells.
    doc.SetModifiedFlag(false);
    sandbox.write(rvx, original);
    QCOMPARE(edits.ApplyToAnimationCell(0, chosen), rewritten);
    QCOMPARE(sandbox.read(rvx).contains("AUTO,0042,WIPE_UP  "), rewritten);
    QCOMPARE(doc.IsModified(), rewritten);
    if (!rewritten)
        QCOMPARE(sandbox.read(rvx), original);
}

void TestCellEdits::saveForUndoStopsAt999()
{
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    QList<int> rows;
    for (int i = 0; i < 1001; ++i) {
        doc.Cells()->InsertRow(-1, picture(QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0')), "1",
                                           "AUTO", "0030", "NONE     "),
                               -1);
        rows << i;
    }
    // Rows 0 to 998 are cleared and a single message is raised. Rows 999 and 1000 stay, so
    // DCSD0999.JPG moves up to row 0.
    QCOMPARE(CCellEdits(doc).ClearRows(rows), 999);
    QCOMPARE(boxes.ids(), QList<int>{1055});
    QCOMPARE(doc.Cells()->rowCount(), 2);
    QCOMPARE(doc.Cells()->Text(0, CCellListModel::ColFile), QStringLiteral("DCSD0999.JPG"));
}

// The .moc include after this line is needed because a class with Q_OBJECT is defined in a .cpp.
QVX_TEST_MAIN(TestCellEdits)
#include "tst_celledits.moc"
