/*
 * Builds, cuts, compares, saves and loads the capture's pictures as RGB888 images, in which a
 * pixel is three consecutive bytes. CreateDib24 supplies the black frame that CropDib copies into,
 * and GetChangedRect uses CropDib to hand back the part that changed. Saving and loading go
 * through CKitBitmap. Failure comes back as a null image or false.
 */
#include "captureframe.h"

#include "kitbitmap.h"

#include <climits>
#include <cstring>

namespace captureframe {

QImage CreateDib24(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage frame(width, height, QImage::Format_RGB888);
    if (frame.isNull())
        return QImage();
    frame.fill(Qt::black);
    return frame;
}

QImage CropDib(const QImage &source, int left, int top, int width, int height)
{
    QImage out = CreateDib24(width, height);
    if (out.isNull())
        return out;
    const QImage src = source.format() == QImage::Format_RGB888
                           ? source
                           : source.convertToFormat(QImage::Format_RGB888);
    // Target pixels that fall outside the source are skipped and so keep the black of CreateDib24.
    // With left = -2 and width = 4, columns 0 and 1 stay black and columns 2 and 3 take source
    // columns 0 and 1.
    for (int y = 0; y < height; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= src.height())
            continue;
        const uchar *in = src.constScanLine(sy);
        uchar *line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            if (sx < 0 || sx >= src.width())
                continue;
            memcpy(line + 3 * x, in + 3 * sx, 3);
        }
    }
    return out;
}

QRect GetChangedRect(const QImage &current, const QImage &previous, QImage *cropped)
{
    if (cropped)
        *cropped = QImage();
    const QImage cur = current.convertToFormat(QImage::Format_RGB888);
    const QImage prev = previous.convertToFormat(QImage::Format_RGB888);
    // right and bottom are exclusive, and right still at INT_MIN afterwards means no pixel
    // differed.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < cur.height(); ++y) {
        const uchar *a = cur.constScanLine(y);
        const uchar *b = y < prev.height() ? prev.constScanLine(y) : nullptr;
        for (int x = 0; x < cur.width(); ++x) {
            // Pixels beyond the previous frame count as changed, so a null previous frame reports
            // the whole current one. The null test on b must come first.
            const bool differs = !b || x >= prev.width() || memcmp(a + 3 * x, b + 3 * x, 3) != 0;
            if (!differs)
                continue;
            left = qMin(left, x);
            top = qMin(top, y);
            right = qMax(right, x + 1);
            bottom = qMax(bottom, y + 1);
        }
    }
    if (right == INT_MIN)
        return QRect();
    // QRect takes inclusive corners here: one changed pixel at (5, 3) gives right 6 and bottom 4,
    // hence a 1 x 1 rectangle.
    const QRect changed(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (cropped)
        *cropped = CropDib(cur, changed.x(), changed.y(), changed.width(), changed.height());
    return changed;
}

bool SaveJpeg(const QImage &picture, const QString &path, int jpegGrade)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return false;
    CKitBitmap bitmap;
    // rgb is declared before bitmap and outlives it, so the pixel pointer stays valid through
    // Save.
    if (bitmap.Create(KitMemoryConventional, rgb.width(), rgb.height(), 24, KitOrderRgb, nullptr,
                      KitTopLeft, rgb.constBits(), rgb.sizeInBytes())
        != KitSuccess)
        return false;
    return bitmap.Save(path, KitFileJpeg, 24, jpegGrade) == KitSuccess;
}

QImage Load24(const QString &path)
{
    CKitBitmap bitmap;
    if (bitmap.Load(path, 24, KitOrderRgb) < 1)
        return QImage();
    return bitmap.GetHandle()->image.convertToFormat(QImage::Format_RGB888);
}

} // namespace captureframe
