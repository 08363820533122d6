#include "filelistctrl.h"

#include "filelistmodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

// Both views hand a drag gesture to the bar instead of packing the model's own data.
template <class Base>
class DragForwardingView : public Base
{
public:
    std::function<void(int)> onBeginDrag;
    std::function<void(const QPoint &, int)> onContextMenu;

protected:
    void startDrag(Qt::DropActions) override
    {
        const QModelIndex index = this->currentIndex();
        if (onBeginDrag)
            onBeginDrag(index.isValid() ? index.row() : -1);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // A menu asked for from the keyboard has no row under it and shows nothing.
        if (event->reason() == QContextMenuEvent::Keyboard)
            return;
        const QModelIndex index = this->indexAt(event->pos());
        if (onContextMenu)
            onContextMenu(event->globalPos(), index.isValid() ? index.row() : -1);
    }
};

// Small icons stand in a grid of fixed cells. An item is never wider than its cell, so a
// long name is cut short with an ellipsis instead of being drawn over the next name.
class CellBoundDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize cell; // invalid: every item takes the size its name needs

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (cell.isValid())
            size.setWidth(qMin(size.width(), cell.width() - kCellGap));
        return size;
    }

private:
    static constexpr int kCellGap = 4;
};

} // namespace

CFileListCtrl::CFileListCtrl(CFileListModel *model, QWidget *parent)
    : QStackedWidget(parent), m_model(model)
{
    auto *icons = new DragForwardingView<QListView>;
    m_icons = icons;
    m_icons->setModel(model);
    m_icons->setItemDelegate(new CellBoundDelegate(m_icons));
    prepare(m_icons);
    icons->onBeginDrag = [this](int row) { emit beginDrag(row); };
    icons->onContextMenu = [this](const QPoint &pos, int row) { emit contextMenuRequested(pos, row); };
    addWidget(m_icons);
    // The details view is made when it is first shown: the bar opens with large icons.
    setStyle(LargeIcons);
}

QTreeView *CFileListCtrl::detailView()
{
    if (m_details)
        return m_details;
    auto *details = new DragForwardingView<QTreeView>;
    m_details = details;
    m_details->setModel(m_model);
    QItemSelectionModel *own = m_details->selectionModel();
    m_details->setSelectionModel(m_icons->selectionModel());
    delete own;
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->header()->setSectionsClickable(true);
    m_details->header()->setSortIndicatorShown(false);
    m_details->setColumnWidth(0, 120);
    m_details->setColumnWidth(1, 80);
    m_details->setColumnWidth(2, 64);
    m_details->setColumnWidth(3, 64);
    connect(m_details->header(), &QHeaderView::sectionClicked, m_model, &CFileListModel::OnColumnClick);
    prepare(m_details);
    details->onBeginDrag = [this](int row) { emit beginDrag(row); };
    details->onContextMenu = [this](const QPoint &pos, int row) { emit contextMenuRequested(pos, row); };
    addWidget(m_details);
    return m_details;
}

void CFileListCtrl::prepare(QAbstractItemView *view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    wire(view);
}

void CFileListCtrl::wire(QAbstractItemView *view)
{
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
}

QItemSelectionModel *CFileListCtrl::selectionModel() const
{
    return m_icons->selectionModel();
}

QAbstractItemView *CFileListCtrl::currentView() const
{
    return m_style == Details && m_details ? static_cast<QAbstractItemView *>(m_details) : m_icons;
}

void CFileListCtrl::setStyle(int style)
{
    if (style < LargeIcons || style > List)
        return;
    m_style = style;
    auto *delegate = static_cast<CellBoundDelegate *>(m_icons->itemDelegate());
    delegate->cell = QSize();
    switch (style) {
    case LargeIcons:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setGridSize(QSize(80, 64));
        break;
    case SmallIcons:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setFlow(QListView::LeftToRight);
        delegate->cell = QSize(120, 20);
        m_icons->setGridSize(delegate->cell);
        break;
    case List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setGridSize(QSize());
        break;
    default:
        break;
    }
    if (style != Details) {
        m_icons->setWrapping(true);
        m_icons->setResizeMode(QListView::Adjust);
        m_icons->setMovement(QListView::Static);
        // Small icons keep to one line each; a long name is cut short, not spread over others.
        m_icons->setWordWrap(style == LargeIcons);
        // The view mode and a static movement both switch dragging off; files are dragged
        // out of every style.
        m_icons->setDragEnabled(true);
        m_icons->setDragDropMode(QAbstractItemView::DragOnly);
    }
    if (style == Details)
        detailView();
    setCurrentWidget(currentView());
}

QList<int> CFileListCtrl::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows(0))
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CFileListCtrl::selectionMark() const
{
    const QModelIndex index = selectionModel()->currentIndex();
    return index.isValid() && selectionModel()->isRowSelected(index.row(), QModelIndex()) ? index.row() : -1;
}

void CFileListCtrl::selectRow(int row, bool add)
{
    const QModelIndex index = m_model->index(row, 0);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!add)
        flags |= QItemSelectionModel::Clear;
    selectionModel()->setCurrentIndex(index, flags);
}
