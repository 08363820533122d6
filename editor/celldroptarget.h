#pragma once

#include <QStringList>

#include <Qt>

class CellDndHost;
class QMimeData;
class QPoint;

// Drops onto a cell list: rows of a cell list (this one or another scenario's), slides of the
// browser's previewed presentation, and the files a drag of the file browser carries. Files from the
// desktop's file manager are refused. Each call returns the drop action to report; a drop
// that inserted nothing reports none, so its source keeps everything.
class CCellDropTarget
{
public:
    static constexpr int kMaxRows = 999;
    enum RowsKind { NotRows = -1, RowsOfOtherScenario = 0, RowsOfThisScenario = 1 };

    static RowsKind ClassifyRowsPayload(const CellDndHost &host, const QMimeData *data);

    static Qt::DropAction DragEnter(CellDndHost &host, const QMimeData *data, const QPoint &point);
    static Qt::DropAction DragMove(CellDndHost &host, const QMimeData *data, const QPoint &point,
                                   Qt::KeyboardModifiers keys);
    static Qt::DropAction Drop(CellDndHost &host, const QMimeData *data, const QPoint &point,
                               Qt::DropAction action);

private:
    // Steps shared by enter and move: no drop over the header or beside the rows.
    static bool AcceptsPoint(CellDndHost &host, const QPoint &point);
    static Qt::DropAction DropRows(CellDndHost &host, RowsKind kind, int target, Qt::DropAction action);
    static Qt::DropAction DropSlides(CellDndHost &host, const QList<int> &slides, int target);
    static Qt::DropAction DropBrowserFiles(CellDndHost &host, const QStringList &files, int target);
};
