/*
 * Checks how CSlideConverter rewrites a deck before it is captured. Each test builds a FakeDeck in
 * memory, registers it with a FakeOffice, opens it by path and runs the passes. It then compares
 * two results: the records in m_slides, which keep what the deck asked for, and the office's
 * working copy, which holds what the show will play. PrepareTransitions runs before
 * PrepareAnimations, since it creates the slide records that the shape steps go into. Stored
 * settings are reset before each test.
 */
#include "capturefixture.h"
#include "captureresult.h"
#include "fakeoffice.h"
#include "slideconverter.h"
#include "testutils.h"

#include <QtTest>

using namespace automation;
using capturefixture::animatedShape;
using capturefixture::slide;

Q_DECLARE_METATYPE(ObjectModel)

namespace {

// The same path registers the deck with the fake office and opens it, so both calls have to use
// this constant.
const QString kDeck = QStringLiteral("/decks/talk.pptx");

// Returns a reference into the caller's list, so that list must outlive the result; the tests keep
// the deck in a named local for this.
const FakeShape &shapeNamed(const QList<FakeShape> &shapes, const QString &name)
{
    for (const FakeShape &shape : shapes) {
        if (shape.name == name)
            return shape;
    }
    // Static, because a reference to it is returned. A missing name gives a default shape to
    // compare with instead of ending the run.
    static const FakeShape none;
    return none;
}

// Keeps the order of the records, so one comparison checks both which shapes made a step and in
// what sequence.
QStringList recordNames(const CSlideInfo &info)
{
    QStringList names;
    for (qsizetype i = 0; i < info.shapes.size(); ++i)
        names << info.shapes.at(i).name;
    return names;
}

// A converter opened on `deck` and ready for its passes.
struct Opened
{
    // Members are built in this order and destroyed in reverse, so the clock, the folder and the
    // office exist before the converter and are still there when it is destroyed.
    testutils::FakeClock clock;
    testutils::Sandbox sandbox;
    FakeOffice office;
    CSlideConverter conv;

    Opened(const FakeDeck &deck, ObjectModel model = ObjectModel::Newer,
           const QString &version = QString::fromLatin1(kVersionNewer))
        : conv(model)
    {
        office.setVersion(version);
        office.addPresentation(kDeck, deck);
        // Version and deck must be in place before this line, as opening looks them up. If Init
        // fails, && skips the opening and ok stays false.
        ok = conv.Init(nullptr, sandbox.path(), "CONV", 0, 20, nullptr) && conv.OpenPresentation(kDeck);
    }
    // A constructor cannot fail the test itself, since QVERIFY would only return from the
    // constructor. Each test therefore checks ok before it uses the converter.
    bool ok = false;
};

} // namespace

class TestCaptureNormalise : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. Settings are stored outside
    // the process, so without the reset a limit or substitute written by one test would carry over
    // into the next.
    void init() { capturefixture::resetSettings(); }

    // Transitions the player cannot show become cuts; random ones are recorded as random
    // but shown as cuts; every slide advances by itself.
    void transitions()
    {
        FakeDeck deck;
        // One slide for each case: 1281 is kept, 3329 has no transition equivalent and becomes the
        // cut 257 in the record as well, 513 is random, and 0 means none and stays 0.
        deck.slides << slide("cover", 1281) << slide("shape-only", 3329) << slide("random", 513)
                    << slide("none", 0);
        Opened run(deck);
        QVERIFY(run.ok);
        run.conv.PrepareTransitions();
        QCOMPARE(run.conv.m_nResult, 0);
        // Codes are padded with spaces to nine characters, and the comparison includes the
        // padding.
        const QStringList codes{"COVR_LE  ", "CTIN     ", "RAND     ", "NONE     "};
        const QList<int> shown{1281, 257, 257, 0};
        const FakeDeck copy = run.office.workingCopy();
        QCOMPARE(run.conv.m_slides.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // Slide indexes count from 1, list positions from 0.
            QCOMPARE(run.conv.m_slides.at(i).slideIndex, i + 1);
            QCOMPARE(run.conv.m_slides.at(i).code, codes.at(i));
            QCOMPARE(copy.slides.at(i).transition, shown.at(i));
            QCOMPARE(copy.slides.at(i).advanceOnClick, kFalse);
            QCOMPARE(copy.slides.at(i).advanceOnTime, kTrue);
            QCOMPARE(copy.slides.at(i).advanceTime, 3.0);
        }
        // The record keeps the random number 513 although the working copy now shows 257; this is
        // the one place where the two deliberately differ.
        QCOMPARE(run.conv.m_slides.at(2).transition, 513);
    }

    void shapeRules()
    {
        FakeDeck deck;
        FakeShape masterTitle = animatedShape("title", 257, 1);
        masterTitle.type = kShapeTypePlaceholder;
        // Added out of order on purpose: band has order 1 and must come before logo with order 2,
        // so the sequence cannot come from the list itself.
        deck.masterShapes << animatedShape("logo", 257, 2) << animatedShape("band", 2817, 1)
                          << masterTitle;
        FakeSlide s = slide("s1");
        FakeShape sheet = animatedShape("sheet", 257, 1);
        // sheet and paint are both embedded objects, told apart by progId: the picture keeps its
        // animation and the spreadsheet loses it.
        sheet.type = kShapeTypeEmbeddedOle;
        sheet.progId = QStringLiteral("Calc.Sheet.1");
        FakeShape paint = animatedShape("paint", 1537, 2);
        paint.type = kShapeTypeEmbeddedOle;
        paint.progId = QStringLiteral("Paint.Picture");
        FakeShape movie = animatedShape("movie", 257, 3);
        movie.type = kShapeTypeMedia;
        movie.actions = {1, 2};
        FakeShape text = animatedShape("text", 1281, 1); // a transition-only number
        text.afterEffect = kAfterEffectHide;
        text.textUnitEffect = 2;
        text.textLevelEffect = 1;
        FakeShape spin = animatedShape("spin", 513, 4);
        FakeShape still;
        still.name = QStringLiteral("still");
        s.shapes << sheet << paint << movie << text << spin << still;
        deck.slides << s;

        Opened run(deck);
        QVERIFY(run.ok);
        run.conv.PrepareTransitions();
        run.conv.PrepareAnimations();
        QCOMPARE(run.conv.m_nResult, 0);

        // Master shapes first by their order, then slide shapes by theirs; placeholders,
        // other embedded objects and media make no step.
        const CSlideInfo &info = run.conv.m_slides.at(0);
        // Of the slide shapes, sheet and movie drop out, which leaves text (1), paint (2) and spin
        // (4). still is not animated and makes no step.
        QCOMPARE(recordNames(info), QStringList({"band", "logo", "text", "paint", "spin"}));
        QCOMPARE(info.shapes.at(0).order, 1);
        // The order of a slide shape is recorded 1000 higher, so text with order 1 becomes 1001
        // and sorts after the master shapes, whose orders stay as they are.
        QCOMPARE(info.shapes.at(2).order, 1001);
        // text carried a number valid only for transitions, so it is recorded as a cut. spin keeps
        // its random code in the record while the copy shows 257, the same split as for slides.
        QCOMPARE(info.shapes.at(2).code, QStringLiteral("CTIN     "));
        QCOMPARE(info.shapes.at(4).code, QStringLiteral("RAND     "));

        const FakeDeck copy = run.office.workingCopy();
        const QList<FakeShape> &shapes = copy.slides.at(0).shapes;
        QCOMPARE(shapeNamed(shapes, "sheet").animate, kFalse);
        QCOMPARE(shapeNamed(shapes, "paint").animate, kTrue);
        // Both actions are replaced by none rather than removed, so the list keeps its length of
        // two.
        QCOMPARE(shapeNamed(shapes, "movie").actions, QList<int>({kActionNone, kActionNone}));
        const FakeShape &t = shapeNamed(shapes, "text");
        QCOMPARE(t.entryEffect, 257);
        QCOMPARE(t.afterEffect, int(kAfterEffectHideOnNextClick));
        QCOMPARE(t.textUnitEffect, int(kTextUnitByParagraph));
        QCOMPARE(t.textLevelEffect, int(kTextLevelAllLevels));
        QCOMPARE(t.advanceMode, int(kAdvanceOnTime));
        QCOMPARE(t.advanceTime, 3.0);
        QCOMPARE(shapeNamed(shapes, "spin").entryEffect, 257);
        QCOMPARE(shapeNamed(copy.masterShapes, "logo").animationOrder, 2);
        // The master placeholder makes no step and is left alone, so it still advances on a click.
        QCOMPARE(shapeNamed(copy.masterShapes, "title").advanceMode, int(kAdvanceOnClick));
        // Newer timing: the slide waits 5 s more for each of its five recorded steps.
        QCOMPARE(copy.slides.at(0).advanceTime, 3.0 + 5 * 5);
    }

    void estimate_data()
    {
        QTest::addColumn<ObjectModel>("model");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("seconds");
        QTest::newRow("newer library, major 11") << ObjectModel::Newer << "11.0" << 5 + 3 + 3 + 3 + 3;
        // The last two terms belong to the two animated shapes: 5 seconds each from major 12, 3
        // seconds each otherwise. That gives 21 against 17, and the first two rows show that the
        // version decides it, not the model alone.
        QTest::newRow("newer library, major 12") << ObjectModel::Newer << "12.0" << 5 + 3 + 3 + 5 + 5;
        QTest::newRow("older library") << ObjectModel::Older << "9.0" << 5 + 3 + 3 + 3 + 3;
    }
    void estimate()
    {
        QFETCH(ObjectModel, model);
        QFETCH(QString, version);
        QFETCH(int, seconds);
        FakeDeck deck;
        FakeSlide second = slide("s2");
        second.shapes << animatedShape("a", 257, 1) << animatedShape("b", 257, 2);
        deck.slides << slide("s1") << second << slide("s3");
        Opened run(deck, model, version);
        QVERIFY(run.ok);
        run.conv.PrepareTransitions();
        run.conv.PrepareAnimations();
        QCOMPARE(run.conv.m_nEstimate, seconds);
    }

    void noShapesNoEstimate()
    {
        FakeDeck deck;
        deck.slides << slide("s1") << slide("s2");
        Opened run(deck);
        QVERIFY(run.ok);
        QVERIFY(run.conv.CheckAnimationCount());
        run.conv.PrepareTransitions();
        run.conv.PrepareAnimations();
        // Without any animated shape the estimate stays 0; the slides alone add nothing.
        QCOMPARE(run.conv.m_nEstimate, 0);
        QVERIFY(run.conv.m_slides.at(0).shapes.isEmpty());
    }

    void animationLimit_data()
    {
        QTest::addColumn<int>("animated");
        QTest::addColumn<int>("result");
        QTest::newRow("exactly the limit") << 3 << 0;
        QTest::newRow("one more") << 4 << 113;
    }
    void animationLimit()
    {
        QFETCH(int, animated);
        QFETCH(int, result);
        // The limit is inclusive: 3 animated shapes pass and 4 give result 113.
        CCapSettings::WriteCapSetting(CCapSettings::kNumOfMaxAnimation, 3);
        FakeDeck deck;
        // One master placeholder counts here; a media shape never does.
        FakeShape placeholder = animatedShape("title", 257, 1);
        placeholder.type = kShapeTypePlaceholder;
        deck.masterShapes << placeholder;
        FakeSlide s = slide("s1");
        FakeShape movie = animatedShape("movie", 257, 9);
        movie.type = kShapeTypeMedia;
        s.shapes << movie;
        // Starts at 1 because the master placeholder already counts as one. For 4 animated shapes
        // the loop adds a1 to a3, and the movie beside them must not raise the total.
        for (int i = 1; i < animated; ++i)
            s.shapes << animatedShape(QStringLiteral("a%1").arg(i), 257, i);
        deck.slides << slide("s0") << s;
        Opened run(deck);
        QVERIFY(run.ok);
        QCOMPARE(run.conv.CheckAnimationCount(), result == 0);
        QCOMPARE(run.conv.m_nResult, result);
        // The %d of the message template is filled with the configured limit, not with the number
        // of shapes found.
        if (result)
            QVERIFY(run.conv.GetErrorText().contains(QStringLiteral("più del 3 è stato")));
    }

    // Exit effects and effect types the player cannot draw become the substitute; a shape
    // keeps only its first effect; effects of embedded non-pictures go.
    void timelineEffects()
    {
        CCapSettings::WriteCapSetting(CCapSettings::kSubstituteAnimation, 2817); // wipe left
        FakeDeck deck;
        FakeSlide s = slide("s1");
        FakeShape sheet = animatedShape("sheet", 257, 5);
        sheet.type = kShapeTypeEmbeddedOle;
        sheet.progId = QStringLiteral("Calc.Sheet.1");
        s.shapes << animatedShape("a", 257, 1) << animatedShape("b", 257, 2)
                 << animatedShape("c", 257, 3) << sheet;
        s.effects << FakeEffect{"a", 1, kTrue, 0}    // exit
                  << FakeEffect{"b", 6, kFalse, 0}   // unsupported type
                  << FakeEffect{"c", 2, kFalse, 0}   // kept
                  << FakeEffect{"c", 3, kFalse, 0}   // second effect of c
                  << FakeEffect{"sheet", 9, kFalse, 0};
        deck.slides << s;
        Opened run(deck);
        QVERIFY(run.ok);
        run.conv.RemoveIncompatibleEffects();
        QCOMPARE(run.conv.m_nResult, 0);
        QList<FakeEffect> effects = run.office.workingCopy().slides.at(0).effects;
        // Five effects become four. Those of a and b are replaced in place, c loses its second
        // one, and the one on sheet is still there, because this pass leaves embedded objects to
        // PrepareAnimations.
        QCOMPARE(effects.size(), 4);
        QCOMPARE(effects.at(0).shape, QStringLiteral("a"));
        QCOMPARE(effects.at(0).effectType, 22);
        QCOMPARE(effects.at(0).direction, 2);
        QCOMPARE(effects.at(1).effectType, 22);
        QCOMPARE(effects.at(2).shape, QStringLiteral("c"));
        QCOMPARE(effects.at(2).effectType, 2);
        QCOMPARE(effects.at(3).shape, QStringLiteral("sheet"));

        run.conv.PrepareTransitions();
        run.conv.PrepareAnimations();
        // The list above is a copy taken earlier, so it has to be fetched again to see that the
        // effect on sheet is gone.
        effects = run.office.workingCopy().slides.at(0).effects;
        QCOMPARE(effects.size(), 3);
        for (const FakeEffect &e : effects)
            QVERIFY(e.shape != QLatin1String("sheet"));
    }

    // The older model has no timeline: nothing is asked of it, and its masters are reached
    // through Slide.Master.
    void olderModelSkipsTheTimeline()
    {
        FakeDeck deck;
        FakeSlide s = slide("s1");
        s.shapes << animatedShape("a", 257, 1);
        // Type 6 is one that the newer model replaces, as for shape b above, so finding it
        // unchanged proves that the timeline was left alone.
        s.effects << FakeEffect{"a", 6, kFalse, 0};
        deck.slides << s;
        deck.masterShapes << animatedShape("logo", 1537, 1);
        Opened run(deck, ObjectModel::Older, QString::fromLatin1(kVersionOlder));
        QVERIFY(run.ok);
        // Runs the whole sequence in one call, so the check also covers which passes RunCapture
        // picks for the older model.
        run.conv.RunCapture(0, QSize(1024, 768));
        QCOMPARE(run.conv.m_nResult, 0);
        QCOMPARE(run.office.workingCopy().slides.at(0).effects.at(0).effectType, 6);
        QCOMPARE(recordNames(run.conv.m_slides.at(0)), QStringList({"logo", "a"}));
        // Two steps are recorded, yet the slide keeps its 3 seconds; the newer timing would make
        // it 3 + 2 x 5 = 13.
        QCOMPARE(run.office.workingCopy().slides.at(0).advanceTime, 3.0);
    }

    void cancelStopsAPass()
    {
        capturefixture::ScriptedProgress progress;
        // The script answers true at the third check only, so the number depends on the deck
        // having two slides and on one check per slide while opening. A slide or a check added
        // before the transitions moves the point of cancelling.
        progress.cancelAtCheck = 3; // hidden-slide pass: 2 checks; transitions: the first
        testutils::FakeClock clock;
        FakeOffice office;
        FakeDeck deck;
        deck.slides << slide("s1", 1281) << slide("s2", 1281);
        office.addPresentation(kDeck, deck);
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, "/out", "CONV", 0, 20, &progress));
        QVERIFY(conv.OpenPresentation(kDeck));
        conv.PrepareTransitions();
        QCOMPARE(conv.m_nResult, int(CAPRESULT_CANCELLED));
        // The record of the first slide was made before the cancel was noticed, and the second
        // slide was never reached.
        QCOMPARE(conv.m_slides.size(), 1);
    }
};

QVX_TEST_MAIN(TestCaptureNormalise)
#include "tst_capturenormalise.moc"
