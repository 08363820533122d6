/*
 * Turns a transition number into an EffectPlan, a list of passes made of block copies and a wait;
 * nothing is drawn here. ChooseTransition settles the number, then PlanTransition builds a
 * Planner, whose plan() picks the routine for the effect. The routines queue ops in m_pass through
 * helpers such as strip, copy and stretch, and wait() closes the pass and moves it to m_plan.
 * Routines that use frame() must call keepOld() once before it. The plan ends with a copy of the
 * whole new picture, so a routine may stop one step short.
 */
#include "transitioneffects.h"

#include "previewrandom.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

int EffectGeometry::smallness() const
{
    if (region.width() <= 0 || region.height() <= 0)
        return 0;
    // Averages how often the region fits across and down, in whole numbers: a 200 x 150 region in
    // an 800 x 600 area gives (4 + 4) / 2 = 4, and the full area gives 1.
    return (area.width() / region.width() + area.height() / region.height()) / 2;
}

// Computes a * b / c in 64 bits, rounded to nearest with halves going away from zero: MulDiv(7,
// 50, 20) is 17.5 and gives 18, and MulDiv(-7, 50, 20) gives -18. A zero divisor yields -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    const qint64 num = product < 0 ? -product : product;
    const qint64 den = c < 0 ? -qint64(c) : qint64(c);
    const qint64 q = (num + den / 2) / den;
    return int(((product < 0) != (c < 0)) ? -q : q);
}

// Replaces 63 by a random draw and maps numbers that the kind of step cannot use to 0. Only a draw
// advances the random sequence, so a fixed effect leaves later random ones unchanged.
int ChooseTransition(int effect, bool overlay, CPreviewRandom &random)
{
    if (!overlay) {
        if (effect == 63)
            effect = random.next() % (kLastFullStepTransition + 1);
        return effect > kLastFullStepTransition ? 0 : effect;
    }
    if (effect == 63)
        effect = random.next() % (kLastTransition + 1);
    // This also catches a draw that lands on the unused number.
    return effect == kUnusedTransition ? 0 : effect;
}

int PlanDurationMs(const EffectPlan &plan)
{
    // Counts the planned waits only; the time spent drawing comes on top.
    int total = 0;
    for (const EffectPass &pass : plan)
        total += pass.waitMs;
    return total;
}

namespace {

using S = EffectSurface;

// Builds a plan pass by pass. Coordinates are those of the picture area.
class Planner
{
public:
    // Keeps references to the geometry and the generator, so both must outlive the planner.
    Planner(const EffectGeometry &g, CPreviewRandom &random)
        : m_g(g), m_random(random), R(g.region), rx(R.x()), ry(R.y()), rw(R.width()),
          rh(R.height()), cx(g.area.width()), cy(g.area.height()),
          m_area(QPoint(0, 0), g.area)
    {
    }

    EffectPlan plan(int effect);

private:
    // The part of `rect` inside the region, copied from the new picture to the screen.
    void strip(const QRect &rect)
    {
        // Cutting to the region here lets callers pass bars that overshoot its edges or lie wholly
        // outside it.
        const QRect part = rect.intersected(R);
        if (!part.isEmpty())
            add({EffectOp::Copy, S::Screen, part, S::New, part});
    }
    void copy(S target, const QRect &targetRect, S source, const QPoint &sourceCorner)
    {
        // The source rectangle takes its size from the target, so these ops never scale.
        add({EffectOp::Copy, target, targetRect, source, QRect(sourceCorner, targetRect.size())});
    }
    // The region of the new picture stretched into `rect`.
    void stretch(S target, const QRect &rect, const QRect &clip = QRect())
    {
        EffectOp op{EffectOp::Stretch, target, rect, S::New, R};
        op.clip = clip;
        add(op);
    }
    void fill(S target, const QRect &rect, const QColor &colour)
    {
        EffectOp op{EffectOp::Fill, target, rect};
        op.colour = colour;
        add(op);
    }
    void add(const EffectOp &op) { m_pass.ops.append(op); }
    void wait(int ms)
    {
        // Closes the pass even when it holds no ops, which makes it a plain pause.
        m_pass.waitMs = ms;
        m_plan.append(m_pass);
        m_pass = EffectPass();
    }
    // Closes a pass that has ops but no wait of its own.
    void flush()
    {
        if (!m_pass.ops.isEmpty())
            wait(0);
    }

    // Effects that show the region drawn somewhere over the old picture, kept in scratch A.
    // A frame differs from the old picture only where the region is drawn, so only that place
    // and the last frame's are rebuilt: in scratch B from the old picture, or straight on the
    // screen when the region covers both. The screen ends each frame exactly as if the whole
    // frame had been built and copied.
    void keepOld()
    {
        // Scratch A stays untouched from here on as the clean old picture, while scratch B is the
        // work frame. Screen and scratch B now match it, so no earlier frame has to be erased.
        copy(S::ScratchA, m_area, S::Screen, QPoint(0, 0));
        copy(S::ScratchB, m_area, S::Screen, QPoint(0, 0));
        m_lastOnScreen = m_lastInScratch = QRect();
    }
    // The new region stretched (or copied, at its own size) to `rect`, then a wait.
    void frame(const QRect &rect, int ms)
    {
        // Everything that may change on the screen: where the last frame was drawn plus where this
        // one goes. Moving a 100 x 100 frame from x 0 to x 10 gives a dirty area 110 wide.
        const QRect dirty = m_lastOnScreen.united(rect).intersected(m_area);
        m_lastOnScreen = rect;
        if (rect.contains(dirty)) {
            // The new frame hides the last one completely, so no old picture needs restoring.
            // Scratch B is not drawn on, and m_lastInScratch therefore keeps its value.
            stretch(S::Screen, rect, m_area);
        } else {
            // Scratch B may still show a frame older than the one on the screen, if frames since
            // then went straight to the screen. That place has to be cleaned as well.
            const QRect stale = m_lastInScratch.united(dirty).intersected(m_area);
            m_lastInScratch = rect;
            if (!stale.isEmpty())
                copy(S::ScratchB, stale, S::ScratchA, stale.topLeft());
            stretch(S::ScratchB, rect);
            if (!dirty.isEmpty())
                copy(S::Screen, dirty, S::ScratchB, dirty.topLeft());
        }
        wait(ms);
    }

    void dissolve();
    void uncover(int effect);
    void split(bool vertical, bool fromEdges);
    void blinds(bool vertical);
    void checkerboard(bool vertical);
    void randomBars(bool vertical);
    void crawl(int effect);
    void spiral();
    void stretchOpen(int effect);
    void turn();
    void zoomIn(int first);
    void zoomInFromCentre();
    void zoomOut(int first);
    void zoomOutFromCover();

    void kit(int number, int step, int delay, int pass, int passes, S source = S::New);
    void kitWipe(int number, int step, int delay, qreal opacity, S source);
    void kitDiagonal(int number, int step, int delay, qreal opacity, S source);
    void kitBox(bool in, int step, int delay, qreal opacity, S source);
    void kitCover(int number, int step, int delay, qreal opacity, S source);
    void kitCopy(const QRect &rect, qreal opacity, S source);

    const EffectGeometry &m_g;
    CPreviewRandom &m_random;
    // Must stay declared before rx, ry, rw and rh: members are initialised in declaration order,
    // and those four are computed from R.
    const QRect R;
    const int rx, ry, rw, rh, cx, cy;
    const QRect m_area;
    EffectPass m_pass;
    EffectPlan m_plan;
    QRect m_lastOnScreen;
    QRect m_lastInScratch;
};

EffectPlan Planner::plan(int effect)
{
    // Small overlays get longer waits: one a quarter of the area wide and high has smallness 4 and
    // waits 34 ms per pass.
    const int delay = m_g.overlay ? m_g.smallness() + 30 : 10;
    // An empty region goes straight to the final copy. The routines rely on this, as several
    // divide by the width or height of the region.
    if (!R.isEmpty()) {
        switch (effect) {
        case 0:
        case 1:
            strip(R);
            flush();
            break;
        case 2:
            // The background stands for 300 ms before the new picture replaces it in one go.
            fill(S::Screen, R, m_g.background);
            wait(300);
            strip(R);
            flush();
            break;
        case 3:
            dissolve();
            break;
        case 4:
            // Fade to the background colour (scratch A), then from it to the new picture.
            for (int p = 1; p <= 3; ++p)
                kit(2000, rw, 60, p, 3, S::ScratchA);
            // A step of rw makes each wipe a single pass over the whole region. Nothing in this
            // effect writes to scratch A, so it still holds the plain background for the first
            // half. The two halves take 6 x 60 = 360 ms.
            for (int p = 1; p <= 3; ++p)
                kit(2000, rw, 60, p, 3);
            break;
        case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: {
            // Translates the effect into a kitCover number, whose last digit picks the direction:
            // effect 7 becomes 6003 and moves down.
            static const int numbers[] = {6000, 6001, 6003, 6002, 6005, 6007, 6004, 6006};
            kit(numbers[effect - 5], 5, 15, 1, 1);
            break;
        }
        case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
            uncover(effect);
            break;
        case 21:
            kit(3000, 3, delay, 1, 1);
            break;
        case 22:
            kit(3001, 3, delay, 1, 1);
            break;
        case 23: case 24: case 25: case 26: {
            static const int numbers[] = {2001, 2000, 2002, 2003};
            kit(numbers[effect - 23], 5, delay, 1, 1);
            break;
        }
        case 27: case 28:
            split(effect == 27, true);
            break;
        case 29: case 30:
            split(effect == 29, false);
            break;
        case 31: case 32:
            blinds(effect == 31);
            break;
        case 33: case 34:
            checkerboard(effect == 33);
            break;
        case 35: case 36:
            randomBars(effect == 35);
            break;
        case 37: case 38: case 39: case 40: {
            static const int numbers[] = {2006, 2007, 2004, 2005};
            kit(numbers[effect - 37], 5, 10, 1, 1);
            break;
        }
        case 42: case 43: case 44: case 45:
            crawl(effect);
            break;
        case 46: case 47: case 48: case 49: {
            static const int numbers[] = {6002, 6003, 6000, 6001};
            kit(numbers[effect - 46], 5, 15, 1, 1);
            break;
        }
        case 50:
            spiral();
            break;
        case 51: case 52: case 53: case 54: case 55:
            stretchOpen(effect);
            break;
        case 56:
            turn();
            break;
        case 57:
            zoomIn(0);
            break;
        case 58:
            zoomInFromCentre();
            break;
        case 59:
            zoomIn(16);
            break;
        case 60:
            zoomOut(0);
            break;
        case 61:
            zoomOutFromCover();
            break;
        case 62:
            zoomOut(16);
            break;
        // A number without a case adds no steps, and the new picture appears at once through the
        // final copy.
        default:
            break;
        }
    }
    // Dissolve can end with blocks that no wait has closed yet; they need a pass of their own
    // ahead of the final copy.
    flush();
    // Whatever the transition left behind (a last step short of the whole, a frame drawn
    // around the region), the step ends on exactly the new picture.
    copy(S::Screen, m_area, S::New, QPoint(0, 0));
    wait(0);
    return m_plan;
}

void Planner::dissolve()
{
    // Rounds up so that a partial block at the edge counts: a width of 20 gives 3 columns, the
    // last only 4 pixels wide.
    const int bw = (rw + 7) / 8;
    const int bh = (rh + 7) / 8;
    const QList<int> order = ShuffledIndices(bw * bh, m_random);
    for (int i = 0; i < order.size(); ++i) {
        // Splits an index into column and row: with 3 columns, index 5 is column 2, row 1.
        const int bx = (order[i] % bw) * 8;
        const int by = (order[i] / bw) * 8;
        strip(QRect(rx + bx, ry + by, std::min(8, rw - bx), std::min(8, rh - by)));
        // The first pass shows one block and the later ones three each, because the wait falls
        // after blocks 0, 3, 6 and so on.
        if (i % 3 == 0)
            wait(1);
    }
}

void Planner::uncover(int effect)
{
    // Scratch B keeps the old region; each frame is the new region with the old one pushed
    // aside over it.
    copy(S::ScratchB, R, S::Screen, R.topLeft());
    for (int i = 0; i < 20; ++i) {
        const int dx = MulDiv(i, rw, 20);
        const int dy = MulDiv(i, rh, 20);
        copy(S::ScratchA, R, S::New, R.topLeft());
        QPoint to(rx, ry), from(rx, ry);
        QSize size(rw, rh);
        // Moving the read corner makes the old region slide left or up, and moving the write
        // corner makes it slide right or down; the size shrinks by the same amount to stay inside
        // the region. With effect 13, width 200 and i = 5, dx is 50: the old picture is read from
        // 50 onwards, drawn at the left edge 150 wide, and the new one shows in the right 50
        // pixels.
        switch (effect) {
        case 13: from.rx() += dx; size.rwidth() -= dx; break;
        case 14: to.rx() += dx; size.rwidth() -= dx; break;
        case 15: to.ry() += dy; size.rheight() -= dy; break;
        case 16: from.ry() += dy; size.rheight() -= dy; break;
        case 17: to.ry() += dy; from.rx() += dx; size -= QSize(dx, dy); break;
        case 18: from += QPoint(dx, dy); size -= QSize(dx, dy); break;
        case 19: to += QPoint(dx, dy); size -= QSize(dx, dy); break;
        case 20: to.rx() += dx; from.ry() += dy; size -= QSize(dx, dy); break;
        }
        // In a region one pixel wide dx already rounds up to 1 at i = 10, leaving nothing of the
        // old picture to draw.
        if (!size.isEmpty())
            copy(S::ScratchA, QRect(to, size), S::ScratchB, from);
        copy(S::Screen, R, S::ScratchA, R.topLeft());
        wait(40);
    }
}

void Planner::split(bool vertical, bool fromEdges)
{
    const int extent = vertical ? rh : rw;
    // The extra pixel makes neighbouring bands overlap, so rounded positions leave no gaps between
    // them.
    const int thickness = extent / 20 + 1;
    auto band = [&](int t) {
        strip(vertical ? QRect(rx, ry + t, rw, thickness) : QRect(rx + t, ry, thickness, rh));
    };
    for (int i = 0; i < 20; ++i) {
        // From the edges, the two bands start at opposite sides and cross; with an extent of 100
        // they lie at 5 and 95 for i = 1. From the middle they start together at 50 and part, and
        // strip drops what runs past the edges once i exceeds 10.
        if (fromEdges) {
            const int t = MulDiv(i, extent, 20);
            band(t);
            band(extent - t);
        } else {
            band(MulDiv(10 - i, extent, 20));
            band(MulDiv(10 + i, extent, 20));
        }
        wait(40);
    }
}

void Planner::blinds(bool vertical)
{
    // Both the width of a blind and the number of passes: pass i draws line i of every blind, so
    // after p passes all lines are covered. An extent of 600 with p = 20 gives 30 strips per pass,
    // enough for the painter's row-by-row route.
    const int p = m_g.overlay ? 10 : 20;
    const int extent = vertical ? rh : rw;
    for (int i = 0; i < p; ++i) {
        for (int j = i; j < extent; j += p)
            strip(vertical ? QRect(rx, ry + j, rw, 1) : QRect(rx + j, ry, 1, rh));
        wait(20);
    }
}

void Planner::checkerboard(bool vertical)
{
    // B is the side of a square and t the thickness added per pass. Either pair gives 10 passes
    // for each half of the board, 800 ms in all.
    const int B = m_g.overlay ? 10 : 40;
    const int t = m_g.overlay ? 1 : 4;
    // Vertical grows each square downwards; horizontal is its transpose.
    const int along = vertical ? rh : rw;
    const int across = vertical ? rw : rh;
    for (int q = 0; q < 2; ++q) {
        for (int off = 0; off < B; off += t) {
            for (int a = off; a < along; a += B) {
                // Odd rows of squares start one square further in, which staggers the board; in
                // the second round q = 1 swaps the offsets and fills the squares left out before.
                const int start = ((a / B) % 2 != q) ? B : 0;
                for (int b = start; b < across; b += 2 * B) {
                    const int size = std::min(B, across - b);
                    strip(vertical ? QRect(rx + b, ry + a, size, t) : QRect(rx + a, ry + b, t, size));
                }
            }
            wait(40);
        }
    }
}

void Planner::randomBars(bool vertical)
{
    const QList<int> order = ShuffledIndices(20, m_random);
    // Every one of the 20 bars is drawn once, in shuffled order. The extra pixel of width covers
    // gaps from rounding.
    for (int i = 0; i < 20; ++i) {
        if (vertical)
            strip(QRect(rx + MulDiv(order[i], rw, 20), ry, rw / 20 + 1, rh));
        else
            strip(QRect(rx, ry + MulDiv(order[i], rh, 20), rw, rh / 20 + 1));
        wait(40);
    }
}

void Planner::crawl(int effect)
{
    keepOld();
    for (int i = 0; i < 20; ++i) {
        QPoint at(rx, ry);
        // The region starts just outside the picture area, below, above, right or left of it, and
        // travels to its own place. With cx = 800 and rx = 200, effect 44 has its left edge at 800
        // for i = 0 and at 500 for i = 10.
        switch (effect) {
        case 42: at.ry() = cy - ((cy - ry) * i) / 20; break;
        case 43: at.ry() = MulDiv(rh + ry, i, 20) - rh; break;
        case 44: at.rx() = cx - MulDiv(cx - rx, i, 20); break;
        case 45: at.rx() = MulDiv(rw + rx, i, 20) - rw; break;
        }
        frame(QRect(at, R.size()), 30);
    }
}

void Planner::spiral()
{
    keepOld();
    const double r0 = std::max(rw, rh) + 40;
    const double radians = 0.0174532927777778;
    int angle = 270;
    // The top-left corner circles the region's corner through 45 steps of 10 degrees, one and a
    // quarter turns, while the radius shrinks from r0 to r0 / 45. The size grows from nothing to
    // 44/45 over the same steps.
    for (int k = 45; k >= 1; --k) {
        angle -= 10;
        if (angle < 0)
            angle += 360;
        const int r = int(r0 / 45 * k);
        const int px = int(rx + r * std::sin(angle * radians));
        const int py = int(ry + r * std::cos(angle * radians));
        const QRect rect(px, py, MulDiv(rw, 45 - k, 45), MulDiv(rh, 45 - k, 45));
        frame(rect, 10);
    }
}

void Planner::stretchOpen(int effect)
{
    // The stretched picture grows inside the region and covers its previous state, so the old
    // picture never has to be restored and keepOld is not needed. At i = 0 the rectangle is empty
    // and the pass only waits.
    for (int i = 0; i < 20; ++i) {
        const bool across = effect == 51 || effect == 54 || effect == 55;
        const int s = MulDiv(across ? rw : rh, i, 20);
        QRect rect;
        switch (effect) {
        case 51: rect = QRect(rx + (rw - s) / 2, ry, s, rh); break;
        case 52: rect = QRect(rx, ry + rh - s, rw, s); break;
        case 53: rect = QRect(rx, ry, rw, s); break;
        case 54: rect = QRect(rx + rw - s, ry, s, rh); break;
        case 55: rect = QRect(rx, ry, s, rh); break;
        }
        stretch(S::Screen, rect, R);
        wait(30);
    }
}

void Planner::turn()
{
    keepOld();
    // The width follows the sine of the angle: zero at 0, full at 90, zero again at 180, and full
    // once more near the end at 450. The 150 frames of 30 ms take 4.5 seconds. Narrowing frames
    // expose the old picture, hence frame().
    for (int a = 0; a < 450; a += 3) {
        const int s = std::abs(int(std::sin(a * 3.14 / 180) * rw));
        const QRect rect(rx + (rw - s) / 2, ry, s, rh);
        frame(rect, 30);
    }
}

void Planner::zoomIn(int first)
{
    // Starting at 16 leaves four frames, beginning at 80 percent of the full size.
    for (int i = first; i < 20; ++i) {
        const int s = MulDiv(rw, i, 20);
        const int u = MulDiv(rh, i, 20);
        stretch(S::Screen, QRect(rx + (rw - s) / 2, ry + (rh - u) / 2, s, u), R);
        wait(30);
    }
}

void Planner::zoomInFromCentre()
{
    keepOld();
    for (int i = 0; i < 20; ++i) {
        const int s = MulDiv(rw, i, 20);
        const int u = MulDiv(rh, i, 20);
        // The top-left corner moves from the centre of the picture area to the region's corner
        // while the size grows from zero.
        const int x = cx / 2 - MulDiv(cx / 2 - rx, i, 20);
        const int y = cy / 2 - MulDiv(cy / 2 - ry, i, 20);
        frame(QRect(x, y, s, u), 30);
    }
}

void Planner::zoomOut(int first)
{
    keepOld();
    for (int i = first; i < 20; ++i) {
        // Starts at three times the region's size for i = 0, or 1.4 times for i = 16, and shrinks
        // to 1.1 times at i = 19. The frames spill over the region, and frame() clips them to the
        // picture area.
        const int s = rw + MulDiv(2 * rw, 20 - i, 20);
        const int u = rh + MulDiv(2 * rh, 20 - i, 20);
        const QRect rect(rx + (rw - s) / 2, ry + (rh - u) / 2, s, u);
        frame(rect, 30);
    }
}

void Planner::zoomOutFromCover()
{
    keepOld();
    const int kx = cx / rw;
    const int ky = cy / rh;
    int px, py;
    // px and py are the margins added on each side of the region at the start; the axis on which
    // the region fits fewer times gets the larger one. For 800 x 600 and a 200 x 100 region, kx is
    // 4 and ky is 6, so px is 800 + 2000 = 2800 and py is 600.
    if (kx > ky) {
        px = cx;
        py = int(cy + (double(cy) * kx - cy) / 2);
    } else {
        px = int(cx + (double(cx) * ky - cx) / 2);
        py = cy;
    }
    for (int i = 0; i < 20; ++i) {
        // Takes off one twentieth of both margins per step. In that example the width starts at
        // 5800 and is 3000 at i = 10.
        const int s = rw + 2 * px - ((2 * px) / 20) * i;
        const int u = rh + 2 * py - ((2 * py) / 20) * i;
        const int x = rx - px + (px / 20) * i;
        // The start lies below the region while it lies left of it: the frame sweeps up.
        const int y = ry + py - (py / 20) * i;
        frame(QRect(x, y, s, u), 30);
    }
}

// --- Kit effects -------------------------------------------------------------------------

void Planner::kit(int number, int step, int delay, int pass, int passes, S source)
{
    // Gives every pass an equal share of the change: over three passes the opacities are 1/3, 1/2
    // and 1, which bring the new picture to one third, two thirds and all.
    const qreal opacity = 1.0 / std::max(passes - pass + 1, 1);
    // The kit routines divide by the step.
    step = std::max(step, 1);
    if (number >= 2000 && number <= 2003)
        kitWipe(number, step, delay, opacity, source);
    else if (number >= 2004 && number <= 2007)
        kitDiagonal(number, step, delay, opacity, source);
    else if (number == 3000 || number == 3001)
        kitBox(number == 3000, step, delay, opacity, source);
    else if (number >= 6000 && number <= 6007)
        kitCover(number, step, delay, opacity, source);
}

void Planner::kitCopy(const QRect &rect, qreal opacity, S source)
{
    const QRect part = rect.intersected(R);
    if (part.isEmpty())
        return;
    // Source and target use the same place, so pictures blended over several passes stay aligned.
    EffectOp op{EffectOp::Copy, S::Screen, part, source, part};
    op.opacity = opacity;
    add(op);
}

void Planner::kitWipe(int number, int step, int delay, qreal opacity, S source)
{
    const bool across = number == 2000 || number == 2001;
    const int extent = across ? rw : rh;
    // Rounds up so that the last, narrower slice gets a step: 12 pixels at step 5 give slices 0 to
    // 5, 5 to 10 and 10 to 12. Slices must not overlap, or a fading pass would blend the shared
    // pixels twice.
    const int steps = (extent + step - 1) / step;
    for (int k = 1; k <= steps; ++k) {
        const int from = (k - 1) * step;
        const int to = std::min(k * step, extent);
        switch (number) {
        case 2000: kitCopy(QRect(rx + from, ry, to - from, rh), opacity, source); break;
        case 2001: kitCopy(QRect(rx + rw - to, ry, to - from, rh), opacity, source); break;
        case 2002: kitCopy(QRect(rx, ry + from, rw, to - from), opacity, source); break;
        case 2003: kitCopy(QRect(rx, ry + rh - to, rw, to - from), opacity, source); break;
        }
        wait(delay);
    }
}

void Planner::kitDiagonal(int number, int step, int delay, qreal opacity, S source)
{
    // A staircase front of bands `step` high, moving from one corner to the opposite one.
    const bool mirrorX = number == 2006 || number == 2007;
    const bool mirrorY = number == 2005 || number == 2007;
    // The front starts later on each lower band, so it has to travel the width plus the height to
    // clear the last one.
    const int steps = (rw + rh + step - 1) / step;
    for (int k = 1; k <= steps; ++k) {
        for (int y = 0; y < rh; y += step) {
            const int height = std::min(step, rh - y);
            // Each band lags by its own distance from the top. With step 5 and k = 3, the band at
            // y = 0 gains pixels 10 to 15, the one at 5 gains 5 to 10, and the one at 10 gains 0
            // to 5.
            const int from = std::clamp((k - 1) * step - y, 0, rw);
            const int to = std::clamp(k * step - y, 0, rw);
            if (to <= from)
                continue;
            const int x = mirrorX ? rw - to : from;
            const int top = mirrorY ? rh - y - height : y;
            kitCopy(QRect(rx + x, ry + top, to - from, height), opacity, source);
        }
        wait(delay);
    }
}

void Planner::kitBox(bool in, int step, int delay, qreal opacity, S source)
{
    // The longer side sets the number of steps; at least one is needed even for a single pixel,
    // since the boxes divide by it.
    const int steps = std::max((std::max(rw, rh) / 2 + step - 1) / step, 1);
    auto centred = [&](int w, int h) { return QRect(rx + (rw - w) / 2, ry + (rh - h) / 2, w, h); };
    QRect before = R;
    for (int k = 1; k <= steps; ++k) {
        if (in) {
            // The ring between the last inner box and this one.
            const QRect inner = centred(rw - MulDiv(rw, k, steps), rh - MulDiv(rh, k, steps));
            // At the last step the inner box is empty, so all that remains is copied whole. A thin
            // region can get here earlier, and the later passes then only wait.
            if (inner.isEmpty()) {
                kitCopy(before, opacity, source);
            } else {
                // Top and bottom parts take the full width and the side parts only the inner
                // height, so the four tile the ring without overlap.
                kitCopy(QRect(before.left(), before.top(), before.width(), inner.top() - before.top()), opacity, source);
                kitCopy(QRect(before.left(), inner.bottom() + 1, before.width(), before.bottom() - inner.bottom()), opacity, source);
                kitCopy(QRect(before.left(), inner.top(), inner.left() - before.left(), inner.height()), opacity, source);
                kitCopy(QRect(inner.right() + 1, inner.top(), before.right() - inner.right(), inner.height()), opacity, source);
            }
            before = inner;
        } else {
            kitCopy(centred(MulDiv(rw, k, steps), MulDiv(rh, k, steps)), opacity, source);
        }
        wait(delay);
    }
}

void Planner::kitCover(int number, int step, int delay, qreal opacity, S source)
{
    // The direction the new picture moves in.
    static const QPoint moves[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1},
                                   {1, 1},  {-1, 1}, {1, -1}, {-1, -1}};
    const QPoint move = moves[number - 6000];
    // A diagonal move is paced by the longer side; the offsets scale per axis, so both directions
    // arrive together.
    const int extent = (move.x() && move.y()) ? std::max(rw, rh) : (move.x() ? rw : rh);
    const int steps = (extent + step - 1) / step;
    for (int k = 1; k <= steps; ++k) {
        // Starts the picture on the side it comes from and reaches zero at the last step. With
        // number 6000, width 100 and step 5, it stands 95 pixels to the right at k = 1 and in
        // place at k = 20.
        const QPoint offset(-move.x() * MulDiv(rw, steps - k, steps),
                            -move.y() * MulDiv(rh, steps - k, steps));
        EffectOp op{EffectOp::Copy, S::Screen, R.translated(offset), source, R};
        op.opacity = opacity;
        // The shifted rectangle reaches outside the region, where the screen must keep its
        // picture.
        op.clip = R;
        add(op);
        wait(delay);
    }
}

} // namespace

// Expects a number already settled by ChooseTransition; 63 itself has no case and would give only
// the final copy. A planner collects its passes in members, so each plan gets a fresh one.
EffectPlan PlanTransition(int effect, const EffectGeometry &geometry, CPreviewRandom &random)
{
    return Planner(geometry, random).plan(effect);
}
