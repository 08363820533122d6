/*
 * Answers questions about effect numbers from one constant table of runs. Each lookup goes through
 * findRun, which gives the matching run and the offset into its per-number arrays; the public
 * functions then read different columns of that run. Unknown numbers get fallback answers instead
 * of errors.
 */
#include "effecttables.h"

#include <array>

namespace {

// One run of consecutive effect numbers sharing their validity and timeline type.
struct EffectRun
{
    int first;
    const char *codes[8]; // one per number, from `first` on; the run ends at the first null
    bool transition;
    bool shape;
    int timelineType;
    int directions[8]; // one per number; all 0 when no direction is set

    int size() const
    {
        // The bound is tested before the entry because a full run, such as the one at 1281, has
        // eight codes and no null to stop at.
        int n = 0;
        while (n < 8 && codes[n])
            ++n;
        return n;
    }
};

const std::array<EffectRun, 22> &runs()
{
    // Built on the first call and only read afterwards. Runs must not overlap, since the first
    // match wins: the eight numbers from 3329 end at 3336, right before the next run at 3337.
    static const std::array<EffectRun, 22> table = {{
        {0, {"NONE     "}, true, false, 1, {}},
        {257, {"CTIN     "}, true, true, 1, {}},
        {258, {"CTBK     "}, true, false, 1, {}},
        {513, {"RAND     "}, true, true, 24, {}},
        {769, {"BLND_VERT", "BLND_HORI"}, true, true, 3, {17, 16}},
        {1025, {"CKBD_HORI", "CKBD_VERT"}, true, true, 5, {16, 17}},
        {1281,
         {"COVR_LE  ", "COVR_UP  ", "COVR_RI  ", "COVR_DN  ", "COVR_LEUP", "COVR_RIUP",
          "COVR_LEDN", "COVR_RIDN"},
         true, false, 1, {}},
        {1537, {"DSLV     "}, true, true, 9, {}},
        {1793, {"FDBK     "}, true, false, 1, {}},
        {2049,
         {"UNCV_LE  ", "UNCV_UP  ", "UNCV_RI  ", "UNCV_DN  ", "UNCV_LEUP", "UNCV_RIUP",
          "UNCV_LEDN", "UNCV_RIDN"},
         true, false, 1, {}},
        {2305, {"RDBR_HORI", "RDBR_VERT"}, true, true, 14, {16, 17}},
        {2565, {"STRP_LEUP", "STRP_RIUP", "STRP_LEDN", "STRP_RIDN"}, true, true, 18, {6, 7, 9, 8}},
        {2817, {"WIPE_LE  ", "WIPE_UP  ", "WIPE_RI  ", "WIPE_DN  "}, true, true, 22, {2, 3, 4, 1}},
        {3073, {"BXOT     ", "BXIN     "}, true, true, 4, {20, 19}},
        // The shape covers run in the opposite direction order to the transition covers.
        {3329,
         {"COVR_RI  ", "COVR_DN  ", "COVR_LE  ", "COVR_UP  ", "COVR_RIDN", "COVR_LEDN",
          "COVR_RIUP", "COVR_LEUP"},
         false, true, 2, {4, 1, 2, 3, 12, 13, 15, 14}},
        {3337, {"PEEK_RI  ", "PEEK_UP  ", "PEEK_LE  ", "PEEK_DN  "}, false, true, 12, {4, 3, 2, 1}},
        {3341, {"CRWL_RI  ", "CRWL_DN  ", "CRWL_LE  ", "CRWL_UP  "}, false, true, 7, {4, 1, 2, 3}},
        {3345,
         {"ZOOM_IN  ", "ZOOM_INSL", "ZOOM_OT  ", "ZOOM_OTSL", "ZOOM_INCT", "ZOOM_OTCT"},
         false, true, 23, {19, 29, 20, 32, 30, 34}},
        {3351, {"STRH_CT  ", "STRH_RI  ", "STRH_DN  ", "STRH_LE  ", "STRH_UP  "}, false, true, 17,
         {16, 4, 1, 2, 3}},
        {3356, {"TURN     "}, false, true, 19, {16}},
        {3357, {"SPIL     "}, false, true, 15, {}},
        {3585, {"SPOT_VERT", "SPIN_VERT", "SPOT_HORI", "SPIN_HORI"}, true, true, 16,
         {26, 25, 24, 23}},
    }};
    return table;
}

// The run holding `effect` and the number's place in it, or nullptr.
const EffectRun *findRun(int effect, int *offset)
{
    for (const EffectRun &run : runs()) {
        // For 3347, the run at 3341 gives 6, beyond its four codes, while the run at 3345 gives 2,
        // which is "ZOOM_OT  ". Runs that start above the number give a negative offset.
        const int at = effect - run.first;
        if (at >= 0 && at < run.size()) {
            *offset = at;
            return &run;
        }
    }
    return nullptr;
}

} // namespace

QString CEffectTables::GetAnimationCode(int effect)
{
    int at = 0;
    const EffectRun *run = findRun(effect, &at);
    return QString::fromLatin1(run ? run->codes[at] : "NONE     ");
}

bool CEffectTables::IsValidTransition(int effect)
{
    int at = 0;
    const EffectRun *run = findRun(effect, &at);
    // The code alone does not decide this: 1281 and 3331 both give "COVR_LE  ", but only the first
    // is a transition and only the second a shape effect.
    return run && run->transition;
}

bool CEffectTables::IsValidShapeEffect(int effect)
{
    int at = 0;
    const EffectRun *run = findRun(effect, &at);
    return run && run->shape;
}

CEffectTables::TimelineEffect CEffectTables::MapSubstituteEffect(int effect)
{
    TimelineEffect mapped;
    int at = 0;
    const EffectRun *run = findRun(effect, &at);
    if (!run)
        return mapped;
    mapped.type = run->timelineType;
    // A stored 0 means no direction, so hasDirection stays false. 770 becomes type 3 with
    // direction 16, while 1281 becomes type 1 without one.
    if (run->directions[at] != 0) {
        mapped.direction = run->directions[at];
        mapped.hasDirection = true;
    }
    return mapped;
}

bool CEffectTables::IsSupportedEffectType(int type)
{
    // The switch accepts whatever it does not list, so the range has to be checked first.
    if (type < 1 || type > 24)
        return false;
    switch (type) {
    case 6: case 8: case 10: case 13: case 20: case 21:
        return false;
    default:
        return true;
    }
}
