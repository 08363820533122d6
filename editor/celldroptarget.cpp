/*
 * Decides which drags a cell list accepts and carries out the drop. DragEnter and DragMove only
 * answer with an action, but on the way they note in the shared drag session whether the pointer
 * has left its starting row. Drop sorts the payload into rows, slides or browser files and passes
 * it to the matching helper, which inserts through the host. For rows, the outcome goes back to
 * the drag source through the session, so it must be stored before Drop returns.
 */
#include "celldroptarget.h"

#include "appservices.h"
#include "celldndhost.h"
#include "celldragsource.h"
#include "dragitems.h"
#include "mediafiletypes.h"
#include "messageids.h"

#include <QMimeData>
#include <QPoint>

namespace {


bool isFileManagerDrop(const QMimeData *data)
{
    // Data with URLs counts as a file manager's whatever else it carries, so a payload of our own
    // gets through only without URLs.
    return data && data->hasUrls();
}

} // namespace

CCellDropTarget::RowsKind CCellDropTarget::ClassifyRowsPayload(const CellDndHost &host, const QMimeData *data)
{
    // Rows count as rows only while one of our lists is dragging them: the rows themselves
    // travel in the drag clipboard, which nothing outside can fill.
    if (!AppServices::instance().m_bInternalDrag || !CCellDragSource::session().active)
        return NotRows;
    const DragItems::Payload payload = DragItems::Parse(DragItems::PayloadOf(data));
    if (payload.kind != DragItems::Kind::Rows)
        return NotRows;
    // The data folder decides this, not the session's source pointer; the two strings must match
    // exactly.
    return payload.text == host.DataFolder() ? RowsOfThisScenario : RowsOfOtherScenario;
}

bool CCellDropTarget::AcceptsPoint(CellDndHost &host, const QPoint &point)
{
    const int row = host.RowAt(point);
    CCellDragSource::Session &s = CCellDragSource::session();
    // Once set, the flag stays set for the rest of the drag, so returning to the first row still
    // counts as a real drop. Empty space gives row -1, which also differs from the starting row.
    if (s.active && s.source == &host && row != s.startRow)
        s.leftStartRow = true;
    if (row < 0 && host.IsBesideRows(point))
        return false;
    return point.y() >= host.HeaderHeight();
}

Qt::DropAction CCellDropTarget::DragEnter(CellDndHost &host, const QMimeData *data, const QPoint &point)
{
    // The point is tested first because that test also updates the session. The payload is not
    // examined until the pointer moves.
    if (!AcceptsPoint(host, point) || isFileManagerDrop(data))
        return Qt::IgnoreAction;
    return Qt::CopyAction;
}

Qt::DropAction CCellDropTarget::DragMove(CellDndHost &host, const QMimeData *data, const QPoint &point,
                                         Qt::KeyboardModifiers keys)
{
    if (isFileManagerDrop(data) || !AcceptsPoint(host, point) || !DragItems::HasPayload(data))
        return Qt::IgnoreAction;
    if (ClassifyRowsPayload(host, data) != NotRows) {
        const int row = host.RowAt(point);
        CCellDragSource::Session &s = CCellDragSource::session();
        if (row >= 0 && s.source == &host)
            s.startRow = row;
        return keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
    }
    switch (DragItems::Parse(DragItems::PayloadOf(data)).kind) {
    case DragItems::Kind::Slides:
        return Qt::CopyAction;
    case DragItems::Kind::BrowserFiles:
        return DragItems::BrowserFilesOf(data).isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
    default:
        return Qt::IgnoreAction;
    }
}

Qt::DropAction CCellDropTarget::Drop(CellDndHost &host, const QMimeData *data, const QPoint &point,
                                     Qt::DropAction action)
{
    host.ActivateForDrop();
    if (host.RowCount() >= kMaxRows) {
        AppServices::WarningBoxId(MessageId::kFullList);
        return Qt::IgnoreAction;
    }
    if (!data || isFileManagerDrop(data))
        return Qt::IgnoreAction;
    const int row = host.RowAt(point);
    // A drop below the last row appends: with 12 rows the target is 12.
    const int target = row < 0 ? host.RowCount() : row;
    if (!DragItems::HasPayload(data)) {
        host.RefreshLayout();
        return Qt::IgnoreAction;
    }
    const RowsKind rows = ClassifyRowsPayload(host, data);
    if (rows != NotRows)
        return DropRows(host, rows, target, action);
    const DragItems::Payload payload = DragItems::Parse(DragItems::PayloadOf(data));
    switch (payload.kind) {
    case DragItems::Kind::Slides:
        return DropSlides(host, payload.slides, target);
    case DragItems::Kind::BrowserFiles: {
        // The files the drag carried: the browser may have relisted its folder meanwhile.
        const QStringList files = DragItems::BrowserFilesOf(data);
        if (!files.isEmpty())
            return DropBrowserFiles(host, files, target);
        host.RefreshLayout();
        return Qt::IgnoreAction;
    }
    default:
        host.RefreshLayout();
        return Qt::IgnoreAction;
    }
}

Qt::DropAction CCellDropTarget::DropRows(CellDndHost &host, RowsKind kind, int target, Qt::DropAction action)
{
    CCellDragSource::Session &s = CCellDragSource::session();
    // Rows let go where the drag began do nothing.
    if (s.source == &host && !s.leftStartRow)
        return Qt::IgnoreAction;
    int inserted = 0;
    if (kind == RowsOfThisScenario) {
        // Tells the source not to delete anything after the drag, since a move inside one list has
        // already relocated its rows here.
        s.dropInSameView = true;
        if (action == Qt::MoveAction)
            inserted = host.MoveDraggedRows(s.rows, target);
        else
            inserted = int(host.PasteDragCells(target).size());
    } else {
        // The source removes only the rows listed here, so a cell that did not go in stays in its
        // old scenario.
        s.taken = host.PasteDragCells(target);
        inserted = int(s.taken.size());
    }
    AppServices::instance().m_bInternalDrag = 0;
    host.FinishRowsDrop();
    host.RefreshLayout();
    // Without this a move that inserted nothing would be reported to the source as done.
    if (inserted == 0)
        return Qt::IgnoreAction;
    return action == Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
}

Qt::DropAction CCellDropTarget::DropSlides(CellDndHost &host, const QList<int> &slides, int target)
{
    const int start = target;
    int inserted = 0;
    for (int index : slides) {
        const QString picture = host.ExportSlide(index);
        if (picture.isEmpty())
            break; // cancelled in the conversion
        // A failure ends the loop but keeps the slides already in. Slides 3 and 5 dropped at row 4
        // land in rows 4 and 5 and are recorded as two rows from row 4; if the second fails, one
        // row is recorded.
        if (host.InsertFileAsCell(target, picture, true) == -1)
            break;
        ++inserted;
        ++target;
    }
    if (inserted > 0)
        host.RecordInsertion(start, inserted);
    host.RefreshLayout();
    return inserted > 0 ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction CCellDropTarget::DropBrowserFiles(CellDndHost &host, const QStringList &files, int target)
{
    const int start = target;
    int inserted = 0;
    bool presentation = false;
    for (const QString &path : files) {
        // Checked again for each file, because the list grows during the loop and one presentation
        // can add many rows.
        if (host.RowCount() >= kMaxRows) {
            AppServices::WarningBoxId(MessageId::kFullList);
            break;
        }
        if (CMediaFileTypes::GetExtensionIndex(path) == CMediaFileTypes::kPptIndex) {
            const int rows = host.InsertPresentation(path, target);
            if (rows == -1)
                break;
            // A presentation moves the target on by all its rows. A picture, a presentation of ten
            // rows and another picture dropped at row 2 take row 2, rows 3 to 12 and row 13,
            // recorded as 12 rows from row 2.
            target += rows;
            inserted += rows;
            presentation = presentation || rows > 0;
            continue;
        }
        // A file that cannot be inserted ends the drop where it stands (its reason was shown).
        if (host.InsertFileAsCell(target, path, true) == -1)
            return inserted > 0 ? Qt::CopyAction : Qt::IgnoreAction;
        ++target;
        ++inserted;
    }
    if (inserted > 0)
        host.RecordInsertion(start, inserted);
    // The transfer runs once after the loop, however many presentations were dropped, and not at
    // all if they added no rows.
    if (presentation)
        host.TransferScenario();
    host.RefreshLayout();
    return inserted > 0 ? Qt::CopyAction : Qt::IgnoreAction;
}
