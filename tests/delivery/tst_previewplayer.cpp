/*
 * Drives the preview dialog through complete little play lists and checks what it shows. A test
 * writes single-colour pictures into a sandbox, wraps them as steps, builds the dialog from the
 * list and then calls its handlers directly, so no test has to wait for the dialog's own timer.
 * Results are read back as screen pixels, button states, the current step and the player state.
 * The first OnTimer call starts the show, and later calls count time on the fake clock, so the
 * clock has to be moved before the call. The movie tests are skipped when no movie can be made.
 */
#include "scenariopreviewdlg.h"

#include "previewmovie.h"
#include "previewmusic.h"
#include "testutils.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QtTest>

// The player window offscreen, driven tick by tick with a fake clock: the start, the buttons'
// state machine, the progress by pages, overlays rebuilt by "<<", movies and music.
namespace {

const QColor kBackground(0, 0, 127);

// One flat colour per picture lets a single pixel tell which step is on screen. The default size
// fills the whole picture area: at the scale of 3.2 used for shapes, 1024x768 becomes 320x240.
QString writePicture(const testutils::Sandbox &sandbox, const QString &name, const QColor &colour,
                     const QSize &size = QSize(1024, 768))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = sandbox.filePath(name);
    // PNG is lossless, so the tests can compare colours for equality rather than within a
    // tolerance.
    image.save(path, "PNG");
    return path;
}

// The defaults give a one-second automatic step at 0,0. Passing another x or y makes it an overlay
// placed on the page before it. Seconds and position are narrowed to 16 bits, so keep them within
// 0 to 65535.
PreviewCell step(const QString &path, int seconds = 1, bool automatic = true, int x = 0, int y = 0)
{
    PreviewCell cell;
    cell.path = path;
    cell.seconds = quint16(seconds);
    cell.automatic = automatic ? 1 : 0;
    cell.x = quint16(x);
    cell.y = quint16(y);
    return cell;
}

// The background is a colour that no test picture uses, so a pixel showing it means that nothing
// has been drawn there. Music is not set here; a test that wants it fills in the field afterwards.
PreviewPlayList playList(const QList<PreviewCell> &cells, int aspect = 0)
{
    PreviewPlayList list;
    list.cells = cells;
    list.red = kBackground.red();
    list.green = kBackground.green();
    list.blue = kBackground.blue();
    list.aspect = aspect;
    return list;
}

// Good for steps that cover the whole area. The overlay test samples its own points instead,
// because its shapes lie near the top edge.
QColor centre(const CScenarioPreviewDlg &dlg)
{
    return dlg.Screen().pixelColor(dlg.Screen().width() / 2, dlg.Screen().height() / 2);
}

// One acting tick: a second of the fake clock, then the timer's work.
void tick(CScenarioPreviewDlg &dlg, testutils::FakeClock &clock)
{
    clock.advance(1000);
    dlg.OnTimer();
}

bool enabled(const CScenarioPreviewDlg &dlg, int id)
{
    return dlg.Button(id)->isEnabled();
}

// A short MPEG-1 movie made for the test; empty when ffmpeg is not installed.
QString makeMovie(const testutils::Sandbox &sandbox, const QString &name, double seconds)
{
    // Looks through the PATH. An empty result is passed on to the caller, which skips its test
    // instead of failing.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return QString();
    const QString path = sandbox.filePath(name);
    QProcess process;
    // The picture comes from ffmpeg's own test pattern, so no sample movie has to be stored with
    // the tests. The container format is named explicitly and does not depend on the file name
    // given.
    process.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=size=160x120:rate=25", "-t", QString::number(seconds),
                           "-c:v", "mpeg1video", "-f", "mpeg", path});
    // waitForFinished also returns false when the process could not start or takes longer than a
    // minute. These cases end in the same empty string as a missing ffmpeg, so callers need just
    // one check.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return path;
}

} // namespace

// Qt Test runs the private slots as tests, calling init before and cleanup after each test
// function, and again for each row of a data table. A slot whose name ends in _data only fills the
// table for the slot it is named after.
class TestPreviewPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Fresh objects for every run keep recorded boxes and elapsed time from leaking into the
        // next test. Both exist before the test body creates its dialog.
        m_boxes = std::make_unique<testutils::RecordingMessageBoxes>();
        m_clock = std::make_unique<testutils::FakeClock>();
    }
    void cleanup()
    {
        // Released in the reverse order of creation, after the dialog local to the test is already
        // gone.
        m_clock.reset();
        m_boxes.reset();
    }

    void layout_data();
    void layout();
    void opensOnBackgroundAndStartsAtTheFirstTick();
    void picturesAdvanceAndTheListEndsStopped();
    void manualStepWaitsForPlay();
    void pauseAndPlayKeepTheStepsTime();
    void progressMovesByPages();
    void previousRebuildsTheOverlays();
    void nextOnTheLastStepStays();
    void enterPressesTheFocusedButton();
    void movieOfTheWrongKindShowsThePlaceholder();
    void moviePlaysToItsEndAndThePlayerAdvances();
    void movieWaitingForPlayShowsAStill();
    void musicLoopsWhilePlayingAndStopsOnPause();

private:
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
    std::unique_ptr<testutils::FakeClock> m_clock;
};

// Both shapes are 320 wide and share the same middle line: 20 + 240 / 2 and 40 + 200 / 2 are both
// 140. The wide picture is therefore centred in the space of the taller one.
void TestPreviewPlayer::layout_data()
{
    QTest::addColumn<int>("aspect");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("XGA") << 0 << QRect(20, 20, 320, 240);
    QTest::newRow("WXGA") << 1 << QRect(20, 40, 320, 200);
}

void TestPreviewPlayer::layout()
{
    QFETCH(int, aspect);
    QFETCH(QRect, picture);
    // An empty list is enough here, since the layout depends on the aspect and not on the steps.
    CScenarioPreviewDlg dlg(playList({}, aspect));
    QCOMPARE(QRect(dlg.PictureOrigin(), dlg.PictureSize()), picture);
    QList<int> lefts;
    // The ids are listed from left to right as they stand in the window, not in numeric order. The
    // expected positions are 64 pixels apart, from 26 to 282.
    for (int id : {1004, 1003, 1000, 1001, 1002})
        lefts << dlg.Button(id)->x();
    QCOMPARE(lefts, (QList<int>{26, 90, 154, 218, 282}));
    // QRect::right() is left + width - 1, hence the - 1: the button's last pixel column is 339,
    // flush with the picture area that starts at 20 and is 320 wide.
    QCOMPARE(dlg.Button(1007)->geometry().right(), 20 + 320 - 1);
}

void TestPreviewPlayer::opensOnBackgroundAndStartsAtTheFirstTick()
{
    // Declared before the dialog so that it is destroyed after it, and the picture files last as
    // long as the dialog may read them.
    testutils::Sandbox sandbox;
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red)),
                                      step(writePicture(sandbox, "B.PNG", Qt::green))}));
    QCOMPARE(centre(dlg), kBackground);
    QVERIFY(enabled(dlg, 1000) && !enabled(dlg, 1003) && !enabled(dlg, 1004));

    // Before the start the play buttons do nothing.
    dlg.OnNext();
    dlg.OnPlay();
    dlg.OnStop();
    QCOMPARE(dlg.Current(), 0);
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QCOMPARE(centre(dlg), kBackground);

    // The clock has not moved, so the start does not depend on a second having passed.
    dlg.OnTimer();
    QVERIFY(dlg.Started());
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_PICTURES);
    QVERIFY(!enabled(dlg, 1000) && enabled(dlg, 1003) && enabled(dlg, 1004));
    QCOMPARE(centre(dlg), QColor(Qt::red));
}

void TestPreviewPlayer::picturesAdvanceAndTheListEndsStopped()
{
    testutils::Sandbox sandbox;
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red), 2),
                                      step(writePicture(sandbox, "B.PNG", Qt::green), 1)}));
    dlg.OnTimer();
    // Ticks inside the same second do not count.
    m_clock->advance(500);
    dlg.OnTimer();
    // The first step lasts two seconds. The call at 500 ms is not counted, the one at 1500 ms is
    // the first second and the one at 2500 ms the second, which brings up the next picture.
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 1);
    QCOMPARE(centre(dlg), QColor(Qt::green));

    // One second uses up the last step. The player goes back to the first picture and stops there,
    // with 1004 disabled as well, unlike after a pause.
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QCOMPARE(centre(dlg), QColor(Qt::red));
    QVERIFY(enabled(dlg, 1000) && !enabled(dlg, 1003) && !enabled(dlg, 1004));
    // The automatic start happens once only; after the end of the list, passing time must not set
    // the show going again.
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);
}

void TestPreviewPlayer::manualStepWaitsForPlay()
{
    testutils::Sandbox sandbox;
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red), 1, false),
                                      step(writePicture(sandbox, "B.PNG", Qt::green), 5)}));
    dlg.OnTimer();
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QVERIFY(enabled(dlg, 1000) && !enabled(dlg, 1003) && enabled(dlg, 1004));
    // Five seconds are well beyond the step's single second, so it is the manual flag that holds
    // the player here and not the remaining time.
    for (int i = 0; i < 5; ++i)
        tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);

    dlg.OnPlay();
    dlg.OnTimer(); // the very next tick, without a second passing
    QCOMPARE(dlg.Current(), 1);
    QCOMPARE(centre(dlg), QColor(Qt::green));
}

void TestPreviewPlayer::pauseAndPlayKeepTheStepsTime()
{
    testutils::Sandbox sandbox;
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red), 3),
                                      step(writePicture(sandbox, "B.PNG", Qt::green), 3)}));
    dlg.OnTimer();
    tick(dlg, *m_clock);
    dlg.OnPause();
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QVERIFY(enabled(dlg, 1000) && !enabled(dlg, 1003) && enabled(dlg, 1004));
    // One of the step's three seconds was used before the pause. These five must not count, so
    // after Play one tick makes two seconds and stays, and the next makes three and advances.
    for (int i = 0; i < 5; ++i)
        tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);
    dlg.OnPlay();
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 1);
}

void TestPreviewPlayer::progressMovesByPages()
{
    testutils::Sandbox sandbox;
    const QString page = writePicture(sandbox, "A.PNG", Qt::red);
    const QString shape = writePicture(sandbox, "S.PNG", Qt::yellow, QSize(64, 48));
    // Five pages; the overlay after the second does not move the bar.
    CScenarioPreviewDlg dlg(playList({step(page), step(page), step(shape, 1, true, 320, 0),
                                      step(page), step(page), step(page)}));
    QCOMPARE(dlg.Pages(), 5);
    dlg.OnTimer();
    // The first reading is taken after the start and belongs to step 0; the loop then adds one
    // reading for each of the other five steps.
    QList<int> seen{dlg.Progress()};
    for (int i = 0; i < 5; ++i) {
        tick(dlg, *m_clock);
        seen << dlg.Progress();
    }
    // Five pages leave four gaps, so each new page adds 100 / 4 = 25. The repeated 25 is the
    // overlay, and the last page reaches 100 as soon as it is shown, not when its time is over.
    QCOMPARE(seen, (QList<int>{0, 25, 25, 50, 75, 100}));
}

void TestPreviewPlayer::previousRebuildsTheOverlays()
{
    testutils::Sandbox sandbox;
    const QString slide = writePicture(sandbox, "SLIDE.PNG", Qt::white);
    // 64x48 output pixels become 20x15 of the picture area, at x / 3.2.
    const QList<PreviewCell> cells{
        step(writePicture(sandbox, "FIRST.PNG", Qt::gray)),
        step(slide),
        step(writePicture(sandbox, "S1.PNG", Qt::red, QSize(64, 48)), 1, true, 32, 32),
        step(writePicture(sandbox, "S2.PNG", Qt::green, QSize(64, 48)), 1, true, 320, 32),
        step(writePicture(sandbox, "S3.PNG", Qt::blue, QSize(64, 48)), 1, true, 640, 32),
    };
    CScenarioPreviewDlg dlg(playList(cells));
    dlg.OnTimer();
    // OnNext moves on without any clock time, so four calls lead from step 0 to step 4.
    for (int i = 0; i < 4; ++i)
        dlg.OnNext();
    QCOMPARE(dlg.Current(), 4);
    // Maps an output x to a point inside the shape drawn there: 640 * 10 / 32 + 5 = 205, within
    // the 20 pixels starting at 200. Row 15 lies within the shapes too, as y 32 becomes 10 and
    // they are 15 high.
    const auto at = [&](int outputX) { return dlg.Screen().pixelColor(outputX * 10 / 32 + 5, 15); };
    QCOMPARE(at(640), QColor(Qt::blue));

    // Stepping back cannot simply erase the last shape. The slide and the shapes up to the new
    // step have to be drawn again, so the first two remain and the place of the third shows white
    // slide.
    dlg.OnPrevious();
    QCOMPARE(dlg.Current(), 3);
    QCOMPARE(at(32), QColor(Qt::red));
    QCOMPARE(at(320), QColor(Qt::green));
    QCOMPARE(at(640), QColor(Qt::white));

    dlg.OnPrevious();
    dlg.OnPrevious();
    QCOMPARE(dlg.Current(), 1);
    QCOMPARE(at(32), QColor(Qt::white));
    dlg.OnPrevious();
    QCOMPARE(centre(dlg), QColor(Qt::gray));
}

void TestPreviewPlayer::nextOnTheLastStepStays()
{
    testutils::Sandbox sandbox;
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red)),
                                      step(writePicture(sandbox, "B.PNG", Qt::green))}));
    dlg.OnTimer();
    dlg.OnNext();
    // The second call has nowhere to go and changes nothing. Only running out of time on the last
    // step returns the player to the first one.
    dlg.OnNext();
    QCOMPARE(dlg.Current(), 1);
    QCOMPARE(centre(dlg), QColor(Qt::green));
}

void TestPreviewPlayer::enterPressesTheFocusedButton()
{
    testutils::Sandbox sandbox;
    // The manual first step leaves the player idle after the start, so OnPlay is a real change of
    // state that moves the focus.
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red), 1, false),
                                      step(writePicture(sandbox, "B.PNG", Qt::green), 9)}));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.OnTimer();
    dlg.OnPlay();
    QCOMPARE(QApplication::focusWidget(), dlg.Button(1004));
    // The key goes to the dialog and not to the button, so the dialog has to pass it on. A plain
    // QDialog could take Return as its default button and close, which is why visibility is
    // checked next.
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QCOMPARE(QApplication::focusWidget(), dlg.Button(1000));
    // The keypad's Enter has a key code of its own and needs the same handling as Return.
    QTest::keyClick(&dlg, Qt::Key_Enter);
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_PICTURES);
}

void TestPreviewPlayer::movieOfTheWrongKindShowsThePlaceholder()
{
    testutils::Sandbox sandbox;
    // The name marks the step as a movie while the content is just one repeated byte, so the
    // failure comes when the movie is opened.
    const QString damaged = sandbox.write("DCSD0001.MPG", QByteArray(4096, '\x5a'));
    CScenarioPreviewDlg dlg(playList({step(damaged, 0),
                                      step(writePicture(sandbox, "B.PNG", Qt::green), 3)}));
    dlg.OnTimer();
    // Although the step is automatic and has no seconds, the player waits, so the user gets to see
    // the placeholder. Play then lets the next tick move on.
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QVERIFY(enabled(dlg, 1000) && enabled(dlg, 1004));
    QVERIFY(!dlg.Movie()->IsShown());
    QVERIFY(centre(dlg) != kBackground);

    dlg.OnPlay();
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 1);
    QCOMPARE(centre(dlg), QColor(Qt::green));
}

void TestPreviewPlayer::moviePlaysToItsEndAndThePlayerAdvances()
{
    testutils::Sandbox sandbox;
    const QString movie = makeMovie(sandbox, "DCSD0001.MPG", 2.0);
    if (movie.isEmpty())
        QSKIP("ffmpeg is needed to make the test movie");
    CScenarioPreviewDlg dlg(playList({step(movie, 30),
                                      step(writePicture(sandbox, "B.PNG", Qt::green), 3)}));
    dlg.show();
    dlg.OnTimer();
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_MOVIE);
    QVERIFY(dlg.Movie()->IsShown());
    QVERIFY(dlg.Movie()->HasVideo());
    // Movie 160x120 fitted into the 320x240 picture area.
    QCOMPARE(dlg.Movie()->Geometry(), QRect(20, 20, 320, 240));

    // A playing movie holds the player on its step whatever the clock says.
    tick(dlg, *m_clock);
    QCOMPARE(dlg.Current(), 0);
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_MOVIE);

    // The movie plays in real time; each check is one acting tick of the player.
    QTRY_VERIFY_WITH_TIMEOUT((tick(dlg, *m_clock), dlg.Current() == 1), 60000);
    QVERIFY(!dlg.Movie()->IsShown());
    QCOMPARE(centre(dlg), QColor(Qt::green));
}

// Before Play a movie step shows a picture of the movie, not an empty black window; the
// step is reached by ">>" from a manual picture, so the movie has never played before.
void TestPreviewPlayer::movieWaitingForPlayShowsAStill()
{
    testutils::Sandbox sandbox;
    const QString movie = makeMovie(sandbox, "DCSD0001.MPG", 2.0);
    if (movie.isEmpty())
        QSKIP("ffmpeg is needed to make the test movie");
    CScenarioPreviewDlg dlg(playList({step(writePicture(sandbox, "A.PNG", Qt::red), 3, false),
                                      step(movie, 30)}));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.OnTimer();
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    // The player was idle, so the movie step is entered without starting playback.
    dlg.OnNext();
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_MOVIE_PAUSED);
    QVERIFY(dlg.Movie()->IsShown());
    const QVideoFrame frame = dlg.Movie()->Frame();
    QVERIFY(frame.isValid());
    // The test movie's colour bars: the middle is never black.
    const QImage still = frame.toImage();
    // qGray runs from 0 for black to 255 for white; the threshold leaves room for a nearly black
    // frame to be rejected too.
    QVERIFY(qGray(still.pixel(still.width() / 2, still.height() / 2)) > 40);
}

void TestPreviewPlayer::musicLoopsWhilePlayingAndStopsOnPause()
{
    testutils::Sandbox sandbox;
    // A short silent WAV: 8 kHz, 8 bit, mono, 0.2 s.
    QByteArray wav("RIFF");
    // At 8000 samples a second this is 0.2 s. A sample takes one byte, so the same number serves
    // as the byte count of the data block.
    const int samples = 1600;
    // A deep copy: the bytes of the parameter are gone once the lambda returns.
    auto le32 = [](int v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format block and 8
    // for the data header make 36, plus the samples. The lambda copies the int as it lies in
    // memory, which is the order WAV needs on little-endian machines.
    wav += le32(36 + samples) + "WAVEfmt " + le32(16);
    wav += QByteArray::fromHex("01000100401f0000401f000001000800");
    // 8-bit WAV samples are unsigned, so silence is the middle value 0x80 and not zero.
    wav += "data" + le32(samples) + QByteArray(samples, '\x80');
    PreviewPlayList list = playList({step(writePicture(sandbox, "A.PNG", Qt::red), 5),
                                     step(writePicture(sandbox, "B.PNG", Qt::green), 5)});
    list.music = sandbox.write("BGM.WAV", wav);
    CScenarioPreviewDlg dlg(list);
    dlg.OnTimer();
    QVERIFY(dlg.Music()->IsPlaying());
    QCOMPARE(dlg.Music()->Sound()->loopCount(), int(QSoundEffect::Infinite));
    // A machine without an audio output cannot play the sound, so the effect itself is checked
    // only where there is one. The player's own IsPlaying is expected to be true either way.
    if (!QMediaDevices::audioOutputs().isEmpty())
        QTRY_VERIFY(dlg.Music()->Sound()->isPlaying());
    dlg.OnPause();
    QVERIFY(!dlg.Music()->IsPlaying());
    dlg.OnPlay();
    QVERIFY(dlg.Music()->IsPlaying());
    dlg.OnStop();
    QVERIFY(!dlg.Music()->IsPlaying());
}

QVX_TEST_MAIN(TestPreviewPlayer)
#include "tst_previewplayer.moc"
