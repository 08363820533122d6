/*
 * Carries out one pass of a transition plan on in-memory pictures. ApplyEffectPass looks up the
 * surfaces of an op through EffectSurfaces and then takes one of three routes: a long pass of
 * uniform strips goes to copyStrips, opaque copies and stretches between matching 32-bit pictures
 * go to copyPixels, and fills, fades and the rest go through QPainter. The screen and scratch
 * pictures keep their contents between ops and passes, and an op may read what an earlier one
 * wrote, so passes must be applied in plan order. Waiting is left to the caller.
 */
#include "effectpainter.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Raw pixel copying does no conversion, so it is allowed only when both pictures share one format
// and a pixel takes four bytes.
bool plainPixels(const QImage &a, const QImage &b)
{
    return a.format() == b.format() && a.depth() == 32;
}

// Nearest-pixel copy or stretch of 32-bit pixels straight between the pictures' rows: many
// small strips per pass cost little this way.
void copyPixels(const EffectOp &op, const QImage &source, QImage *target)
{
    const QRect to = op.targetRect;
    const QRect from = op.sourceRect;
    QRect visible = to.intersected(target->rect());
    if (!op.clip.isNull())
        visible &= op.clip;
    // A non-empty visible part also proves that the target rectangle has a width and a height,
    // which the stretch below divides by.
    if (visible.isEmpty() || from.isEmpty())
        return;
    // Row addresses from the first pixel: scanLine() checks for sharing on every call.
    const uchar *sourceBits = source.constBits();
    uchar *targetBits = target->bits();
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype targetStride = target->bytesPerLine();
    if (from.size() == to.size()) {
        const QPoint shift = from.topLeft() - to.topLeft();
        // Cuts away what would be read from outside the source. When nothing is left, the
        // rectangle has height 0 and the loop does not run.
        visible &= source.rect().translated(-shift);
        const size_t bytes = size_t(visible.width()) * 4;
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const uchar *in = sourceBits + (y + shift.y()) * sourceStride + (visible.left() + shift.x()) * 4;
            uchar *out = targetBits + y * targetStride + visible.left() * 4;
            std::memcpy(out, in, bytes);
        }
        return;
    }
    std::vector<int> columns(size_t(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x) {
        // Samples at pixel centres, measured from the full target rectangle so that clipping does
        // not shift the picture. Stretching 2 pixels to 4 gives 1, 3, 5 and 7 times 2 / 8, that is
        // source columns 0, 0, 1, 1.
        const int sx = from.left() + int((qint64(x - to.left()) * 2 + 1) * from.width() / (2 * qint64(to.width())));
        columns[size_t(x - visible.left())] = std::clamp(sx, 0, source.width() - 1);
    }
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        int sy = from.top() + int((qint64(y - to.top()) * 2 + 1) * from.height() / (2 * qint64(to.height())));
        sy = std::clamp(sy, 0, source.height() - 1);
        const auto *in = reinterpret_cast<const quint32 *>(sourceBits + sy * sourceStride);
        auto *out = reinterpret_cast<quint32 *>(targetBits + y * targetStride) + visible.left();
        for (size_t i = 0; i < columns.size(); ++i)
            out[i] = in[columns[i]];
    }
}

// Plain same-size copies between the same two pictures (the strips of blinds and bars), done
// row by row across all strips so that each row of pixels is visited once.
void copyStrips(const QList<const EffectOp *> &ops, const QImage &source, QImage *target)
{
    struct Strip
    {
        QRect visible;
        QPoint shift;
    };
    std::vector<Strip> strips;
    // With no visible strip the range stays inverted and the row loop is skipped.
    int top = INT_MAX, bottom = INT_MIN;
    for (const EffectOp *op : ops) {
        const QPoint shift = op->sourceRect.topLeft() - op->targetRect.topLeft();
        const QRect visible = op->targetRect.intersected(target->rect())
                                  .intersected(source.rect().translated(-shift));
        if (visible.isEmpty())
            continue;
        strips.push_back({visible, shift});
        top = std::min(top, visible.top());
        bottom = std::max(bottom, visible.bottom());
    }
    const uchar *sourceBits = source.constBits();
    uchar *targetBits = target->bits();
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype targetStride = target->bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        // Strips are visited in op order, so where two overlap the later one wins, as if they had
        // been copied one after another.
        for (const Strip &strip : strips) {
            if (y < strip.visible.top() || y > strip.visible.bottom())
                continue;
            std::memcpy(targetBits + y * targetStride + strip.visible.left() * 4,
                        sourceBits + (y + strip.shift.y()) * sourceStride
                            + (strip.visible.left() + strip.shift.x()) * 4,
                        size_t(strip.visible.width()) * 4);
        }
    }
}

// copyStrips handles neither clipping, blending nor scaling, so a single op that needs one of
// these disqualifies the whole pass.
bool isPlainCopy(const EffectOp &op)
{
    return op.kind == EffectOp::Copy && op.opacity >= 1.0 && op.clip.isNull()
           && op.sourceRect.size() == op.targetRect.size() && op.target != op.source;
}

} // namespace

// Keeps the two pointers without owning them, so both pictures must outlive this object.
EffectSurfaces::EffectSurfaces(QImage *screenImage, const QImage *nextImage,
                               const QColor &background)
    : screen(screenImage), next(nextImage),
      scratchA(screenImage->size(), screenImage->format()),
      scratchB(screenImage->size(), screenImage->format())
{
    // A QImage made from a size starts with undefined pixels, and the fade through the background
    // reads scratch A without drawing on it first.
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
    // The new picture is read only; ApplyEffectPass takes null as the sign to skip the op.
    return nullptr;
}

void ApplyEffectPass(const EffectPass &pass, EffectSurfaces &surfaces)
{
    // A pass of many plain strips between the same two pictures goes row by row.
    if (pass.ops.size() > 8) {
        const EffectOp &first = pass.ops.first();
        QImage *target = surfaces.write(first.target);
        const QImage &source = surfaces.read(first.source);
        const bool strips = target && plainPixels(source, *target)
                            && std::all_of(pass.ops.begin(), pass.ops.end(), [&](const EffectOp &op) {
                                   return isPlainCopy(op) && op.target == first.target
                                          && op.source == first.source;
                               });
        if (strips) {
            QList<const EffectOp *> ops;
            for (const EffectOp &op : pass.ops)
                ops.append(&op);
            copyStrips(ops, source, target);
            return;
        }
    }

    QPainter painter;
    QImage *painting = nullptr;
    for (const EffectOp &op : pass.ops) {
        QImage *target = surfaces.write(op.target);
        if (!target || op.targetRect.isEmpty())
            continue;
        // Opaque pixels can be overwritten directly; a blended op needs what the target already
        // holds and goes to the painter.
        if (op.kind != EffectOp::Fill && op.opacity >= 1.0) {
            const QImage &source = surfaces.read(op.source);
            if (&source != target && plainPixels(source, *target)) {
                copyPixels(op, source, target);
                continue;
            }
        }
        // The painter stays open across ops on the same surface and is restarted only when the
        // target changes.
        if (target != painting) {
            if (painter.isActive())
                painter.end();
            painter.begin(target);
            painting = target;
        }
        // The painter keeps its state between ops, so the clip of the previous one must be dropped
        // first.
        painter.setClipping(false);
        if (!op.clip.isNull())
            painter.setClipRect(op.clip);
        painter.setOpacity(op.opacity);
        // Source mode replaces the pixels outright, while SourceOver mixes: at opacity 0.5 an
        // opaque source pixel contributes one half and the old pixel the other.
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
