/*
 * Sits as an event filter on the list's viewport and turns Qt's drag, drop and mouse events into
 * calls on CCellDropTarget and CCellDragSource, which get this object as their host. Those calls
 * work in view coordinates, while the events arrive in viewport coordinates, so points are
 * converted on the way in and back again before a row is looked up. Rows travel through the drag
 * clipboard in the main frame: one method fills it, another inserts from it. A move within the
 * list instead rebuilds the model in the new order.
 */
#include "cellviewdnd.h"

#include "celldragsource.h"
#include "celldroptarget.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "scenarioutil.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

constexpr char kAttachedProperty[] = "qvxCellDnd";

} // namespace

CCellViewDnd *CCellViewDnd::Attach(CQVX2View *view)
{
    if (!view)
        return nullptr;
    // The object is kept in a dynamic property of the view, which is how a later call finds it and
    // avoids a second filter on the same viewport.
    if (auto *existing = view->property(kAttachedProperty).value<CCellViewDnd *>())
        return existing;
    auto *dnd = new CCellViewDnd(view);
    view->setProperty(kAttachedProperty, QVariant::fromValue(dnd));
    return dnd;
}

// The view is the QObject parent and so owns this object. The viewport is fetched here once and
// kept in its own guarded pointer.
CCellViewDnd::CCellViewDnd(CQVX2View *view) : QObject(view), m_view(view), m_viewport(view->viewport())
{
    // Selected rows stay selected when pressed, so that a drag takes all of them.
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    m_viewport->setAcceptDrops(true);
    // Scroll areas receive mouse and drag events on the viewport, not on the view itself, so the
    // filter has to be there.
    m_viewport->installEventFilter(this);
}

CCellViewDnd::~CCellViewDnd()
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

CMainFrame *CCellViewDnd::mainFrame()
{
    CQVX2App *app = CQVX2App::instance();
    return app ? app->mainFrame() : nullptr;
}

QPoint CCellViewDnd::toView(const QPoint &viewportPoint) const
{
    // The viewport starts below the header. With a header 24 pixels high, y 10 in the viewport
    // becomes y 34 in the view.
    return viewportPoint + m_view->viewport()->pos();
}

bool CCellViewDnd::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the event continue to its normal receiver; returning true ends it here.
    if (!m_viewport || watched != m_viewport || !m_view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        const Qt::DropAction action = CCellDropTarget::DragEnter(*this, e->mimeData(), toView(e->position().toPoint()));
        // Entering is always accepted so that the moves follow; they decide.
        e->setDropAction(action == Qt::IgnoreAction ? Qt::CopyAction : action);
        e->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        const Qt::DropAction action = CCellDropTarget::DragMove(*this, e->mimeData(), toView(e->position().toPoint()),
                                                                e->modifiers());
        // Refused or not, the event is consumed below, so the view's own drop handling does not
        // get to answer it differently.
        if (action == Qt::IgnoreAction) {
            e->ignore();
        } else {
            e->setDropAction(action);
            e->accept();
        }
        return true;
    }
    // Consumed like the other drag events, because the view did not handle the matching enter
    // either.
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const Qt::DropAction action = CCellDropTarget::Drop(*this, e->mimeData(), toView(e->position().toPoint()),
                                                            e->dropAction());
        if (action == Qt::IgnoreAction) {
            e->setDropAction(Qt::IgnoreAction);
            e->ignore();
        } else {
            e->setDropAction(action);
            e->accept();
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only notes where the press began; the view still gets the event and updates its
        // selection. A press outside the rows stores -1, which keeps later moves from starting a
        // drag.
        if (e->button() == Qt::LeftButton) {
            m_pressPos = e->position().toPoint();
            const QModelIndex index = m_view->indexAt(m_pressPos);
            m_nPressRow = index.isValid() ? index.row() : -1;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Until the pointer has travelled the platform's drag distance with the left button down,
        // the move is treated as an ordinary one.
        if (!(e->buttons() & Qt::LeftButton) || m_nPressRow < 0
            || (e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        const int row = m_nPressRow;
        // Cleared before the drag begins, so one press starts at most one row drag.
        m_nPressRow = -1;
        // The list's own drag (of its model's data) never starts: only rows travel.
        if (m_view->selectionModel()->isRowSelected(row, QModelIndex()))
            CCellDragSource::StartCellDrag(*this, m_view, row);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_nPressRow = -1;
        return false;
    default:
        return false;
    }
}

int CCellViewDnd::RowCount() const
{
    return m_view ? m_view->Model()->rowCount() : 0;
}

int CCellViewDnd::RowAt(const QPoint &point) const
{
    if (!m_view)
        return -1;
    // Undoes the shift made by toView, since indexAt expects viewport coordinates.
    const QModelIndex index = m_view->indexAt(point - m_view->viewport()->pos());
    return index.isValid() ? index.row() : -1;
}

bool CCellViewDnd::IsBesideRows(const QPoint &point) const
{
    if (!m_view)
        return true;
    const QPoint p = point - m_view->viewport()->pos();
    // A negative y lies over the header. The right limit follows horizontal scrolling: columns 500
    // wide in total, scrolled by 120, end at x 380.
    return p.y() < 0 || p.x() >= m_view->horizontalHeader()->length() - m_view->horizontalHeader()->offset();
}

int CCellViewDnd::HeaderHeight() const
{
    return m_view ? m_view->viewport()->y() : 0;
}

QString CCellViewDnd::DataFolder() const
{
    return m_view && m_view->GetDocument() ? m_view->GetDocument()->m_header.m_strDataFolder : QString();
}

void CCellViewDnd::ActivateForDrop()
{
    if (m_view && m_view->GetDocument())
        m_view->GetDocument()->ActivateDocumentFrame();
}

int CCellViewDnd::InsertFileAsCell(int row, const QString &path, bool undoable)
{
    return m_view ? m_view->InsertFileAsCell(row, path, undoable) : -1;
}

int CCellViewDnd::InsertPresentation(const QString &path, int row)
{
    // Returns -1 both when no handler is installed and when the view is gone.
    return insertPresentation && m_view ? insertPresentation(m_view, path, row) : -1;
}

QString CCellViewDnd::ExportSlide(int index)
{
    return exportSlide && m_view ? exportSlide(m_view, index) : QString();
}

QList<int> CCellViewDnd::PasteDragCells(int row)
{
    // Collects positions in the drag clipboard, not rows of this list. Cells that were skipped or
    // could not be inserted are missing from it, so the result tells exactly which ones arrived.
    QList<int> taken;
    CMainFrame *frame = mainFrame();
    if (!m_view || !frame)
        return taken;
    const QString sourceFolder = frame->m_hdrDrag.m_strDataFolder;
    // The stored count is limited to the size of the clipboard's array before it is used as a
    // bound.
    const int count = qMin(frame->m_nDragCount, int(frame->m_cellsDrag.size()));
    for (int i = 0; i < count; ++i) {
        // A full list ends the loop, whereas a missing file or a failed insertion further down
        // only skips that one cell.
        if (!m_view->CanInsertCell())
            break;
        const CCellRecord &cell = frame->m_cellsDrag.at(i);
        // An animation cell is named, not found: its files are copied under a new name.
        const bool animation = CQVX2View::IsAnimationCell(cell.m_strFile);
        const QString path = animation ? QDir(sourceFolder).filePath(cell.m_strFile)
                                       : CScenarioUtil::FindInFolder(sourceFolder, cell.m_strFile);
        if (path.isEmpty())
            continue;
        const int at = animation ? m_view->ImportAnimationCell(row, DataFolder(), path)
                                 : m_view->InsertFileAsCell(row, path, false);
        if (at == -1)
            continue;
        // The record is read back first because the insertion decided the file text of the new
        // row. Only the shown state, mode, time, effect and direction are taken from the source,
        // and the rest stays as inserted.
        CCellRecord inserted;
        m_view->ReadCellRecord(inserted, at);
        inserted.m_strShown = cell.m_strShown;
        inserted.m_strMode = cell.m_strMode;
        inserted.m_strTime = cell.m_strTime;
        inserted.m_strEffect = cell.m_strEffect;
        inserted.m_strDirection = cell.m_strDirection;
        m_view->WriteCellRecord(inserted, at);
        taken << i;
        // The next cell goes directly below, which keeps the dragged order. Starting at row 5, the
        // first lands at 5 and the second at 6. After a failure the row is unchanged, so no gap
        // appears.
        row = at + 1;
    }
    return taken;
}

int CCellViewDnd::MoveDraggedRows(const QList<int> &rows, int target)
{
    if (!m_view || rows.isEmpty())
        return 0;
    // A picture still being made finds its row by the row's key, and every row put back
    // below gets a new one: let the pictures arrive first, or the rows stay without them.
    if (m_view->ThumbnailsPending())
        m_view->WaitForThumbnails();
    CCellListModel *model = m_view->Model();
    // Entry i of the order is the old number of the row that ends up at i. An order of 0, 2, 3, 1
    // puts old row 2 at row 1 and old row 1 at the bottom.
    const QList<int> order = CCellDragSource::PlanMove(model->rowCount(), rows, target);
    struct Saved
    {
        CCellRecord fields;
        int image;
    };
    // Fields and picture slots of the whole list are copied before anything is removed, since the
    // model is emptied next and filled again from this copy.
    QList<Saved> saved;
    for (int row = 0; row < model->rowCount(); ++row)
        saved.append({model->Fields(row), model->ImageOf(row)});
    m_view->setUpdatesEnabled(false);
    // Every row is put back in its new place with its own thumbnail slot.
    for (int row = model->rowCount() - 1; row >= 0; --row)
        model->RemoveRowAt(row);
    for (int i = 0; i < order.size(); ++i) {
        const Saved &s = saved.at(order.at(i));
        model->InsertRow(i, s.fields, s.image);
        // The slot must learn its row's new number too, or the picture would stay tied to the old
        // position.
        model->SetImageSlotRow(s.image, i);
    }
    QItemSelection moved;
    int first = -1;
    for (int i = 0; i < order.size(); ++i) {
        // The dragged rows are recognised by their old numbers, while the selection is built from
        // their new ones.
        if (rows.contains(order.at(i))) {
            moved.select(model->index(i, 0), model->index(i, model->columnCount() - 1));
            if (first < 0)
                first = i;
        }
    }
    m_view->selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
    m_view->setUpdatesEnabled(true);
    if (first >= 0)
        m_view->scrollTo(model->index(first, 0));
    m_view->RefreshLayout();
    // Counts the rows that were dragged, even if the plan leaves them where they were.
    return int(rows.size());
}

void CCellViewDnd::FinishRowsDrop()
{
    if (!m_view || !m_view->GetDocument())
        return;
    m_view->CheckCellFiles();
    CQVX2Doc *doc = m_view->GetDocument();
    doc->SetModifiedFlag(true);
    doc->m_nEditKind = -1; // a drop of rows cannot be undone
}

void CCellViewDnd::RecordInsertion(int row, int count)
{
    if (!m_view || !m_view->GetDocument())
        return;
    CQVX2Doc *doc = m_view->GetDocument();
    // Position and count are what Undo of an insertion reads to find the rows to delete. The edit
    // kind is not set here.
    doc->m_nEditPos = row;
    doc->m_nEditCount = count;
    doc->SetModifiedFlag(true);
}

void CCellViewDnd::SetModified()
{
    if (m_view && m_view->GetDocument())
        m_view->GetDocument()->SetModifiedFlag(true);
}

void CCellViewDnd::TransferScenario()
{
    if (transferScenario && m_view)
        transferScenario(m_view);
}

void CCellViewDnd::RefreshLayout()
{
    if (m_view)
        m_view->RefreshLayout();
}

QList<int> CCellViewDnd::SelectedRows() const
{
    return m_view ? m_view->SelectedRows() : QList<int>();
}

int CCellViewDnd::CopyRowsToDragClipboard(const QList<int> &rows)
{
    CMainFrame *frame = mainFrame();
    if (!m_view || !frame || !m_view->GetDocument())
        return 0;
    // The whole header is copied because PasteDragCells needs its data folder to find the cells'
    // files.
    frame->m_hdrDrag = m_view->GetDocument()->m_header;
    frame->m_nDragCount = 0;
    for (int row : rows) {
        // Rows beyond the clipboard's capacity are left out; the returned count says how many were
        // copied.
        if (frame->m_nDragCount >= int(frame->m_cellsDrag.size()))
            break;
        CCellRecord record;
        m_view->ReadCellRecord(record, row);
        frame->m_cellsDrag[frame->m_nDragCount++] = record;
    }
    return frame->m_nDragCount;
}

void CCellViewDnd::DeleteMovedRows(const QList<int> &rows)
{
    if (!m_view || rows.isEmpty())
        return;
    // Expects the rows in ascending order and deletes from the end: for 2, 5, 6 it removes 6, then
    // 5, then 2, so the numbers still to come stay valid.
    for (int i = rows.size() - 1; i >= 0; --i)
        m_view->DeleteRowAt(rows.at(i));
    if (CQVX2Doc *doc = m_view->GetDocument()) {
        // An edit recorded earlier refers to row numbers that these deletions may have shifted, so
        // it is dropped.
        doc->m_nEditKind = -1;
        doc->m_nEditCount = 0;
        doc->SetModifiedFlag(true);
    }
    m_view->viewport()->update();
}
