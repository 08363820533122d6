// The LibreOffice backend against real presentations: decks the office itself converts from
// a small generated one, and the shared corpus. One office serves most cases.

#include "automation.h"
#include "effecttable.h"
#include "libreofficebackend.h"
#include "lodeckfixture.h"
#include "testutils.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

using namespace automation;

namespace {

class RecordingSink : public ApplicationEvents
{
public:
    QStringList log;
    QList<QImage> frames;
    QSize grabSize{640, 480};
    bool ended = false;
    Application *pumpInHandler = nullptr;   // must not move the show on

    void SlideShowBegin(const SlideShowWindowPtr &window) override
    {
        log << QStringLiteral("begin");
        // Place the show over the capture rectangle, as a capture does.
        const QSize screen = window->ScreenSize();
        const int left = (screen.width() - grabSize.width()) / 2, top = (screen.height() - grabSize.height()) / 2;
        window->SetLeft(left * 72.0 / window->LogPixelsX());
        window->SetTop(top * 72.0 / window->LogPixelsY());
        window->SetWidth(grabSize.width() * 72.0 / window->LogPixelsX());
        window->SetHeight(grabSize.height() * 72.0 / window->LogPixelsY());
        window->BringToFront();
    }
    void SlideShowNextSlide(const SlideShowWindowPtr &window) override
    {
        log << QStringLiteral("slide %1").arg(window->View()->Slide()->SlideIndex());
        frames << window->GrabClientArea(grabSize.width(), grabSize.height());
    }
    void SlideShowNextBuild(const SlideShowWindowPtr &window) override
    {
        log << QStringLiteral("build %1").arg(window->View()->Slide()->SlideIndex());
        frames << window->GrabClientArea(grabSize.width(), grabSize.height());
        if (pumpInHandler)
            pumpInHandler->ProcessEvents(200);
    }
    void SlideShowEnd(const PresentationPtr &) override
    {
        log << QStringLiteral("end");
        ended = true;
    }
};

// Children and grandchildren of this process whose command is the office itself.
QList<qint64> officeProcesses()
{
    QList<qint64> result;
    const QList<testutils::ProcessEntry> table = testutils::processTable();
    for (const testutils::ProcessEntry &entry : table)
        if (entry.name.startsWith(QLatin1String("soffice")) && testutils::descendsFromThisProcess(entry.pid, table))
            result << entry.pid;
    return result;
}

QList<qint64> newOffices(const QList<qint64> &before)
{
    QList<qint64> result;
    for (qint64 pid : officeProcesses())
        if (!before.contains(pid))
            result << pid;
    return result;
}

// Whether every thread of `pid` has stopped. A stop signal is only queued when kill()
// returns: each thread stops once it next runs, and until the last has, the office may still
// take a call and answer it.
bool everyThreadStopped(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString &thread : threads) {
        QFile stat(QStringLiteral("%1/%2/stat").arg(tasks, thread));
        if (!stat.open(QIODevice::ReadOnly))
            continue;   // the thread ended
        const QByteArray line = stat.readAll();
        const qsizetype at = line.lastIndexOf(')') + 2;
        const char state = at > 1 && at < line.size() ? line.at(at) : '?';
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}

// The real clock, except that the wait after `holdNext()` lasts `ms` longer: the caller of a
// call comes back late, as on a busy machine.
class LateCallerClock : public SystemClock
{
public:
    LateCallerClock() : m_previous(Clock::instance()) { Clock::setInstance(this); }
    ~LateCallerClock() override
    {
        Clock::setInstance(nullptr);
        if (Clock::instance() != m_previous)
            Clock::setInstance(m_previous);
    }
    void holdNext(int ms) { m_hold = ms; }
    void wait(int ms) override { SystemClock::wait(ms + std::exchange(m_hold, 0)); }

private:
    Clock *m_previous;
    int m_hold = 0;
};

// The phases the backend reports on its timing channel ("first-slide 1234"), by name.
class TimingLog
{
public:
    TimingLog()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("qvx.office.timing.debug=true"));
        s_previous = qInstallMessageHandler(record);
    }
    ~TimingLog()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList phases()
    {
        QStringList names;
        for (const QString &line : std::as_const(s_lines))
            names << line.section(u' ', 0, 0);
        return names;
    }

private:
    // The backend reports its phases from the thread that drives it, this one.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "qvx.office.timing") == 0)
            s_lines << message;
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TestLoBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsWhatTheCaptureReads_data();
    void readsWhatTheCaptureReads();
    void deletesHiddenSlideAndExports();
    void slideRangeAfterImport();
    void embeddedPictureObjectsAreNamed_data();
    void embeddedPictureObjectsAreNamed();
    void transitionsRoundTrip();
    void shapeEffectsRoundTrip();
    void effectsWrittenTogetherKeepTheirSteps();
    void stepsStandWhileEffectsAreWritten();
    void timelineEditsEffects();
    void deletedEffectStaysDeleted();
    void deletedStepMovesTheLaterOnesUp();
    void showRaisesEveryStep_data();
    void showRaisesEveryStep();
    void olderObjectModel();
    void corpusDecks_data();
    void corpusDecks();
    void officeWarningLetsTheOpenGoOn();
    void deadOfficeFailsInsteadOfHanging();
    void officeDyingDuringShowEndsTheLoop();
    void stalledOfficeIsEndedAfterTheCallLimit();

private:
    PresentationPtr openDeck(const QString &format);

    testutils::RecordingMessageBoxes m_boxes;
    testutils::Sandbox m_sandbox;
    QMap<QString, QString> m_decks;
    ApplicationPtr m_app;
};

void TestLoBackend::initTestCase()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/soffice")))
        QSKIP("LibreOffice is not installed");
    const QString fodp = m_sandbox.write(QStringLiteral("deck.fodp"), lodeck::threeSlideDeck());
    m_decks[QStringLiteral("fodp")] = fodp;
    for (const QString &format : {QStringLiteral("pptx"), QStringLiteral("ppt")}) {
        QString error;
        const QString out = lodeck::convert(fodp, format, m_sandbox.path(), &error);
        QVERIFY2(!out.isEmpty(), qPrintable(error));
        m_decks[format] = out;
    }
    m_app = lo::createApplication();
    QVERIFY(m_app);
}

void TestLoBackend::cleanupTestCase()
{
    if (m_app)
        m_app->Quit();
    m_app.reset();
    QTRY_VERIFY_WITH_TIMEOUT(officeProcesses().isEmpty(), 10000);
}

PresentationPtr TestLoBackend::openDeck(const QString &format)
{
    return m_app->Presentations()->Open(m_decks.value(format), kFalse, kTrue, kFalse);
}

void TestLoBackend::readsWhatTheCaptureReads_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("pptx") << QStringLiteral("pptx");
    QTest::newRow("ppt") << QStringLiteral("ppt");
}

void TestLoBackend::readsWhatTheCaptureReads()
{
    QFETCH(QString, format);
    const QByteArray before = m_sandbox.read(QFileInfo(m_decks.value(format)).fileName());
    PresentationPtr presentation = openDeck(format);
    QCOMPARE(m_app->Version(), QString::fromLatin1(kVersionNewer));
    QVERIFY(m_app->Build().toInt() > 0);

    PageSetupPtr page = presentation->PageSetup();
    QCOMPARE(qRound(page->SlideWidth()), 720);
    QCOMPARE(qRound(page->SlideHeight()), 540);

    SlidesPtr slides = presentation->Slides();
    QCOMPARE(slides->Count(), 3);
    QCOMPARE(slides->Item(1)->SlideShowTransition()->Hidden(), kFalse);
    QCOMPARE(slides->Item(2)->SlideShowTransition()->Hidden(), kTrue);
    QCOMPARE(slides->Item(1)->SlideShowTransition()->EntryEffect(), kEffectWipeFirst + 2);   // from the left
    QCOMPARE(slides->Item(3)->SlideShowTransition()->EntryEffect(), kEffectDissolve);
    QCOMPARE(slides->Item(2)->SlideShowTransition()->EntryEffect(), kEffectNone);
    QCOMPARE(slides->Item(3)->SlideIndex(), 3);

    SlidePtr first = slides->Item(1);
    QVERIFY(SameObject(first->Parent(), presentation));
    ShapesPtr shapes = first->Shapes();
    QCOMPARE(shapes->Count(), 2);
    for (int i = 1; i <= 2; ++i) {
        AnimationSettingsPtr anim = shapes->Item(i)->AnimationSettings();
        QCOMPARE(anim->Animate(), kTrue);
        QCOMPARE(anim->EntryEffect(), kEffectMoveInFirst);   // fly in from the left
        QCOMPARE(anim->AnimationOrder(), i);
        QCOMPARE(anim->TextLevelEffect(), kTextLevelNone);
    }
    QVERIFY(!shapes->Item(1)->Name().isEmpty());
    QCOMPARE(slides->Item(2)->Shapes()->Item(1)->AnimationSettings()->Animate(), kFalse);
    QCOMPARE(slides->Item(3)->Shapes()->Item(1)->AnimationSettings()->EntryEffect(), kEffectCut);

    SequencePtr sequence = first->TimeLine()->MainSequence();
    QCOMPARE(sequence->Count(), 2);
    EffectPtr effect = sequence->Item(2);
    QVERIFY(SameObject(effect->Shape(), shapes->Item(2)));
    QVERIFY(SameObject(sequence->FindFirstAnimationFor(shapes->Item(2)), effect));
    QCOMPARE(effect->EffectType(), 2);   // fly
    QCOMPARE(effect->Exit(), kFalse);
    QVERIFY(first->Design()->SlideMaster()->Shapes()->Count() >= 0);
    QCOMPARE(first->Design()->SlideMaster()->TimeLine()->MainSequence()->Count(), 0);

    SlideShowSettingsPtr settings = presentation->SlideShowSettings();
    QCOMPARE(settings->RangeType(), kRangeAll);
    QCOMPARE(settings->StartingSlide(), 1);
    QCOMPARE(settings->EndingSlide(), 3);

    // The user's file is never written.
    QCOMPARE(m_sandbox.read(QFileInfo(m_decks.value(format)).fileName()), before);
}

void TestLoBackend::deletesHiddenSlideAndExports()
{
    PresentationPtr presentation = openDeck(QStringLiteral("pptx"));
    SlidesPtr slides = presentation->Slides();
    const int lastId = slides->Item(3)->SlideID();
    const int hiddenId = slides->Item(2)->SlideID();
    QVERIFY(lastId != hiddenId);
    slides->FindBySlideID(hiddenId)->Delete();
    QCOMPARE(slides->Count(), 2);
    SlidePtr last = slides->FindBySlideID(lastId);
    QCOMPARE(last->SlideIndex(), 2);
    QCOMPARE(last->SlideID(), lastId);
    QVERIFY_THROWS_EXCEPTION(AutomationError, slides->FindBySlideID(hiddenId));

    // The exporter stretches to the size asked for.
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= slides->Count(); ++i) {
        const QString file = m_sandbox.filePath(QStringLiteral("SLIDE%1.BMP").arg(i));
        slides->Item(i)->Export(file, QString::fromLatin1(kExportFilterBmp), 160, 90);
        QImage image(file);
        QCOMPARE(image.size(), QSize(160, 90));
    }
    // Exported in its final state: the flown-in shapes are there.
    QImage firstSlide(m_sandbox.filePath(QStringLiteral("SLIDE1.BMP")));
    QCOMPARE(QColor(firstSlide.pixel(25, 20)).red() > 150, true);
    qDebug("export of %d slides: %lld ms", slides->Count(), timer.elapsed());
}

// A .pptx whose show runs from slide 2 to slide 2 of 3. The office keeps the first slide of
// the range as the show's first page and has no last page at all: the end of the range is
// lost on import, so the show (and the capture) runs from slide 2 to the end.
void TestLoBackend::slideRangeAfterImport()
{
    const QString folder = m_sandbox.mkdir(QStringLiteral("range"));
    const QString deck = QDir(folder).filePath(QStringLiteral("range.pptx"));
    QVERIFY(QFile::copy(m_decks.value(QStringLiteral("pptx")), deck));
    QFile::setPermissions(deck, QFile::ReadOwner | QFile::WriteOwner);
    m_sandbox.write(QStringLiteral("range/ppt/presProps.xml"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<p:presentationPr xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:showPr useTimings="0"><p:sldRg st="2" end="2"/></p:showPr></p:presentationPr>
)");
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), deck, QStringLiteral("ppt/presProps.xml")});
    if (!zip.waitForFinished(30000) && zip.error() == QProcess::FailedToStart)
        QSKIP("zip is needed to write the show settings into the deck");
    QCOMPARE(zip.exitCode(), 0);

    PresentationPtr presentation = m_app->Presentations()->Open(deck, kFalse, kTrue, kFalse);
    SlideShowSettingsPtr settings = presentation->SlideShowSettings();
    QCOMPARE(settings->RangeType(), kRangeSlideRange);
    QCOMPARE(settings->StartingSlide(), 2);
    QCOMPARE(settings->EndingSlide(), 3);
    settings->SetRangeType(kRangeAll);
    QCOMPARE(settings->RangeType(), kRangeAll);
    QCOMPARE(settings->StartingSlide(), 1);
}

void TestLoBackend::embeddedPictureObjectsAreNamed_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("fodp") << QStringLiteral("fodp");
    QTest::newRow("pptx") << QStringLiteral("pptx");
    // No .ppt: the office writes no objects of other programs into one.
}

// An embedded picture of the system's paint program is named as the capture looks for it,
// so that it keeps its animation; an object of another kind keeps its class id.
void TestLoBackend::embeddedPictureObjectsAreNamed()
{
    QFETCH(QString, format);
    const QString fodp = m_sandbox.write(QStringLiteral("objects/objects.fodp"), lodeck::embeddedObjectDeck());
    QString deck = fodp;
    if (format != QLatin1String("fodp")) {
        QString error;
        deck = lodeck::convert(fodp, format, QFileInfo(fodp).path(), &error);
        QVERIFY2(!deck.isEmpty(), qPrintable(error));
    }
    PresentationPtr presentation = m_app->Presentations()->Open(deck, kFalse, kTrue, kFalse);
    ShapesPtr shapes = presentation->Slides()->Item(1)->Shapes();
    QCOMPARE(shapes->Count(), 2);
    QStringList names;
    for (int i = 1; i <= shapes->Count(); ++i) {
        ShapePtr shape = shapes->Item(i);
        QCOMPARE(shape->Type(), kShapeTypeEmbeddedOle);
        QCOMPARE(shape->AnimationSettings()->Animate(), kTrue);
        names << shape->OLEFormat()->ProgID().toUpper();
    }
    QCOMPARE(names.at(0), QStringLiteral("PAINT.PICTURE"));
    QVERIFY2(!names.at(1).contains(QLatin1String("PAINT.PICTURE")) && !names.at(1).contains(QLatin1String("PHOTOSHOP")),
             qPrintable(names.at(1)));
}

void TestLoBackend::transitionsRoundTrip()
{
    PresentationPtr presentation = openDeck(QStringLiteral("fodp"));
    SlideShowTransitionPtr transition = presentation->Slides()->Item(1)->SlideShowTransition();
    int count = 0;
    const lo::EffectRow *rows = lo::EffectTable::rows(&count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].transitionType < 0)
            continue;
        transition->SetEntryEffect(rows[i].number);
        const int expected = rows[i].number == kEffectCut ? kEffectNone : rows[i].number;
        QCOMPARE(transition->EntryEffect(), expected);
    }
    QVERIFY_THROWS_EXCEPTION(AutomationError, transition->SetEntryEffect(kEffectMoveInFirst));
}

void TestLoBackend::shapeEffectsRoundTrip()
{
    PresentationPtr presentation = openDeck(QStringLiteral("fodp"));
    SlidePtr slide = presentation->Slides()->Item(1);
    AnimationSettingsPtr anim = slide->Shapes()->Item(2)->AnimationSettings();
    int count = 0;
    const lo::EffectRow *rows = lo::EffectTable::rows(&count);
    for (int i = 0; i < count; ++i) {
        if (!rows[i].presetId)
            continue;
        anim->SetEntryEffect(rows[i].number);
        QCOMPARE(anim->EntryEffect(), lo::EffectTable::writtenAs(rows[i].number));
        // The shape keeps its step.
        QCOMPARE(anim->AnimationOrder(), 2);
        QCOMPARE(slide->TimeLine()->MainSequence()->Count(), 2);
    }
    anim->SetAnimate(kFalse);
    QCOMPARE(anim->Animate(), kFalse);
    QCOMPARE(slide->TimeLine()->MainSequence()->Count(), 1);
}

void TestLoBackend::effectsWrittenTogetherKeepTheirSteps()
{
    // Effects written to several shapes of a slide, with no question about the slide's steps
    // in between, reach the office's tree in one of its rewrites: each shape gets its own
    // and keeps its step, and the slide gains no step.
    PresentationPtr presentation = openDeck(QStringLiteral("pptx"));
    SlidePtr slide = presentation->Slides()->Item(1);
    ShapesPtr shapes = slide->Shapes();
    AnimationSettingsPtr first = shapes->Item(1)->AnimationSettings();
    AnimationSettingsPtr second = shapes->Item(2)->AnimationSettings();
    first->SetEntryEffect(kEffectWipeFirst);
    QCOMPARE(second->Animate(), kTrue);
    second->SetEntryEffect(kEffectWipeFirst + 2);
    QCOMPARE(first->AnimationOrder(), 1);
    QCOMPARE(second->AnimationOrder(), 2);
    QCOMPARE(first->EntryEffect(), lo::EffectTable::writtenAs(kEffectWipeFirst));
    QCOMPARE(second->EntryEffect(), lo::EffectTable::writtenAs(kEffectWipeFirst + 2));
    QCOMPARE(slide->TimeLine()->MainSequence()->Count(), 2);
}

void TestLoBackend::stepsStandWhileEffectsAreWritten()
{
    // The steps of the other shapes, asked while written effects wait for the office's
    // rewrite of the slide, are the steps that rewrite gives them.
    const QString fodp = m_sandbox.write(QStringLiteral("animated/animated.fodp"), lodeck::animatedDeck());
    PresentationPtr presentation = m_app->Presentations()->Open(fodp, kFalse, kTrue, kFalse);
    ShapesPtr shapes = presentation->Slides()->Item(1)->Shapes();   // A and B, then C, C again, then D
    const auto settings = [&](int shape) { return shapes->Item(shape)->AnimationSettings(); };
    settings(1)->SetEntryEffect(kEffectWipeFirst);
    QCOMPARE(settings(3)->AnimationOrder(), 2);
    QCOMPARE(settings(4)->AnimationOrder(), 4);
    settings(3)->SetEntryEffect(kEffectWipeFirst + 1);
    QCOMPARE(settings(4)->AnimationOrder(), 4);
    QCOMPARE(settings(2)->AnimationOrder(), 1);

    QCOMPARE(settings(1)->AnimationOrder(), 1);
    QCOMPARE(settings(3)->AnimationOrder(), 2);
    QCOMPARE(settings(4)->AnimationOrder(), 4);
    QCOMPARE(settings(1)->EntryEffect(), lo::EffectTable::writtenAs(kEffectWipeFirst));
    QCOMPARE(settings(3)->EntryEffect(), lo::EffectTable::writtenAs(kEffectWipeFirst + 1));
}

void TestLoBackend::timelineEditsEffects()
{
    PresentationPtr presentation = openDeck(QStringLiteral("pptx"));
    SlidePtr slide = presentation->Slides()->Item(1);
    SequencePtr sequence = slide->TimeLine()->MainSequence();
    EffectPtr effect = sequence->Item(1);
    effect->SetEffectType(22);   // wipe
    effect->EffectParameters()->SetDirection(4);
    QCOMPARE(effect->EffectType(), 22);
    QCOMPARE(slide->Shapes()->Item(1)->AnimationSettings()->EntryEffect(), kEffectWipeFirst + 2);
    sequence->Item(2)->Delete();
    QCOMPARE(sequence->Count(), 1);
    QCOMPARE(slide->Shapes()->Item(2)->AnimationSettings()->Animate(), kFalse);

    // The last slide's shape appears, then leaves: the exit cannot become an entrance of
    // its own, so it goes with its click, and the shape keeps its entrance.
    SlidePtr last = presentation->Slides()->Item(3);
    SequencePtr lastSequence = last->TimeLine()->MainSequence();
    QCOMPARE(lastSequence->Count(), 2);
    EffectPtr exit = lastSequence->Item(2);
    QCOMPARE(exit->Exit(), kTrue);
    QVERIFY(!SameObject(lastSequence->FindFirstAnimationFor(exit->Shape()), exit));
    exit->SetEffectType(1);
    QCOMPARE(lastSequence->Count(), 1);
    QCOMPARE(lastSequence->Item(1)->Exit(), kFalse);
    QCOMPARE(last->Shapes()->Item(1)->AnimationSettings()->EntryEffect(), kEffectCut);
}

void TestLoBackend::deletedEffectStaysDeleted()
{
    // The office's own model of a slide's animations follows a deletion only later, on its
    // loop; a write right after the deletion must not bring the deleted effect back.
    PresentationPtr presentation = openDeck(QStringLiteral("pptx"));
    SlidePtr slide = presentation->Slides()->Item(1);
    SequencePtr sequence = slide->TimeLine()->MainSequence();
    sequence->Item(2)->Delete();
    AnimationSettingsPtr red = slide->Shapes()->Item(1)->AnimationSettings();
    red->SetEntryEffect(kEffectWipeFirst);
    QCOMPARE(red->EntryEffect(), lo::EffectTable::writtenAs(kEffectWipeFirst));
    QCOMPARE(sequence->Count(), 1);
    QCOMPARE(slide->Shapes()->Item(2)->AnimationSettings()->Animate(), kFalse);
}

void TestLoBackend::deletedStepMovesTheLaterOnesUp()
{
    // Deleted effects stay in the office's tree until the show starts; the steps read in the
    // meantime are numbered as the show will play them: a step that lost all its effects is
    // gone, one that keeps an effect stays.
    const QString fodp = m_sandbox.write(QStringLiteral("animated/animated.fodp"), lodeck::animatedDeck());
    PresentationPtr presentation = m_app->Presentations()->Open(fodp, kFalse, kTrue, kFalse);
    SlidePtr slide = presentation->Slides()->Item(1);   // A and B, then C, C again, then D
    ShapesPtr shapes = slide->Shapes();
    SequencePtr sequence = slide->TimeLine()->MainSequence();
    const auto order = [&](int shape) { return shapes->Item(shape)->AnimationSettings()->AnimationOrder(); };
    QCOMPARE(sequence->Count(), 5);
    QCOMPARE(order(3), 2);
    QCOMPARE(order(4), 4);

    sequence->FindFirstAnimationFor(shapes->Item(2))->Delete();   // B: A keeps the first step
    QCOMPARE(sequence->Count(), 4);
    QCOMPARE(order(1), 1);
    QCOMPARE(order(3), 2);
    QCOMPARE(order(4), 4);

    sequence->FindFirstAnimationFor(shapes->Item(1))->Delete();   // A: the first step is gone
    QCOMPARE(sequence->Count(), 3);
    QCOMPARE(shapes->Item(1)->AnimationSettings()->Animate(), kFalse);
    QCOMPARE(order(3), 1);
    QCOMPARE(order(4), 3);
    QCOMPARE(sequence->Item(3)->Exit(), kTrue);
}

void TestLoBackend::showRaisesEveryStep_data()
{
    QTest::addColumn<QString>("format");
    // How much later than the office the backend looks at the starting show: the office
    // puts up the first slide in about two seconds, so with a hold of five the slide is up
    // before the backend sees the show running.
    QTest::addColumn<int>("lateMs");
    // How long the office is held still right after the show started, as a busy machine may
    // hold it before the first slide is up: longer than the show waits before it counts as
    // not starting.
    QTest::addColumn<int>("stillMs");
    QTest::newRow("pptx") << QStringLiteral("pptx") << 0 << 0;
    QTest::newRow("ppt") << QStringLiteral("ppt") << 0 << 0;
    QTest::newRow("pptx, the backend looks late") << QStringLiteral("pptx") << 5000 << 0;
    QTest::newRow("pptx, the office is slow to the first slide") << QStringLiteral("pptx") << 0 << 4000;
}

void TestLoBackend::showRaisesEveryStep()
{
    QFETCH(QString, format);
    QFETCH(int, lateMs);
    QFETCH(int, stillMs);
    LateCallerClock clock;   // outlives the office, whose threads read the clock
    const QList<qint64> shared = officeProcesses();
    // A capture runs its show in an office of its own, with one working copy open.
    ApplicationPtr app = lo::createApplication();
    PresentationPtr presentation = app->Presentations()->Open(m_decks.value(format), kFalse, kTrue, kFalse);
    const QList<qint64> own = newOffices(shared);
    RecordingSink sink;
    sink.pumpInHandler = app.get();
    const int cookie = app->Advise(&sink);
    QElapsedTimer timer;
    timer.start();
    TimingLog timing;
    clock.holdNext(lateMs);
    presentation->SlideShowSettings()->Run();
    clock.holdNext(0);
    QCOMPARE(sink.log, QStringList{QStringLiteral("begin")});
    std::thread resume;
    if (stillMs > 0) {
        for (qint64 pid : own) {
            ::kill(pid_t(pid), SIGSTOP);
            QTRY_VERIFY_WITH_TIMEOUT(everyThreadStopped(pid), 10000);
        }
        // Resumed from beside, so that a call the backend makes meanwhile cannot hold it up.
        resume = std::thread([own, stillMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stillMs));
            for (qint64 pid : own)
                ::kill(pid_t(pid), SIGCONT);
        });
    }
    const auto joinResume = qScopeGuard([&resume] {
        if (resume.joinable())
            resume.join();
    });
    while (!sink.ended && timer.elapsed() < 120000)
        app->ProcessEvents(100);
    app->Unadvise(cookie);
    app->Quit();
    qDebug("show of %s: %lld ms", qPrintable(format), timer.elapsed());
    // The show started once and its first slide was taken from its first showing.
    QCOMPARE(timing.phases().count(QStringLiteral("show-restarted")), 0);
    QCOMPARE(timing.phases().count(QStringLiteral("first-slide-reshown")), 0);
    QCOMPARE(timing.phases().count(QStringLiteral("first-slide")), 1);
    // The hidden slide is not shown; each animated shape is one build, with its first
    // effect only: the last slide's shape appears and does not leave again.
    QCOMPARE(sink.log.join(QStringLiteral(", ")),
             QStringLiteral("begin, slide 1, build 1, build 1, slide 3, build 3, end"));
    QCOMPARE(sink.frames.size(), 5);
    for (int i = 0; i < sink.frames.size(); ++i) {
        QCOMPARE(sink.frames.at(i).size(), sink.grabSize);
        if (i > 0)
            QVERIFY2(sink.frames.at(i) != sink.frames.at(i - 1), qPrintable(QStringLiteral("frame %1").arg(i)));
    }
    // Each build adds its shape: the red one on the first build (top left of the slide).
    const QImage &before = sink.frames.at(0), &after = sink.frames.at(1);
    const QPoint red(sink.grabSize.width() * 6 / 25, sink.grabSize.height() * 5 / 19);
    QVERIFY(QColor(before.pixel(red)).red() < 150 || QColor(before.pixel(red)).green() > 100);
    QVERIFY(QColor(after.pixel(red)).red() > 150 && QColor(after.pixel(red)).green() < 100);
}

void TestLoBackend::olderObjectModel()
{
    lo::BackendOptions options;
    options.version = QString::fromLatin1(kVersionOlder);
    ApplicationPtr older = lo::createApplication(options);
    QCOMPARE(older->Version(), QString::fromLatin1(kVersionOlder));
    PresentationPtr presentation = older->Presentations()->Open(m_decks.value(QStringLiteral("ppt")), kFalse, kTrue, kFalse);
    SlidePtr slide = presentation->Slides()->Item(1);
    QCOMPARE(slide->Shapes()->Item(1)->AnimationSettings()->EntryEffect(), kEffectMoveInFirst);
    QVERIFY(slide->Master()->Shapes()->Count() >= 0);
    try {
        slide->TimeLine();
        QFAIL("the older object model has no timeline");
    } catch (const AutomationError &e) {
        QCOMPARE(e.code(), AutomationError::MemberNotFound);
    }
    QVERIFY_THROWS_EXCEPTION(AutomationError, slide->Design());
    QVERIFY_THROWS_EXCEPTION(AutomationError, slide->Master()->TimeLine());
    older->Quit();
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, older->Presentations());
}

void TestLoBackend::corpusDecks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("slides");   // -1: the office cannot open it
    QTest::newRow("pptx, fade and builds") << "poi/customGeo.pptx" << 48;
    QTest::newRow("pptx, one build") << "poi/bug68703.pptx" << 1;
    QTest::newRow("pptx, zoom transitions") << "poi/45541_Header.pptx" << 11;
    QTest::newRow("pptx, wipes") << "poi/aascu.org_hbcu_leadershipsummit_cooper_.pptx" << 16;
    QTest::newRow("pptx, empty transitions") << "poi/alterman_security.pptx" << 23;
    QTest::newRow("ppt, random transitions") << "poi/br.com.tvcamboriu.www_pps_Pensar_5b1_5d.ppt" << 14;
    QTest::newRow("ppt, symbol font") << "poi/49541_symbol_map.ppt" << 1;
    QTest::newRow("ppt, split transitions") << "poi/53446.ppt" << 29;
    QTest::newRow("ppt, strips") << "poi/bug58718_008495.ppt" << 19;
    QTest::newRow("ppt, builds only") << "poi/52244.ppt" << 2;
    QTest::newRow("ppt, tiny") << "poi/bug55030.ppt" << 1;
    QTest::newRow("ppt, no slides") << "poi/empty.ppt" << 1;
    QTest::newRow("ppt, old format") << "poi/pp40only.ppt" << 87;
    QTest::newRow("pptx, no slides") << "python-pptx/no-slides.pptx" << 1;
    QTest::newRow("ppt, broken container") << "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-6614960949821440.ppt" << -1;
    QTest::newRow("pptx, no zip directory") << "poi/Divino_Revelado.pptx" << -1;
}

void TestLoBackend::corpusDecks()
{
    QFETCH(QString, file);
    QFETCH(int, slides);
    QVX_CORPUS_OR_SKIP(path, "presentation/" + file);
    QElapsedTimer timer;
    timer.start();
    if (slides < 0) {
        try {
            m_app->Presentations()->Open(path, kFalse, kTrue, kFalse);
            QFAIL("a broken file opened");
        } catch (const AutomationError &e) {
            QCOMPARE(e.code(), AutomationError::OpenFailed);
        }
        qDebug("refused in %lld ms", timer.elapsed());
        return;
    }
    PresentationPtr presentation = m_app->Presentations()->Open(path, kFalse, kTrue, kFalse);
    SlidesPtr all = presentation->Slides();
    QCOMPARE(all->Count(), slides);
    // Every slide's transition and every shape's animation can be read.
    for (int i = 1; i <= all->Count(); ++i) {
        SlidePtr slide = all->Item(i);
        slide->SlideShowTransition()->EntryEffect();
        ShapesPtr shapes = slide->Shapes();
        for (int k = 1; k <= shapes->Count(); ++k) {
            AnimationSettingsPtr anim = shapes->Item(k)->AnimationSettings();
            if (anim->Animate() == kTrue)
                anim->EntryEffect();
        }
    }
    qDebug("opened and read in %lld ms", timer.elapsed());
}

// A deck whose loading makes the office warn (a diagram without its drawing): the warning
// goes up on the private display, where nobody can answer it, and is answered for the user,
// so that the open goes on instead of waiting until the office is ended as stalled.
void TestLoBackend::officeWarningLetsTheOpenGoOn()
{
    const QString fodp = m_sandbox.write(QStringLiteral("warning/warning.fodp"), lodeck::threeSlideDeck());
    QString error;
    const QString deck = lodeck::convert(fodp, QStringLiteral("pptx"), QFileInfo(fodp).path(), &error);
    QVERIFY2(!deck.isEmpty(), qPrintable(error));
    QVERIFY2(lodeck::addDiagramWithoutDrawing(deck, &error), qPrintable(error));

    lo::BackendOptions options;
    // Long enough for a load on a busy machine, short enough that a box left waiting fails
    // the test soon.
    options.callLimitMs = 60000;
    ApplicationPtr app = lo::createApplication(options);
    const auto quit = qScopeGuard([&] { app->Quit(); });
    TimingLog timing;
    PresentationPtr presentation = app->Presentations()->Open(deck, kFalse, kTrue, kFalse);
    QVERIFY2(TimingLog::phases().contains(QStringLiteral("box-answered")), "the deck made the office raise no box");
    SlidesPtr slides = presentation->Slides();
    QCOMPARE(slides->Count(), 3);
    QCOMPARE(slides->Item(1)->Shapes()->Count() >= 1, true);
    // The show still starts and reaches its first slide.
    RecordingSink sink;
    app->Advise(&sink);
    presentation->SlideShowSettings()->Run();
    QElapsedTimer timer;
    timer.start();
    while (sink.frames.isEmpty() && timer.elapsed() < 60000)
        app->ProcessEvents(100);
    QCOMPARE(sink.frames.size(), 1);
}

void TestLoBackend::deadOfficeFailsInsteadOfHanging()
{
    const QList<qint64> shared = officeProcesses();
    ApplicationPtr app = lo::createApplication();
    PresentationPtr presentation = app->Presentations()->Open(m_decks.value(QStringLiteral("pptx")), kFalse, kTrue, kFalse);
    const QList<qint64> own = newOffices(shared);
    QVERIFY(!own.isEmpty());
    for (qint64 pid : own)
        ::kill(pid_t(pid), SIGKILL);
    QElapsedTimer timer;
    timer.start();
    // (The slide count is kept by the backend; a slide's name is asked of the office.)
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, presentation->Slides()->Item(1)->Name());
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, app->Presentations());
    QVERIFY(timer.elapsed() < 30000);
    app->Quit();
    // The shared office is untouched.
    QCOMPARE(m_app->Presentations()->Count() >= 0, true);
}

void TestLoBackend::officeDyingDuringShowEndsTheLoop()
{
    lo::BackendOptions options;
    options.messagePendingDelayMs = 500;
    const QList<qint64> shared = officeProcesses();
    ApplicationPtr app = lo::createApplication(options);
    PresentationPtr presentation = app->Presentations()->Open(m_decks.value(QStringLiteral("pptx")), kFalse, kTrue, kFalse);
    const QList<qint64> offices = newOffices(shared);
    RecordingSink sink;
    app->Advise(&sink);
    presentation->SlideShowSettings()->Run();
    QElapsedTimer timer;
    timer.start();
    while (sink.frames.isEmpty() && timer.elapsed() < 60000)
        app->ProcessEvents(100);
    QCOMPARE(sink.frames.size(), 1);
    for (qint64 pid : offices)
        ::kill(pid_t(pid), SIGKILL);
    timer.restart();
    try {
        while (!sink.ended && timer.elapsed() < 60000)
            app->ProcessEvents(100);
        QFAIL("the show went on without its office");
    } catch (const ApplicationLostError &) {
    }
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(!sink.ended);
    app->Quit();
}

void TestLoBackend::stalledOfficeIsEndedAfterTheCallLimit()
{
    lo::BackendOptions options;
    options.messagePendingDelayMs = 200;
    // Every call of this office has the limit, starting and loading included: on a busy
    // machine those take several seconds, and a shorter limit ended the office under them.
    options.callLimitMs = 15000;
    const QList<qint64> shared = officeProcesses();
    ApplicationPtr app = lo::createApplication(options);
    PresentationPtr presentation = app->Presentations()->Open(m_decks.value(QStringLiteral("pptx")), kFalse, kTrue, kFalse);
    SlidesPtr slides = presentation->Slides();
    const QList<qint64> own = newOffices(shared);
    QVERIFY(!own.isEmpty());
    // An office that stops answering (here: stopped by a signal) blocks the call only up to
    // the limit.
    for (qint64 pid : own) {
        ::kill(pid_t(pid), SIGSTOP);
        QTRY_VERIFY_WITH_TIMEOUT(everyThreadStopped(pid), 10000);
    }
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, slides->Item(1)->Name());
    QVERIFY(timer.elapsed() < options.callLimitMs + 15000);
    QVERIFY_THROWS_EXCEPTION(ApplicationLostError, slides->Count());
    app->Quit();
    QTRY_VERIFY_WITH_TIMEOUT(newOffices(shared).isEmpty(), 10000);
}

QVX_TEST_MAIN(TestLoBackend)
#include "tst_x11_lobackend.moc"
