#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// What dragging rows out of a cell list and dropping onto one need of the list: hit tests,
// insertions and the drag clipboard. The cell list view answers it through CCellViewDnd;
// tests answer it with a list in memory.
class CellDndHost
{
public:
    virtual ~CellDndHost() = default;

    // --- Where the pointer is -------------------------------------------------------------
    virtual int RowCount() const = 0;
    // The row under `point` (view coordinates), -1 for none.
    virtual int RowAt(const QPoint &point) const = 0;
    // True when `point` hits no row and lies above the rows or to the right of them.
    virtual bool IsBesideRows(const QPoint &point) const = 0;
    virtual int HeaderHeight() const = 0;
    virtual QString DataFolder() const = 0;

    // --- Drops ----------------------------------------------------------------------------
    // Brings the scenario's window forward and shows the current row in the side view.
    virtual void ActivateForDrop() = 0;
    // One outside file as a cell at `row`; the row, or -1 (reason shown, full list silent).
    virtual int InsertFileAsCell(int row, const QString &path, bool undoable) = 0;
    // A presentation converted and inserted at `row`; the rows inserted, or -1.
    virtual int InsertPresentation(const QString &path, int row) = 0;
    // Slide `index` of the browser's previewed presentation exported as a picture: its path,
    // or empty when the user cancelled.
    virtual QString ExportSlide(int index) = 0;
    // Inserts the drag clipboard's cells at `row` as new cells of this scenario; the indices
    // (in the clipboard) of the cells that went in.
    virtual QList<int> PasteDragCells(int row) = 0;
    // Moves `rows` (dragged out of this same list, ascending) to `target`; the rows moved.
    virtual int MoveDraggedRows(const QList<int> &rows, int target) = 0;
    // After a drop of rows: file check, document modified, nothing to undo.
    virtual void FinishRowsDrop() = 0;
    // Records an undoable insertion of `count` rows at `row` and marks the document modified.
    virtual void RecordInsertion(int row, int count) = 0;
    virtual void SetModified() = 0;
    virtual void TransferScenario() = 0;
    virtual void RefreshLayout() = 0;

    // --- Drags of rows --------------------------------------------------------------------
    virtual QList<int> SelectedRows() const = 0;
    // Copies the rows into the drag clipboard; how many went in.
    virtual int CopyRowsToDragClipboard(const QList<int> &rows) = 0;
    // Removes the rows (ascending indices) after they were moved away.
    virtual void DeleteMovedRows(const QList<int> &rows) = 0;
};
