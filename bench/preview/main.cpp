// Prints how long every preview transition takes to draw at 1024x768 and 1280x800, per pass
// and in total, against the transition's own time (the waits between its passes).
//
//   bench_preview
//
// A transition draws well when its drawing stays under 10% of its own time and no pass takes
// more than 16 ms. The ratio is drawing time / own time; "-" where the transition has no
// waits (a cut).

#include "effectpainter.h"
#include "previewrandom.h"
#include "transitioneffects.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

QImage picture(const QSize &size, const QColor &from, const QColor &to)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

struct Figures
{
    double totalMs = 0;
    double worstPassMs = 0;
    int passes = 0;
    int ownMs = 0;
};

Figures measure(int effect, const QSize &area, const QRect &region, bool overlay)
{
    QImage screen = picture(area, Qt::darkRed, Qt::yellow);
    const QImage next = picture(area, Qt::darkBlue, Qt::cyan);
    CPreviewRandom random;
    const EffectGeometry geometry{area, region, overlay, QColor(Qt::black)};
    const EffectPlan plan = PlanTransition(effect, geometry, random);
    EffectSurfaces surfaces(&screen, &next, Qt::black);
    Figures figures;
    figures.passes = int(plan.size());
    figures.ownMs = PlanDurationMs(plan);
    QElapsedTimer timer;
    for (const EffectPass &pass : plan) {
        timer.start();
        ApplyEffectPass(pass, surfaces);
        const double ms = timer.nsecsElapsed() / 1e6;
        figures.totalMs += ms;
        figures.worstPassMs = std::max(figures.worstPassMs, ms);
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int slow = 0;
    for (const QSize area : {QSize(1024, 768), QSize(1280, 800)}) {
        std::printf("\n%dx%d   effect  kind     passes  own ms  draw ms  worst pass ms  ratio\n",
                    area.width(), area.height());
        for (int effect = 0; effect <= kLastTransition; ++effect) {
            if (effect == kUnusedTransition)
                continue;
            // The shape effects are measured on a shape a quarter of the picture, the others
            // on the whole picture.
            const bool overlay = effect > kLastFullStepTransition;
            const QRect region = overlay ? QRect(area.width() / 4, area.height() / 4,
                                                 area.width() / 2, area.height() / 2)
                                         : QRect(QPoint(0, 0), area);
            const Figures f = measure(effect, area, region, overlay);
            char ratio[16] = "-";
            if (f.ownMs > 0)
                std::snprintf(ratio, sizeof ratio, "%.3f", f.totalMs / f.ownMs);
            const bool tooSlow = (f.ownMs > 0 && f.totalMs > 0.1 * f.ownMs) || f.worstPassMs > 16;
            slow += tooSlow ? 1 : 0;
            std::printf("            %6d  %-7s  %6d  %6d  %7.1f  %13.2f  %s%s\n", effect,
                        overlay ? "shape" : "full", f.passes, f.ownMs, f.totalMs, f.worstPassMs,
                        ratio, tooSlow ? "  SLOW" : "");
        }
    }
    std::printf("\n%d transitions over 10%% of their own time or 16 ms in a pass\n", slow);
    return 0;
}
