/*
 * Turns the effect and direction fields of cells and shapes into nine-character animation codes
 * and back, and turns those codes into transition numbers. Fixed tables drive it: EffectDirections
 * picks a stretch of DirectionCodes for an effect, and the default direction and the admission
 * test both read that stretch. Composing and splitting work on text alone and do not check it
 * against the tables, so an unknown code only shows up in AnimationIndex, as 0.
 */
#include "animationcodes.h"

#include "stringtable.h"

#include <QHash>

// The order matters: kFirstShapeEffect, kLastShapeEffect and kRandIndex are positions in this
// table and must move with it.
const std::array<AnimationCodeEntry, kEffectCodeCount> EffectCodes = {{
    {"NONE", 1088}, {"CTIN", 1089}, {"CTBK", 1090}, {"DSLV", 1091}, {"FDBK", 1092},
    {"COVR", 1093}, {"UNCV", 1094}, {"BXIN", 1095}, {"BXOT", 1096}, {"WIPE", 1097},
    {"SPIN", 1098}, {"SPOT", 1099}, {"BLND", 1100}, {"CKBD", 1101}, {"RDBR", 1102},
    {"STRP", 1103}, {"CRWL", 1117}, {"PEEK", 1118}, {"SPIL", 1119}, {"STRH", 1120},
    {"TURN", 1121}, {"ZOOM", 1122}, {"RAND", 1104},
}};

// EffectDirectionRow refers to these entries by position, so inserting one shifts every later
// stretch. Some texts are repeated to keep a stretch contiguous: STRH takes {20, 5}, which is "CT
// " at 20 followed by a second set of the four plain directions at 21 to 24.
const std::array<AnimationCodeEntry, kDirectionCodeCount> DirectionCodes = {{
    {"LE  ", 1074}, {"RI  ", 1075}, {"DN  ", 1076}, {"UP  ", 1077},
    {"LEDN", 1078}, {"LEUP", 1079}, {"RIDN", 1080}, {"RIUP", 1081},
    {"VERT", 1082}, {"HORI", 1083},
    {"LEDN", 1084}, {"LEUP", 1085}, {"RIDN", 1086}, {"RIUP", 1087},
    {"IN  ", 1111}, {"INCT", 1112}, {"INSL", 1113}, {"OT  ", 1114}, {"OTCT", 1115}, {"OTSL", 1116},
    {"CT  ", 1110}, {"LE  ", 1074}, {"RI  ", 1075}, {"DN  ", 1076}, {"UP  ", 1077},
}};

QString AnimationCodeEntry::label() const
{
    return StringTable::text(labelId);
}

namespace {

constexpr int kFirstShapeEffect = 16; // CRWL .. ZOOM follow STRP in the table
constexpr int kLastShapeEffect = 21;
constexpr int kRandIndex = 22;

const QLatin1String kNone("NONE");
const QLatin1String kBlankField("    ");
const QLatin1String kFiveBlanks("     ");

struct EffectDirectionRow
{
    const char *effect;
    DirectionRange range;
};

// Each pair is the first position and the count. ZOOM's {14, 6} covers "IN  " to "OTSL", so its
// default direction is "IN  ". Effects not listed here take no direction.
constexpr EffectDirectionRow kEffectDirections[] = {
    {"COVR", {0, 8}},  {"UNCV", {0, 8}},
    {"WIPE", {0, 4}},  {"CRWL", {0, 4}},  {"PEEK", {0, 4}},
    {"SPIN", {8, 2}},  {"SPOT", {8, 2}},  {"BLND", {8, 2}}, {"CKBD", {8, 2}}, {"RDBR", {8, 2}},
    {"STRP", {10, 4}},
    {"ZOOM", {14, 6}},
    {"STRH", {20, 5}},
};

// Every code the preview knows. Effects without a direction are listed in both spellings that
// files carry; the numbers of CRWL, PEEK and STRH run up, down, left, right.
struct IndexRow
{
    const char *code;
    int number;
};

// These numbers do not follow the order of DirectionCodes and cannot be computed from it: the
// default direction of CRWL is "LE  ", yet "CRWL_LE  " is 44 and "CRWL_UP  " is 42.
constexpr IndexRow kAnimationIndex[] = {
    {"NONE_NONE", 0},  {"NONE     ", 0},
    {"CTIN_NONE", 1},  {"CTIN     ", 1},
    {"CTBK_NONE", 2},  {"CTBK     ", 2},
    {"DSLV_NONE", 3},  {"DSLV     ", 3},
    {"FDBK_NONE", 4},  {"FDBK     ", 4},
    {"COVR_LE  ", 5},  {"COVR_RI  ", 6},  {"COVR_DN  ", 7},  {"COVR_UP  ", 8},
    {"COVR_LEDN", 9},  {"COVR_LEUP", 10}, {"COVR_RIDN", 11}, {"COVR_RIUP", 12},
    {"UNCV_LE  ", 13}, {"UNCV_RI  ", 14}, {"UNCV_DN  ", 15}, {"UNCV_UP  ", 16},
    {"UNCV_LEDN", 17}, {"UNCV_LEUP", 18}, {"UNCV_RIDN", 19}, {"UNCV_RIUP", 20},
    {"BXIN_NONE", 21}, {"BXIN     ", 21},
    {"BXOT_NONE", 22}, {"BXOT     ", 22},
    {"WIPE_LE  ", 23}, {"WIPE_RI  ", 24}, {"WIPE_DN  ", 25}, {"WIPE_UP  ", 26},
    {"SPIN_VERT", 27}, {"SPIN_HORI", 28},
    {"SPOT_VERT", 29}, {"SPOT_HORI", 30},
    {"BLND_VERT", 31}, {"BLND_HORI", 32},
    {"CKBD_VERT", 33}, {"CKBD_HORI", 34},
    {"RDBR_VERT", 35}, {"RDBR_HORI", 36},
    {"STRP_LEDN", 37}, {"STRP_LEUP", 38}, {"STRP_RIDN", 39}, {"STRP_RIUP", 40},
    {"RAND_NONE", kRandomTransition}, {"RAND     ", kRandomTransition},
    {"CRWL_UP  ", 42}, {"CRWL_DN  ", 43}, {"CRWL_LE  ", 44}, {"CRWL_RI  ", 45},
    {"PEEK_UP  ", 46}, {"PEEK_DN  ", 47}, {"PEEK_LE  ", 48}, {"PEEK_RI  ", 49},
    {"SPIL_NONE", 50}, {"SPIL     ", 50},
    {"STRH_CT  ", 51}, {"STRH_UP  ", 52}, {"STRH_DN  ", 53}, {"STRH_LE  ", 54}, {"STRH_RI  ", 55},
    {"TURN_NONE", 56}, {"TURN     ", 56},
    {"ZOOM_IN  ", 57}, {"ZOOM_INCT", 58}, {"ZOOM_INSL", 59},
    {"ZOOM_OT  ", 60}, {"ZOOM_OTCT", 61}, {"ZOOM_OTSL", 62},
};

// The hash is built on the first call and shared by all later ones.
const QHash<QString, int> &animationIndexTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const IndexRow &row : kAnimationIndex)
            t.insert(QString::fromLatin1(row.code), row.number);
        return t;
    }();
    return table;
}

} // namespace

int EffectCodeIndex(const QString &effect)
{
    for (int i = 0; i < kEffectCodeCount; ++i) {
        if (effect == QLatin1String(EffectCodes[i].code, 4))
            return i;
    }
    return -1;
}

DirectionRange EffectDirections(const QString &effect)
{
    for (const EffectDirectionRow &row : kEffectDirections) {
        if (effect == QLatin1String(row.effect))
            return row.range;
    }
    return {};
}

QString DefaultDirection(const QString &effect)
{
    const DirectionRange range = EffectDirections(effect);
    return range.isEmpty() ? QString(kNone) : DirectionCodes[range.first].text();
}

// An effect without directions has an empty stretch, so the loop does not run and even "NONE" is
// refused. Callers must treat such effects separately.
bool EffectAdmitsDirection(const QString &effect, const QString &direction)
{
    const DirectionRange range = EffectDirections(effect);
    for (int i = range.first; i < range.first + range.count; ++i) {
        if (direction == QLatin1String(DirectionCodes[i].code, 4))
            return true;
    }
    return false;
}

// An unknown effect has index -1 and RAND has 22, so both fall outside the range 16 to 21.
bool IsShapeEffect(const QString &effect)
{
    const int index = EffectCodeIndex(effect);
    return index >= kFirstShapeEffect && index <= kLastShapeEffect;
}

bool IsShapePicture(const QString &fileName)
{
    return fileName.startsWith(QLatin1String("SHAPE"));
}

// Without the shape effects this gives 0 to 15 and then 22, so a row in that list is not always an
// EffectCodes index: row 16 stands for 22.
QList<int> EffectListIndexes(bool withShapeEffects)
{
    QList<int> indexes;
    const int last = withShapeEffects ? kLastShapeEffect : kFirstShapeEffect - 1;
    for (int i = 0; i <= last; ++i)
        indexes.append(i);
    indexes.append(kRandIndex);
    return indexes;
}

QString NormalizeEffect(const QString &effect)
{
    return (effect.isEmpty() || effect == kBlankField) ? QString(kNone) : effect;
}

bool HasDirection(const QString &direction)
{
    return !direction.isEmpty() && direction != kBlankField && direction != kNone;
}

// Both forms are nine characters long when the fields have four: "COVR" and "LE  " give "COVR_LE
// ", while "DSLV" and "NONE" give "DSLV" and five blanks. A direction that lost its trailing
// blanks would make a shorter code that AnimationIndex does not find.
QString ComposeAnimationCode(const QString &effect, const QString &direction)
{
    const QString normalized = NormalizeEffect(effect);
    if (HasDirection(direction))
        return normalized + QLatin1Char('_') + direction;
    return normalized + kFiveBlanks;
}

AnimationCodeParts SplitAnimationCode(const QString &code)
{
    if (code.isEmpty())
        return {QString(kNone), QString(kNone)};
    // The direction keeps its blanks ("LE  "); a code of five characters or fewer has none.
    return {code.left(4), code.mid(5)};
}

int AnimationIndex(const QString &code)
{
    return animationIndexTable().value(code, 0);
}
