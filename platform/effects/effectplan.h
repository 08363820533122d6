#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>

// What a transition draws, as data: the pictures it works on, the block copies of one pass and
// the wait that follows the pass. A plan is made once per transition (PlanTransition) and
// carried out pass by pass (ApplyEffectPass) by whoever owns the window and the waits.

// The pictures a transition reads and writes, all the size of the picture area.
enum class EffectSurface {
    Screen,   // what the window shows; holds the old picture when the transition starts
    New,      // the composed new picture (read only)
    ScratchA, // work pictures, filled with the background colour when the transition starts
    ScratchB,
};

struct EffectOp
{
    enum Kind {
        Copy,    // sourceRect to targetRect, same size
        Stretch, // sourceRect scaled into targetRect, nearest pixel
        Fill,    // targetRect filled with colour
    };
    Kind kind = Copy;
    EffectSurface target = EffectSurface::Screen;
    QRect targetRect;
    EffectSurface source = EffectSurface::New;
    QRect sourceRect;
    QColor colour;
    // Nothing is drawn outside it; a null rectangle does not clip.
    QRect clip;
    // Below 1 the source is laid over what the target holds (the fading kinds).
    qreal opacity = 1.0;

    bool operator==(const EffectOp &) const = default;
};

struct EffectPass
{
    QList<EffectOp> ops;
    int waitMs = 0; // after the pass is shown

    bool operator==(const EffectPass &) const = default;
};

// Where a step changes the picture.
struct EffectGeometry
{
    QSize area;        // the picture area
    QRect region;      // the part of the area the step changes (the whole area for a full step)
    bool overlay = false;
    QColor background;

    // Grows as an overlay gets smaller; it slows some kit transitions down for small shapes.
    int smallness() const;
};

using EffectPlan = QList<EffectPass>;
