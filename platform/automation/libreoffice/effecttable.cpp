/*
 * Holds one constant table that ties each effect number to a LibreOffice transition, a LibreOffice
 * shape preset and a timeline type with direction, and answers lookups by scanning it from the
 * top. Nothing is cached or changed, so the functions need no setup and no order of calls. Effect
 * numbers are unique in the table, but a preset id or a timeline type can span several rows, so
 * the order of rows decides what a loose match returns. Going from a preset to its timeline values
 * passes through the effect number. A failed lookup gives kUnmappedEffect, a null pointer or
 * zeros, depending on the function.
 */
#include "effecttable.h"

namespace automation::lo {

namespace {

// LibreOffice's constant values (animations::TransitionType / TransitionSubType and the
// legacy presentation::FadeEffect / AnimationEffect enumerations), spelled out here so that
// the table needs no office headers; the backend checks them against the headers.
enum : int {
    // The lookups compare these as plain ints, so a wrong value still compiles and shows up only
    // as a transition that finds no row, or the wrong one.
    TT_NONE = 0, TT_BARWIPE = 1, TT_BARNDOORWIPE = 4, TT_IRISWIPE = 12, TT_WATERFALLWIPE = 34,
    TT_SLIDEWIPE = 36, TT_FADE = 37, TT_RANDOMBARWIPE = 38, TT_CHECKERBOARDWIPE = 39,
    TT_DISSOLVE = 40, TT_BLINDSWIPE = 41, TT_RANDOM = 42,
};
// A subtype means something only together with its type and direction: slide wipe 36 with
// ST_FROMRIGHT 99 is effect 1281, a cover, when forward, and 2049, an uncover to the left, when
// not.
enum : int {
    ST_DEFAULT = 0, ST_LEFTTORIGHT = 1, ST_TOPTOBOTTOM = 2, ST_VERTICAL = 13, ST_HORIZONTAL = 14,
    ST_DOWN = 19, ST_RECTANGLE = 25, ST_FROMLEFT = 97, ST_FROMTOP = 98, ST_FROMRIGHT = 99,
    ST_FROMBOTTOM = 100, ST_FADEOVERCOLOR = 104, ST_ACROSS = 108, ST_HORIZONTALLEFT = 95,
    ST_HORIZONTALRIGHT = 96, ST_FROMTOPLEFT = 116, ST_FROMTOPRIGHT = 117, ST_FROMBOTTOMLEFT = 118,
    ST_FROMBOTTOMRIGHT = 119,
};
// FE_WRITE_TRIPLE is kept apart from FE_NONE because 0 is a genuine value, the one for no
// transition. Shape-only rows also hold 0 in fadeEffect, so transitionType has to be tested before
// fadeEffect is used.
enum : int {
    FE_NONE = 0, FE_FADE_FROM_LEFT = 1, FE_FADE_FROM_TOP = 2, FE_FADE_FROM_RIGHT = 3,
    FE_FADE_FROM_BOTTOM = 4, FE_FADE_TO_CENTER = 5, FE_FADE_FROM_CENTER = 6,
    FE_MOVE_FROM_LEFT = 7, FE_MOVE_FROM_TOP = 8, FE_MOVE_FROM_RIGHT = 9, FE_MOVE_FROM_BOTTOM = 10,
    FE_VERTICAL_STRIPES = 15, FE_HORIZONTAL_STRIPES = 16, FE_FADE_FROM_UPPERLEFT = 19,
    FE_FADE_FROM_UPPERRIGHT = 20, FE_FADE_FROM_LOWERLEFT = 21, FE_FADE_FROM_LOWERRIGHT = 22,
    FE_CLOSE_VERTICAL = 23, FE_CLOSE_HORIZONTAL = 24, FE_OPEN_VERTICAL = 25,
    FE_OPEN_HORIZONTAL = 26, FE_DISSOLVE = 31, FE_RANDOM = 36, FE_VERTICAL_LINES = 41,
    FE_HORIZONTAL_LINES = 42, FE_MOVE_FROM_UPPERLEFT = 43, FE_MOVE_FROM_UPPERRIGHT = 44,
    FE_MOVE_FROM_LOWERRIGHT = 45, FE_MOVE_FROM_LOWERLEFT = 46, FE_UNCOVER_TO_LEFT = 47,
    FE_UNCOVER_TO_UPPERLEFT = 48, FE_UNCOVER_TO_TOP = 49, FE_UNCOVER_TO_UPPERRIGHT = 50,
    FE_UNCOVER_TO_RIGHT = 51, FE_UNCOVER_TO_LOWERRIGHT = 52, FE_UNCOVER_TO_BOTTOM = 53,
    FE_UNCOVER_TO_LOWERLEFT = 54, FE_VERTICAL_CHECKERBOARD = 55, FE_HORIZONTAL_CHECKERBOARD = 56,
    FE_WRITE_TRIPLE = -1,   // no legacy value: the triple itself is written
};
// These agree with the FE_ values from 1 to 10 and then part ways: 15 is vertical stripes there
// but a fade from the upper left here. Both are stored in int fields, so the compiler does not
// notice a mix-up.
enum : int {
    AE_FADE_FROM_LEFT = 1, AE_FADE_FROM_TOP = 2, AE_FADE_FROM_RIGHT = 3, AE_FADE_FROM_BOTTOM = 4,
    AE_FADE_TO_CENTER = 5, AE_FADE_FROM_CENTER = 6, AE_MOVE_FROM_LEFT = 7, AE_MOVE_FROM_TOP = 8,
    AE_MOVE_FROM_RIGHT = 9, AE_MOVE_FROM_BOTTOM = 10, AE_VERTICAL_STRIPES = 11,
    AE_HORIZONTAL_STRIPES = 12, AE_FADE_FROM_UPPERLEFT = 15, AE_FADE_FROM_UPPERRIGHT = 16,
    AE_FADE_FROM_LOWERLEFT = 17, AE_FADE_FROM_LOWERRIGHT = 18, AE_CLOSE_VERTICAL = 19,
    AE_CLOSE_HORIZONTAL = 20, AE_OPEN_VERTICAL = 21, AE_OPEN_HORIZONTAL = 22, AE_DISSOLVE = 32,
    AE_RANDOM = 37, AE_VERTICAL_LINES = 38, AE_HORIZONTAL_LINES = 39, AE_APPEAR = 48,
    AE_MOVE_FROM_UPPERLEFT = 50, AE_MOVE_FROM_UPPERRIGHT = 51, AE_MOVE_FROM_LOWERRIGHT = 52,
    AE_MOVE_FROM_LOWERLEFT = 53, AE_MOVE_SHORT_FROM_LEFT = 58, AE_MOVE_SHORT_FROM_TOP = 60,
    AE_MOVE_SHORT_FROM_RIGHT = 62, AE_MOVE_SHORT_FROM_BOTTOM = 64,
    AE_VERTICAL_CHECKERBOARD = 74, AE_HORIZONTAL_CHECKERBOARD = 75, AE_HORIZONTAL_ROTATE = 76,
    AE_STRETCH_FROM_LEFT = 80, AE_STRETCH_FROM_TOP = 82,
    AE_STRETCH_FROM_RIGHT = 84, AE_STRETCH_FROM_BOTTOM = 86,
};

// Negative because 0 is already taken by TT_NONE, a type that rows 0 and 257 really carry. NOSHAPE
// is the counterpart for the shape side: its null presetId is what the shape and timeline lookups
// test.
constexpr int NO = -1;   // no transition side
#define NOSHAPE nullptr, "", 0, 0, 0

// Transition triples as LibreOffice sets them for each legacy FadeEffect (measured with
// LibreOffice 7.4); shape presets as LibreOffice's legacy AnimationEffect values create them.
const EffectRow kRows[] = {
    {0, TT_NONE, ST_DEFAULT, true, FE_NONE, NOSHAPE},
    {257, TT_NONE, ST_DEFAULT, true, FE_NONE, "ooo-entrance-appear", "", AE_APPEAR, 1, 0},
    {258, TT_BARWIPE, ST_FADEOVERCOLOR, true, FE_WRITE_TRIPLE, NOSHAPE},
    {513, TT_RANDOM, ST_DEFAULT, true, FE_RANDOM, "ooo-entrance-random", "", AE_RANDOM, 24, 0},
    {769, TT_BLINDSWIPE, ST_VERTICAL, true, FE_VERTICAL_STRIPES,
     "ooo-entrance-venetian-blinds", "horizontal", AE_VERTICAL_STRIPES, 3, 17},
    {770, TT_BLINDSWIPE, ST_HORIZONTAL, true, FE_HORIZONTAL_STRIPES,
     "ooo-entrance-venetian-blinds", "vertical", AE_HORIZONTAL_STRIPES, 3, 16},
    {1025, TT_CHECKERBOARDWIPE, ST_ACROSS, true, FE_HORIZONTAL_CHECKERBOARD,
     "ooo-entrance-checkerboard", "across", AE_HORIZONTAL_CHECKERBOARD, 5, 16},
    {1026, TT_CHECKERBOARDWIPE, ST_DOWN, true, FE_VERTICAL_CHECKERBOARD,
     "ooo-entrance-checkerboard", "downward", AE_VERTICAL_CHECKERBOARD, 5, 17},
    {1281, TT_SLIDEWIPE, ST_FROMRIGHT, true, FE_MOVE_FROM_RIGHT, NOSHAPE},
    {1282, TT_SLIDEWIPE, ST_FROMBOTTOM, true, FE_MOVE_FROM_BOTTOM, NOSHAPE},
    {1283, TT_SLIDEWIPE, ST_FROMLEFT, true, FE_MOVE_FROM_LEFT, NOSHAPE},
    {1284, TT_SLIDEWIPE, ST_FROMTOP, true, FE_MOVE_FROM_TOP, NOSHAPE},
    {1285, TT_SLIDEWIPE, ST_FROMBOTTOMRIGHT, true, FE_MOVE_FROM_LOWERRIGHT, NOSHAPE},
    {1286, TT_SLIDEWIPE, ST_FROMBOTTOMLEFT, true, FE_MOVE_FROM_LOWERLEFT, NOSHAPE},
    {1287, TT_SLIDEWIPE, ST_FROMTOPRIGHT, true, FE_MOVE_FROM_UPPERRIGHT, NOSHAPE},
    {1288, TT_SLIDEWIPE, ST_FROMTOPLEFT, true, FE_MOVE_FROM_UPPERLEFT, NOSHAPE},
    {1537, TT_DISSOLVE, ST_DEFAULT, true, FE_DISSOLVE,
     "ooo-entrance-dissolve-in", "", AE_DISSOLVE, 9, 0},
    {1793, TT_FADE, ST_FADEOVERCOLOR, true, FE_WRITE_TRIPLE, NOSHAPE},
    {2049, TT_SLIDEWIPE, ST_FROMRIGHT, false, FE_UNCOVER_TO_LEFT, NOSHAPE},
    {2050, TT_SLIDEWIPE, ST_FROMBOTTOM, false, FE_UNCOVER_TO_TOP, NOSHAPE},
    {2051, TT_SLIDEWIPE, ST_FROMLEFT, false, FE_UNCOVER_TO_RIGHT, NOSHAPE},
    {2052, TT_SLIDEWIPE, ST_FROMTOP, false, FE_UNCOVER_TO_BOTTOM, NOSHAPE},
    {2053, TT_SLIDEWIPE, ST_FROMBOTTOMRIGHT, false, FE_UNCOVER_TO_UPPERLEFT, NOSHAPE},
    {2054, TT_SLIDEWIPE, ST_FROMBOTTOMLEFT, false, FE_UNCOVER_TO_UPPERRIGHT, NOSHAPE},
    {2055, TT_SLIDEWIPE, ST_FROMTOPRIGHT, false, FE_UNCOVER_TO_LOWERLEFT, NOSHAPE},
    {2056, TT_SLIDEWIPE, ST_FROMTOPLEFT, false, FE_UNCOVER_TO_LOWERRIGHT, NOSHAPE},
    {2305, TT_RANDOMBARWIPE, ST_HORIZONTAL, true, FE_HORIZONTAL_LINES,
     "ooo-entrance-random-bars", "vertical", AE_HORIZONTAL_LINES, 14, 16},
    {2306, TT_RANDOMBARWIPE, ST_VERTICAL, true, FE_VERTICAL_LINES,
     "ooo-entrance-random-bars", "horizontal", AE_VERTICAL_LINES, 14, 17},
    {2565, TT_WATERFALLWIPE, ST_HORIZONTALLEFT, false, FE_FADE_FROM_LOWERRIGHT,
     "ooo-entrance-diagonal-squares", "left-to-top", AE_FADE_FROM_LOWERRIGHT, 18, 6},
    {2566, TT_WATERFALLWIPE, ST_HORIZONTALRIGHT, false, FE_FADE_FROM_LOWERLEFT,
     "ooo-entrance-diagonal-squares", "right-to-top", AE_FADE_FROM_LOWERLEFT, 18, 7},
    {2567, TT_WATERFALLWIPE, ST_HORIZONTALRIGHT, true, FE_FADE_FROM_UPPERRIGHT,
     "ooo-entrance-diagonal-squares", "left-to-bottom", AE_FADE_FROM_UPPERRIGHT, 18, 9},
    {2568, TT_WATERFALLWIPE, ST_HORIZONTALLEFT, true, FE_FADE_FROM_UPPERLEFT,
     "ooo-entrance-diagonal-squares", "right-to-bottom", AE_FADE_FROM_UPPERLEFT, 18, 8},
    {2817, TT_BARWIPE, ST_LEFTTORIGHT, false, FE_FADE_FROM_RIGHT,
     "ooo-entrance-wipe", "from-right", AE_FADE_FROM_RIGHT, 22, 2},
    {2818, TT_BARWIPE, ST_TOPTOBOTTOM, false, FE_FADE_FROM_BOTTOM,
     "ooo-entrance-wipe", "from-top", AE_FADE_FROM_BOTTOM, 22, 3},
    {2819, TT_BARWIPE, ST_LEFTTORIGHT, true, FE_FADE_FROM_LEFT,
     "ooo-entrance-wipe", "from-left", AE_FADE_FROM_LEFT, 22, 4},
    {2820, TT_BARWIPE, ST_TOPTOBOTTOM, true, FE_FADE_FROM_TOP,
     "ooo-entrance-wipe", "from-bottom", AE_FADE_FROM_TOP, 22, 1},
    {3073, TT_IRISWIPE, ST_RECTANGLE, true, FE_FADE_FROM_CENTER,
     "ooo-entrance-box", "out", AE_FADE_FROM_CENTER, 4, 20},
    {3074, TT_IRISWIPE, ST_RECTANGLE, false, FE_FADE_TO_CENTER,
     "ooo-entrance-box", "in", AE_FADE_TO_CENTER, 4, 19},
    {3329, NO, 0, true, 0, "ooo-entrance-fly-in", "from-left", AE_MOVE_FROM_LEFT, 2, 4},
    {3330, NO, 0, true, 0, "ooo-entrance-fly-in", "from-top", AE_MOVE_FROM_TOP, 2, 1},
    {3331, NO, 0, true, 0, "ooo-entrance-fly-in", "from-right", AE_MOVE_FROM_RIGHT, 2, 2},
    {3332, NO, 0, true, 0, "ooo-entrance-fly-in", "from-bottom", AE_MOVE_FROM_BOTTOM, 2, 3},
    {3333, NO, 0, true, 0, "ooo-entrance-fly-in", "from-top-left", AE_MOVE_FROM_UPPERLEFT, 2, 12},
    {3334, NO, 0, true, 0, "ooo-entrance-fly-in", "from-top-right", AE_MOVE_FROM_UPPERRIGHT, 2, 13},
    {3335, NO, 0, true, 0, "ooo-entrance-fly-in", "from-bottom-left", AE_MOVE_FROM_LOWERLEFT, 2, 15},
    {3336, NO, 0, true, 0, "ooo-entrance-fly-in", "from-bottom-right", AE_MOVE_FROM_LOWERRIGHT, 2, 14},
    {3337, NO, 0, true, 0, "ooo-entrance-peek-in", "from-left", AE_MOVE_SHORT_FROM_LEFT, 12, 4},
    {3338, NO, 0, true, 0, "ooo-entrance-peek-in", "from-bottom", AE_MOVE_SHORT_FROM_BOTTOM, 12, 3},
    {3339, NO, 0, true, 0, "ooo-entrance-peek-in", "from-right", AE_MOVE_SHORT_FROM_RIGHT, 12, 2},
    {3340, NO, 0, true, 0, "ooo-entrance-peek-in", "from-top", AE_MOVE_SHORT_FROM_TOP, 12, 1},
    // LibreOffice's legacy values have no crawl, zoom, stretch across or spiral: those rows
    // write the nearest effect that has one (a fly-in, a box, a stretch from the left).
    {3341, NO, 0, true, 0, "ooo-entrance-crawl-in", "from-left", AE_MOVE_FROM_LEFT, 7, 4, 3329},
    {3342, NO, 0, true, 0, "ooo-entrance-crawl-in", "from-top", AE_MOVE_FROM_TOP, 7, 1, 3330},
    {3343, NO, 0, true, 0, "ooo-entrance-crawl-in", "from-right", AE_MOVE_FROM_RIGHT, 7, 2, 3331},
    {3344, NO, 0, true, 0, "ooo-entrance-crawl-in", "from-bottom", AE_MOVE_FROM_BOTTOM, 7, 3, 3332},
    {3345, NO, 0, true, 0, "ooo-entrance-zoom", "in", AE_FADE_FROM_CENTER, 23, 19, 3073},
    {3346, NO, 0, true, 0, "ooo-entrance-zoom", "in-slightly", AE_FADE_FROM_CENTER, 23, 29, 3073},
    {3347, NO, 0, true, 0, "ooo-entrance-zoom", "out", AE_FADE_TO_CENTER, 23, 20, 3074},
    {3348, NO, 0, true, 0, "ooo-entrance-zoom", "out-slightly", AE_FADE_TO_CENTER, 23, 32, 3074},
    {3349, NO, 0, true, 0, "ooo-entrance-zoom", "in-from-screen-center", AE_FADE_FROM_CENTER, 23, 30, 3073},
    {3350, NO, 0, true, 0, "ooo-entrance-zoom", "out-from-screen-center", AE_FADE_TO_CENTER, 23, 34, 3074},
    {3351, NO, 0, true, 0, "ooo-entrance-stretchy", "across", AE_STRETCH_FROM_LEFT, 17, 16, 3352},
    {3352, NO, 0, true, 0, "ooo-entrance-stretchy", "from-left", AE_STRETCH_FROM_LEFT, 17, 4},
    {3353, NO, 0, true, 0, "ooo-entrance-stretchy", "from-top", AE_STRETCH_FROM_TOP, 17, 1},
    {3354, NO, 0, true, 0, "ooo-entrance-stretchy", "from-right", AE_STRETCH_FROM_RIGHT, 17, 2},
    {3355, NO, 0, true, 0, "ooo-entrance-stretchy", "from-bottom", AE_STRETCH_FROM_BOTTOM, 17, 3},
    {3356, NO, 0, true, 0, "ooo-entrance-swivel", "vertical", AE_HORIZONTAL_ROTATE, 19, 16},
    {3357, NO, 0, true, 0, "ooo-entrance-spiral-in", "", AE_MOVE_FROM_LEFT, 15, 0, 3329},
    {3585, TT_BARNDOORWIPE, ST_HORIZONTAL, true, FE_OPEN_VERTICAL,
     "ooo-entrance-split", "horizontal-out", AE_OPEN_VERTICAL, 16, 26},
    {3586, TT_BARNDOORWIPE, ST_HORIZONTAL, false, FE_CLOSE_VERTICAL,
     "ooo-entrance-split", "horizontal-in", AE_CLOSE_VERTICAL, 16, 25},
    {3587, TT_BARNDOORWIPE, ST_VERTICAL, true, FE_OPEN_HORIZONTAL,
     "ooo-entrance-split", "vertical-out", AE_OPEN_HORIZONTAL, 16, 24},
    {3588, TT_BARNDOORWIPE, ST_VERTICAL, false, FE_CLOSE_HORIZONTAL,
     "ooo-entrance-split", "vertical-in", AE_CLOSE_HORIZONTAL, 16, 23},
};
#undef NOSHAPE

// Taken from the array itself, so a new row is counted without further edits. Where the row goes
// still matters: placed before the others of its preset or timeline type, it becomes their
// fallback.
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));

} // namespace

// Hands out the table in place, in its own order. count is written without a test, so it must
// point to an int; the rows are static constants, so the pointer stays valid and must not be
// freed.
const EffectRow *EffectTable::rows(int *count)
{
    *count = kRowCount;
    return kRows;
}

// Finds a row whichever sides it has, so the caller still has to check transitionType or presetId
// before using one: 1281 has no preset, and 3329 has no transition.
const EffectRow *EffectTable::byNumber(int number)
{
    for (const EffectRow &row : kRows)
        if (row.number == number)
            return &row;
    // The result of a failed lookup may be passed straight in: no row is numbered kUnmappedEffect
    // (-2), so it ends here as well.
    return nullptr;
}

// Answers for shape effects only. 3356 gives itself, 3341 (a crawl) gives 3329 (a fly-in), and
// 1281, which is only a transition, gives kUnmappedEffect.
int EffectTable::writtenAs(int number)
{
    const EffectRow *row = byNumber(number);
    if (!row || !row->presetId)
        return kUnmappedEffect;
    // One step is enough, because no row named in writesAs has a writesAs of its own. Such a pair
    // must also share its animationEffect, as 3351 and 3352 share AE_STRETCH_FROM_LEFT; otherwise
    // the number given here would not match what was written.
    return row->writesAs ? row->writesAs : number;
}

// Turns a transition triple into its effect number by looking for the row with the same type and
// subtype, then letting the direction choose where two rows share them. Bar wipe 1 with subtype 1
// gives 2819 when forward and 2817 when not.
int EffectTable::transitionNumber(int type, int subtype, bool forward)
{
    // Settled before the scan so that subtype and direction play no part when there is no
    // transition. Rows 0 and 257 both have this type, and the answer is 0 for both.
    if (type == TT_NONE)
        return 0;
    for (const EffectRow &row : kRows) {
        // Shape-only rows drop out here, since their type is -1 and the types listed above start
        // at 0.
        if (row.transitionType != type || row.transitionSubtype != subtype)
            continue;
        // Transitions that look the same both ways ignore the direction.
        if (row.transitionForward == forward || type == TT_RANDOM || type == TT_DISSOLVE
            || type == TT_FADE || type == TT_CHECKERBOARDWIPE || type == TT_BLINDSWIPE
            || type == TT_RANDOMBARWIPE || (type == TT_BARWIPE && subtype == ST_FADEOVERCOLOR))
            return row.number;
    }
    // Reached when the type and subtype have no row, such as a slide wipe with ST_DEFAULT, or when
    // they have one only for the other direction and the type is not among those that ignore it.
    return kUnmappedEffect;
}

// Looks for the exact pair first and falls back to the preset id alone, so an exact row wins even
// when it stands lower in the table. A wipe "from-left" gives 2819; a wipe with an empty sub-type
// gives 2817.
int EffectTable::shapeEffectNumber(const QString &presetId, const QString &presetSubType)
{
    for (const EffectRow &row : kRows) {
        // The null test keeps transition-only rows out of the comparison, so an empty preset id
        // finds nothing. Presets without a sub-type, such as the dissolve, match here with an
        // empty one.
        if (row.presetId && presetId == QLatin1String(row.presetId)
            && presetSubType == QLatin1String(row.presetSubType))
            return row.number;
    }
    // A preset whose sub-type is missing or unknown still names its family's first variant.
    for (const EffectRow &row : kRows) {
        if (row.presetId && presetId == QLatin1String(row.presetId))
            return row.number;
    }
    // Only an unknown preset id gets this far; an unknown sub-type was already settled by the
    // second pass.
    return kUnmappedEffect;
}

// Both outputs are cleared first, so they are defined even when nothing is found, and both
// pointers must be valid. The sub-type fallback applies here too: a box "in" gives type 4 and
// direction 19, while a box with an unknown sub-type is taken as 3073 and gives 4 and 20.
void EffectTable::timelineEffect(const QString &presetId, const QString &presetSubType,
                                 int *type, int *direction)
{
    *type = 0;
    *direction = 0;
    const EffectRow *row = byNumber(shapeEffectNumber(presetId, presetSubType));
    if (!row || !row->presetId)
        return;
    *type = row->timelineType;
    *direction = row->timelineDirection;
}

// Returns the row as it stands, without following writesAs: type 7 with direction 4 gives row
// 3341, and writtenAs tells that it reads back as 3329.
const EffectRow *EffectTable::byTimeline(int type, int direction)
{
    const EffectRow *first = nullptr;
    for (const EffectRow &row : kRows) {
        // Transition-only rows carry timeline type 0, so without the preset test a type of 0,
        // which timelineEffect uses for none, would find one of them.
        if (!row.presetId || row.timelineType != type)
            continue;
        if (row.timelineDirection == direction)
            return &row;
        // Remembered rather than returned, because the exact direction may stand further down. For
        // type 17 and direction 2, row 3351 is noted first, and the scan goes on to return 3354.
        if (!first)
            first = &row;
    }
    // Any direction the type does not list ends up here, not just 0: type 22 with direction 0 or
    // 99 gives row 2817. The result is null only when no row has the type.
    return first;
}

} // namespace automation::lo
