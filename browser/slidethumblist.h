#pragma once

#include <QImage>
#include <QListWidget>

#include <functional>

class QDrag;

// The slides of the previewed presentation as thumbnails, in columns over the preview. A click
// toggles a slide's selection; pressing on a selected slide drags all the selected ones (as a
// "-/?PPTS?/-" payload of their 0-based indices); a double-click asks for that one slide.
// Item i is slide i + 1: its text is the thumbnail's file name, its picture may be missing.
class CSlideThumbList : public QListWidget
{
    Q_OBJECT
public:
    // The cell an item is drawn in: the thumbnail's box with the label band at its foot.
    static constexpr int kColumnWidth = 167;
    static constexpr int kItemHeight = 126;
    static constexpr int kLabelHeight = 20;

    explicit CSlideThumbList(QWidget *parent = nullptr);

    // The height an item is laid out with: kItemHeight, or less when the list shows less.
    int ItemHeight() const;

    // Adds a slide; a null picture leaves the item undrawn but in its place.
    void AddSlide(const QString &name, const QImage &picture);
    QImage Picture(int index) const;
    void ClearItems();
    // The selected items' indices, ascending.
    QList<int> SelectedIndices() const;
    // The drag text of the selected slides (empty when none is selected).
    QByteArray DragPayload() const;
    // Puts the payload on a drag and runs it; the drop action (IgnoreAction: nothing dropped).
    Qt::DropAction StartDrag(const QByteArray &payload);

    // Runs a drag; tests replace it, since a real drag needs a display.
    std::function<Qt::DropAction(QDrag *)> dragRunner;

signals:
    void slideDoubleClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_nLaidOutHeight = kItemHeight;
};
