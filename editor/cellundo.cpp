/*
 * Dispatches on the edit kind stored in the document and applies the inverse from what the
 * document saved: records, row numbers, old texts or a row snapshot. Cells go back through the
 * loader, and their fields are then written with CCellEdits. The edit kind is cleared at the end,
 * so one recorded edit can be reverted once.
 */
#include "cellundo.h"

#include "animationscenario.h"
#include "celledits.h"
#include "cellloader.h"
#include "celllistmodel.h"
#include "mediakind.h"
#include "qvx2doc.h"
#include "scenariopropertyedit.h"
#include "scenarioutil.h"

#include <QDir>

CCellUndo::CCellUndo(CCellLoader &loader, CScenarioPropertyEdit &properties)
    : m_loader(loader)
    , m_properties(properties)
{
}

void CCellUndo::reinsertRecords(const std::vector<CCellRecord> &records, int count)
{
    // The rows were deleted highest first; putting them back lowest first at their former
    // indices gives the list exactly as it was.
    CQVX2Doc &doc = m_loader.Document();
    const QList<int> &rows = doc.m_anEditRows;
    // The smallest of the three counts keeps both the row list and the records within their
    // bounds.
    const int n = qMin<int>(qMin<int>(count, int(records.size())), rows.size());
    for (int q = 0; q < n; ++q) {
        // The two lists run in opposite directions. With edit rows 7, 4, 2 and three records,
        // record 0 goes to row 2, record 1 to row 4 and record 2 to row 7.
        const int row = rows.at(n - 1 - q);
        CCellRecord record = records.at(size_t(q));
        const int at = MediaKindOf(record.m_strFile) == MediaKind::Animation
                           ? m_loader.InsertAnimationRow(row, record.m_strFile, 1)
                           : m_loader.ReinsertCellFromRecord(row, record.m_strFile);
        // Insertion only makes the row; the saved fields are written afterwards, at the row it
        // reports. A negative result means no row was made, and the loop goes on with the next
        // record.
        if (at >= 0)
            CCellEdits(doc).WriteCellRecord(record, at);
    }
}

void CCellUndo::RestoreRowSnapshot()
{
    CQVX2Doc &doc = m_loader.Document();
    CCellListModel &cells = m_loader.Cells();
    // Rows beyond the snapshot or beyond the saved records are left as they are.
    const int count = qMin<int>(cells.rowCount(), doc.m_rowSnapshot.size());
    for (int b = 0; b < count && b < doc.m_cellsUndo.size(); ++b) {
        cells.SetImageOf(b, doc.m_rowSnapshot.at(b).nImage);
        CCellRecord &cell = doc.m_cellsUndo[b];
        CCellEdits(doc).WriteCellRecord(cell, b);
        // Only animation cells marked as changed get their shape list back, and only if the name
        // passes IsPlainName before it is joined to the data folder.
        if (cell.m_bChanged && MediaKindOf(cell.m_strFile) == MediaKind::Animation) {
            const QString base = CScenarioUtil::GetField(cell.m_strFile, u'=', 1);
            if (CScenarioUtil::IsPlainName(base))
                CAnimationScenario::RestoreShapeList(QDir(m_loader.DataFolder()).filePath(base));
        }
    }
}

int CCellUndo::UndoLastEdit()
{
    CQVX2Doc &doc = m_loader.Document();
    CCellListModel &cells = m_loader.Cells();
    // Kinds that touch a single row check this first; if the row no longer exists, nothing is
    // reverted for them.
    const bool inRange = doc.m_nEditPos >= 0 && doc.m_nEditPos < cells.rowCount();
    int shown = -1;
    switch (doc.m_nEditKind) {
    case CCellEdits::EditClear:
    case CCellEdits::EditCut: {
        // The cut cells come back themselves, not what the edit clipboard holds by now.
        const std::vector<CCellRecord> records(doc.m_cellsUndo.cbegin(), doc.m_cellsUndo.cend());
        reinsertRecords(records, doc.m_nSavedCount);
        break;
    }
    case CCellEdits::EditInsert:
        for (int q = 0; q < doc.m_nEditCount; ++q) {
            // Deletes from the bottom up, because each removal shifts the rows below it. Position
            // 3 with count 2 deletes row 4, then row 3. The result of the last deletion becomes
            // the row to show.
            const int row = doc.m_nEditPos + doc.m_nEditCount - 1 - q;
            if (row >= 0 && row < cells.rowCount())
                shown = CCellEdits(doc).DeleteRowAt(row);
        }
        doc.SetModifiedFlag(true);
        break;
    case CCellEdits::EditToggleShown:
        if (inRange)
            CCellEdits(doc).ToggleShown(doc.m_nEditPos);
        break;
    case CCellEdits::EditScenarioProperties:
        m_properties.RevertScenarioProperties();
        break;
    case CCellEdits::EditCellProperties:
        if (inRange) {
            cells.SetText(doc.m_nEditPos, CCellListModel::ColMode, doc.m_strUndoMode);
            cells.SetText(doc.m_nEditPos, CCellListModel::ColTime, doc.m_strUndoTime);
            cells.SetText(doc.m_nEditPos, CCellListModel::ColCode, doc.m_strUndoCode);
        }
        break;
    case CCellEdits::EditSnapshot:
        RestoreRowSnapshot();
        break;
    case CCellEdits::EditShapes:
        if (inRange) {
            const QString text = cells.Text(doc.m_nEditPos, CCellListModel::ColFile);
            const QString base = CScenarioUtil::GetField(text, u'=', 1);
            if (CScenarioUtil::IsPlainName(base))
                CAnimationScenario::RestoreShapeList(QDir(m_loader.DataFolder()).filePath(base));
        }
        break;
    default:
        break;
    }
    // What Undo changed differs from what was saved, if there was a save in between.
    if (doc.m_nEditKind != CQVX2Doc::kNoEdit && doc.m_nEditKind != CCellEdits::EditScenarioProperties)
        doc.SetModifiedFlag(true);
    // A second call then finds no recorded edit, changes nothing and returns -1.
    doc.m_nEditKind = CQVX2Doc::kNoEdit;
    return shown;
}
