// The passes that prepare the working copy for an unattended show: they count animated
// shapes, drop or replace effects the scenario player cannot reproduce, make every slide and
// animation advance by itself, and build the slide and shape records the show events use.
#include "slideconverter.h"

#include "captureresult.h"
#include "capturestrings.h"
#include "convertprogress.h"
#include "effecttables.h"
#include "scenarioutil.h"

using namespace automation;

// Slides of one design share a master, so passes that go slide by slide meet the same master
// shapes again for each of those slides.
MasterPtr CSlideConverter::SlideMaster(const SlidePtr &slide)
{
    if (m_model == ObjectModel::Newer)
        return slide->Design()->SlideMaster();
    return slide->Master();
}

ShapesPtr CSlideConverter::MasterShapes(const SlidePtr &slide)
{
    return SlideMaster(slide)->Shapes();
}

// Counts a shared master once per slide, just as the passes walk it, so the sum fits as their
// progress range: a master with 5 shapes under slides with 3 and 4 of their own gives 8 + 9 = 17.
int CSlideConverter::CountAllShapes(const SlidesPtr &slides)
{
    int total = 0;
    const int n = slides->Count();
    for (int i = 1; i <= n; ++i) {
        const SlidePtr slide = slides->Item(i);
        total += MasterShapes(slide)->Count() + slide->Shapes()->Count();
    }
    return total;
}

// Only reads the presentation, so RunCapture can call it before the passes that rewrite. It
// returns false when the result is set, whether by the limit here or by an earlier step.
bool CSlideConverter::CheckAnimationCount()
{
    const SlidesPtr slides = m_presentation->Slides();
    const int total = CountAllShapes(slides);
    if (total == 0)
        return true;
    Progress(CCaptureStrings::kCountPhase, total);
    if (m_nResult == 0) {
        int position = 0;
        const int n = slides->Count();
        for (int i = 1; i <= n && m_nResult == 0; ++i) {
            const SlidePtr slide = slides->Item(i);
            // Starts again for each slide but runs on from master shapes to own shapes: with a
            // limit of 100, 40 on the master and 61 on the slide are too many, while exactly 100
            // pass.
            int count = 0;
            for (const ShapesPtr &shapes : {MasterShapes(slide), slide->Shapes()}) {
                const int m = shapes->Count();
                for (int k = 1; k <= m; ++k) {
                    Position(++position);
                    const ShapePtr shape = shapes->Item(k);
                    // Media shapes are left out, matching ApplyShapeRule, which gives them no
                    // record and no count.
                    if (shape->AnimationSettings()->Animate() == kTrue
                        && shape->Type() != kShapeTypeMedia)
                        ++count;
                    if (count > m_nNumOfMaxAnimation) {
                        SetResult(CAPRESULT_TOO_MANY_ANIMATIONS);
                        break;
                    }
                }
                // The break above leaves only the innermost loop; this one leaves the pair of
                // collections, and the condition of the slide loop does the rest.
                if (m_nResult != 0)
                    break;
            }
        }
    }
    return m_nResult == 0;
}

// Returns true only if the effect was replaced. False means it was left alone, either because it
// is supported or because its type could not be read, and the caller then decides whether it
// stays.
bool CSlideConverter::FixEffect(const EffectPtr &effect)
{
    const int exit = effect->Exit();
    int type = 0;
    try {
        type = effect->EffectType();
    } catch (const AutomationError &) {
        return false;
    }
    // Exit effects are replaced even when their type is supported.
    if (exit != kTrue && CEffectTables::IsSupportedEffectType(type))
        return false;
    const CEffectTables::TimelineEffect substitute =
        CEffectTables::MapSubstituteEffect(m_nSubstituteAnimation);
    // The type goes first, because the direction set next is a parameter of the new effect.
    effect->SetEffectType(substitute.type);
    if (substitute.hasDirection)
        effect->EffectParameters()->SetDirection(substitute.direction);
    return true;
}

// Walks the main sequences of all masters, then those of all slides, with one progress counter
// running through both. Cancel is checked only after effects that were not replaced.
void CSlideConverter::RemoveIncompatibleEffects()
{
    const SlidesPtr slides = m_presentation->Slides();
    const int n = slides->Count();
    int total = 0;
    for (int i = 1; i <= n; ++i) {
        const SlidePtr slide = slides->Item(i);
        total += SlideMaster(slide)->TimeLine()->MainSequence()->Count()
                 + slide->TimeLine()->MainSequence()->Count();
    }
    if (total == 0)
        return;
    Progress(CCaptureStrings::kTimelinePhase, total);
    int step = 0;
    // Every shape keeps its first effect only; an effect replaced by the substitute stays
    // where it stands.
    auto walk = [&](const SequencePtr &sequence) {
        // Runs backwards because Delete shifts only the items behind it, so the indexes still to
        // visit stay right. If a shape has effects at 1, 3 and 4, then 4 and 3 are deleted while
        // the first is still there to compare with, and 1 is kept.
        for (int i = sequence->Count(); i >= 1; --i) {
            Position(step);
            const EffectPtr effect = sequence->Item(i);
            if (!FixEffect(effect)) {
                bool keep = false;
                try {
                    const EffectPtr first = sequence->FindFirstAnimationFor(effect->Shape());
                    keep = SameObject(first, effect);
                } catch (const AutomationError &) {
                    // If the shape or its first effect cannot be looked up, the effect counts as
                    // not the first and is deleted.
                    keep = false;
                }
                if (!keep)
                    effect->Delete();
                if (Cancelled()) {
                    SetResult(CAPRESULT_CANCELLED);
                    return false;
                }
            }
            ++step;
        }
        return true;
    };
    for (int i = 1; i <= n; ++i) {
        if (!walk(SlideMaster(slides->Item(i))->TimeLine()->MainSequence()))
            return;
    }
    for (int i = 1; i <= n; ++i) {
        if (!walk(slides->Item(i)->TimeLine()->MainSequence()))
            return;
    }
}

// Appends one record per slide and makes each slide advance by time. It must run before
// PrepareAnimations, which looks these records up by slide index and skips a slide that has none.
void CSlideConverter::PrepareTransitions()
{
    const SlidesPtr slides = m_presentation->Slides();
    const int n = slides->Count();
    Progress(CCaptureStrings::kTransitionsPhase, n);
    for (int d = 1; d <= n; ++d) {
        Position(d);
        const SlidePtr slide = slides->Item(d);
        const SlideShowTransitionPtr transition = slide->SlideShowTransition();
        int effect = CEffectTables::kCut;
        try {
            effect = transition->EntryEffect();
        } catch (const AutomationError &) {
            effect = CEffectTables::kCut;
        }
        // An invalid transition is replaced in the presentation and in the local value alike, so
        // the record below describes what the show will do.
        if (!CEffectTables::IsValidTransition(effect)) {
            transition->SetEntryEffect(CEffectTables::kCut);
            effect = CEffectTables::kCut;
        }
        CSlideInfo info;
        info.slideIndex = slide->SlideIndex();
        info.name = slide->Name();
        info.transition = effect;
        info.code = CEffectTables::GetAnimationCode(effect);
        // Stored before the random transition is turned into a cut below, so the record still says
        // random.
        m_slides.Append(info);
        transition->SetAdvanceOnClick(kFalse);
        transition->SetAdvanceOnTime(kTrue);
        // The same time for every slide at first; PrepareAnimations writes a longer one where the
        // slide's time must also cover its animations.
        transition->SetAdvanceTime(m_nWaitTimeNextSlide);
        // The player draws its own random transition; the show just cuts.
        if (effect == CEffectTables::kRandom)
            transition->SetEntryEffect(CEffectTables::kCut);
        if (Cancelled()) {
            SetResult(CAPRESULT_CANCELLED);
            return;
        }
    }
}

// Makes one animated shape run by time and adds its record to the slide. Media shapes and embedded
// objects that lose their animation return early, so they add nothing to the records, the count or
// the estimate.
void CSlideConverter::ApplyShapeRule(const ShapePtr &shape, int order, bool writeOrderBack,
                                     CSlideInfo *record, int *count)
{
    const int type = shape->Type();
    const AnimationSettingsPtr animation = shape->AnimationSettings();
    if (type == kShapeTypeEmbeddedOle) {
        // Only embedded pictures draw like pictures during the show; other embedded objects
        // lose their animation.
        const QString progId = CScenarioUtil::AsciiUpper(shape->OLEFormat()->ProgID());
        // The ProgID was put in upper case, so its original spelling does not matter, and a match
        // anywhere in it is enough.
        if (!progId.contains(QLatin1String("PHOTOSHOP"))
            && !progId.contains(QLatin1String("PAINT.PICTURE"))) {
            animation->SetAnimate(kFalse);
            return;
        }
    } else if (type == kShapeTypeMedia) {
        const ActionSettingsPtr actions = shape->ActionSettings();
        const int m = actions->Count();
        // A media shape only loses its actions, so that none of them fires during the show; its
        // animation settings are not touched.
        for (int i = 1; i <= m; ++i)
            actions->Item(i)->SetAction(kActionNone);
        return;
    }

    if (animation->TextUnitEffect() != kTextUnitByParagraph)
        animation->SetTextUnitEffect(kTextUnitByParagraph);
    // A shape without text animation keeps it that way; every other level setting becomes the same
    // one, in line with the single record the shape gets.
    if (animation->TextLevelEffect() != kTextLevelNone)
        animation->SetTextLevelEffect(kTextLevelAllLevels);
    animation->SetAdvanceMode(kAdvanceOnTime);
    animation->SetAdvanceTime(m_nWaitTimeNextAnimation);
    if (animation->AfterEffect() == kAfterEffectHide)
        animation->SetAfterEffect(kAfterEffectHideOnNextClick);
    if (writeOrderBack)
        animation->SetAnimationOrder(order);

    CShapeAnimInfo info;
    info.name = shape->Name();
    // Own shapes are numbered 1000 higher, so they come after the master's: a master shape at 3
    // stays 3, an own shape at 1 becomes 1001. This holds while master orders stay at 1000 or
    // below.
    info.order = writeOrderBack ? order : order + 1000;
    int effect = m_nSubstituteAnimation;
    try {
        effect = animation->EntryEffect();
    } catch (const AutomationError &) {
        effect = m_nSubstituteAnimation;
    }
    if (!CEffectTables::IsValidShapeEffect(effect)) {
        // The substitute goes into the show and, through effect, into the record, so both name the
        // same effect.
        effect = m_nSubstituteAnimation;
        animation->SetEntryEffect(effect);
    }
    // Reached only by shapes that get a record; PrepareAnimations uses the count to set the
    // slide's time.
    ++*count;
    const bool newerTimes = m_model == ObjectModel::Newer && m_nMajor >= 12;
    // With the default times, four animations add 4 * 5 = 20 seconds under newerTimes and 4 * 3 =
    // 12 otherwise.
    m_nEstimate += newerTimes ? m_nSecondsPerAnimationNewer : m_nWaitTimeNextAnimation;
    info.effect = effect;
    info.code = CEffectTables::GetAnimationCode(effect);
    record->shapes.Insert(info);
    // The record already holds the random effect, so only the show changes to a cut.
    if (effect == CEffectTables::kRandom)
        animation->SetEntryEffect(CEffectTables::kCut);
    // The shape loops in PrepareAnimations test m_nResult, so setting it here ends them before the
    // next shape.
    if (Cancelled())
        SetResult(CAPRESULT_CANCELLED);
}

// Applies ApplyShapeRule to the animated shapes of each slide, master shapes first, and adds up
// the seconds that RunCapture shows as the estimate.
void CSlideConverter::PrepareAnimations()
{
    const SlidesPtr slides = m_presentation->Slides();
    const int total = CountAllShapes(slides);
    if (total == 0)
        return;
    Progress(CCaptureStrings::kAnimationsPhase, total);
    int position = 1;
    m_nEstimate = 0;
    const bool newerTimes = m_model == ObjectModel::Newer && m_nMajor >= 12;
    const int n = slides->Count();
    for (int k = 1; k <= n; ++k) {
        const SlidePtr slide = slides->Item(k);
        int count = 0;
        // With the defaults, three slides without animations come to 5 + 3 + 3 = 11 seconds.
        m_nEstimate += k == 1 ? m_nWaitTimeFirstSlide : m_nWaitTimeNextSlide;
        CSlideInfo *record = m_slides.Find(slide->SlideIndex());
        if (!record)
            continue;

        if (newerTimes) {
            // Embedded objects other than pictures keep no animation; their timeline effects
            // go as well. The block gives up quietly on the first failing call.
            try {
                for (const SequencePtr &sequence : {SlideMaster(slide)->TimeLine()->MainSequence(),
                                                    slide->TimeLine()->MainSequence()}) {
                    int i = 1;
                    while (i <= sequence->Count()) {
                        const EffectPtr effect = sequence->Item(i);
                        if (effect->Shape()->Type() == kShapeTypeEmbeddedOle) {
                            effect->Delete();
                            // A deletion shifts the indexes, so the walk starts over, with Count
                            // read anew on each turn. It still ends, because every restart leaves
                            // fewer effects.
                            i = 1;
                        } else {
                            ++i;
                        }
                    }
                }
            } catch (const AutomationError &) {
            }
        }

        const ShapesPtr masterShapes = MasterShapes(slide);
        const int masters = masterShapes->Count();
        for (int i = 1; i <= masters && m_nResult == 0; ++i) {
            Position(position++);
            const ShapePtr shape = masterShapes->Item(i);
            const AnimationSettingsPtr animation = shape->AnimationSettings();
            // Placeholders on a master only lay out the slides and are not drawn in the show, so
            // they get no step of their own.
            if (animation->Animate() != kTrue || shape->Type() == kShapeTypePlaceholder)
                continue;
            // The shape's present order is written back for master shapes but not for own shapes,
            // whose records carry the raised number instead.
            ApplyShapeRule(shape, animation->AnimationOrder(), true, record, &count);
        }
        const ShapesPtr shapes = slide->Shapes();
        const int own = shapes->Count();
        for (int i = 1; i <= own && m_nResult == 0; ++i) {
            Position(position++);
            const ShapePtr shape = shapes->Item(i);
            const AnimationSettingsPtr animation = shape->AnimationSettings();
            if (animation->Animate() != kTrue)
                continue;
            ApplyShapeRule(shape, animation->AnimationOrder(), false, record, &count);
        }
        if (m_nResult != 0)
            return;

        if (newerTimes) {
            const SlideShowTransitionPtr transition = slide->SlideShowTransition();
            transition->SetAdvanceOnClick(kFalse);
            transition->SetAdvanceOnTime(kTrue);
            // Replaces the time PrepareTransitions set, so the slide stays until its animations
            // are done: 3 + 5 * 4 = 23 seconds for four of them. WaitForShowEnd uses the same 5 in
            // its limit for a silent show, so the two must change together.
            transition->SetAdvanceTime(m_nWaitTimeNextSlide + 5 * count);
        }
    }
}
