#pragma once

#include <QGroupBox>
#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>

// The lower part of the file browser: the previewed picture scaled down, the movie sign for
// a movie, or the frame under the slide thumbnails. It paints what the bar decided and hands
// presses and double-clicks inside the preview back to the bar.
class CPreviewPane : public QGroupBox
{
    Q_OBJECT
public:
    enum Kind { Nothing = 0, Picture = 1, Slides = 2, Movie = 3 };
    // The box a picture is fitted into; the movie sign and the slide frame stand in it too.
    static constexpr QSize kPictureBox{165, 124};
    // Room kept between the box and the group's frame.
    static constexpr int kMargin = 4;

    explicit CPreviewPane(QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // `picture` is drawn fitted into kPictureBox, keeping the proportions of `fileSize`.
    void ShowPicture(const QImage &picture, const QSize &fileSize);
    void ShowMovie();
    void ShowSlidesFrame();
    void ClearPreview();

    // The hit rectangle of the preview, in this widget's coordinates: the whole group while
    // nothing is shown.
    QRect PreviewRect() const;
    // The size a picture of `fileSize` is painted at.
    static QSize FittedSize(const QSize &fileSize);
    // The movie sign (160x120).
    static QImage MovieBitmap();
    // Where kPictureBox stands: inside the frame, below the title, centred across.
    QRect PreviewBox() const;
    // How far down from the group's top edge its title reaches.
    int TitleHeight() const;
    // Tall and wide enough for the box inside the frame and below the title.
    QSize minimumSizeHint() const override;

    std::function<void(const QPoint &)> onPress;
    std::function<void(const QPoint &)> onDoubleClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Kind m_kind = Nothing;
    QImage m_picture;
    QSize m_fitted;
};
