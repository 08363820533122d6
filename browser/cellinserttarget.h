#pragma once

#include <QString>

// The open scenario that the file browser hands files to. The main window answers the active
// scenario's cell list through this, so that the browser needs nothing of the editor.
class CellInsertTarget
{
public:
    virtual ~CellInsertTarget() = default;
    // True while the list can take one more cell (fewer than 999).
    virtual bool CanInsertCell() const = 0;
    // Inserts `path` as a cell at `row` (-1: at the end); the row inserted, or -1 after the
    // reason has been shown. An undoable insertion is recorded for Undo.
    virtual int InsertFileAsCell(int row, const QString &path, bool undoable) = 0;
    virtual int GetJpegGrade() const = 0;
    virtual int GetAspect() const = 0;
};
