/*
 * Draws one step's picture into the back buffer and tells the caller which part to refresh.
 * Compose() checks the file, decodes it, finds the target rectangle and paints, leaving early with
 * the buffer untouched when a check fails. OverlayRegion() does the overlay's arithmetic without
 * needing a buffer.
 */
#include "previewcomposer.h"

#include "kitbitmap.h"
#include "previewplaylist.h"
#include "scenarioutil.h"
#include "sizes.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

CPreviewComposer::Result CPreviewComposer::Compose(QImage *back, const PreviewCell &step,
                                                   int aspect, QRect *region)
{
    const QSize area = back->size();
    *region = step.IsOverlay() ? QRect() : QRect(QPoint(0, 0), area);
    if (!QFileInfo(step.path).isFile())
        return Missing;

    // A full step is decoded straight at the size it is shown at; an overlay needs its own
    // size to find its place.
    CKitBitmap bitmap;
    CKitFileInfo info;
    if (bitmap.Load(step.path, 0, KitOrderRgb, &info, step.IsOverlay() ? QSize() : area) != KitSuccess)
        return Unreadable;
    const QImage picture = bitmap.GetHandle()->image;
    if (picture.isNull())
        return Unreadable;

    QRect target;
    if (step.IsOverlay()) {
        target = OverlayRegion(step, picture.size(), aspect, area);
        *region = target;
    } else {
        const QSize fitted = CScenarioUtil::FitSize(picture.size(), area);
        // An odd remainder goes to the right or bottom: a fitted height of 451 in 600 starts at 74
        // and leaves 75 rows below.
        target = QRect(QPoint((area.width() - fitted.width()) / 2,
                              (area.height() - fitted.height()) / 2),
                       fitted);
    }
    QPainter painter(back);
    painter.drawImage(target, picture);
    return Composed;
}

QRect CPreviewComposer::OverlayRegion(const PreviewCell &step, const QSize &picture, int aspect,
                                      const QSize &area)
{
    const QSize output = AspectSize(g_sizeOutput, aspect);
    // Output pixels per area pixel, for each axis on its own. At a scale of 2, a step.x of 101
    // lands at 50 and a width of 51 becomes 26.
    const double sx = double(output.width()) / area.width();
    const double sy = double(output.height()) / area.height();
    return QRect(int(std::floor(step.x / sx)), int(std::floor(step.y / sy)),
                 int(std::ceil(picture.width() / sx)), int(std::ceil(picture.height() / sy)));
}
