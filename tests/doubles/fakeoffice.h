#pragma once

#include "automation.h"
#include "fakedeck.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <memory>

namespace automation {

struct FakeOfficeState;

// A scripted presentation program. While alive it is the installed backend: every
// ApplicationFactory::Create() gives a new Application of it, all sharing one state.
//
// Presentations are registered by path and opened as working copies; the registered deck
// itself never changes. Every call that changes something or acts (sets, Delete, Export,
// Open, Run, Quit, Advise, window moves) is logged as "Class[label].Member(args)" or
// "Class[label].Member=value"; the label is the slide name for slides and transitions,
// "<slide>/<shape>" for shapes, their animation settings and the effects animating them,
// "<slide>/<shape>#<n>" for a shape's n-th action setting, with "master" as the slide of
// master objects; the presentation, its show settings and the show window have no label.
// Reads are not logged. Examples: "Slide[Intro].Delete()",
// "AnimationSettings[Intro/Title].EntryEffect=257", "SlideShowTransition[Intro].AdvanceTime=3".
//
// Handles are new objects on every request, as across a real bridge: identity is
// IsSameObject, never pointer equality.
//
// The show: Run delivers SlideShowBegin; each ProcessEvents call then delivers the next event
// of the script (one per call): NextSlide for every shown slide (not hidden, inside the range),
// one NextBuild per animation step, End after the last. The show window's picture is a
// function of the shown slide and its steps (slidePicture), so a test can predict every
// frame and the changed rectangle of every step (buildRect). ProcessEvents called from inside
// a handler fails, as the contract forbids it.
class FakeOffice
{
public:
    FakeOffice();
    ~FakeOffice();
    FakeOffice(const FakeOffice &) = delete;
    FakeOffice &operator=(const FakeOffice &) = delete;

    // --- script ---
    void addPresentation(const QString &path, const FakeDeck &deck);
    void setVersion(const QString &version);           // kVersionNewer by default
    void setBuild(const QString &build);               // "1000" by default
    void setOpenPresentations(int count);              // Presentations.Count before any Open
    void setScreen(const QSize &size, int logPixels = 96);  // 1280 x 1024 at 96 by default

    // --- failures ---
    // Creating the application fails (AutomationError::StartFailed).
    void setStartFails(bool fails);
    // Calls of `member` fail with AutomationError after `skip` calls that succeed. `member` is
    // "Class.Method" (every object of the class) or "Class[label].Method" (one object), with
    // the C++ method name: "AnimationSettings.EntryEffect" fails the read,
    // "AnimationSettings.SetEntryEffect" the write. SlideShowWindow.GrabClientArea fails with
    // a null image and SlideShowWindow.BringToFront with false, as those calls report it.
    void failCall(const QString &member, int skip = 0);
    void clearFailures();
    // The program dies (or the show stalls) once `events` events have been delivered by
    // ProcessEvents: the next ProcessEvents throws ApplicationLostError and so does every call
    // after it. 0: the show never shows its first slide.
    void loseAfterEvents(int events);
    // The show is ended early (as by its user) once `events` events have been delivered: the
    // next event is SlideShowEnd.
    void endShowAfterEvents(int events);
    // The show window is not on the screen: BringToFront false, GrabClientArea null.
    void setShowWindowMissing(bool missing);

    // --- what happened ---
    QStringList calls() const;
    void clearCalls();
    // Events delivered so far: "SlideShowBegin", "SlideShowNextSlide <slide name>",
    // "SlideShowNextBuild <slide name> <step>", "SlideShowEnd".
    QStringList events() const;
    int applicationsCreated() const;
    bool quitCalled() const;
    bool showRunning() const;
    // The last working copy opened, in its current state. An empty deck before any Open.
    FakeDeck workingCopy() const;
    // Window placement set by the caller, in points: left, top, width, height.
    QRectF showWindowPoints() const;

    // --- pictures ---
    // The show window's picture of slide `slideId` after `steps` steps (silent steps draw
    // nothing), scaled to `size`. Slide.Export writes the picture with every step done.
    static QImage slidePicture(int slideId, const QList<int> &drawnSteps, const QSize &size);
    // Where step `step` (1-based) draws in a picture of `size`.
    static QRect buildRect(int step, const QSize &size);

private:
    std::shared_ptr<FakeOfficeState> m_state;
    ApplicationFactory::Scoped m_backend;
};

} // namespace automation
