#include "slidethumblist.h"

#include "dragitems.h"
#include "scenarioutil.h"

#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kPictureRole = Qt::UserRole + 1;

class SlideDelegate : public QStyledItemDelegate
{
public:
    explicit SlideDelegate(CSlideThumbList *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(CSlideThumbList::kColumnWidth, m_list->ItemHeight());
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QImage picture = index.data(kPictureRole).value<QImage>();
        if (picture.isNull())
            return;
        const QRect cell = option.rect;
        // The label band goes under the picture inside the item, so that a list one item high
        // (as over the preview) still shows it.
        const QRect box(cell.left(), cell.top(), cell.width(), cell.height() - CSlideThumbList::kLabelHeight);
        painter->save();
        painter->fillRect(cell, Qt::white);
        painter->setClipRect(box);
        const QSize fitted = CScenarioUtil::FitSize(picture.size(), box.size() - QSize(2, 2));
        const QRect target(box.left() + (box.width() - fitted.width()) / 2,
                           box.top() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter->drawImage(target, picture);
        // A black frame marks a selected slide; white takes it away again.
        painter->setPen(option.state & QStyle::State_Selected ? Qt::black : Qt::white);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setClipping(false);
        painter->setPen(Qt::black);
        const QRect label(cell.left(), box.bottom() + 1, cell.width(), CSlideThumbList::kLabelHeight);
        painter->drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                          QStringLiteral("Page #%1").arg(index.row() + 1));
        painter->restore();
    }

private:
    const CSlideThumbList *m_list;
};

} // namespace

CSlideThumbList::CSlideThumbList(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("slideList1029"));
    setSelectionMode(QAbstractItemView::MultiSelection);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setItemDelegate(new SlideDelegate(this));
    setDragEnabled(false); // drags are started here, with the slides' own payload
}

int CSlideThumbList::ItemHeight() const
{
    // The list over the preview is lower than a whole item once its scroll bar shows; an item
    // as high as the list keeps the page label on screen instead of cut off at the bottom.
    const int shown = viewport()->height();
    return shown > kLabelHeight ? qMin(int(kItemHeight), shown) : int(kItemHeight);
}

void CSlideThumbList::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    // Also called when the scroll bar comes or goes and the list's inside changes height.
    if (ItemHeight() != m_nLaidOutHeight) {
        m_nLaidOutHeight = ItemHeight();
        doItemsLayout();
    }
}

void CSlideThumbList::AddSlide(const QString &name, const QImage &picture)
{
    auto *item = new QListWidgetItem(name);
    if (!picture.isNull())
        item->setData(kPictureRole, picture);
    addItem(item);
}

QImage CSlideThumbList::Picture(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->data(kPictureRole).value<QImage>() : QImage();
}

void CSlideThumbList::ClearItems()
{
    clear();
}

QList<int> CSlideThumbList::SelectedIndices() const
{
    QList<int> indices;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        indices << index.row();
    std::sort(indices.begin(), indices.end());
    return indices;
}

QByteArray CSlideThumbList::DragPayload() const
{
    return DragItems::MakeSlidesPayload(SelectedIndices());
}

Qt::DropAction CSlideThumbList::StartDrag(const QByteArray &payload)
{
    auto *drag = new QDrag(this);
    drag->setMimeData(DragItems::MakeMimeData(payload));
    const Qt::DropAction action = dragRunner
        ? dragRunner(drag)
        : drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    drag->deleteLater();
    return action;
}

void CSlideThumbList::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()
        || !selectionModel()->isSelected(index)) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const QByteArray payload = DragPayload();
    if (payload.isEmpty()) {
        QListWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Released without a drop, the press was a click on a selected slide: it toggles off.
    if (StartDrag(payload) == Qt::IgnoreAction)
        selectionModel()->select(index, QItemSelectionModel::Deselect);
}

void CSlideThumbList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        setCurrentIndex(index);
        // The first click of the double-click toggled the slide; the slide stays chosen.
        selectionModel()->select(index, QItemSelectionModel::Select);
        emit slideDoubleClicked(index.row());
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}
