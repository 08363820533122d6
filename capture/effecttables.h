#pragma once

#include <QString>

// The presentation program's 16-bit effect numbers (high byte the family, low byte the
// variant; 257 is the cut, 513 random) as the capture understands them: the nine-character
// animation code each one becomes, which of them the scenario player can show as a slide
// transition or as a shape animation, and, for the timeline model, the effect type and
// direction a substitute effect number is turned into.
class CEffectTables
{
public:
    static constexpr int kCut = 257;
    static constexpr int kRandom = 513;

    // Every number without a code of its own gives "NONE     ".
    static QString GetAnimationCode(int effect);
    static bool IsValidTransition(int effect);
    static bool IsValidShapeEffect(int effect);

    struct TimelineEffect
    {
        int type = 1;
        int direction = 0;
        bool hasDirection = false;
    };
    // Numbers outside the table give type 1 without a direction.
    static TimelineEffect MapSubstituteEffect(int effect);
    // Timeline effect types the player can reproduce: 1 to 24 except 6, 8, 10, 13, 20, 21.
    static bool IsSupportedEffectType(int type);
};
