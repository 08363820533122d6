#pragma once

#include <QList>

#include <functional>

class CellDndHost;
class QDrag;
class QObject;

// Dragging rows out of a cell list: the drag clipboard is filled, the private payload names
// the source's data folder, and after the drop the source removes exactly the rows that the
// target took (none when the target refused, was full or is another program).
class CCellDragSource
{
public:
    // The drag of rows under way, shared by the source and the drop side (both run on the
    // user-interface thread, inside the drag's own loop).
    struct Session
    {
        bool active = false;
        CellDndHost *source = nullptr;
        QList<int> rows;          // the dragged rows, ascending
        int startRow = -1;        // the row the drag began on, then the row under the pointer
        bool leftStartRow = false;
        bool dropInSameView = false;
        QList<int> taken;         // clipboard indices of the cells the target inserted
    };
    static Session &session();

    // Runs a drag of the selected rows beginning at `row`. `exec` runs the drag and returns
    // the drop action (a real QDrag::exec when empty). The action the drop ended with.
    static int StartCellDrag(CellDndHost &host, QObject *dragSource, int row,
                             const std::function<int(QDrag *)> &exec = {});

    // The row at or above `target` to insert before: the first row from `target` upwards
    // that is not dragged (the row count counts as not dragged). Clears `movingDown` when
    // every row up to the top is dragged.
    static int FindMoveTarget(int target, bool &movingDown, const std::function<bool(int)> &isDragged);
    // The order of the rows after moving `dragged` (ascending) onto `target`: old indices,
    // new order.
    static QList<int> PlanMove(int rowCount, const QList<int> &dragged, int target);
};
