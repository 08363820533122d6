#pragma once

#include "automationobject.h"

#include <QString>

namespace automation {

class Presentation : public Object
{
public:
    virtual SlidesPtr Slides() = 0;
    virtual PageSetupPtr PageSetup() = 0;
    virtual SlideShowSettingsPtr SlideShowSettings() = 0;
};

class PageSetup : public Object
{
public:
    // Slide size in points (single-precision values).
    virtual double SlideHeight() = 0;
    virtual double SlideWidth() = 0;
};

class Slides : public Object
{
public:
    virtual int Count() = 0;
    // 1-based; AutomationError::BadIndex outside 1..Count.
    virtual SlidePtr Item(int index) = 0;
    // The slide whose SlideID is `slideId`; AutomationError::BadIndex when there is none.
    virtual SlidePtr FindBySlideID(int slideId) = 0;
};

class Slide : public Object
{
public:
    // The presentation the slide belongs to.
    virtual PresentationPtr Parent() = 0;
    virtual ShapesPtr Shapes() = 0;
    virtual SlideShowTransitionPtr SlideShowTransition() = 0;
    virtual QString Name() = 0;
    // Stays the same while other slides are deleted.
    virtual int SlideID() = 0;
    // Removes the slide from the working copy; later slides move up by one.
    virtual void Delete() = 0;
    // Current 1-based position in the presentation.
    virtual int SlideIndex() = 0;
    // The slide's master (both object-model levels).
    virtual MasterPtr Master() = 0;
    // Writes the slide, in its final state (every animated shape shown), as a picture of
    // exactly width x height pixels to `fileName` with `filterName` (kExportFilterBmp).
    virtual void Export(const QString &fileName, const QString &filterName, int width, int height) = 0;
    // Newer object model only; AutomationError::MemberNotFound in the older one.
    virtual DesignPtr Design() = 0;
    virtual TimeLinePtr TimeLine() = 0;
};

// Newer object model only.
class Design : public Object
{
public:
    virtual MasterPtr SlideMaster() = 0;
};

// A slide master: reached through Slide.Master or Design.SlideMaster.
class Master : public Object
{
public:
    virtual ShapesPtr Shapes() = 0;
    // Newer object model only; AutomationError::MemberNotFound in the older one.
    virtual TimeLinePtr TimeLine() = 0;
};

class SlideShowTransition : public Object
{
public:
    virtual void SetAdvanceOnClick(int value) = 0;
    virtual void SetAdvanceOnTime(int value) = 0;
    // Seconds until the show moves on when AdvanceOnTime is kTrue.
    virtual void SetAdvanceTime(double seconds) = 0;
    // The slide's transition effect number.
    virtual int EntryEffect() = 0;
    virtual void SetEntryEffect(int effect) = 0;
    // kTrue for a hidden slide.
    virtual int Hidden() = 0;
};

} // namespace automation
