/*
 * Runs a drag of rows from start to clean-up and works out the row order after a move.
 * StartCellDrag fills the shared session, then blocks in the drag's loop while the drop side
 * writes its outcome into that same session. When the loop ends, the source deletes rows according
 * to that outcome and only then resets the session.
 */
#include "celldragsource.h"

#include "appservices.h"
#include "celldndhost.h"
#include "dragitems.h"

#include <QDrag>
#include <QMimeData>

CCellDragSource::Session &CCellDragSource::session()
{
    static Session s;
    return s;
}

int CCellDragSource::FindMoveTarget(int target, bool &movingDown, const std::function<bool(int)> &isDragged)
{
    if (target <= 0) {
        movingDown = false;
        return 0;
    }
    for (int row = target; row >= 0; --row) {
        if (!isDragged(row))
            return row;
    }
    movingDown = false;
    return 0;
}

QList<int> CCellDragSource::PlanMove(int rowCount, const QList<int> &dragged, int target)
{
    QList<int> order;
    for (int i = 0; i < rowCount; ++i)
        order << i;
    if (dragged.isEmpty())
        return order;
    bool movingDown = target >= dragged.first();
    const int anchor = FindMoveTarget(target, movingDown, [&dragged](int row) { return dragged.contains(row); });
    int below = 0;
    // Going from the highest index down keeps the lower ones valid, because each remaining dragged
    // row still sits at its own index.
    for (int i = dragged.size() - 1; i >= 0; --i) {
        order.removeAt(dragged.at(i));
        if (dragged.at(i) < anchor)
            ++below;
    }
    // With five rows, dragging 1 and 2 onto 4 gives anchor 4, below 2 and position 3, so the order
    // becomes 0, 3, 4, 1, 2. Target 5, past the last row, would give 4 and is clamped to 3.
    const int at = qBound(0, anchor - below + (movingDown ? 1 : 0), int(order.size()));
    for (int i = dragged.size() - 1; i >= 0; --i)
        order.insert(at, dragged.at(i));
    return order;
}

int CCellDragSource::StartCellDrag(CellDndHost &host, QObject *dragSource, int row,
                                   const std::function<int(QDrag *)> &exec)
{
    Session &s = session();
    if (s.active)
        return Qt::IgnoreAction;
    QList<int> rows = host.SelectedRows();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() || host.CopyRowsToDragClipboard(rows) == 0)
        return Qt::IgnoreAction;

    s = Session();
    s.active = true;
    s.source = &host;
    s.rows = rows;
    s.startRow = row;
    AppServices::instance().m_bInternalDrag = 1;

    QDrag drag(dragSource);
    drag.setMimeData(DragItems::MakeMimeData(DragItems::MakeRowsPayload(host.DataFolder())));
    const int result = exec ? exec(&drag)
                            : drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);

    AppServices::instance().m_bInternalDrag = 0;
    // Only the rows the target actually inserted leave this list.
    if (!s.dropInSameView && result == Qt::MoveAction && !s.taken.isEmpty()) {
        QList<int> moved;
        // Clipboard index i stands for the i-th dragged row: with rows 2, 5, 7 and taken 0, 2,
        // rows 2 and 7 are deleted.
        for (int index : std::as_const(s.taken)) {
            if (index >= 0 && index < rows.size())
                moved << rows.at(index);
        }
        std::sort(moved.begin(), moved.end());
        moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
        host.DeleteMovedRows(moved);
    }
    s = Session();
    return result;
}
