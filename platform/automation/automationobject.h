#pragma once

#include <memory>

// The presentation program's object model as the capture sees it. Each object is an
// interface; a backend implements them (LibreOffice over UNO, or a scripted double in tests).
//
// Rules every member follows:
// - Objects are handed out as std::shared_ptr. Dropping the last reference releases the
//   backend's handle at once, so a caller controls when remote objects go away.
// - A member never returns a null object: a missing one is an AutomationError.
// - Every failure is an AutomationError (automationerror.h); a dead or stalled program is an
//   ApplicationLostError, after which every call on any object fails the same way.
// - Collections count from 1, as the object model does.
// - Lengths are points (1/72 inch), times seconds; effect numbers, kinds and booleans are
//   the object model's ints (automationconstants.h).
// - Calls are made on one thread: the one that created the Application.
// - A handle may outlive its Application and the program behind it: using it then throws,
//   releasing it is always safe.
namespace automation {

class Object
{
public:
    virtual ~Object() = default;

    // True when both denote the same object of the program, even through two separate
    // handles (the program may hand out a new handle for every request).
    virtual bool IsSameObject(const Object &other) const { return this == &other; }
};

// Identity of two possibly null handles.
template <typename A, typename B>
bool SameObject(const std::shared_ptr<A> &a, const std::shared_ptr<B> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->IsSameObject(*b);
}

class Application;
class ApplicationEvents;
class Presentations;
class Presentation;
class PageSetup;
class Slides;
class Slide;
class Design;
class Master;
class Shapes;
class Shape;
class OLEFormat;
class ActionSettings;
class ActionSetting;
class AnimationSettings;
class SlideShowTransition;
class SlideShowSettings;
class SlideShowWindow;
class SlideShowView;
class TimeLine;
class Sequence;
class Effect;
class EffectParameters;

using ApplicationPtr = std::shared_ptr<Application>;
using PresentationsPtr = std::shared_ptr<Presentations>;
using PresentationPtr = std::shared_ptr<Presentation>;
using PageSetupPtr = std::shared_ptr<PageSetup>;
using SlidesPtr = std::shared_ptr<Slides>;
using SlidePtr = std::shared_ptr<Slide>;
using DesignPtr = std::shared_ptr<Design>;
using MasterPtr = std::shared_ptr<Master>;
using ShapesPtr = std::shared_ptr<Shapes>;
using ShapePtr = std::shared_ptr<Shape>;
using OLEFormatPtr = std::shared_ptr<OLEFormat>;
using ActionSettingsPtr = std::shared_ptr<ActionSettings>;
using ActionSettingPtr = std::shared_ptr<ActionSetting>;
using AnimationSettingsPtr = std::shared_ptr<AnimationSettings>;
using SlideShowTransitionPtr = std::shared_ptr<SlideShowTransition>;
using SlideShowSettingsPtr = std::shared_ptr<SlideShowSettings>;
using SlideShowWindowPtr = std::shared_ptr<SlideShowWindow>;
using SlideShowViewPtr = std::shared_ptr<SlideShowView>;
using TimeLinePtr = std::shared_ptr<TimeLine>;
using SequencePtr = std::shared_ptr<Sequence>;
using EffectPtr = std::shared_ptr<Effect>;
using EffectParametersPtr = std::shared_ptr<EffectParameters>;

} // namespace automation
