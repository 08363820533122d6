#include "effectpainter.h"

#include <QPainter>

EffectSurfaces::EffectSurfaces(QImage *screenImage, const QImage *nextImage,
                               const QColor &background)
    : screen(screenImage), next(nextImage),
      scratchA(screenImage->size(), screenImage->format()),
      scratchB(screenImage->size(), screenImage->format())
{
    scratchA.fill(background);
    scratchB.fill(background);
}

const QImage &EffectSurfaces::read(EffectSurface surface) const
{
    switch (surface) {
    case EffectSurface::Screen:
        return *screen;
    case EffectSurface::New:
        return *next;
    case EffectSurface::ScratchA:
        return scratchA;
    case EffectSurface::ScratchB:
        break;
    }
    return scratchB;
}

QImage *EffectSurfaces::write(EffectSurface surface)
{
    switch (surface) {
    case EffectSurface::Screen:
        return screen;
    case EffectSurface::ScratchA:
        return &scratchA;
    case EffectSurface::ScratchB:
        return &scratchB;
    case EffectSurface::New:
        break;
    }
    return nullptr;
}

void ApplyEffectPass(const EffectPass &pass, EffectSurfaces &surfaces)
{
    QPainter painter;
    QImage *painting = nullptr;
    for (const EffectOp &op : pass.ops) {
        QImage *target = surfaces.write(op.target);
        if (!target || op.targetRect.isEmpty())
            continue;
        if (target != painting) {
            if (painter.isActive())
                painter.end();
            painter.begin(target);
            painting = target;
        }
        painter.setClipping(false);
        if (!op.clip.isNull())
            painter.setClipRect(op.clip);
        painter.setOpacity(op.opacity);
        painter.setCompositionMode(op.opacity < 1.0 ? QPainter::CompositionMode_SourceOver
                                                    : QPainter::CompositionMode_Source);
        switch (op.kind) {
        case EffectOp::Fill:
            painter.fillRect(op.targetRect, op.colour);
            break;
        case EffectOp::Copy:
        case EffectOp::Stretch: {
            const QImage &source = surfaces.read(op.source);
            // A surface copied onto itself (never planned, but cheap to allow) must not be
            // read while it is written.
            if (&source == target)
                painter.drawImage(op.targetRect, source.copy(op.sourceRect));
            else
                painter.drawImage(op.targetRect, source, op.sourceRect);
            break;
        }
        }
    }
}
