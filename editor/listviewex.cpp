#include "listviewex.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>

CListViewEx::CListViewEx(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false); // rows are dragged by the view's own left-button handling only
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    m_crText = palette().color(QPalette::Text);
    m_crTextBack = palette().color(QPalette::Base);
    m_crBack = palette().color(QPalette::Base);
    m_bFullRowSelect = 1;
}

void CListViewEx::SetTextColor(const QColor &color)
{
    m_crText = color;
    viewport()->update();
}

void CListViewEx::SetTextBkColor(const QColor &color)
{
    m_crTextBack = color;
    viewport()->update();
}

void CListViewEx::SetBkColor(const QColor &color)
{
    m_crBack = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

QString CListViewEx::ShortenToFit(const QFontMetrics &metrics, const QString &text, int columnWidth,
                                  int offset)
{
    if (text.isEmpty() || metrics.horizontalAdvance(text) + offset <= columnWidth)
        return text;
    static const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    qsizetype keep = text.size() - 1;
    while (keep > 1 && metrics.horizontalAdvance(text.left(keep)) + offset + dotsWidth > columnWidth)
        --keep;
    return text.left(qMax<qsizetype>(keep, 1)) + dots;
}

void CListViewEx::RepaintSelection()
{
    if (!model())
        return;
    const int width = qMax(m_nClientWidth, viewport()->width());
    auto repaintRow = [&](int row) {
        const QRect r = visualRect(model()->index(row, 0));
        if (r.isValid())
            viewport()->update(QRect(0, r.top(), width, r.height()));
    };
    const QModelIndex current = currentIndex();
    if (current.isValid())
        repaintRow(current.row());
    if (!m_bShowSelAlways && selectionModel()) {
        for (const QModelIndex &index : selectionModel()->selectedRows())
            repaintRow(index.row());
    }
}

void CListViewEx::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // A row inserted a moment ago lies beyond the scroll range until the list has laid its
    // rows out again; without this the list would stop short of it.
    executeDelayedItemsLayout();
    // Aiming at the first column keeps a click into the wide file-name column from pushing
    // the number and the thumbnail out of the pane.
    QTableView::scrollTo(index.siblingAtColumn(0), hint);
}

void CListViewEx::updateGeometries()
{
    QTableView::updateGeometries();
    // The columns stay where they are laid out: the list never scrolls sideways, whether by
    // a click, the keyboard, a drag along the edge or a wheel.
    horizontalScrollBar()->setRange(0, 0);
}

void CListViewEx::resizeEvent(QResizeEvent *event)
{
    m_nClientWidth = event->size().width();
    QTableView::resizeEvent(event);
}

void CListViewEx::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (m_bFullRowSelect)
        RepaintSelection();
}

void CListViewEx::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    if (m_bFullRowSelect)
        RepaintSelection();
}
