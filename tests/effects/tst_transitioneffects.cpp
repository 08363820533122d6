/*
 * Plans transitions, applies them pass by pass to small images and compares the pixels, operations
 * or waits with expected values. A Run builds the geometry, gets the list of passes from
 * PlanTransition and binds the painting surfaces to its own two images. A test then advances it
 * with runTo and reads the screen, directly or as a string of '.' and '#', or examines the plan
 * without painting. The rounding arithmetic, the random sequence and the choice of a transition
 * number are checked without a Run.
 */
#include "effectpainter.h"
#include "previewrandom.h"
#include "testutils.h"
#include "transitioneffects.h"

#include <QApplication>
#include <QtTest>

// Transitions are checked frame by frame on tiny pictures: an old picture, a new one and a
// background of distinct colours, so every pixel tells where it came from.
namespace {

// The three colours share no channel, so a blend of two of them shows in both channels and tells
// how far a fade has got.
const QColor kOld(200, 0, 0);
const QColor kNew(0, 0, 200);
const QColor kBackground(0, 160, 0);

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Old picture whose columns differ, so that a displaced old picture can be recognised.
QImage columnRamp(const QSize &size)
{
    // Red runs from 100 in column 0 to 220 in column 15. Column 19 (252) is the last that stays
    // within 255, so a wider picture needs a smaller step.
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixelColor(x, y, QColor(100 + 8 * x, 0, 0));
    return image;
}

// One transition on its way from screen to next. The surfaces work on the addresses of this
// object's own images, so a Run must stay where it was built; they are declared after the images
// and so are destroyed before them.
struct Run
{
    // A null old picture stands for a plain 16x12 one in kOld. The area follows the screen's size,
    // while next is 16x12 whatever is passed in.
    Run(int effect, const QRect &region, bool overlay, QImage old = QImage())
        : screen(old.isNull() ? filled(QSize(16, 12), kOld) : old),
          next(filled(QSize(16, 12), kNew))
    {
        geometry.area = screen.size();
        geometry.region = region;
        geometry.overlay = overlay;
        geometry.background = kBackground;
        // A new generator for every Run makes a plan with random parts come out the same each
        // time.
        CPreviewRandom random;
        plan = PlanTransition(effect, geometry, random);
        surfaces = std::make_unique<EffectSurfaces>(&screen, &next, kBackground);
    }
    // Applies passes up to and including `last`.
    void runTo(int last)
    {
        // `done` survives between calls: runTo(1) after runTo(0) applies pass 1 alone, and asking
        // for a pass already applied does nothing. A `last` beyond the end stops at the end of the
        // plan.
        for (; done <= last && done < plan.size(); ++done)
            ApplyEffectPass(plan.at(done), *surfaces);
    }
    // The columns (in row y) that show the new picture, as a string of '.' and '#'.
    QString row(int y) const
    {
        // Only the exact new colour gives '#'. Old, background and blended pixels all give '.', so
        // these strings cannot tell a background pixel from an old one.
        QString text;
        for (int x = 0; x < screen.width(); ++x)
            text += screen.pixelColor(x, y) == kNew ? u'#' : u'.';
        return text;
    }
    QString column(int x) const
    {
        QString text;
        for (int y = 0; y < screen.height(); ++y)
            text += screen.pixelColor(x, y) == kNew ? u'#' : u'.';
        return text;
    }

    EffectGeometry geometry;
    QImage screen;
    QImage next;
    EffectPlan plan;
    std::unique_ptr<EffectSurfaces> surfaces;
    int done = 0;
};

} // namespace

class TestTransitionEffects : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each data row, so no row sees the message boxes
    // recorded for another.
    void init() { m_boxes = std::make_unique<testutils::RecordingMessageBoxes>(); }
    void cleanup() { m_boxes.reset(); }

    void mulDiv_data();
    void mulDiv();
    void randomSequenceIsTheUnseededOne();
    void chooseTransition_data();
    void chooseTransition();
    void everyEffectStartsOldAndEndsNew_data();
    void everyEffectStartsOldAndEndsNew();
    void framesAfterChosenPasses_data();
    void framesAfterChosenPasses();
    void dissolveBlocks_data();
    void dissolveBlocks();
    void spotOutsideRegionOnlyWaits();
    void checkerboardOnNarrowOverlayFillsEverySquare();
    void uncoverPushesTheOldPictureAside();
    void fadeThroughBackgroundReachesItExactly();
    void overlayDelayGrowsAsTheShapeShrinks();

private:
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
};

void TestTransitionEffects::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 10 << 16 << 20 << 8;
    // 1 * 10 / 20 is 0.5 and becomes 1, while 9 * 1 / 20 in the next row is 0.45 and becomes 0.
    QTest::newRow("half rounds up") << 1 << 10 << 20 << 1;
    QTest::newRow("below half rounds down") << 9 << 1 << 20 << 0;
    QTest::newRow("negative half away from zero") << -1 << 10 << 20 << -1;
    // 30 / -20 is -1.5, which goes to -2: halves move away from zero whichever operand carries the
    // sign.
    QTest::newRow("negative divisor") << 30 << 1 << -20 << -2;
    // The product 6000000000 does not fit an int although the quotient does, so the multiplication
    // has to be done in a wider type.
    QTest::newRow("needs 64 bits") << 2000000000 << 3 << 4 << 1500000000;
    // A zero divisor answers -1, which is also a regular result (see the negative half above), so
    // a caller cannot detect the error from the value alone.
    QTest::newRow("zero divisor") << 5 << 5 << 0 << -1;
}

void TestTransitionEffects::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

void TestTransitionEffects::randomSequenceIsTheUnseededOne()
{
    CPreviewRandom random;
    QCOMPARE(random.next(), 41);
    QCOMPARE(random.next(), 18467);
    QCOMPARE(random.next(), 6334);

    CPreviewRandom again;
    const QList<int> order = ShuffledIndices(20, again);
    // Sorting must give 0 to 19 back, which shows that no index is lost or repeated.
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        QCOMPARE(sorted.at(i), i);
    // The shuffle is repeated with a fresh generator, because `again` has already moved on in its
    // sequence.
    CPreviewRandom third;
    QCOMPARE(ShuffledIndices(20, third), order);
    // A shuffle that left the indices in ascending order would pass the checks above; this one
    // catches it.
    QVERIFY(order != sorted);
}

void TestTransitionEffects::chooseTransition_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("overlay");
    // The allowed results run from low to high, both included. Equal values mean that the choice
    // is fixed.
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("full step keeps its transition") << 24 << false << 24 << 24;
    QTest::newRow("full step keeps the last of its transitions") << 40 << false << 40 << 40;
    QTest::newRow("shape effect on a full step is a cut") << 50 << false << 0 << 0;
    QTest::newRow("full step random: 0..40") << 63 << false << 0 << 40;
    QTest::newRow("overlay keeps a shape effect") << 56 << true << 56 << 56;
    QTest::newRow("overlay random: 0..62") << 63 << true << 0 << 62;
    QTest::newRow("41 is a cut") << 41 << true << 0 << 0;
}

void TestTransitionEffects::chooseTransition()
{
    QFETCH(int, effect);
    QFETCH(bool, overlay);
    QFETCH(int, low);
    QFETCH(int, high);
    CPreviewRandom random;
    QSet<int> drawn;
    // The draws go far beyond the 63 numbers of the widest range, so each value turns up. The
    // sequence is fixed, so the outcome is the same on every run.
    for (int i = 0; i < 2000; ++i) {
        const int chosen = ChooseTransition(effect, overlay, random);
        QVERIFY2(chosen >= low && chosen <= high, qPrintable(QString::number(chosen)));
        QVERIFY(chosen != kUnusedTransition);
        drawn.insert(chosen);
    }
    // A random choice draws every transition of its range in time.
    QCOMPARE(drawn.size(), high - low + 1 - (low <= kUnusedTransition && kUnusedTransition <= high ? 1 : 0));
    if (effect == 63 && !overlay) {
        // The unseeded sequence 41, 18467, 6334, 26500 over the 41 full-step transitions.
        CPreviewRandom again;
        QList<int> first;
        for (int i = 0; i < 4; ++i)
            first << ChooseTransition(63, false, again);
        // These are the remainders on division by 41: 41 gives 0, 18467 = 450 * 41 + 17, 6334 =
        // 154 * 41 + 20 and 26500 = 646 * 41 + 14.
        QCOMPARE(first, QList<int>({0, 17, 20, 14}));
    }
}

void TestTransitionEffects::everyEffectStartsOldAndEndsNew_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("overlay");
    for (int effect = 0; effect <= kLastTransition; ++effect) {
        if (effect == kUnusedTransition)
            continue;
        QTest::addRow("%d full", effect) << effect << false;
        // Both rows hand the number straight to PlanTransition, so shape effects are planned for a
        // full step too, without ChooseTransition turning them into a cut.
        QTest::addRow("%d overlay", effect) << effect << true;
    }
}

// Before the first pass the screen is the old picture; each pass shows old, new or background
// pixels (or a fade between them); after the last pass the screen is exactly the new picture.
void TestTransitionEffects::everyEffectStartsOldAndEndsNew()
{
    QFETCH(int, effect);
    QFETCH(bool, overlay);
    // The overlay region covers columns 4 to 11 and rows 3 to 8, leaving a margin on all sides.
    const QRect region = overlay ? QRect(4, 3, 8, 6) : QRect(0, 0, 16, 12);
    Run run(effect, region, overlay);
    QVERIFY(!run.plan.isEmpty());
    QCOMPARE(run.plan.last().waitMs, 0);

    run.runTo(0);
    // A cut shows the new picture at once; a zoom out starts larger than the whole area, which
    // on one-colour pictures looks the same.
    const bool coversAtOnce = effect <= 1 || effect == 60 || effect == 62;
    if (!coversAtOnce && run.plan.size() > 2)
        QVERIFY2(run.screen != run.next, "the first pass already shows the whole new picture");
    // The blended colours of effect 4 equal none of the three plain ones. Its passes are still
    // applied here, and fadeThroughBackgroundReachesItExactly checks the colours.
    const bool fades = effect == 4;
    // The last pass is left for the comparison below. A plan of one or two passes skips this loop.
    for (int pass = 1; pass < run.plan.size() - 1; ++pass) {
        run.runTo(pass);
        if (fades)
            continue;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = run.screen.pixelColor(x, y);
                QVERIFY2(c == kOld || c == kNew || c == kBackground,
                         qPrintable(QStringLiteral("pass %1 pixel %2,%3").arg(pass).arg(x).arg(y)));
            }
    }
    run.runTo(run.plan.size() - 1);
    // The whole image is compared, for overlays as well, so the last pass has to bring in the new
    // picture outside the region too.
    QCOMPARE(run.screen, run.next);
}

void TestTransitionEffects::framesAfterChosenPasses_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("overlay");
    // The zero-based index of the last pass applied before looking, so 0 means the screen after
    // one pass.
    QTest::addColumn<int>("pass");
    QTest::addColumn<bool>("byRow"); // which line of pixels to look at
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    const QRect full(0, 0, 16, 12);
    const QRect shape(4, 3, 8, 6);
    QTest::newRow("WIPE_RI: first five columns")
        << 24 << full << false << 0 << true << 5 << "#####...........";
    QTest::newRow("WIPE_LE: last five columns")
        << 23 << full << false << 0 << true << 5 << "...........#####";
    QTest::newRow("WIPE_DN: first five rows")
        << 25 << full << false << 0 << false << 3 << "#####.......";
    QTest::newRow("COVR_LE: enters from the right")
        << 5 << full << false << 0 << true << 0 << "............####";
    // Each pass brings in four columns: COVR_LE shows four after its first pass, and this row
    // shows eight after two.
    QTest::newRow("COVR_RI: enters from the left")
        << 6 << full << false << 1 << true << 0 << "########........";
    QTest::newRow("COVR_DN: enters from the top")
        << 7 << full << false << 0 << false << 0 << "####........";
    QTest::newRow("COVR_UP: enters from the bottom")
        << 8 << full << false << 0 << false << 0 << "........####";
    QTest::newRow("BXOT: grows from the centre")
        << 22 << full << false << 0 << true << 6 << ".....#####......";
    QTest::newRow("BXIN: closes from the edges")
        << 21 << full << false << 0 << true << 6 << "##...........###";
    QTest::newRow("STRP_RIDN: front from the top-left corner")
        << 39 << full << false << 0 << true << 0 << "#####...........";
    QTest::newRow("STRP_LEUP: front from the bottom-right corner")
        << 38 << full << false << 0 << true << 11 << "...........#####";
    QTest::newRow("BLND_VERT: row 1 after two passes")
        << 31 << full << false << 1 << false << 0 << "##.........." ;
    // The region is only eight columns wide, so a step of ten leaves one column, the region's
    // first, at 4.
    QTest::newRow("BLND_HORI overlay: every tenth column")
        << 32 << shape << true << 0 << true << 4 << "....#...........";
    QTest::newRow("SPIN_VERT: top and bottom close in")
        << 27 << full << false << 5 << false << 0 << "####.....###";
    QTest::newRow("SPOT_HORI: opens from the middle")
        << 30 << full << false << 0 << true << 0 << "........#.......";
    // Halfway from just off the screen (left edge -8) to its place (4), the shape stands at -2.
    // Its columns -2 to 5 are visible as 0 to 5, six in all.
    QTest::newRow("CRWL_RI: halfway in from the left edge")
        << 45 << shape << true << 10 << true << 4 << "######..........";
    QTest::newRow("CRWL_UP: rises from below")
        << 42 << shape << true << 10 << false << 5 << "........####";
    // Half of the region's eight columns are open: 8 to 11 here, and 4 to 7 in the next row.
    QTest::newRow("STRH_LE: opens from the right of the region")
        << 54 << shape << true << 10 << true << 4 << "........####....";
    QTest::newRow("STRH_RI: opens from the left of the region, half its width")
        << 55 << shape << true << 10 << true << 4 << "....####........";
    // The first square takes ten columns of row 0, and the picture's edge cuts the second to
    // columns 10 to 15. Those six are still old after the first pass.
    QTest::newRow("CKBD_VERT: the squares of even sum first")
        << 33 << full << true << 0 << true << 0 << "##########......";
    QTest::newRow("CKBD_VERT: the other squares in the second half")
        << 33 << full << true << 10 << true << 0 << "################";
    // Half of eight is four columns, centred in 4 to 11, which gives 6 to 9.
    QTest::newRow("ZOOM_IN: half size in the middle of the region")
        << 57 << shape << true << 10 << true << 5 << "......####......";
}

void TestTransitionEffects::framesAfterChosenPasses()
{
    QFETCH(int, effect);
    QFETCH(QRect, region);
    QFETCH(bool, overlay);
    QFETCH(int, pass);
    QFETCH(bool, byRow);
    QFETCH(int, line);
    QFETCH(QString, expected);
    Run run(effect, region, overlay);
    // All passes from 0 up to the chosen one are applied, since a frame may rely on what earlier
    // passes drew.
    run.runTo(pass);
    QCOMPARE(byRow ? run.row(line) : run.column(line), expected);
}

void TestTransitionEffects::dissolveBlocks_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QList<QSize>>("blocks");
    QTest::newRow("8x8: one block") << QRect(2, 2, 8, 8) << QList<QSize>{{8, 8}};
    // Nine is 8 + 1 both ways. The areas 64 + 8 + 8 + 1 add up to the region's 81 pixels. The
    // sizes are listed in the order the test sorts them.
    QTest::newRow("9x9: four blocks, three of them cut")
        << QRect(1, 1, 9, 9) << QList<QSize>{{1, 1}, {1, 8}, {8, 1}, {8, 8}};
}

void TestTransitionEffects::dissolveBlocks()
{
    QFETCH(QRect, region);
    QFETCH(QList<QSize>, blocks);
    Run run(3, region, true);
    QList<QSize> sizes;
    // The last pass is left out because it completes the whole screen, beyond the region's blocks.
    for (int i = 0; i < run.plan.size() - 1; ++i)
        for (const EffectOp &op : run.plan.at(i).ops) {
            QVERIFY(region.contains(op.targetRect));
            sizes.append(op.targetRect.size());
        }
    // QSize has no less-than operator. Sorting by width, then height, makes the comparison
    // independent of the order in which the blocks are dissolved.
    auto order = [](const QSize &a, const QSize &b) {
        return std::pair(a.width(), a.height()) < std::pair(b.width(), b.height());
    };
    std::sort(sizes.begin(), sizes.end(), order);
    QCOMPARE(sizes, blocks);
}

void TestTransitionEffects::spotOutsideRegionOnlyWaits()
{
    // The region is 40 rows high, but only the plan is examined, so nothing is painted.
    Run run(29, QRect(0, 0, 16, 40), false, filled(QSize(16, 40), kOld));
    QCOMPARE(run.plan.size(), 21);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(run.plan.at(i).waitMs, 40);
        // The lower strip leaves the region after step 9, the upper one after step 11.
        const int strips = i <= 9 ? 2 : (i <= 11 ? 1 : 0);
        QCOMPARE(run.plan.at(i).ops.size(), strips);
    }
}

void TestTransitionEffects::checkerboardOnNarrowOverlayFillsEverySquare()
{
    // Seven columns, 5 to 11, are fewer than the ten of one square, so the squares are cut at the
    // region's edge.
    const QRect narrow(5, 1, 7, 10);
    Run run(34, narrow, true);
    // Stops one pass short: the last one shows the whole new picture and would hide a square left
    // unfilled.
    run.runTo(run.plan.size() - 2);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(run.screen.pixelColor(x, y) == kNew, narrow.contains(x, y));
}

void TestTransitionEffects::uncoverPushesTheOldPictureAside()
{
    const QImage old = columnRamp(QSize(16, 12));
    Run run(13, QRect(0, 0, 16, 12), false, old); // UNCV_LE
    // Ten of twenty steps move the picture by half of its 16 columns. Column 0 then shows old
    // column 8 (red 164), and columns 8 to 15 are uncovered.
    run.runTo(10);                                  // step 10: dx = 8
    for (int x = 0; x < 16; ++x) {
        const QColor expected = x < 8 ? old.pixelColor(x + 8, 0) : kNew;
        QCOMPARE(run.screen.pixelColor(x, 6), expected);
    }
}

void TestTransitionEffects::fadeThroughBackgroundReachesItExactly()
{
    Run run(4, QRect(0, 0, 16, 12), false);
    QCOMPARE(run.plan.size(), 7);
    // Three passes of 1/3, 1/2 and 1 move the old picture to the background in equal steps.
    const auto near = [](const QColor &c, int red, int green) {
        return qAbs(c.red() - red) <= 1 && qAbs(c.green() - green) <= 1 && c.blue() == 0;
    };
    run.runTo(0);
    const QColor third = run.screen.pixelColor(3, 3);
    // A third of the way: red 200 * 2/3 = 133, green 160 / 3 = 53. The next pass halves what is
    // left, giving 67 and 107.
    QVERIFY2(near(third, 133, 53), qPrintable(third.name()));
    run.runTo(1);
    const QColor twoThirds = run.screen.pixelColor(3, 3);
    QVERIFY2(near(twoThirds, 67, 107), qPrintable(twoThirds.name()));
    run.runTo(2);
    // A blend of full weight leaves no rounding error, so this frame is compared exactly.
    QCOMPARE(run.screen, filled(QSize(16, 12), kBackground));
    QCOMPARE(PlanDurationMs(run.plan), 6 * 60);
}

void TestTransitionEffects::overlayDelayGrowsAsTheShapeShrinks()
{
    // A 32x16 shape in a 320x240 area: (10 + 15) / 2 = 12, so each box step waits 42 ms.
    EffectGeometry geometry{QSize(320, 240), QRect(31, 15, 32, 16), true, kBackground};
    // 320 / 32 is 10 and 240 / 16 is 15. The mean of 12.5 is cut to 12.
    QCOMPARE(geometry.smallness(), 12);
    CPreviewRandom random;
    const EffectPlan plan = PlanTransition(21, geometry, random);
    QCOMPARE(plan.first().waitMs, 42);
    // The same effect over the whole area and not as an overlay waits only 10 ms per step.
    geometry.overlay = false;
    geometry.region = QRect(QPoint(0, 0), geometry.area);
    QCOMPARE(PlanTransition(21, geometry, random).first().waitMs, 10);
}

QVX_TEST_MAIN(TestTransitionEffects)
#include "tst_transitioneffects.moc"
