#pragma once

#include "automationconstants.h"

#include <QList>
#include <QString>

// A presentation as the scripted program holds it. A test writes one of these for the file it
// opens; after the capture ran, FakeOffice::workingCopy() hands the same structure back with
// every change the capture made, so a test compares fields instead of parsing a call log.
namespace automation {

struct FakeShape
{
    QString name;
    int type = 1;                        // Shape.Type (kShapeType...; 1 is an ordinary shape)
    QString progId;                      // OLEFormat.ProgID of an embedded OLE object
    QList<int> actions;                  // ActionSetting.Action of each click action

    // AnimationSettings
    int animate = kFalse;
    int entryEffect = kEffectNone;
    int afterEffect = kAfterEffectNothing;
    int animationOrder = 0;
    int textLevelEffect = kTextLevelNone;
    int textUnitEffect = kTextUnitByParagraph;
    int advanceMode = kAdvanceOnClick;
    double advanceTime = 0;
};

// One effect of a main sequence (newer object model).
struct FakeEffect
{
    QString shape;                       // name of the animated shape on the same slide or master
    int effectType = 1;
    int exit = kFalse;
    int direction = 0;                   // last EffectParameters.Direction set; 0 until set
};

struct FakeSlide
{
    QString name;
    int slideId = 0;                     // 0: numbered 256, 257, ... in slide order when opened

    // SlideShowTransition
    int hidden = kFalse;
    int transition = kEffectNone;        // EntryEffect
    int advanceOnClick = kTrue;
    int advanceOnTime = kFalse;
    double advanceTime = 0;

    QList<FakeShape> shapes;
    QList<FakeEffect> effects;

    // The show: how many animation steps it plays on this slide. -1 counts, when the show
    // starts, the animated shapes of the slide and the animated non-placeholder shapes of
    // the master, so a capture that stops an animation also takes its step away.
    int builds = -1;
    // 1-based steps that leave the screen unchanged.
    QList<int> silentBuilds;
};

struct FakeDeck
{
    double slideWidth = 720;             // points
    double slideHeight = 540;
    QList<FakeSlide> slides;
    QList<FakeShape> masterShapes;
    QList<FakeEffect> masterEffects;

    // SlideShowSettings
    int rangeType = kRangeAll;
    int startingSlide = 1;
    int endingSlide = -1;                // -1: the last slide when opened
    int advanceMode = kAdvanceOnClick;
    int loopUntilStopped = kTrue;
    int showType = 0;
    int showWithNarration = kTrue;
};

} // namespace automation
