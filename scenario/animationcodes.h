#pragma once

#include <QList>
#include <QString>

#include <array>

// The transition vocabulary of cells and shapes: four-letter effect codes, four-character
// direction codes and the nine-character animation code built from them ("COVR_LE  ",
// "NONE     "). Codes are compared exactly; trailing blanks belong to the code and are never
// trimmed.

// One entry of a code table: the code as stored in files and the string id of its label.
struct AnimationCodeEntry
{
    const char *code;  // exactly four characters, blanks included
    int labelId;

    QString text() const { return QString::fromLatin1(code, 4); }
    QString label() const;
};

inline constexpr int kEffectCodeCount = 23;
inline constexpr int kDirectionCodeCount = 25;
inline constexpr int kAnimationCodeLength = 9;
// Preview transition number of a random transition.
inline constexpr int kRandomTransition = 63;

// Effects in the order of the cell properties effect list; index 22 (RAND) comes right after
// STRP in lists that do not offer the shape effects.
extern const std::array<AnimationCodeEntry, kEffectCodeCount> EffectCodes;
// Directions; each effect uses its own stretch, so some texts repeat under other labels.
extern const std::array<AnimationCodeEntry, kDirectionCodeCount> DirectionCodes;

// The directions an effect admits: DirectionCodes[first] .. DirectionCodes[first + count - 1],
// the first being the default. count 0: the effect takes no direction ("NONE").
struct DirectionRange
{
    int first = 0;
    int count = 0;

    bool isEmpty() const { return count == 0; }
    bool operator==(const DirectionRange &) const = default;
};

// Index of `effect` in EffectCodes, -1 when it is not an effect code.
int EffectCodeIndex(const QString &effect);
// Directions of an effect; empty for effects without directions and for unknown codes.
DirectionRange EffectDirections(const QString &effect);
// The direction chosen when the effect is picked: the first of its stretch, else "NONE".
QString DefaultDirection(const QString &effect);
// True when `direction` is one of the directions `effect` admits.
bool EffectAdmitsDirection(const QString &effect, const QString &direction);

// CRWL, PEEK, SPIL, STRH, TURN and ZOOM: offered only for the shape pictures of an animated
// slide, never for cells or the slide line itself.
bool IsShapeEffect(const QString &effect);
// A shape picture of an animated slide (an animation step): its name begins with "SHAPE".
bool IsShapePicture(const QString &fileName);
// EffectCodes indexes in the order an effect list shows them: NONE..STRP then RAND, or with
// the shape effects the whole table in order.
QList<int> EffectListIndexes(bool withShapeEffects);

// Joins effect and direction into an animation code. An empty or blank effect counts as
// "NONE"; a direction that is empty, blank or "NONE" gives the effect and five blanks.
QString ComposeAnimationCode(const QString &effect, const QString &direction);
// The effect (first four characters) and direction (everything after the fifth) of a code;
// an empty code gives "NONE" and "NONE". Blanks are kept.
struct AnimationCodeParts
{
    QString effect;
    QString direction;
};
AnimationCodeParts SplitAnimationCode(const QString &code);
// Normalises an effect field: empty or four blanks become "NONE".
QString NormalizeEffect(const QString &effect);
// True when a direction field names a direction (not empty, not blank, not "NONE").
bool HasDirection(const QString &direction);

// Transition number 0..63 of the preview player for an animation code; 0 for every code it
// does not know (exact, case-sensitive, all nine characters). 41 is never produced, 63 is
// a random transition.
int AnimationIndex(const QString &code);
