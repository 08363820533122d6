// The order and content of the show events, and the failures a capture must survive, as the
// scripted program plays them. A real backend is held to the same order.

#include "fakeoffice.h"
#include "testutils.h"

#include <QtTest>

using namespace automation;

namespace {

// Records what a capture would see, read back through the object model in each handler.
class RecordingSink : public ApplicationEvents
{
public:
    // Holds one entry per event heard, in arrival order. The number is the slide's position, not
    // the step's, so two builds on slide 1 give "build 1" twice.
    QStringList log;
    QList<QImage> frames;                // one per NextSlide / NextBuild
    QSize grabSize{160, 120};
    // Set only by SlideShowEnd. The pumping loops in the tests run until it turns true.
    bool ended = false;

    void SlideShowBegin(const SlideShowWindowPtr &window) override
    {
        // QVERIFY returns from this handler only, not from the running test. A null window also
        // leaves "begin" out of the log.
        QVERIFY(window);
        log << QStringLiteral("begin");
    }
    void SlideShowNextSlide(const SlideShowWindowPtr &window) override
    {
        // The index is read through the window's view while the handler runs, so the entry shows
        // what the object model reports at that moment.
        log << QStringLiteral("slide %1").arg(window->View()->Slide()->SlideIndex());
        // Slides and builds append to the same list. "begin" and "end" add no frame, so frame 0
        // belongs to the second log entry.
        frames << window->GrabClientArea(grabSize.width(), grabSize.height());
    }
    void SlideShowNextBuild(const SlideShowWindowPtr &window) override
    {
        log << QStringLiteral("build %1").arg(window->View()->Slide()->SlideIndex());
        frames << window->GrabClientArea(grabSize.width(), grabSize.height());
    }
    void SlideShowEnd(const PresentationPtr &presentation) override
    {
        QVERIFY(presentation);
        log << QStringLiteral("end");
        ended = true;
    }
};

// The animate flag is what earns a shape its own build event. The type matters for master shapes,
// where an animated placeholder adds no build.
FakeShape animatedShape(const QString &name, int type = 1)
{
    FakeShape shape;
    shape.name = name;
    shape.type = type;
    shape.animate = kTrue;
    shape.entryEffect = kEffectWipeFirst;
    return shape;
}

// The title stays unanimated, so the number of builds equals animatedShapes: slideWith("A", 2)
// holds "A title", "A item 1" and "A item 2" and plays two steps. With 0 the slide raises just its
// slide event.
FakeSlide slideWith(const QString &name, int animatedShapes)
{
    FakeSlide slide;
    slide.name = name;
    slide.transition = kEffectDissolve;
    FakeShape title;
    title.name = name + QStringLiteral(" title");
    slide.shapes << title;
    for (int i = 1; i <= animatedShapes; ++i)
        slide.shapes << animatedShape(QStringLiteral("%1 item %2").arg(name).arg(i));
    return slide;
}

const QString kDeckPath = QStringLiteral("/decks/talk.pptx");

// Finds the deck only if the test has already registered it under kDeckPath with addPresentation.
PresentationPtr openDeck(const ApplicationPtr &application)
{
    return application->Presentations()->Open(kDeckPath, kFalse, kTrue, kFalse);
}

} // namespace

// Each show test follows one path: register a FakeDeck with FakeOffice, create the application
// through the factory, advise a sink, run the show, then pump ProcessEvents until the sink has
// seen the end. The events themselves reach the sink from Run and from those pumps.
class TestDoubleShow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with eventOrder by the _data suffix and runs eventOrder once for each
    // row.
    void eventOrder_data();
    void eventOrder();
    void framesShowEachStep();
    void unadvisedSinkHearsNothing();
    void pumpingFromAHandlerIsRefused();
    void programLostMidShow_data();
    void programLostMidShow();
    void showEndedEarly();
    void failuresBeforeTheShow();
    void olderObjectModelHasNoTimeline();
    void deletedSlidesRenumberAndIdentityHolds();
    void exportWritesTheFinalState();
};

void TestDoubleShow::eventOrder_data()
{
    QTest::addColumn<FakeDeck>("deck");
    QTest::addColumn<QStringList>("expected");

    FakeDeck plain;
    // Two, zero and one builds make 1 + 3 + 1 + 2 + 1 = 8 log entries, counting begin and end.
    plain.slides << slideWith("A", 2) << slideWith("B", 0) << slideWith("C", 1);
    QTest::newRow("builds follow their slide, end after the last")
        << plain
        << QStringList{"begin", "slide 1", "build 1", "build 1", "slide 2", "slide 3", "build 3", "end"};

    // Works on a copy, because plain is used again for the range row. Hiding B drops "slide 2",
    // but C is still reported as slide 3: hidden slides keep their place in the numbering.
    FakeDeck hidden = plain;
    hidden.slides[1].hidden = kTrue;
    QTest::newRow("hidden slide is not shown")
        << hidden << QStringList{"begin", "slide 1", "build 1", "build 1", "slide 3", "build 3", "end"};

    FakeDeck range = plain;
    range.rangeType = kRangeSlideRange;
    // Both bounds count from 1 and are included, so 2 to 3 shows B and C under their deck numbers,
    // without renumbering from 1.
    range.startingSlide = 2;
    range.endingSlide = 3;
    QTest::newRow("only the slide range is shown")
        << range << QStringList{"begin", "slide 2", "slide 3", "build 3", "end"};

    FakeDeck master;
    master.slides << slideWith("A", 1) << slideWith("B", 0);
    // The logo adds one build to each slide: A has its own item plus the logo, two builds, and B
    // has the logo alone, one build. The date is animated too, but its placeholder type keeps it
    // out.
    master.masterShapes << animatedShape("logo") << animatedShape("date", kShapeTypePlaceholder);
    QTest::newRow("animated master shape plays on every slide, placeholders do not")
        << master << QStringList{"begin", "slide 1", "build 1", "build 1", "slide 2", "build 2", "end"};

    FakeDeck silent;
    silent.slides << slideWith("A", 3);
    // Step numbers count from 1, so this silences the middle one of three. The log cannot show
    // that nothing was drawn; framesShowEachStep checks the pixels.
    silent.slides[0].silentBuilds = {2};
    QTest::newRow("a step that draws nothing is still raised")
        << silent << QStringList{"begin", "slide 1", "build 1", "build 1", "build 1", "end"};

    QTest::newRow("no slides: begin and end") << FakeDeck() << QStringList{"begin", "end"};
}

void TestDoubleShow::eventOrder()
{
    QFETCH(FakeDeck, deck);
    QFETCH(QStringList, expected);

    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    const ApplicationPtr application = ApplicationFactory::Create();
    RecordingSink sink;
    // Must come before Run, which raises "begin" before it returns. A sink advised later would
    // miss it.
    const int cookie = application->Advise(&sink);
    const PresentationPtr presentation = openDeck(application);

    presentation->SlideShowSettings()->Run();
    QCOMPARE(sink.log, QStringList{"begin"});   // before Run returned, nothing else yet

    // The limit turns a show that fails to end into a failed comparison below instead of a hang.
    // The longest row needs seven events after "begin".
    for (int i = 0; i < 100 && !sink.ended; ++i)
        application->ProcessEvents(100);
    QCOMPARE(sink.log, expected);
    QVERIFY(!office.showRunning());

    // Once the show is over, pumping is harmless and raises nothing.
    application->ProcessEvents(100);
    QCOMPARE(sink.log, expected);
    application->Unadvise(cookie);
}

void TestDoubleShow::framesShowEachStep()
{
    FakeDeck deck;
    deck.slides << slideWith("A", 3) << slideWith("B", 0);
    deck.slides[0].silentBuilds = {2};
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    const ApplicationPtr application = ApplicationFactory::Create();
    RecordingSink sink;
    application->Advise(&sink);
    openDeck(application)->SlideShowSettings()->Run();
    while (!sink.ended)
        application->ProcessEvents(100);

    // slide A, its three steps, slide B
    QCOMPARE(sink.frames.size(), 5);
    // Sizes are checked first because changedRect reads both images with the coordinates of the
    // second. as_const keeps the loop from detaching the list.
    for (const QImage &frame : std::as_const(sink.frames))
        QCOMPARE(frame.size(), sink.grabSize);

    // Returns the bounding box of the differing pixels, so unchanged pixels inside it go
    // unnoticed. Differences at (2,3) and (5,4) give QRect(2, 3, 4, 2); identical images give a
    // null QRect.
    auto changedRect = [](const QImage &before, const QImage &after) {
        QRect changed;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        return changed;
    };
    // Frame 0 is slide A before any step, frames 1 to 3 follow its steps, and frame 4 is slide B.
    // A silent step still uses up its number, so the last step is compared with rectangle 3, not
    // 2.
    QCOMPARE(changedRect(sink.frames[0], sink.frames[1]), FakeOffice::buildRect(1, sink.grabSize));
    QCOMPARE(changedRect(sink.frames[1], sink.frames[2]), QRect());    // the silent step
    QCOMPARE(changedRect(sink.frames[2], sink.frames[3]), FakeOffice::buildRect(3, sink.grabSize));
    // A new slide replaces the whole picture.
    QCOMPARE(changedRect(sink.frames[3], sink.frames[4]), QRect(QPoint(0, 0), sink.grabSize));
}

void TestDoubleShow::unadvisedSinkHearsNothing()
{
    FakeDeck deck;
    deck.slides << slideWith("A", 1);
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    const ApplicationPtr application = ApplicationFactory::Create();
    RecordingSink gone;
    // Proves that the show really played. Without a second listener, an empty log in the first
    // would also pass if no events were raised at all.
    RecordingSink staying;
    // Advise returns the cookie that Unadvise takes, so this subscription is over before the show
    // starts.
    application->Unadvise(application->Advise(&gone));
    application->Advise(&staying);

    openDeck(application)->SlideShowSettings()->Run();
    while (!staying.ended)
        application->ProcessEvents(100);
    QVERIFY(gone.log.isEmpty());
    // Begin, slide 1, build 1 and end.
    QCOMPARE(staying.log.size(), 4);
}

void TestDoubleShow::pumpingFromAHandlerIsRefused()
{
    // The show stands still while a handler runs; a handler that pumps is a capture bug.
    class PumpingSink : public RecordingSink
    {
    public:
        ApplicationPtr application;
        bool refused = false;
        void SlideShowNextSlide(const SlideShowWindowPtr &window) override
        {
            // The base handler runs first, so the slide is logged and grabbed before the pump
            // throws.
            RecordingSink::SlideShowNextSlide(window);
            try {
                application->ProcessEvents(100);
            } catch (const AutomationError &) {
                // Caught here so that the error does not travel out through the outer
                // ProcessEvents call that is delivering this event.
                refused = true;
            }
        }
    };

    FakeDeck deck;
    deck.slides << slideWith("A", 1);
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    PumpingSink sink;
    sink.application = ApplicationFactory::Create();
    sink.application->Advise(&sink);
    openDeck(sink.application)->SlideShowSettings()->Run();
    while (!sink.ended)
        sink.application->ProcessEvents(100);
    QVERIFY(sink.refused);
    // The refusal must not disturb the show: the remaining build and the end still arrive, once
    // each.
    QCOMPARE(sink.log, (QStringList{"begin", "slide 1", "build 1", "end"}));
}

// The count leaves out "begin", which Run raises: 0 still logs it, and 2 lets slide 1 and its
// first build through before the loss.
void TestDoubleShow::programLostMidShow_data()
{
    QTest::addColumn<int>("eventsBeforeLoss");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("never shows the first slide") << 0 << QStringList{"begin"};
    QTest::newRow("dies after a step") << 2 << QStringList{"begin", "slide 1", "build 1"};
}

void TestDoubleShow::programLostMidShow()
{
    QFETCH(int, eventsBeforeLoss);
    QFETCH(QStringList, expected);

    FakeDeck deck;
    deck.slides << slideWith("A", 2) << slideWith("B", 0);
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    office.loseAfterEvents(eventsBeforeLoss);
    const ApplicationPtr application = ApplicationFactory::Create();
    RecordingSink sink;
    application->Advise(&sink);
    const PresentationPtr presentation = openDeck(application);
    presentation->SlideShowSettings()->Run();

    bool lost = false;
    // Stops on the loss, on a normal end, or after 100 pumps. In the last two cases lost stays
    // false and the check below fails.
    for (int i = 0; i < 100 && !sink.ended && !lost; ++i) {
        try {
            application->ProcessEvents(100);
        } catch (const ApplicationLostError &) {
            lost = true;
        }
    }
    QVERIFY(lost);
    QCOMPARE(sink.log, expected);
    // A lost program answers nothing any more, and says so without hanging.
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, presentation->Slides()->Count());
    // The loss is lasting: a later pump throws again rather than returning quietly as it does when
    // no show is running.
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, application->ProcessEvents(100));
}

void TestDoubleShow::showEndedEarly()
{
    FakeDeck deck;
    deck.slides << slideWith("A", 1) << slideWith("B", 0);
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    // Counted without "begin", so slide 1 gets through while its build and slide 2 are dropped.
    // Unlike a lost program, a show cut short still delivers its end event, which the loop below
    // relies on.
    office.endShowAfterEvents(1);
    const ApplicationPtr application = ApplicationFactory::Create();
    RecordingSink sink;
    application->Advise(&sink);
    openDeck(application)->SlideShowSettings()->Run();
    while (!sink.ended)
        application->ProcessEvents(100);
    QCOMPARE(sink.log, (QStringList{"begin", "slide 1", "end"}));
}

void TestDoubleShow::failuresBeforeTheShow()
{
    {
        // An empty creator leaves the factory with nothing to call. The enclosing block ends this
        // object's life before FakeOffice is constructed below.
        ApplicationFactory::Scoped none{ApplicationFactory::Creator()};
        try {
            ApplicationFactory::Create();
            QFAIL("created an application without a backend");
        } catch (const AutomationError &e) {
            // The code is compared as well as the type, since other failures, such as a missing
            // file, also arrive as AutomationError.
            QCOMPARE(e.code(), AutomationError::StartFailed);
        }
    }

    FakeDeck deck;
    deck.slides << slideWith("A", 0);
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);

    office.setStartFails(true);
    QVERIFY_THROWS_EXCEPTION(AutomationError, ApplicationFactory::Create());
    // Switched back so that the Create call below succeeds.
    office.setStartFails(false);

    const ApplicationPtr application = ApplicationFactory::Create();
    try {
        // This path was not registered with addPresentation, so the fake has no deck for it.
        application->Presentations()->Open(QStringLiteral("/decks/missing.pptx"), kFalse, kTrue, kFalse);
        QFAIL("opened a file that is not there");
    } catch (const AutomationError &e) {
        QCOMPARE(e.code(), AutomationError::OpenFailed);
    }

    RecordingSink sink;
    application->Advise(&sink);
    const PresentationPtr presentation = openDeck(application);
    // Set before Run, so that the call itself throws. The empty log then shows that a failed start
    // raises not even "begin".
    office.failCall(QStringLiteral("SlideShowSettings.Run"));
    QVERIFY_THROWS_EXCEPTION(AutomationError, presentation->SlideShowSettings()->Run());
    QVERIFY(sink.log.isEmpty());
    application->ProcessEvents(100);            // no show: returns at once
    QVERIFY(sink.log.isEmpty());

    // A failure aimed at one object leaves its neighbours alone; skip lets calls through first.
    office.failCall(QStringLiteral("SlideShowTransition[A].EntryEffect"), 1);
    const SlideShowTransitionPtr transition = presentation->Slides()->Item(1)->SlideShowTransition();
    QCOMPARE(transition->EntryEffect(), kEffectDissolve);
    QVERIFY_THROWS_EXCEPTION(AutomationError, transition->EntryEffect());
    QCOMPARE(transition->Hidden(), kFalse);
}

void TestDoubleShow::olderObjectModelHasNoTimeline()
{
    FakeDeck deck;
    deck.slides << slideWith("A", 1);
    deck.masterShapes << animatedShape("logo");
    FakeOffice office;
    office.setVersion(QString::fromLatin1(kVersionOlder));
    office.addPresentation(kDeckPath, deck);
    const ApplicationPtr application = ApplicationFactory::Create();
    QCOMPARE(application->Version(), QString::fromLatin1(kVersionOlder));
    const SlidePtr slide = openDeck(application)->Slides()->Item(1);

    // Each lambda has its own type, so they are wrapped in std::function to share one initializer
    // list. Every call is tried separately and must fail by itself.
    for (auto call : {std::function<void()>([&] { slide->Design(); }),
                      std::function<void()>([&] { slide->TimeLine(); }),
                      std::function<void()>([&] { slide->Master()->TimeLine(); })}) {
        try {
            call();
            QFAIL("a timeline member answered in the older object model");
        } catch (const AutomationError &e) {
            QCOMPARE(e.code(), AutomationError::MemberNotFound);
        }
    }
    // The master and its shapes stay readable in the older model; it is the timeline and design
    // members that are absent.
    QCOMPARE(slide->Master()->Shapes()->Item(1)->Name(), QStringLiteral("logo"));
}

void TestDoubleShow::deletedSlidesRenumberAndIdentityHolds()
{
    FakeDeck deck;
    deck.slides << slideWith("A", 0) << slideWith("B", 2) << slideWith("C", 0);
    // Both effects target the same shape and differ in their second value, so a search by shape
    // has two candidates and must settle on the first.
    FakeEffect first{QStringLiteral("B item 1"), 3, kFalse, 0};
    FakeEffect second{QStringLiteral("B item 1"), 9, kFalse, 0};
    deck.slides[1].effects << first << second;
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    const ApplicationPtr application = ApplicationFactory::Create();
    const SlidesPtr slides = openDeck(application)->Slides();

    const SlidePtr a = slides->Item(1);
    // The IDs are taken before the deletion, because the handle to A stops answering afterwards.
    const int idOfA = a->SlideID();
    const int idOfC = slides->Item(3)->SlideID();
    a->Delete();
    QCOMPARE(slides->Count(), 2);
    // C has moved from position 3 to 2, yet its ID still finds it. Code that must survive
    // deletions should hold the ID, not the index.
    QCOMPARE(slides->FindBySlideID(idOfC)->SlideIndex(), 2);
    QVERIFY_THROWS_EXCEPTION(AutomationError, a->Name());
    QVERIFY_THROWS_EXCEPTION(AutomationError, slides->FindBySlideID(idOfA));

    // Handles are new objects on every request; identity is the object behind them.
    const SlidePtr b = slides->Item(1);
    // Comparing the pointers says nothing about identity, even for the same slide; SameObject is
    // the test to use.
    QVERIFY(b != slides->Item(1));
    QVERIFY(SameObject(b, slides->Item(1)));
    QVERIFY(!SameObject(b, slides->Item(2)));
    const SequencePtr sequence = b->TimeLine()->MainSequence();
    // The shape comes from the second effect, but the search returns the first effect on that
    // shape.
    const EffectPtr found = sequence->FindFirstAnimationFor(sequence->Item(2)->Shape());
    QVERIFY(SameObject(found, sequence->Item(1)));
    QVERIFY(!SameObject(found, sequence->Item(2)));

    // Removing the later effect leaves the first at position 1, so the next line still edits the
    // intended one.
    sequence->Item(2)->Delete();
    sequence->Item(1)->EffectParameters()->SetDirection(4);
    // Taken after the edits and read directly from the fake, so it checks that changes made
    // through handles reached the open presentation. B is now at index 0 because A is gone.
    const FakeDeck copy = office.workingCopy();
    QCOMPARE(copy.slides.size(), 2);
    QCOMPARE(copy.slides[0].name, QStringLiteral("B"));
    QCOMPARE(copy.slides[0].effects.size(), 1);
    QCOMPARE(copy.slides[0].effects[0].direction, 4);
    QVERIFY(office.calls().contains(QStringLiteral("Slide[A].Delete()")));

    // The file itself is untouched: opening it again gives all three slides.
    QCOMPARE(openDeck(application)->Slides()->Count(), 3);
}

void TestDoubleShow::exportWritesTheFinalState()
{
    testutils::Sandbox sandbox;
    FakeDeck deck;
    deck.slides << slideWith("A", 2);
    FakeOffice office;
    office.addPresentation(kDeckPath, deck);
    const ApplicationPtr application = ApplicationFactory::Create();
    const SlidePtr slide = openDeck(application)->Slides()->Item(1);

    const QString path = sandbox.filePath(QStringLiteral("SLIDE001.BMP"));
    slide->Export(path, QString::fromLatin1(kExportFilterBmp), 160, 90);
    // A file that is missing or unreadable gives a null image of size 0 x 0, which the size check
    // catches.
    QImage written(path, "BMP");
    QCOMPARE(written.size(), QSize(160, 90));
    // QImage equality also compares the pixel format, so the loaded file is converted first. The
    // expected picture has steps 1 and 2 both played: an export shows the slide after its last
    // build, with no show running.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
             FakeOffice::slidePicture(slide->SlideID(), {1, 2}, QSize(160, 90)));

    // The parent folder does not exist. Export must report that as an error rather than return as
    // if the file had been written.
    QVERIFY_THROWS_EXCEPTION(AutomationError,
                             slide->Export(sandbox.filePath(QStringLiteral("no/such/folder/x.bmp")),
                                           QString::fromLatin1(kExportFilterBmp), 160, 90));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class definition.
QVX_TEST_MAIN(TestDoubleShow)
#include "tst_doubleshow.moc"
