/*
 * Keeps one kind of preview at a time inside a group box, paints it and passes mouse input on
 * through two callbacks. The Show methods and ClearPreview set the kind and the picture, then
 * request a repaint; paintEvent and PreviewRect both go by that kind, so the painted area and the
 * hit area agree. Left presses are handed on wherever they fall in the group, in widget
 * coordinates, without a test against PreviewRect.
 */
#include "previewpane.h"

#include "messageids.h"
#include "scenarioutil.h"
#include "stringtable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

CPreviewPane::CPreviewPane(QWidget *parent) : QGroupBox(parent)
{
    setTitle(StringTable::text(MessageId::kThumbnailGroup));
}

QSize CPreviewPane::FittedSize(const QSize &fileSize)
{
    return CScenarioUtil::FitSize(fileSize, kPictureBox);
}

void CPreviewPane::ShowPicture(const QImage &picture, const QSize &fileSize)
{
    m_kind = Picture;
    m_picture = picture;
    // A default QSize is -1 by -1, hence invalid, and falls back to the picture's own size; 0 by 0
    // counts as valid and is passed on.
    m_fitted = FittedSize(fileSize.isValid() ? fileSize : picture.size());
    update();
}

void CPreviewPane::ShowMovie()
{
    m_kind = Movie;
    m_picture = QImage();
    update();
}

void CPreviewPane::ShowSlidesFrame()
{
    m_kind = Slides;
    m_picture = QImage();
    update();
}

void CPreviewPane::ClearPreview()
{
    m_kind = Nothing;
    m_picture = QImage();
    update();
}

QRect CPreviewPane::PreviewBox() const
{
    // The group keeps its margins at its frame and title, so its contents are below both.
    const QRect contents = contentsRect();
    // A pane smaller than its minimum keeps the box at the top left of what is there.
    const int x = contents.left() + qMax(0, (contents.width() - kPictureBox.width()) / 2);
    // The top margin shrinks before the box moves: contents 130 high leave 6 spare and give 4, 126
    // leave 2 and give 2, 100 give 0.
    const int y = contents.top() + qMin(kMargin, qMax(0, contents.height() - kPictureBox.height()));
    return QRect(QPoint(x, y), kPictureBox);
}

int CPreviewPane::TitleHeight() const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect title =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // QRect::bottom() is the last row inside the rectangle, so one more gives the first row below
    // the title.
    return title.bottom() + 1;
}

QSize CPreviewPane::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
    return QSize(frame.left() + frame.right() + kPictureBox.width() + 2 * kMargin,
                 frame.top() + frame.bottom() + kPictureBox.height() + 2 * kMargin);
}

QRect CPreviewPane::PreviewRect() const
{
    const QRect box = PreviewBox();
    const QRect contents = contentsRect();
    // What is shown stands in the middle, so a portrait picture is not pushed to the left.
    auto centred = [&box, &contents](const QSize &size) {
        // Across, the contents count and not the box: in contents 120 wide, a picture 93 wide
        // starts 13 in, though the box itself stays at the left edge.
        return QRect(contents.left() + qMax(0, (contents.width() - size.width()) / 2),
                     box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
    };
    switch (m_kind) {
    case Picture:
        return centred(m_fitted);
    case Slides:
        return QRect(box.topLeft(), QSize(100, 100));
    case Movie:
        return centred(QSize(160, 120));
    case Nothing:
        break;
    }
    return rect();
}

QImage CPreviewPane::MovieBitmap()
{
    // A strip of film: dark frame, sprocket holes along both edges, a play mark.
    QImage image(160, 120, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill must come before any drawing.
    image.fill(QColor(40, 40, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230));
    // Ten holes, from x = 6 to x = 150; the last ends at 158, inside the 160 wide strip.
    for (int x = 6; x < 160; x += 16) {
        p.drawRect(x, 4, 8, 8);
        p.drawRect(x, 108, 8, 8);
    }
    p.setBrush(QColor(90, 110, 150));
    p.drawRect(8, 18, 144, 84);
    p.setBrush(QColor(240, 240, 240));
    const QPointF play[3] = {{68, 40}, {68, 80}, {100, 60}};
    p.drawPolygon(play, 3);
    return image;
}

void CPreviewPane::paintEvent(QPaintEvent *event)
{
    // The base class draws frame and title first, so the preview lands on top of them.
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    switch (m_kind) {
    case Picture:
        if (!m_picture.isNull())
            painter.drawImage(PreviewRect(), m_picture);
        break;
    case Movie:
        painter.drawImage(PreviewRect().topLeft(), MovieBitmap());
        break;
    case Slides:
    case Nothing:
        break;
    }
}

void CPreviewPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onPress)
        onPress(event->position().toPoint());
    QGroupBox::mousePressEvent(event);
}

void CPreviewPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The default double-click handler calls mousePressEvent, so onPress runs again after
    // onDoubleClick.
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(event->position().toPoint());
    QGroupBox::mouseDoubleClickEvent(event);
}
