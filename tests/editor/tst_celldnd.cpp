// Drags of rows between cell lists and drops from the file browser, on lists held in
// memory: what lands where, and what the source gives up.

#include "appservices.h"
#include "celldndhost.h"
#include "celldragsource.h"
#include "celldroptarget.h"
#include "dragitems.h"
#include "testutils.h"

#include <QDrag>
#include <QMimeData>
#include <QtTest>

namespace {

// Row r covers y from 20 + 10r to 29 + 10r, so row 1 is hit from 30 to 39. The drop points in the
// tests are worked out from these three values.
constexpr int kHeader = 20;
constexpr int kRowHeight = 10;
constexpr int kWidth = 200;

// A cell list of names. Rows are kRowHeight high below a kHeader high header.
class ListHost : public CellDndHost
{
public:
    // The host does not own dragClipboard. Two hosts given the same list share it, and that is how
    // cells copied by the source in CopyRowsToDragClipboard reach the target's PasteDragCells.
    ListHost(const QString &folder, QStringList *dragClipboard) : folder(folder), clip(dragClipboard) {}

    QString folder;
    QStringList *clip;
    QStringList rows;
    QList<int> selected;
    // Index, counted from 0, of the slide whose export reports a cancel. -1 matches no slide.
    int cancelSlide = -1;
    // Compared with the whole path as dropped, not with the file name that ends up in rows.
    QStringList refusedFiles;
    // Pairs of first row and number of rows, one for each RecordInsertion call, kept until a test
    // clears them.
    QList<QPair<int, int>> insertions;
    int finishedRowsDrops = 0;
    int transfers = 0;

    // Gives the middle of a row: row 3 is at y = 20 + 30 + 5 = 55, and RowAt turns that back into
    // (55 - 20) / 10 = 3. The row need not exist.
    static QPoint pointOfRow(int row) { return QPoint(10, kHeader + row * kRowHeight + 5); }
    void fill(int count, const QString &prefix = QStringLiteral("r"))
    {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows << prefix + QString::number(i);
    }

    int RowCount() const override { return int(rows.size()); }
    // Returns -1 both beside the rows and below the last one; callers need IsBesideRows to tell
    // these apart. With 3 rows, y = 150 gives (150 - 20) / 10 = 13, which is past the end and so
    // -1, yet it is not beside the rows.
    int RowAt(const QPoint &p) const override
    {
        if (p.x() >= kWidth || p.y() < kHeader)
            return -1;
        const int row = (p.y() - kHeader) / kRowHeight;
        return row < rows.size() ? row : -1;
    }
    bool IsBesideRows(const QPoint &p) const override { return p.x() >= kWidth || p.y() < kHeader; }
    int HeaderHeight() const override { return kHeader; }
    QString DataFolder() const override { return folder; }
    void ActivateForDrop() override {}
    // Returns the row actually used, or -1 when the list already holds 999 rows or the path is in
    // refusedFiles. The two failures look the same to the caller.
    int InsertFileAsCell(int row, const QString &path, bool) override
    {
        if (rows.size() >= 999 || refusedFiles.contains(path))
            return -1;
        // A negative row or one past the end appends. A row equal to the size is already the end
        // and needs no change.
        row = row < 0 || row > rows.size() ? int(rows.size()) : row;
        rows.insert(row, path.section(u'/', -1));
        return row;
    }
    // Any path yields three rows, name#1 to name#3, starting at row. The returned 3 tells the
    // caller how far to advance for the next file. row must lie between 0 and the current size.
    int InsertPresentation(const QString &path, int row) override
    {
        const QString name = path.section(u'/', -1);
        for (int i = 0; i < 3; ++i)
            rows.insert(row + i, name + u'#' + QString::number(i + 1));
        return 3;
    }
    // The index counts from 0 and the file name from 1, padded to three digits: index 4 gives
    // SLIDE005.JPG. An empty string means the conversion was cancelled.
    QString ExportSlide(int index) override
    {
        if (index == cancelSlide)
            return QString();
        return QStringLiteral("/tmp/QVX TEMP/SLIDE%1.JPG").arg(index + 1, 3, 10, QLatin1Char('0'));
    }
    // Returns the clipboard positions that found room, not the rows they went to. With 998 rows
    // and two cells on the clipboard only the first fits and the result is {0}, which tells the
    // source what it may delete.
    QList<int> PasteDragCells(int row) override
    {
        QList<int> taken;
        for (int i = 0; i < clip->size(); ++i) {
            if (rows.size() >= 999)
                break;
            rows.insert(row++, clip->at(i));
            taken << i;
        }
        return taken;
    }
    // PlanMove answers with old row numbers in their new order, and the list is rebuilt from that.
    // The new list is collected apart from rows because every lookup needs the old positions.
    int MoveDraggedRows(const QList<int> &dragged, int target) override
    {
        const QList<int> order = CCellDragSource::PlanMove(int(rows.size()), dragged, target);
        QStringList moved;
        for (int old : order)
            moved << rows.at(old);
        rows = moved;
        return int(dragged.size());
    }
    void FinishRowsDrop() override { ++finishedRowsDrops; }
    void RecordInsertion(int row, int count) override { insertions << qMakePair(row, count); }
    void SetModified() override {}
    void TransferScenario() override { ++transfers; }
    void RefreshLayout() override {}
    QList<int> SelectedRows() const override { return selected; }
    // Replaces what an earlier drag left in the shared list, so the clipboard holds the cells of
    // one drag.
    int CopyRowsToDragClipboard(const QList<int> &dragged) override
    {
        clip->clear();
        for (int row : dragged)
            *clip << rows.at(row);
        return int(clip->size());
    }
    // Expects ascending row numbers and removes from the last to the first, so that the numbers
    // still to come stay valid. For {1, 3}, removing row 1 first would shift the other row to 2.
    void DeleteMovedRows(const QList<int> &moved) override
    {
        for (int i = moved.size() - 1; i >= 0; --i)
            rows.removeAt(moved.at(i));
    }
};

// Runs the drop side as the drag loop would: enter, moves along `path`, drop at the end.
std::function<int(QDrag *)> dropOnto(ListHost &target, const QList<QPoint> &path,
                                     Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // The target is captured by reference and must outlive the returned function; the path and the
    // keys are copied. The answer to the last move alone decides what follows, since each move
    // overwrites the one before.
    return [&target, path, keys](QDrag *drag) {
        const QMimeData *data = drag->mimeData();
        CCellDropTarget::DragEnter(target, data, path.first());
        Qt::DropAction action = Qt::IgnoreAction;
        for (const QPoint &p : path)
            action = CCellDropTarget::DragMove(target, data, p, keys);
        // A refused last move ends the drag without a drop, so Drop never sees that case through
        // this helper. Tests that want Drop to refuse by itself call it directly.
        if (action == Qt::IgnoreAction)
            return int(Qt::IgnoreAction);
        return int(CCellDropTarget::Drop(target, data, path.last(), action));
    };
}

// The caller owns the result. It is built from the payload text alone, unlike
// MakeBrowserFilesMimeData, which takes a list of paths.
QMimeData *payloadData(const QByteArray &payload)
{
    return DragItems::MakeMimeData(payload);
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data first fills the table for
// the slot of the same name without the ending.
class TestCellDnd : public QObject
{
    Q_OBJECT
private slots:
    void planMove_data();
    void planMove();
    void moveWithinOneList();
    void releaseOnTheStartRowDoesNothing();
    void ctrlCopiesWithinOneList();
    void moveBetweenScenarios();
    void moveIntoAListWithRoomForOne();
    void dropOntoAFullListMovesNothing();
    void feedback_data();
    void feedback();
    void rowsFromOutsideAreNotRows();
    void slideDrop();
    void browserFilesDrop();
    void browserFilesStopAtTheLimit();
};

// The order column lists old row numbers in their new sequence. Dragging {1, 2} of five rows onto
// row 4 leaves 0, 3, 4, and the dragged pair follows the target, giving {0, 3, 4, 1, 2}.
void TestCellDnd::planMove_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("dragged");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("rows 1, 2 onto row 4: after it") << 5 << QList<int>{1, 2} << 4 << QList<int>{0, 3, 4, 1, 2};
    QTest::newRow("rows 3, 4 onto row 0: before it") << 5 << QList<int>{3, 4} << 0 << QList<int>{3, 4, 0, 1, 2};
    QTest::newRow("below the last row: to the end") << 5 << QList<int>{1, 2} << 5 << QList<int>{0, 3, 4, 1, 2};
    QTest::newRow("onto a row above: before it") << 5 << QList<int>{3} << 1 << QList<int>{0, 3, 1, 2, 4};
    // Without the dragged rows 1, 3 and 4 remain. The target 3 lies below the first dragged row,
    // so the block goes after it, even though row 5 started further down.
    QTest::newRow("scattered rows onto one between them") << 6 << QList<int>{0, 2, 5} << 3
                                                         << QList<int>{1, 3, 0, 2, 5, 4};
    QTest::newRow("onto one of the dragged rows") << 5 << QList<int>{1, 2} << 2 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("every row from the top dragged") << 4 << QList<int>{0, 1} << 1 << QList<int>{0, 1, 2, 3};
}

void TestCellDnd::planMove()
{
    QFETCH(int, count);
    QFETCH(QList<int>, dragged);
    QFETCH(int, target);
    QFETCH(QList<int>, order);
    QCOMPARE(CCellDragSource::PlanMove(count, dragged, target), order);
}

// The pointer passes row 3 on its way to row 4. Only the last point counts, so the result must
// match PlanMove's {0, 3, 4, 1, 2}.
void TestCellDnd::moveWithinOneList()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(5);
    a.selected = {1, 2};
    const int result = CCellDragSource::StartCellDrag(
        a, nullptr, 1, dropOnto(a, {ListHost::pointOfRow(1), ListHost::pointOfRow(3), ListHost::pointOfRow(4)}));
    QCOMPARE(result, int(Qt::MoveAction));
    QCOMPARE(a.rows, QStringList({"r0", "r3", "r4", "r1", "r2"}));
    QCOMPARE(a.finishedRowsDrops, 1);
    // The flag and the session belong to the whole process, so a drag that left either one set
    // would carry over into the next drag.
    QVERIFY(!AppServices::instance().m_bInternalDrag);
    QVERIFY(!CCellDragSource::session().active);
}

// The path holds nothing but the pressed row. The drag has to end with IgnoreAction, whether the
// move or the drop refuses it, and without a call to FinishRowsDrop.
void TestCellDnd::releaseOnTheStartRowDoesNothing()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(5);
    a.selected = {2};
    const int result = CCellDragSource::StartCellDrag(a, nullptr, 2, dropOnto(a, {ListHost::pointOfRow(2)}));
    QCOMPARE(result, int(Qt::IgnoreAction));
    QCOMPARE(a.rows, QStringList({"r0", "r1", "r2", "r3", "r4"}));
    QCOMPARE(a.finishedRowsDrops, 0);
}

// A copy goes in before the target row even when dragged downwards, so r0 and r1 land between r2
// and r3. A move in the same direction would go after the target.
void TestCellDnd::ctrlCopiesWithinOneList()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(4);
    a.selected = {0, 1};
    const int result = CCellDragSource::StartCellDrag(
        a, nullptr, 0, dropOnto(a, {ListHost::pointOfRow(0), ListHost::pointOfRow(3)}, Qt::ControlModifier));
    QCOMPARE(result, int(Qt::CopyAction));
    QCOMPARE(a.rows, QStringList({"r0", "r1", "r2", "r0", "r1", "r3"}));
}

// The cells arrive in b before row 1, then the source gives up rows 1 and 3. The drop is finished
// on the target, so b's counter is the one that rises.
void TestCellDnd::moveBetweenScenarios()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    ListHost b(QStringLiteral("/s/B/B"), &clip);
    a.fill(4, QStringLiteral("a"));
    b.fill(2, QStringLiteral("b"));
    a.selected = {1, 3};
    const int result = CCellDragSource::StartCellDrag(a, nullptr, 1, dropOnto(b, {ListHost::pointOfRow(1)}));
    QCOMPARE(result, int(Qt::MoveAction));
    QCOMPARE(b.rows, QStringList({"b0", "a1", "a3", "b1"}));
    QCOMPARE(a.rows, QStringList({"a0", "a2"}));
    QCOMPARE(b.finishedRowsDrops, 1);
}

void TestCellDnd::moveIntoAListWithRoomForOne()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    ListHost b(QStringLiteral("/s/B/B"), &clip);
    a.fill(3, QStringLiteral("a"));
    b.fill(998, QStringLiteral("b"));
    a.selected = {0, 2};
    // b has 998 rows, so a0 brings it to 999 and a2 finds no room. The paste reports {0}, and a
    // may lose just its first dragged row.
    CCellDragSource::StartCellDrag(a, nullptr, 0, dropOnto(b, {ListHost::pointOfRow(5)}));
    // The second row did not fit: it stays where it was.
    QCOMPARE(b.rows.size(), 999);
    QCOMPARE(b.rows.at(5), QStringLiteral("a0"));
    QCOMPARE(a.rows, QStringList({"a1", "a2"}));
}

void TestCellDnd::dropOntoAFullListMovesNothing()
{
    // Records the message ids instead of showing boxes, which would stop the test until someone
    // answered.
    testutils::RecordingMessageBoxes boxes;
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    ListHost b(QStringLiteral("/s/B/B"), &clip);
    a.fill(3, QStringLiteral("a"));
    b.fill(999, QStringLiteral("b"));
    a.selected = {0, 1};
    const int result = CCellDragSource::StartCellDrag(a, nullptr, 0, dropOnto(b, {ListHost::pointOfRow(5)}));
    QCOMPARE(result, int(Qt::IgnoreAction));
    QCOMPARE(boxes.ids(), QList<int>({1019}));
    QCOMPARE(a.rows, QStringList({"a0", "a1", "a2"}));
    QCOMPARE(b.rows.size(), 999);

    // A full list refuses a move of its own rows too.
    boxes.clear();
    b.selected = {3};
    // The drag passes its own start row and ends on row 7, so the refusal cannot come from being
    // released where it began.
    CCellDragSource::StartCellDrag(b, nullptr, 3, dropOnto(b, {ListHost::pointOfRow(3), ListHost::pointOfRow(7)}));
    QCOMPARE(boxes.ids(), QList<int>({1019}));
    QCOMPARE(b.rows.at(3), QStringLiteral("b3"));
}

// The urls column adds a file URL beside our own payload. Mixed data of that kind must be refused
// even over a row that would accept the payload alone.
void TestCellDnd::feedback_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("urls");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("expected");
    const QByteArray files = DragItems::MakeBrowserFilePayload(QStringLiteral("/m/a.jpg"));
    QTest::newRow("browser files over a row") << files << false << ListHost::pointOfRow(1) << int(Qt::CopyAction);
    QTest::newRow("browser files below the rows") << files << false << QPoint(10, 150) << int(Qt::CopyAction);
    QTest::newRow("slides") << DragItems::MakeSlidesPayload({0, 2}) << false << ListHost::pointOfRow(0)
                            << int(Qt::CopyAction);
    QTest::newRow("over the header") << files << false << QPoint(10, 5) << int(Qt::IgnoreAction);
    // y = 30 is level with row 1, so x = 205 is the only reason to refuse here.
    QTest::newRow("right of the rows") << files << false << QPoint(kWidth + 5, 30) << int(Qt::IgnoreAction);
    QTest::newRow("files from the file manager") << files << true << ListHost::pointOfRow(1)
                                                 << int(Qt::IgnoreAction);
    QTest::newRow("no payload of ours") << QByteArray() << false << ListHost::pointOfRow(1) << int(Qt::IgnoreAction);
    QTest::newRow("a broken payload") << QByteArray("-/?PPTS?/-   9   1") << false << ListHost::pointOfRow(1)
                                      << int(Qt::IgnoreAction);
}

void TestCellDnd::feedback()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, urls);
    QFETCH(QPoint, point);
    QFETCH(int, expected);
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(3);
    QMimeData data;
    // An empty payload leaves the format out altogether instead of adding it with no bytes.
    if (!payload.isEmpty())
        data.setData(QLatin1String(DragItems::kMimeType), payload);
    if (urls)
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/a.jpg"))});
    QCOMPARE(int(CCellDropTarget::DragMove(a, &data, point, Qt::NoModifier)), expected);
    // For the URL case the drop is sent although the move was refused, and with CopyAction. Drop
    // must therefore check the data itself and not rely on an earlier answer.
    if (expected == int(Qt::IgnoreAction) && urls) {
        QCOMPARE(int(CCellDropTarget::DragEnter(a, &data, point)), int(Qt::IgnoreAction));
        QCOMPARE(int(CCellDropTarget::Drop(a, &data, point, Qt::CopyAction)), int(Qt::IgnoreAction));
        QCOMPARE(a.rows.size(), 3);
    }
}

void TestCellDnd::rowsFromOutsideAreNotRows()
{
    // A rows payload that no list of ours is dragging (another program wrote it) is ignored.
    QStringList clip{QStringLiteral("ghost")};
    // The clipboard already holds a cell named ghost, so a drop that wrongly pasted would show up
    // as an extra row. No drag was started through StartCellDrag.
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(2);
    std::unique_ptr<QMimeData> data(payloadData(DragItems::MakeRowsPayload(QStringLiteral("/s/B/B"))));
    QCOMPARE(int(CCellDropTarget::DragMove(a, data.get(), ListHost::pointOfRow(0), Qt::NoModifier)),
             int(Qt::IgnoreAction));
    QCOMPARE(int(CCellDropTarget::Drop(a, data.get(), ListHost::pointOfRow(0), Qt::MoveAction)),
             int(Qt::IgnoreAction));
    QCOMPARE(a.rows, QStringList({"r0", "r1"}));
}

void TestCellDnd::slideDrop()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(2);
    std::unique_ptr<QMimeData> data(payloadData(DragItems::MakeSlidesPayload({0, 4, 7})));
    // Slides 0, 4 and 7 become files 001, 005 and 008 before r1. They are recorded as one
    // insertion of three rows at row 1.
    QCOMPARE(int(CCellDropTarget::Drop(a, data.get(), ListHost::pointOfRow(1), Qt::CopyAction)),
             int(Qt::CopyAction));
    QCOMPARE(a.rows, QStringList({"r0", "SLIDE001.JPG", "SLIDE005.JPG", "SLIDE008.JPG", "r1"}));
    QCOMPARE(a.insertions, (QList<QPair<int, int>>{{1, 3}}));

    // Cancelled in the conversion after the first slide: the first stays.
    a.fill(2);
    a.insertions.clear();
    // This is a slide index, not a position in the drag: slide 4 is the second of {0, 4, 7}. Slide
    // 7 is then not inserted either.
    a.cancelSlide = 4;
    CCellDropTarget::Drop(a, data.get(), QPoint(10, 150), Qt::CopyAction);
    QCOMPARE(a.rows, QStringList({"r0", "r1", "SLIDE001.JPG"}));
    QCOMPARE(a.insertions, (QList<QPair<int, int>>{{2, 1}}));
}

void TestCellDnd::browserFilesDrop()
{
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(2);
    // The drop takes every file the drag carried, in order.
    std::unique_ptr<QMimeData> data(
        DragItems::MakeBrowserFilesMimeData({QStringLiteral("/m/deck.ppt"), QStringLiteral("/m/p.jpg")}));
    // The deck takes rows 1 to 3, so the picture goes to row 4. The whole drop counts as one
    // insertion of four rows and one transfer, not one for each file.
    QCOMPARE(int(CCellDropTarget::Drop(a, data.get(), ListHost::pointOfRow(1), Qt::CopyAction)),
             int(Qt::CopyAction));
    QCOMPARE(a.rows, QStringList({"r0", "deck.ppt#1", "deck.ppt#2", "deck.ppt#3", "p.jpg", "r1"}));
    QCOMPARE(a.insertions, (QList<QPair<int, int>>{{1, 4}}));
    QCOMPARE(a.transfers, 1);

    // A file that cannot be inserted ends the drop; nothing after it is tried.
    a.fill(1);
    a.insertions.clear();
    data.reset(DragItems::MakeBrowserFilesMimeData({QStringLiteral("/m/x.jpg"), QStringLiteral("/m/y.jpg")}));
    a.refusedFiles = {QStringLiteral("/m/x.jpg")};
    // Nothing landed, so the drop answers IgnoreAction and the source sees no copy.
    QCOMPARE(int(CCellDropTarget::Drop(a, data.get(), ListHost::pointOfRow(0), Qt::CopyAction)),
             int(Qt::IgnoreAction));
    QCOMPARE(a.rows, QStringList({"r0"}));

    // The text alone (no list beside it) carries one file.
    a.fill(0);
    a.refusedFiles.clear();
    data.reset(payloadData(DragItems::MakeBrowserFilePayload(QStringLiteral("/m/one.jpg"))));
    QCOMPARE(int(CCellDropTarget::DragMove(a, data.get(), QPoint(10, 150), {})), int(Qt::CopyAction));
    QCOMPARE(int(CCellDropTarget::Drop(a, data.get(), QPoint(10, 150), Qt::CopyAction)), int(Qt::CopyAction));
    QCOMPARE(a.rows, QStringList({"one.jpg"}));

    // A list that disagrees with the text, or is damaged, is refused whole.
    const QList<QByteArray> lists = {DragItems::MakeFileListPayload({QStringLiteral("/m/other.jpg")}),
                                     QByteArray("/m/one.jpg") + '\0' + "../x.jpg" + '\0', QByteArray("/m/one.jpg")};
    // The first list names another file than the text, the second adds a relative path, and the
    // third lacks the closing zero byte. Each replaces the one before on the same data, whose text
    // was accepted above, so the list is the only reason to refuse.
    for (const QByteArray &list : lists) {
        a.fill(0);
        data->setData(QLatin1String(DragItems::kFileListMimeType), list);
        QCOMPARE(int(CCellDropTarget::DragMove(a, data.get(), QPoint(10, 150), {})), int(Qt::IgnoreAction));
        QCOMPARE(int(CCellDropTarget::Drop(a, data.get(), QPoint(10, 150), Qt::CopyAction)), int(Qt::IgnoreAction));
        QVERIFY(a.rows.isEmpty());
    }
}

void TestCellDnd::browserFilesStopAtTheLimit()
{
    testutils::RecordingMessageBoxes boxes;
    QStringList clip;
    ListHost a(QStringLiteral("/s/A/A"), &clip);
    a.fill(998);
    std::unique_ptr<QMimeData> data(
        DragItems::MakeBrowserFilesMimeData({QStringLiteral("/m/a.jpg"), QStringLiteral("/m/b.jpg")}));
    // a.jpg brings the list to 999 rows and stays. b.jpg no longer fits, and the user is told
    // once.
    CCellDropTarget::Drop(a, data.get(), QPoint(10, 150), Qt::CopyAction);
    QCOMPARE(a.rows.size(), 999);
    QVERIFY(a.rows.contains(QStringLiteral("a.jpg")));
    QVERIFY(!a.rows.contains(QStringLiteral("b.jpg")));
    QCOMPARE(boxes.ids(), QList<int>({1019}));
}

// The class is declared in a source file, so its moc output has to be included after it; otherwise
// the members that Q_OBJECT declares have no definition.
QVX_TEST_MAIN(TestCellDnd)
#include "tst_celldnd.moc"
