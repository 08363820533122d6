#pragma once

#include "automationobject.h"

#include <QString>

namespace automation {

class Shapes : public Object
{
public:
    virtual int Count() = 0;
    // 1-based; AutomationError::BadIndex outside 1..Count.
    virtual ShapePtr Item(int index) = 0;
};

class Shape : public Object
{
public:
    // Only for embedded OLE objects (Type kShapeTypeEmbeddedOle); AutomationError otherwise.
    virtual OLEFormatPtr OLEFormat() = 0;
    virtual AnimationSettingsPtr AnimationSettings() = 0;
    virtual ActionSettingsPtr ActionSettings() = 0;
    virtual QString Name() = 0;
    // kShapeTypeEmbeddedOle, kShapeTypePlaceholder, kShapeTypeMedia or another kind.
    virtual int Type() = 0;
};

class OLEFormat : public Object
{
public:
    virtual QString ProgID() = 0;
};

// The click actions of a shape.
class ActionSettings : public Object
{
public:
    virtual int Count() = 0;
    // 1-based.
    virtual ActionSettingPtr Item(int index) = 0;
};

class ActionSetting : public Object
{
public:
    // kActionNone removes the action.
    virtual void SetAction(int action) = 0;
};

// A shape's entry animation.
class AnimationSettings : public Object
{
public:
    virtual int EntryEffect() = 0;
    virtual void SetEntryEffect(int effect) = 0;
    virtual int AfterEffect() = 0;
    virtual void SetAfterEffect(int value) = 0;
    // Order of the shape's animation on its slide.
    virtual int AnimationOrder() = 0;
    virtual void SetAnimationOrder(int order) = 0;
    virtual void SetAdvanceMode(int mode) = 0;
    virtual void SetAdvanceTime(double seconds) = 0;
    virtual int TextLevelEffect() = 0;
    virtual void SetTextLevelEffect(int value) = 0;
    virtual int TextUnitEffect() = 0;
    virtual void SetTextUnitEffect(int value) = 0;
    // kTrue when the shape is animated; kFalse stops its animation.
    virtual int Animate() = 0;
    virtual void SetAnimate(int value) = 0;
};

} // namespace automation
