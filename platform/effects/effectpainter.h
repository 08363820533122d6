#pragma once

#include "effectplan.h"

#include <QImage>

// The pictures of one transition. The screen starts as the old picture; the scratch pictures
// start filled with the background colour.
struct EffectSurfaces
{
    EffectSurfaces(QImage *screen, const QImage *next, const QColor &background);

    QImage *screen;
    const QImage *next;
    QImage scratchA;
    QImage scratchB;

    const QImage &read(EffectSurface surface) const;
    QImage *write(EffectSurface surface);
};

// Carries out the block copies of one pass.
void ApplyEffectPass(const EffectPass &pass, EffectSurfaces &surfaces);
