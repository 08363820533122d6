/*
 * Paints one table cell of the list per call, working from the model's roles and the view's focus
 * state. Each call lays down the band and its border lines first, then the content for the column,
 * and last the dotted focus lines, so later steps cover earlier ones. Painter state is saved at
 * the start and restored at the end, which keeps the clip, pen and colours from leaking into the
 * next cell.
 */
#include "cellrowdelegate.h"

#include "celllistmodel.h"
#include "listviewex.h"
#include "scenarioutil.h"

#include <QPainter>

CCellRowDelegate::CCellRowDelegate(CListViewEx *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

const QImage &CCellRowDelegate::HiddenMark()
{
    // Built on the first call and shared by later ones. The white strokes, 6 wide, go under the
    // red ones, 3.5 wide, which leaves a white rim of 1.25 on either side so the mark stands out
    // on dark pictures.
    static const QImage mark = [] {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255), 6));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
        p.setPen(QPen(QColor(230, 0, 0), 3.5));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
        return image;
    }();
    return mark;
}

QString CCellRowDelegate::DisplayName(const QString &fileText)
{
    if (fileText.startsWith(u'*'))
        return CScenarioUtil::AddRvxExt(CScenarioUtil::GetField(fileText, u'=', 1));
    return fileText;
}

void CCellRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const bool focused = m_view->hasFocus();
    // Without the focus, a selected row gets the yellow band only if the view says it shows its
    // selection always.
    const bool selected = (option.state & QStyle::State_Selected)
                          && (focused || m_view->ShowsSelectionAlways());
    const QRect rect = option.rect;

    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, selected ? SelectedBand() : NormalBand());
    painter->setPen(Qt::black);
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // Only the number column draws a vertical line, at the left edge of the row.
    if (index.column() == CCellListModel::ColNumber)
        painter->drawLine(rect.topLeft(), rect.bottomLeft());

    switch (index.column()) {
    case CCellListModel::ColNumber:
        painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(row + 1));
        break;
    case CCellListModel::ColThumbnail: {
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull())
            painter->drawImage(rect.left() + 1, rect.top() + 2, image);
        // An empty value counts as shown, just like "1"; a value such as "0" brings the mark.
        const QString shown = index.data(CCellListModel::ShownRole).toString();
        if (!shown.isEmpty() && shown != QLatin1String("1"))
            painter->drawImage(rect.left() + 28, rect.top() + 18, HiddenMark());
        break;
    }
    case CCellListModel::ColFile: {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString name = QStringLiteral("  ")
                             + (text.startsWith(u'*')
                                    ? DisplayName(text)
                                    : CListViewEx::ShortenToFit(painter->fontMetrics(), text,
                                                                rect.width() - 4, 0));
        // The name stands on the highlight colour, as the list has always shown it.
        const QRect textRect = painter->fontMetrics().boundingRect(rect, Qt::AlignLeft | Qt::AlignVCenter
                                                                              | Qt::TextSingleLine, name);
        painter->fillRect(textRect, option.palette.color(QPalette::Highlight));
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        break;
    }
    default:
        break;
    }

    // Each column draws its own piece of the dotted lines, one pixel inside the solid ones, so
    // together they run along the whole current row.
    if (focused && m_view->currentIndex().isValid() && m_view->currentIndex().row() == row) {
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter->drawLine(rect.topLeft() + QPoint(0, 1), rect.topRight() + QPoint(0, 1));
        painter->drawLine(rect.bottomLeft() - QPoint(0, 1), rect.bottomRight() - QPoint(0, 1));
    }
    painter->restore();
}
