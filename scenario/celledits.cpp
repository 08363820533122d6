/*
 * Carries out the edits of the cell list and leaves in the document what Undo needs: the kind of
 * edit, its position or count, and the earlier cells. Picture and movie cells keep all their
 * values in the list row. A cell whose file text starts with '*' is an animation, whose mode, time
 * and code are read from and written to the slide line of its BASE.RVX. Old values must therefore
 * be collected before an edit, since both the row and that file are changed in place.
 */
#include "celledits.h"

#include "animationscenario.h"
#include "appservices.h"
#include "mediakind.h"
#include "messageids.h"
#include "scenarioutil.h"
#include "shaperecord.h"

#include <QDir>

namespace {


const QString kShown = QStringLiteral("1");
const QString kHidden = QStringLiteral("0");

bool isAnimationText(const QString &text)
{
    return text.startsWith(u'*');
}

// The list grows with the edit: a scenario may hold more rows than the editor lets the user
// insert, and none of them may be lost.
template<typename T>
void ensureSize(QList<T> &list, qsizetype size)
{
    if (list.size() < size)
        list.resize(size);
}

} // namespace

// The cell list is taken from the document here, so it must already exist, and the document must
// outlive this object.
CCellEdits::CCellEdits(CQVX2Doc &document)
    : m_doc(document)
    , m_cells(*document.Cells())
{
}

QString CCellEdits::DataFolder() const
{
    const CScenarioHeader &header = m_doc.m_header;
    return header.m_strDataFolder.isEmpty() ? header.BuildDataFolderPath() : header.m_strDataFolder;
}

// The base name is one of the fields of the file text separated by '='. A result of "" means there
// is no usable animation file, and callers test for it before building a path.
QString CCellEdits::animationBase(int row) const
{
    const QString base = CScenarioUtil::GetField(m_cells.Text(row, CCellListModel::ColFile), u'=', 1);
    return CScenarioUtil::IsPlainName(base) ? QDir(DataFolder()).filePath(base) : QString();
}

// For an animation the thumbnail, mode, time and code come from the file on each call, which may
// show a warning. If the slide line cannot be read, those fields of `record` keep what they held;
// SaveRowsForUndo passes a fresh record for this reason.
void CCellEdits::ReadCellRecord(CCellRecord &record, int row) const
{
    const CCellRecord fields = m_cells.Fields(row);
    if (!isAnimationText(fields.m_strFile)) {
        record.m_strFile = fields.m_strFile;
        record.m_strThumb = fields.m_strThumb;
        record.m_strShown = fields.m_strShown;
        record.m_strMode = fields.m_strMode;
        record.m_strTime = fields.m_strTime;
        record.SplitAnimation(fields.m_strCode);
        record.JoinAnimation();
        return;
    }
    const QString base = animationBase(row);
    if (!base.isEmpty()) {
        const std::unique_ptr<CShapeRecord> shape =
            CAnimationScenario::ReadFirstShapeLine(CAnimationScenario::RvxPathOf(base));
        if (shape) {
            record.m_strThumb = shape->GetThumbnailName();
            record.m_strMode = shape->m_cell.m_strMode;
            record.m_strTime = shape->m_cell.m_strTime;
            record.SplitAnimation(shape->GetAnimationCode());
            record.JoinAnimation();
        }
    }
    record.m_strFile = fields.m_strFile;
    record.m_strShown = fields.m_strShown;
}

void CCellEdits::WriteCellRecord(CCellRecord &record, int row)
{
    // Starting from the current fields preserves whatever the record does not supply. For an
    // animation row this changes the list only, not its BASE.RVX.
    CCellRecord fields = m_cells.Fields(row);
    fields.m_strFile = record.m_strFile;
    fields.m_strThumb = record.m_strThumb;
    fields.m_strShown = record.m_strShown;
    fields.m_strMode = record.m_strMode;
    fields.m_strTime = record.m_strTime;
    record.JoinAnimation();
    fields.m_strCode = record.m_strCode;
    m_cells.SetFields(row, fields);
}

// The image slot is looked up by row, so it has to be freed before the row disappears. The result
// is the row to go on with: of five rows, deleting row 1 gives 0, and deleting row 3 gives 3,
// which is then the last one.
int CCellEdits::DeleteRowAt(int row)
{
    m_cells.FreeImageSlot(row);
    m_cells.RemoveRowAt(row);
    const int count = m_cells.rowCount();
    return row < count - 1 ? qMax(row - 1, 0) : row;
}

// The undo lists only grow, so entries past m_nSavedCount may be left from earlier edits. Past
// kMaxSaved rows the user is warned and the rest are not saved; ClearRows deletes only the saved
// ones, so no row is lost without a copy.
int CCellEdits::SaveRowsForUndo(const QList<int> &rows)
{
    const qsizetype wanted = qMin<qsizetype>(rows.size(), kMaxSaved);
    ensureSize(m_doc.m_cellsUndo, wanted);
    ensureSize(m_doc.m_anSavedIndex, wanted);
    int n = 0;
    for (const int row : rows) {
        if (n >= kMaxSaved) {
            AppServices::WarningBoxId(MessageId::kTooManyToCopy);
            break;
        }
        CCellRecord &record = m_doc.m_cellsUndo[n];
        record = CCellRecord();
        ReadCellRecord(record, row);
        m_doc.m_anSavedIndex[n++] = row;
    }
    m_doc.m_nSavedCount = n;
    return n;
}

void CCellEdits::DeleteSavedRows(bool record)
{
    DeleteRows(m_doc.m_anSavedIndex.mid(0, m_doc.m_nSavedCount), record);
}

int CCellEdits::ClearRows(const QList<int> &rows)
{
    const int saved = SaveRowsForUndo(rows);
    if (saved == 0)
        return 0;
    DeleteSavedRows(true);
    m_doc.SetModifiedFlag(true);
    m_doc.m_nEditKind = EditClear;
    m_doc.m_nEditCount = saved;
    return saved;
}

// `rows` must be in ascending order. Deleting from the end keeps the remaining numbers valid: {2,
// 5, 7} is deleted as 7, 5, 2, and m_anEditRows records that order, the reverse of the saved
// cells.
void CCellEdits::DeleteRows(const QList<int> &rows, bool record)
{
    const int n = int(rows.size());
    if (record)
        ensureSize(m_doc.m_anEditRows, n);
    for (int i = 0; i < n; ++i) {
        const int row = rows.at(n - 1 - i);
        DeleteRowAt(row);
        if (record)
            m_doc.m_anEditRows[i] = row;
    }
}

void CCellEdits::RecordCut(const QList<CCellRecord> &cut)
{
    // The media stay in the data folder: the cells may still be pasted elsewhere, and only a
    // save followed by closing removes what no cell refers to any more. The cut cells are
    // kept for Undo: the edit clipboard may be filled with other cells before it.
    m_doc.m_cellsUndo = cut;
    m_doc.m_nSavedCount = int(cut.size());
    m_doc.SetModifiedFlag(true);
    m_doc.m_nEditKind = EditCut;
    m_doc.m_nEditCount = int(cut.size());
}

void CCellEdits::RecordInsertion(int first, int count)
{
    if (count <= 0)
        return;
    m_doc.m_nEditKind = EditInsert;
    m_doc.m_nEditPos = first;
    m_doc.m_nEditCount = count;
}

// Any text other than "0" counts as shown, so an empty flag becomes "0". Only the row is recorded
// for Undo, not the old text.
QString CCellEdits::ToggleShown(int row)
{
    const QString flag = m_cells.Text(row, CCellListModel::ColShown) == kHidden ? kShown : kHidden;
    m_cells.SetText(row, CCellListModel::ColShown, flag);
    m_doc.m_nEditPos = row;
    m_doc.m_nEditKind = EditToggleShown;
    m_doc.SetModifiedFlag(true);
    return flag;
}

// Here m_cellsUndo is indexed by row, not by order of selection as in SaveRowsForUndo.
// ApplyToSeveralCells marks its entries by row, so the snapshot has to be taken before it runs,
// while the animation files still hold their old values.
void CCellEdits::SnapshotRows(const QList<CQVX2Doc::RowSnapshot> &states)
{
    const int count = m_cells.rowCount();
    if (count == 0)
        return;
    ensureSize(m_doc.m_rowSnapshot, count);
    ensureSize(m_doc.m_cellsUndo, count);
    for (int i = 0; i < count && i < states.size(); ++i) {
        m_doc.m_rowSnapshot[i] = states.at(i);
        ReadCellRecord(m_doc.m_cellsUndo[i], i);
        m_doc.m_cellsUndo[i].m_bChanged = 0;
    }
    m_doc.m_nEditKind = EditSnapshot;
}

void CCellEdits::SetShown(const QList<int> &rows, bool shown)
{
    if (rows.isEmpty())
        return;
    for (const int row : rows)
        m_cells.SetText(row, CCellListModel::ColShown, shown ? kShown : kHidden);
    m_doc.SetModifiedFlag(true);
}

bool CCellEdits::IsImageCell(const QString &text)
{
    const MediaKind kind = MediaKindOf(text);
    return !text.isEmpty() && kind != MediaKind::Movie && kind != MediaKind::Animation;
}

// "7" gives "0007", "12000" gives "9999", and both "-3" and "abc" give "0000".
QString CCellEdits::FormatTime(const QString &seconds)
{
    bool ok = false;
    const int value = seconds.trimmed().toInt(&ok);
    return QStringLiteral("%1").arg(ok ? qBound(0, value, 9999) : 0, 4, 10, QLatin1Char('0'));
}

void CCellEdits::ApplyCellProperties(int row, CCellRecord &cell, const CCellRecord &before)
{
    m_doc.m_strUndoCode = before.m_strCode;
    m_doc.m_strUndoTime = before.m_strTime;
    m_doc.m_strUndoMode = before.m_strMode;
    m_doc.m_nEditKind = EditCellProperties;
    m_doc.m_nEditPos = row;
    cell.m_strTime = FormatTime(cell.m_strTime);
    WriteCellRecord(cell, row);
    m_doc.SetModifiedFlag(true);
}

// The result counts changes, not cells: a picture given both timing and transition adds two, an
// animation adds one. Movies, empty cells, rows past the end and animations whose file cannot be
// updated are skipped, and the remaining rows still go through.
int CCellEdits::ApplyToSeveralCells(const QList<int> &rows, CCellRecord &chosen, bool timing, bool transition)
{
    chosen.JoinAnimation();
    const QString time = FormatTime(chosen.m_strTime);
    int n = 0;
    for (const int row : rows) {
        if (row >= m_cells.rowCount())
            continue;
        const QString text = m_cells.Text(row, CCellListModel::ColFile);
        if (isAnimationText(text)) {
            const QString base = animationBase(row);
            if ((!timing && !transition) || base.isEmpty())
                continue;
            CCellRecord cell = chosen;
            cell.m_strTime = time;
            if (CAnimationScenario::UpdateFirstShapeLine(base, cell, timing, transition) != 0)
                continue;
            // The mark tells which animation files were rewritten. The size check covers a row for
            // which no undo entry exists.
            if (row < m_doc.m_cellsUndo.size())
                m_doc.m_cellsUndo[row].m_bChanged = 1;
            ++n;
            continue;
        }
        if (!IsImageCell(text))
            continue;
        if (timing) {
            m_cells.SetText(row, CCellListModel::ColMode, chosen.m_strMode);
            m_cells.SetText(row, CCellListModel::ColTime, time);
            ++n;
        }
        if (transition) {
            m_cells.SetText(row, CCellListModel::ColCode, chosen.m_strCode);
            ++n;
        }
    }
    if (n > 0)
        m_doc.SetModifiedFlag(true);
    return n;
}

// The old slide line is kept in BASE.RV_ by UpdateFirstShapeLine, so only the kind and row are
// recorded here. On failure the previous undo record stays in force.
bool CCellEdits::ApplyToAnimationCell(int row, CCellRecord &cell)
{
    const QString base = animationBase(row);
    if (base.isEmpty())
        return false;
    cell.m_strTime = FormatTime(cell.m_strTime);
    cell.JoinAnimation();
    if (CAnimationScenario::UpdateFirstShapeLine(base, cell, true, true) != 0)
        return false;
    // The animation scenario is rewritten in place: closing without saving puts it back.
    m_doc.SetModifiedFlag(true);
    m_doc.m_nEditKind = EditShapes;
    m_doc.m_nEditPos = row;
    return true;
}
