#pragma once

#include "cellrecord.h"
#include "qvx2doc.h"

#include <QList>
#include <QString>

// The edits of an open scenario's cells, made on the document's cell model without any
// window, each leaving in the document what its single-level Undo needs. The cell list turns
// its selection and commands into these calls; rows are always given in ascending order.
class CCellEdits
{
public:
    // Undo record kinds.
    enum EditKind {
        EditClear = 1,
        EditCut = 2,
        EditInsert = 3,
        EditToggleShown = 4,
        EditScenarioProperties = 5,
        EditCellProperties = 6,
        EditSnapshot = 7,
        EditShapes = 8,
    };
    static constexpr int kMaxSaved = 999;

    explicit CCellEdits(CQVX2Doc &document);

    QString DataFolder() const;

    // --- Rows and records -------------------------------------------------------------
    // A row as a record; an animation cell's mode, time and code come from the first line
    // of its animation scenario, never from the row.
    void ReadCellRecord(CCellRecord &record, int row) const;
    // Columns 2 to 7 from the record, its code rebuilt first.
    void WriteCellRecord(CCellRecord &record, int row);
    // Deletes one row, freeing its thumbnail's slot; the row to scroll into view.
    int DeleteRowAt(int row);

    // --- Clear and Cut ----------------------------------------------------------------
    // Keeps the rows' records and indices for Undo (at most kMaxSaved; 1055 beyond); the
    // number kept.
    int SaveRowsForUndo(const QList<int> &rows);
    // Deletes the kept rows highest first, noting each in the document's edit rows.
    void DeleteSavedRows(bool record);
    // Clear: the rows go, no file is touched. The number of rows cleared.
    int ClearRows(const QList<int> &rows);
    // Deletes rows that went to a clipboard, highest first, noting them when asked.
    void DeleteRows(const QList<int> &rows, bool record);
    // The record of a Cut of the cells `cut` (in row order), kept for its Undo.
    void RecordCut(const QList<CCellRecord> &cut);
    // The record of an insertion of `count` rows from `first`; nothing for no rows, so that
    // the previous edit can still be undone.
    void RecordInsertion(int first, int count);

    // --- Show and hide ----------------------------------------------------------------
    // Turns a hidden cell shown and any other hidden; the new flag.
    QString ToggleShown(int row);
    // The whole list kept for Undo with the rows' selection states (one per row).
    void SnapshotRows(const QList<CQVX2Doc::RowSnapshot> &states);
    // Sets the flag of the rows (also where it already was); call SnapshotRows first.
    void SetShown(const QList<int> &rows, bool shown);

    // --- Properties -------------------------------------------------------------------
    // One ordinary cell: `cell` as the dialog left it, `before` the record it started from.
    void ApplyCellProperties(int row, CCellRecord &cell, const CCellRecord &before);
    // Several cells after a snapshot: only what the dialog changed goes to pictures (movies
    // take nothing); animation cells get it in their animation scenario, backed up first
    // and marked in the snapshot. The number of picture fields and animation cells changed.
    int ApplyToSeveralCells(const QList<int> &rows, CCellRecord &chosen, bool timing, bool transition);
    // An animation cell's timing and transition, written into the first line of its
    // animation scenario after a backup. False (reported) when it could not be written.
    bool ApplyToAnimationCell(int row, CCellRecord &cell);

    // A picture cell: neither empty, nor a movie, nor an animation cell. Only these and
    // animation cells take cell properties.
    static bool IsImageCell(const QString &text);
    // Seconds as the list keeps them: an integer clamped to 0..9999 in four digits.
    static QString FormatTime(const QString &seconds);

private:
    QString animationBase(int row) const;

    CQVX2Doc &m_doc;
    CCellListModel &m_cells;
};
