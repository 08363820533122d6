#pragma once

#include "automationobject.h"

// The newer object model's animation timeline. The older model has none of these: Slide and
// Master answer TimeLine (and Slide answers Design) with AutomationError::MemberNotFound.
namespace automation {

class TimeLine : public Object
{
public:
    virtual SequencePtr MainSequence() = 0;
};

class Sequence : public Object
{
public:
    virtual int Count() = 0;
    // 1-based; AutomationError::BadIndex outside 1..Count.
    virtual EffectPtr Item(int index) = 0;
    // The first effect of `shape` in this sequence; compare it with IsSameObject.
    // AutomationError when the shape has none.
    virtual EffectPtr FindFirstAnimationFor(const ShapePtr &shape) = 0;
};

class Effect : public Object
{
public:
    // The animated shape.
    virtual ShapePtr Shape() = 0;
    // Removes the effect from its sequence; later effects move up by one.
    virtual void Delete() = 0;
    // The timeline effect type.
    virtual int EffectType() = 0;
    virtual void SetEffectType(int type) = 0;
    virtual EffectParametersPtr EffectParameters() = 0;
    // kTrue for an exit effect.
    virtual int Exit() = 0;
};

class EffectParameters : public Object
{
public:
    // A timeline direction.
    virtual void SetDirection(int direction) = 0;
};

} // namespace automation
