#pragma once

#include <QString>

namespace automation::lo {

// How LibreOffice expresses the object model's effect numbers, one row per number. The same
// row serves both directions: reading a slide or an animation turns what LibreOffice stores
// into a number, writing a number puts the row's LibreOffice form in place.
//
// A slide transition is LibreOffice's (TransitionType, TransitionSubtype, direction) triple
// plus the legacy FadeEffect value that writes it. A shape's entry effect is the preset id and
// sub-type of its first node in the main sequence, plus the legacy AnimationEffect value that
// writes it. The newer object model's timeline names the same shape effects by an effect type
// and a direction.
struct EffectRow
{
    int number;
    // Transition side; transitionType < 0: the number is no transition.
    int transitionType;
    int transitionSubtype;
    bool transitionForward;
    int fadeEffect;
    // Shape side; presetId == nullptr: the number is no shape effect.
    const char *presetId;
    const char *presetSubType;   // "" when the preset has none
    int animationEffect;
    // Timeline side (shape effects only); direction 0: none.
    int timelineType;
    int timelineDirection;
    // The shape effect the office writes in this one's place when its legacy values have none
    // of its own; 0: this one.
    int writesAs = 0;
};

// Read back for anything LibreOffice shows that has no number of its own. It is not a valid
// transition nor a valid shape effect, so the capture replaces it as it replaces any effect
// it cannot play.
constexpr int kUnmappedEffect = -2;

// The LibreOffice "no transition" is read as kEffectNone. kEffectCut is written the same way
// (the two look alike on screen), so it reads back as kEffectNone.
class EffectTable
{
public:
    static const EffectRow *rows(int *count);

    static const EffectRow *byNumber(int number);
    // The number an effect reads back as once written: itself, or the nearest effect the
    // office can write in its place.
    static int writtenAs(int number);

    static int transitionNumber(int type, int subtype, bool forward);
    static int shapeEffectNumber(const QString &presetId, const QString &presetSubType);

    // Timeline type and direction of a shape's preset; type 0 when the preset has none.
    static void timelineEffect(const QString &presetId, const QString &presetSubType,
                               int *type, int *direction);
    // The row a timeline type and direction write; direction 0 takes the type's first row.
    // nullptr when the type names no effect LibreOffice can write.
    static const EffectRow *byTimeline(int type, int direction);
};

} // namespace automation::lo
