/*
 * Runs whole captures and slide exports through the captureentry functions against a scripted
 * FakeOffice, then checks result codes, message boxes, waited time and the files left on disk. A
 * typical test sets up the clock, message boxes, sandbox and office as locals, registers a deck
 * under kDeck, queues any dialog action and then calls capture(). That call blocks until the
 * conversion ends, so clicks in dialogs and the progress window have to be arranged beforehand.
 * The capture settings are shared between tests and are therefore reset before each one.
 */
#include "appservices.h"
#include "capturefixture.h"
#include "captureentry.h"
#include "captureframe.h"
#include "captureresult.h"
#include "convertprogressdlg.h"
#include "fakeoffice.h"
#include "testutils.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace automation;
using capturefixture::animatedShape;
using capturefixture::slide;

namespace {

const QString kDeck = QStringLiteral("/decks/talk.pptx");
// Both size tables are indexed by the aspect value: 0 gives 1024x768 pictures with 160x120
// thumbnails, 1 gives 1280x800 with 160x100. An aspect outside 0 and 1 must not be used as an
// index here.
const QSize kCaptureSizes[2] = {QSize(1024, 768), QSize(1280, 800)};
const QSize kThumbSizes[2] = {QSize(160, 120), QSize(160, 100)};

// Three slides to capture and a hidden one: a plain slide, one with two animated shapes
// and a plain slide with a random transition.
FakeDeck talkDeck()
{
    FakeDeck deck;
    FakeSlide build = slide("build", 2817);
    // The shapes are listed against their animation order: "second" has order 2 and comes first.
    // The expected rows in capturedScenario have "first" as SHAPE001, so they also prove that
    // steps follow the order number and not the position in the list.
    build.shapes << animatedShape("second", 3329, 2) << animatedShape("first", 2817, 1);
    FakeSlide hidden = slide("hidden", 257);
    hidden.hidden = kTrue;
    // The hidden slide stands before "end" so that a numbering mistake would show: once it is
    // dropped, "end" is the third slide and its files are SLIDE003, not SLIDE004.
    deck.slides << slide("intro", 1281) << build << hidden << slide("end", 513);
    return deck;
}

// Formats a rectangle as a shape row holds it, four decimal fields padded with zeros to four
// digits: QRect(0, 64, 1024, 640) becomes "0000,0064,1024,0640".
QString rect4(const QRect &r)
{
    return QString::asprintf("%04d,%04d,%04d,%04d", r.x(), r.y(), r.width(), r.height());
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted before it is compared. The sort goes
    // by character code, which puts "SLIDE002.RVX" before "SLIDE002/SHAPE001.JPG" because '.' is
    // lower than '/'.
    files.sort();
    return files;
}

// Outcome of one capture() call. The aspect goes in as the caller's choice and comes out as
// whatever Capture left behind the pointer; -1 marks a result that was not set yet.
struct Run
{
    int result = -1;
    int aspect = 0;
};

// The scripted program, except that after `events` events its show stops moving: calls
// return at once and nothing more arrives, as from a program that hangs without dying.
class StallingApplication : public Application
{
public:
    StallingApplication(ApplicationPtr inner, int events) : m_inner(std::move(inner)), m_left(events) {}
    PresentationsPtr Presentations() override { return m_inner->Presentations(); }
    QString Build() override { return m_inner->Build(); }
    QString Version() override { return m_inner->Version(); }
    void Quit() override { m_inner->Quit(); }
    int Advise(ApplicationEvents *sink) override { return m_inner->Advise(sink); }
    void Unadvise(int cookie) override { m_inner->Unadvise(cookie); }
    // The budget counts calls of this method, whatever number of events each one delivers. With a
    // start value of 2, two calls are passed on and the third returns without waiting, so a caller
    // gets no pause from it and must pace itself.
    void ProcessEvents(int maxMs) override
    {
        if (m_left > 0) {
            --m_left;
            m_inner->ProcessEvents(maxMs);
        }
    }

private:
    // Everything except ProcessEvents goes straight to this application, so a Quit on the wrapper
    // is still seen by the FakeOffice behind it.
    ApplicationPtr m_inner;
    int m_left;
};

// What the code under test prints through Qt's messages while it lives.
class PrintedMessages
{
public:
    // The handler is installed before the list is cleared, so lines left by an earlier instance
    // are gone when the constructor ends. The destructor puts the former handler back. Until then
    // warnings are dropped here and not passed on to it.
    PrintedMessages() : m_previous(qInstallMessageHandler(&PrintedMessages::record)) { s_lines.clear(); }
    ~PrintedMessages() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Traces only: the platform's own warnings of the test's display are not the capture's.
        if (type == QtDebugMsg || type == QtInfoMsg)
            s_lines << QStringLiteral("%1: %2").arg(QLatin1String(context.category), message);
    }
    // Static because Qt takes a plain function as message handler, which has no object to write
    // to. Two instances alive at once would share this list, and the second would empty it.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// The capture's progress window, once it follows the show.
CConvertProgressDlg *showProgress()
{
    // The window belongs to the running capture and is not handed out, so it is looked up among
    // the top-level widgets. A null result is normal while the show has not started, and callers
    // have to try again later.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<CConvertProgressDlg *>(window);
        if (progress && progress->isVisible() && progress->followsShow())
            return progress;
    }
    return nullptr;
}

// The default host version 1.12 lies below 1.13, so most tests are not stopped by the estimate
// dialog. The output name is passed in lower case although the tests look for PPT_CONV: names are
// written in upper case. The colour 0x7F0000 returns as BG_COLOR=7F0000 in the headers.
Run capture(const QString &folder, int aspect, float hostVersion = 1.12f,
            ObjectModel model = ObjectModel::Newer)
{
    Run run;
    run.aspect = aspect;
    run.result = captureentry::Capture(model, folder, QStringLiteral("ppt_conv"), kDeck, 0x7F0000,
                                       20, QStringLiteral("WXGA?"), &run.aspect, kCaptureSizes,
                                       kThumbSizes, hostVersion);
    return run;
}

} // namespace

class TestCaptureRun : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so a setting
    // written by one row cannot reach the next. Tests that need a setting write it in their own
    // body, after this reset.
    void init() { capturefixture::resetSettings(); }

    void capturedScenario_data()
    {
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("outputManual");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("advance");
        // The aspect decides the VERSION field and the output setting decides the advance field.
        // The two rows change both together, so each row checks one pairing.
        QTest::newRow("XGA, rows by hand") << 0 << 1 << "02.00" << "MANU,0000";
        QTest::newRow("WXGA, rows advance by themselves") << 1 << 2 << "03.00" << "AUTO,0001";
    }
    void capturedScenario()
    {
        QFETCH(int, aspect);
        QFETCH(int, outputManual);
        QFETCH(QString, version);
        QFETCH(QString, advance);
        CCapSettings::WriteCapSetting(CCapSettings::kOutputManual, outputManual);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        const QString out = sandbox.mkdir("out");

        // Created after the office and the deck are in place, so that the recorded lines come from
        // the capture and not from the setup.
        PrintedMessages printed;
        const Run run = capture(out, aspect);
        QCOMPARE(run.result, 0);
        QVERIFY(boxes.shown.isEmpty());
        // A conversion that goes as it should prints nothing on the user's terminal.
        QCOMPARE(printed.lines(), QStringList());
        QCOMPARE(run.aspect, aspect);
        // Start, first slide, its screen copy, closing wait; nothing else sleeps.
        QCOMPARE(clock.totalWaited(), 1000 + 5000 + 3000 + 1000);
        QVERIFY(office.quitCalled());

        const QSize frame = kCaptureSizes[aspect];
        // Both files share this header. It is filled with a single arg() call of three values, so
        // text put in for one marker is not searched for the next one.
        const QString header = QStringLiteral("[Project]\n%1\nVERSION=%2\nBG_COLOR=7F0000\nPLAY_MODE=%3\n"
                                              "BG_MUSIC=OFF\n[/Project]\n[Data]\n");
        // A plain slide has its picture and thumbnail in the row, while the animated one is only a
        // reference to its own RVX file. Transition names are padded with blanks to nine
        // characters, as in "RAND     ", and the comparison is byte for byte, so the blanks count.
        const QByteArray sit = (header.arg("PPT_CONV", version, "MAIN")
                                + QStringLiteral("SLIDE001.JPG,SLIDE001.JPS,1,%1,COVR_LE  \n"
                                                 "*ANIMATION=SLIDE002.RVX,1\n"
                                                 "SLIDE003.JPG,SLIDE003.JPS,1,%1,RAND     \n"
                                                 "[/Data]\n").arg(advance))
                                   .toLatin1();
        QCOMPARE(sandbox.read("out/PPT_CONV.SIT"), sit);
        // The first row is the slide's base picture and covers the whole frame,
        // "0000,0000,1024,0768" for aspect 0. Each animation step follows as a row with just the
        // rectangle it changed, in the order the steps are played.
        const QByteArray rvx =
            (header.arg("SLIDE002", version, "ANIMATION")
             + QStringLiteral("SLIDE002.JPG,%1,WIPE_LE  ,0000,0000,%2,%3\n")
                   .arg(advance)
                   .arg(frame.width(), 4, 10, QLatin1Char('0'))
                   .arg(frame.height(), 4, 10, QLatin1Char('0'))
             + QStringLiteral("SHAPE001.JPG,%1,WIPE_LE  ,%2\n")
                   .arg(advance, rect4(FakeOffice::buildRect(1, frame)))
             + QStringLiteral("SHAPE002.JPG,%1,COVR_RI  ,%2\n")
                   .arg(advance, rect4(FakeOffice::buildRect(2, frame)))
             + QStringLiteral("[/Data]\n"))
                .toLatin1();
        QCOMPARE(sandbox.read("out/PPT_CONV/SLIDE002.RVX"), rvx);
        // The complete list is compared, so a stray temporary file fails the test as well. The
        // animated slide keeps its thumbnail beside the others, while its base picture and shape
        // pictures go into a folder of its own.
        QCOMPARE(filesUnder(sandbox.filePath("out/PPT_CONV")),
                 QStringList({"SLIDE001.JPG", "SLIDE001.JPS", "SLIDE002.JPS", "SLIDE002.RVX",
                              "SLIDE002/SHAPE001.JPG", "SLIDE002/SHAPE002.JPG",
                              "SLIDE002/SLIDE002.JPG", "SLIDE003.JPG", "SLIDE003.JPS"}));
        // The pictures are decoded again to check real sizes: full frame for a slide, thumbnail
        // size for a JPS, and for a step the size of its changed rectangle.
        QCOMPARE(captureframe::Load24(sandbox.filePath("out/PPT_CONV/SLIDE003.JPG")).size(), frame);
        QCOMPARE(captureframe::Load24(sandbox.filePath("out/PPT_CONV/SLIDE001.JPS")).size(),
                 kThumbSizes[aspect]);
        QCOMPARE(captureframe::Load24(sandbox.filePath("out/PPT_CONV/SLIDE002/SHAPE002.JPG")).size(),
                 FakeOffice::buildRect(2, frame).size());
    }

    // On a screen smaller than the capture size the show fills the screen's width and the
    // pictures are still written at the capture size.
    void smallScreen()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.setScreen(QSize(1024, 768));
        FakeDeck deck;
        deck.slides << slide("only");
        office.addPresentation(kDeck, deck);
        QCOMPARE(capture(sandbox.path(), 1).result, 0);
        // Width 1024 for a 1280 wide capture gives a factor of 0.8, so the height is 800 * 0.8 =
        // 640 and the rest of the screen leaves (768 - 640) / 2 = 64 above. At 0.75 points per
        // pixel that is 48, 768 and 480.
        QCOMPARE(office.showWindowPoints(), QRectF(0, 48, 768, 480)); // (0,64) 1024x640 px
        QCOMPARE(captureframe::Load24(sandbox.filePath("PPT_CONV/SLIDE001.JPG")).size(), QSize(1280, 800));
    }

    // A step that changes nothing writes nothing and the next one keeps its own number;
    // steps beyond the recorded shapes or the limit are ignored.
    void stepsThatChangeNothingOrGoTooFar_data()
    {
        QTest::addColumn<int>("maxAnimations");
        QTest::addColumn<QStringList>("shapes");
        // Step 1 is silent, so SHAPE001 is absent and the numbering starts at SHAPE002. Steps 4
        // and 5 have no recorded shape and add nothing. With the limit of two, only step 2 is left
        // to write a picture.
        QTest::newRow("five builds, three shapes") << 100 << QStringList{"SHAPE002.JPG", "SHAPE003.JPG"};
        QTest::newRow("limit of two") << 2 << QStringList{"SHAPE002.JPG"};
    }
    void stepsThatChangeNothingOrGoTooFar()
    {
        QFETCH(int, maxAnimations);
        QFETCH(QStringList, shapes);
        CCapSettings::WriteCapSetting(CCapSettings::kNumOfMaxAnimation, maxAnimations);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        FakeDeck deck;
        FakeSlide s = slide("s");
        s.shapes << animatedShape("a", 257, 1) << animatedShape("b", 257, 2);
        // The limit row gets just two shapes, so that the number of recorded shapes stays within
        // the limit and the surplus comes from the five builds.
        if (maxAnimations > 2)
            s.shapes << animatedShape("c", 257, 3);
        s.builds = 5;
        s.silentBuilds = {1};
        deck.slides << s;
        office.addPresentation(kDeck, deck);
        QCOMPARE(capture(sandbox.path(), 0).result, 0);
        QStringList written = QDir(sandbox.filePath("PPT_CONV/SLIDE001")).entryList({"SHAPE*"}, QDir::Files, QDir::Name);
        QCOMPARE(written, shapes);
        const QStringList rows = QString::fromLatin1(sandbox.read("PPT_CONV/SLIDE001.RVX")).split(u'\n');
        // The base row names SLIDE001.JPG and does not match the filter, so the count covers step
        // rows only. It ties the rows to the pictures: a skipped step must leave neither.
        QCOMPARE(rows.filter(QStringLiteral("SHAPE")).size(), shapes.size());
    }

    // Whatever goes wrong, the call ends with a code and one message, the main window takes
    // input again and nothing of the output is left.
    void failuresEndCleanly_data()
    {
        // A fault is either a short key that the test body turns into a setup call, or the name of
        // an automation call that is passed to failCall unchanged. A new short key needs its own
        // branch there.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("result");
        QTest::newRow("show does not start") << "Run" << 109;
        QTest::newRow("show window not on screen") << "window" << 109;
        QTest::newRow("program lost before the first slide") << "lose0" << 114;
        QTest::newRow("program lost mid-show") << "lose3" << 114;
        QTest::newRow("show ended early") << "end2" << 114;
        QTest::newRow("unguarded automation failure") << "SlideShowTransition.SetAdvanceTime" << 114;
        QTest::newRow("slide copy fails") << "SlideShowWindow.GrabClientArea" << 109;
        QTest::newRow("step fails") << "step1" << 110;
        QTest::newRow("presentation cannot be opened") << "Presentations.Open" << 104;
    }
    void failuresEndCleanly()
    {
        QFETCH(QString, fault);
        QFETCH(int, result);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        // An old output folder is planted so that the checks below also cover leftovers: it has to
        // be gone even when the run fails as early as opening the presentation.
        sandbox.write("out/PPT_CONV/SLIDE009.JPG", "left from an earlier run");
        QWidget host;
        // The title must have the form that FindHostWindow accepts, and the window must be
        // visible. Otherwise the capture would not find it and the message would have no owner to
        // compare.
        host.setWindowTitle(QStringLiteral("Quovia Show Weaver2 - [talk]"));
        host.show();
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        if (fault == "Run")
            office.failCall("SlideShowSettings.Run");
        else if (fault == "window")
            office.setShowWindowMissing(true);
        else if (fault == "lose0")
            office.loseAfterEvents(0);
        else if (fault == "lose3")
            office.loseAfterEvents(3);
        else if (fault == "end2")
            office.endShowAfterEvents(2);
        else if (fault == "step1")
            office.failCall("SlideShowView.Slide", 2);
        else
            office.failCall(fault);

        QCOMPARE(capture(sandbox.filePath("out"), 0).result, result);
        QVERIFY(host.isEnabled());
        // Message ids are the result code plus 7900, so code 109 is reported as 8009. Comparing
        // the whole list also proves that no second message follows.
        QCOMPARE(boxes.ids(), QList<int>({7900 + result}));
        QCOMPARE(boxes.shown.first().owner, &host);
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("Quovia Show Weaver2"));
        QVERIFY(!boxes.shown.first().text.isEmpty());
        QVERIFY(!QFile::exists(sandbox.filePath("out/PPT_CONV.SIT")));
        QVERIFY(!QFile::exists(sandbox.filePath("out/PPT_CONV")));
        QVERIFY(QFile::exists(sandbox.filePath("out")));
        // Either the show has ended or the program was told to quit. Both are accepted because a
        // lost program may no longer be able to end its show.
        QVERIFY(!office.showRunning() || office.quitCalled());
    }

    // The scenario file is CP932: a name it cannot hold fails the write instead of being
    // written changed.
    void nameTheScenarioFileCannotHold()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        int aspect = 0;
        // The emoji lies outside the characters of CP932, so the name cannot be encoded for the
        // scenario file.
        const QString name = QStringLiteral("CONV\U0001F600");
        QCOMPARE(captureentry::Capture(ObjectModel::Newer, sandbox.path(), name, kDeck, 0, 20,
                                       QString(), &aspect, kCaptureSizes, kThumbSizes, 1.12f),
                 111);
        QCOMPARE(boxes.ids(), QList<int>({8011}));
        // The failure comes from writing the scenario file, yet the sandbox must be completely
        // empty: the picture folder has to go too.
        QVERIFY(QDir(sandbox.path()).isEmpty());
    }

    // A program that stops moving without dying must not hold the caller forever.
    void stalledShowEndsTheCall()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        // Install({}) hands back the factory that FakeOffice set up, and the wrapper calls it to
        // get the scripted application. This has to come after the office is created, or there
        // would be nothing to wrap.
        const ApplicationFactory::Scoped stalling(
            [inner = ApplicationFactory::Install({})] {
                return std::make_shared<StallingApplication>(inner(), 2);
            });
        QCOMPARE(capture(sandbox.path(), 0).result, 114);
        QCOMPARE(boxes.ids(), QList<int>({8014}));
        // The limits are wide on purpose: the call must be patient for more than a minute of
        // waited time but give up within ten, without tying the test to an exact timeout.
        QVERIFY(clock.totalWaited() > 60000);
        QVERIFY(clock.totalWaited() < 10 * 60000);
        QVERIFY(!QFile::exists(sandbox.filePath("PPT_CONV")));
        QVERIFY(office.quitCalled());
    }

    // From version 1.13 on the host wants the estimate first; stopping there is a cancel:
    // no message, no output.
    void estimateBeforeTheShow_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<int>("result");
        QTest::newRow("start") << true << 0;
        QTest::newRow("stop") << false << 200;
    }
    void estimateBeforeTheShow()
    {
        QFETCH(bool, start);
        QFETCH(int, result);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        QString shown;
        // Registered before the capture because the dialog blocks inside it. The first push button
        // starts the conversion and the second stops it; the stored title later proves that the
        // dialog really appeared.
        capturefixture::onNextModal([&](QWidget *dialog) {
            shown = dialog->windowTitle();
            dialog->findChildren<QPushButton *>().at(start ? 0 : 1)->click();
        });
        QCOMPARE(capture(sandbox.path(), 0, 1.31f).result, result);
        QCOMPARE(shown, QStringLiteral("Tempo previsto per la conversione"));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(QFile::exists(sandbox.filePath("PPT_CONV.SIT")), start);
    }

    // Cancel in the progress window is seen at the pass's next check; the conversion ends
    // as cancelled, without a message and without output.
    void cancelInTheProgressWindow()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        // The timer fires once, when the capture first lets Qt handle events. At that point the
        // show has not started, so showProgress() would find nothing and the window is taken by
        // its type alone.
        QTimer::singleShot(0, [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *progress = qobject_cast<CConvertProgressDlg *>(window))
                    progress->cancelButton()->click();
            }
        });
        QCOMPARE(capture(sandbox.path(), 0).result, 200);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(QDir(sandbox.path()).isEmpty());
        QVERIFY(office.events().isEmpty()); // no show
        // All four slides are still in the working copy, which shows that the cancel took effect
        // before the preparation changed the deck.
        QCOMPARE(office.workingCopy().slides.size(), 4); // the hidden slide was not removed
    }

    // The show runs where nobody sees it: the progress window follows it, and its Cancel
    // ends the show as the show's user would: the conversion is interrupted (message 8014),
    // nothing of it stays and the program is let go. A wait of the capture is cut short.
    void cancelWhileTheShowRuns_data()
    {
        QTest::addColumn<int>("afterEvents");
        QTest::addColumn<int>("afterWaitingMs");
        QTest::addColumn<QString>("shown");
        // Events: the show's start, slide 1, slide 2, its first step, ... The call waits
        // 1000 ms at its start, then 5000 ms for the first slide.
        QTest::newRow("while the first slide is awaited") << 2 << 1500 << "Diapositiva 1 di 3";
        QTest::newRow("after the first step of slide 2") << 4 << 0 << "Diapositiva 2 di 3";
    }
    void cancelWhileTheShowRuns()
    {
        QFETCH(int, afterEvents);
        QFETCH(int, afterWaitingMs);
        QFETCH(QString, shown);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        QWidget host;
        host.setWindowTitle(QStringLiteral("Quovia Show Weaver2 - [talk]"));
        host.show();
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        QString status;
        QTimer clicker;
        clicker.setInterval(0);
        // With an interval of 0 this runs whenever the capture lets Qt handle events. Both
        // thresholds must be reached before it acts, and it stops itself first so that Cancel is
        // clicked once. The status text is read before the click, while it still names the slide.
        connect(&clicker, &QTimer::timeout, [&] {
            CConvertProgressDlg *progress = showProgress();
            if (!progress || office.events().size() < afterEvents || clock.totalWaited() < afterWaitingMs)
                return;
            clicker.stop();
            status = progress->statusText();
            progress->cancelButton()->click();
        });
        clicker.start();

        QCOMPARE(capture(sandbox.filePath("out"), 0).result, 114);
        QCOMPARE(status, shown);
        QVERIFY(office.calls().contains(QStringLiteral("SlideShowView.Exit()")));
        // The show must end by its own route: Exit is called, SlideShowEnd is the last event, and
        // the slide named "end" is not reached.
        QCOMPARE(office.events().last(), QStringLiteral("SlideShowEnd"));
        QVERIFY(!office.events().contains(QStringLiteral("SlideShowNextSlide end")));
        QCOMPARE(boxes.ids(), QList<int>({8014}));
        QVERIFY(host.isEnabled());
        QVERIFY(!QFile::exists(sandbox.filePath("out/PPT_CONV.SIT")));
        QVERIFY(!QFile::exists(sandbox.filePath("out/PPT_CONV")));
        QVERIFY(office.quitCalled());
        // The start, the full first wait and the closing wait make 7000 ms, so a smaller total
        // means a wait was cut short. The other row cancels after the first slide's wait is over,
        // so the limit does not apply to it.
        if (afterWaitingMs > 0)
            QVERIFY2(clock.totalWaited() < 1000 + 5000 + 1000, qPrintable(QString::number(clock.totalWaited())));
    }

    void cancelInTheOutputChoice()
    {
        // This setting makes the output choice appear although a valid aspect is passed.
        CCapSettings::WriteCapSetting(CCapSettings::kIsDispAlert, 1);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        sandbox.write("PPT_CONV.SIT", "kept");
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        capturefixture::onNextModal([](QWidget *dialog) {
            static_cast<QDialog *>(dialog)->reject();
        });
        QCOMPARE(capture(sandbox.path(), 0).result, 200);
        QVERIFY(boxes.shown.isEmpty());
        // The choice comes before any wait and before the program is created, so a cancel here
        // must leave an earlier scenario file as it was, unlike a failure later on.
        QCOMPARE(clock.totalWaited(), 0);
        QCOMPARE(office.applicationsCreated(), 0);
        QCOMPARE(sandbox.read("PPT_CONV.SIT"), QByteArray("kept"));
    }

    // With no aspect chosen the dialog is shown even when it was switched off, and the
    // user's choice comes back through the pointer.
    void aspectChosenByTheUser()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        // The answer has to be queued before the call, because picking the second aspect raises
        // the "WXGA?" question and the capture waits for its reply.
        boxes.answers << QMessageBox::Yes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        FakeDeck deck;
        deck.slides << slide("only");
        office.addPresentation(kDeck, deck);
        capturefixture::onNextModal([](QWidget *dialog) {
            QVERIFY(dialog->findChild<QCheckBox *>()->isHidden());
            dialog->findChildren<QRadioButton *>().at(1)->click();
            dialog->findChildren<QPushButton *>().at(0)->click();
        });
        // 99 is neither of the two aspects, so it stands for no choice. The second radio button
        // turns it into 1, which also decides the VERSION=03.00 checked below.
        const Run run = capture(sandbox.path(), 99);
        QCOMPARE(run.result, 0);
        QCOMPARE(run.aspect, 1);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("WXGA?"));
        QVERIFY(sandbox.read("PPT_CONV.SIT").contains("VERSION=03.00"));
        QCOMPARE(CCapSettings::ReadCapSetting(CCapSettings::kIsDispAlert, 1), 0u);
    }

    void olderLibraryRefusesTheNewerModelInSpanish()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        QCOMPARE(capture(sandbox.path(), 0, 1.12f, ObjectModel::Older).result, 101);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("Versión inválida de LibreOffice Impress."));
        // The refusal comes before any show: the total has no room for the 5000 ms wait for a
        // first slide.
        QCOMPARE(clock.totalWaited(), 2000);
    }

    void olderLibraryCapturesWithTheOlderModel()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.setVersion(QString::fromLatin1(kVersionOlder));
        FakeDeck deck = talkDeck();
        // The master's shape adds one step in front of the slide's own. On slide 2 the logo
        // becomes SHAPE001, "first" moves to SHAPE002 and "second" to SHAPE003, where
        // capturedScenario has them one lower.
        deck.masterShapes << animatedShape("logo", 1537, 1);
        office.addPresentation(kDeck, deck);
        QCOMPARE(capture(sandbox.path(), 0, 1.12f, ObjectModel::Older).result, 0);
        // Every slide now has the master's step first.
        const QString rvx = QString::fromLatin1(sandbox.read("PPT_CONV/SLIDE002.RVX"));
        QVERIFY(rvx.contains(QStringLiteral("SHAPE001.JPG,MANU,0000,DSLV     ,")));
        QVERIFY(rvx.contains(QStringLiteral("SHAPE003.JPG,MANU,0000,COVR_RI  ,")));
    }

    void exportSlide_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("result");
        // The index counts from 0 and the file names from 1, so index 1 gives SLIDE002. Without
        // the hidden slide the deck has three, which makes 2 the last valid index and 3 the first
        // one refused.
        QTest::newRow("second slide") << 1 << 0;
        QTest::newRow("index = slide count") << 3 << 107;
    }
    void exportSlide()
    {
        QFETCH(int, index);
        QFETCH(int, result);
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        const QString folder = captureentry::SlideExportFolder();
        // The export folder is not part of a sandbox, so files from an earlier test could still be
        // there and make a failed export look good. It is removed before the call.
        QDir(folder).removeRecursively();
        QCOMPARE(captureentry::ExportSlide(ObjectModel::Newer, kDeck, index, 20, QSize(1024, 768),
                                           QSize(160, 120)),
                 result);
        if (result == 0) {
            QVERIFY(boxes.shown.isEmpty());
            QCOMPARE(captureframe::Load24(folder + "SLIDE002.JPS").size(), QSize(160, 120));
            QCOMPARE(captureframe::Load24(folder + "SLIDE002.JPG").size(), QSize(1024, 768));
        } else {
            QCOMPARE(boxes.ids(), QList<int>({7900 + result}));
            QVERIFY(!QFile::exists(folder));
        }
    }

    void exportAllSlidesAndDocumentSize()
    {
        testutils::FakeClock clock;
        testutils::RecordingMessageBoxes boxes;
        FakeOffice office;
        office.addPresentation(kDeck, talkDeck());
        const QString folder = captureentry::SlideExportFolder();
        QDir(folder).removeRecursively();
        QCOMPARE(captureentry::ExportAllSlides(ObjectModel::Newer, kDeck, 10, QSize(165, 124)), 0);
        // Exporting all slides writes thumbnails only, with no full-size pictures, and the hidden
        // slide gets no number.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 QStringList({"SLIDE001.JPS", "SLIDE002.JPS", "SLIDE003.JPS"}));
        QCOMPARE(captureentry::GetDocumentSize(ObjectModel::Newer, kDeck), QSize(960, 720));
        // A presentation that cannot be found gives a size of 0 by 0 and shows no message, so
        // callers have to check the size themselves.
        QCOMPARE(captureentry::GetDocumentSize(ObjectModel::Newer, "/decks/missing.ppt"), QSize(0, 0));
        QVERIFY(boxes.shown.isEmpty());
    }

    void findHostWindow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("found");
        // The title has to match from its start: the bare product title is accepted, also with a
        // document in brackets after it, but not with other words after it or in front of it.
        QTest::newRow("main window") << "Quovia Show Weaver2 - [talk]" << true;
        QTest::newRow("bare product title") << "Quovia Show Weaver2" << true;
        QTest::newRow("help window") << "Quovia Show Weaver2 Help" << false;
        QTest::newRow("another program") << "Editor - Quovia Show Weaver2" << false;
    }
    void findHostWindow()
    {
        QFETCH(QString, title);
        QFETCH(bool, found);
        QWidget window;
        window.setWindowTitle(title);
        window.show();
        QCOMPARE(captureentry::FindHostWindow(), found ? &window : nullptr);
        // The same window with a matching title is no longer found once hidden, so visibility is
        // part of the search.
        window.hide();
        QCOMPARE(captureentry::FindHostWindow(), nullptr);
    }
};

// The moc file has to be included after this line's class because a Q_OBJECT class defined in a
// source file needs its generated code in the same unit.
QVX_TEST_MAIN(TestCaptureRun)
#include "tst_capturerun.moc"
