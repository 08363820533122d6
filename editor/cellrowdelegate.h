#pragma once

#include <QImage>
#include <QStyledItemDelegate>

class CListViewEx;

// Draws the rows of the cell list: the number, the thumbnail with a mark over hidden cells
// and the file name, on a band that is yellow for selected rows and light blue otherwise.
// It only paints; the cells themselves are the model's.
class CCellRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CCellRowDelegate(CListViewEx *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    static QColor SelectedBand() { return QColor(255, 255, 0); }
    static QColor NormalBand() { return QColor(190, 211, 254); }
    // The 32x32 mark drawn over the thumbnail of a hidden cell.
    static const QImage &HiddenMark();
    // What the name column shows for a row's file-name text (without the shortening).
    static QString DisplayName(const QString &fileText);

private:
    CListViewEx *m_view;
};
