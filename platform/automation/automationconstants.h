#pragma once

// Values the presentation program's object model gives meaning to, as the capture reads and
// writes them. Everything is a plain int, exactly as the object model passes it.
namespace automation {

// The object model's booleans.
constexpr int kTrue = -1;
constexpr int kFalse = 0;

// Application.Version of the two object-model levels. The newer level has Design, TimeLine,
// Sequence, Effect and EffectParameters; the older one answers those members with
// AutomationError::MemberNotFound.
inline constexpr const char *kVersionNewer = "12.0";
inline constexpr const char *kVersionOlder = "9.0";

// Shape.Type; any other value is an ordinary shape.
constexpr int kShapeTypeEmbeddedOle = 7;
constexpr int kShapeTypePlaceholder = 14;
constexpr int kShapeTypeMedia = 16;

// AnimationSettings.AfterEffect
constexpr int kAfterEffectNothing = 0;
constexpr int kAfterEffectHide = 1;
constexpr int kAfterEffectHideOnNextClick = 3;

// AnimationSettings.AdvanceMode and SlideShowSettings.AdvanceMode
constexpr int kAdvanceOnClick = 1;
constexpr int kAdvanceOnTime = 2;   // animations: after AdvanceTime; shows: use slide timings

// AnimationSettings.TextLevelEffect and TextUnitEffect
constexpr int kTextLevelNone = 0;
constexpr int kTextLevelAllLevels = 16;
constexpr int kTextUnitByParagraph = 0;

// SlideShowSettings.ShowType and RangeType
constexpr int kShowTypeFullScreen = 1;
constexpr int kRangeAll = 1;
constexpr int kRangeSlideRange = 2;
constexpr int kRangeNamedShow = 3;

// ActionSetting.Action
constexpr int kActionNone = 0;

// Slide.Export filter that writes a Windows bitmap.
inline constexpr const char *kExportFilterBmp = "bmp";

// Effect numbers of SlideShowTransition.EntryEffect and AnimationSettings.EntryEffect: the high
// byte names the family, the low byte the variant. A family's variants follow its first number
// in the order of the system's animation codes.
constexpr int kEffectNone = 0;
constexpr int kEffectCut = 257;
constexpr int kEffectCutThroughBlack = 258;
constexpr int kEffectRandom = 513;
constexpr int kEffectBlindsVertical = 769;
constexpr int kEffectBlindsHorizontal = 770;
constexpr int kEffectCheckerboardAcross = 1025;
constexpr int kEffectCheckerboardDown = 1026;
constexpr int kEffectCoverFirst = 1281;        // 8 variants
constexpr int kEffectDissolve = 1537;
constexpr int kEffectFadeThroughBlack = 1793;
constexpr int kEffectUncoverFirst = 2049;      // 8 variants
constexpr int kEffectRandomBarsHorizontal = 2305;
constexpr int kEffectRandomBarsVertical = 2306;
constexpr int kEffectStripsFirst = 2565;       // 4 variants
constexpr int kEffectWipeFirst = 2817;         // 4 variants: left, up, right, down
constexpr int kEffectBoxOut = 3073;
constexpr int kEffectBoxIn = 3074;
constexpr int kEffectMoveInFirst = 3329;       // 8 variants, shapes only
constexpr int kEffectPeekFirst = 3337;         // 4 variants, shapes only
constexpr int kEffectCrawlFirst = 3341;        // 4 variants, shapes only
constexpr int kEffectZoomFirst = 3345;         // 6 variants, shapes only
constexpr int kEffectStretchFirst = 3351;      // 5 variants, shapes only
constexpr int kEffectTurn = 3356;              // shapes only
constexpr int kEffectSpiral = 3357;            // shapes only
constexpr int kEffectSplitFirst = 3585;        // 4 variants

} // namespace automation
