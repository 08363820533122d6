/*
 * Plays a list of preview steps in a fixed-size window, driven by a short timer that counts whole
 * seconds. ShowCell() is the one way to a step: it settles the play state, then hands over to
 * ShowPicture() or ShowMovie(). Pictures are composed into m_back, and a transition or Present()
 * brings them into m_screen, which the picture area paints. Transitions wait between passes, so
 * m_bDrawing keeps the timer and the playback buttons from starting another step meanwhile. The
 * state has to be set before ShowCell(), since it decides whether music or a movie starts.
 */
#include "scenariopreviewdlg.h"

#include "clock.h"
#include "effectpainter.h"
#include "messageids.h"
#include "previewcomposer.h"
#include "previewmovie.h"
#include "previewmusic.h"
#include "previewrandom.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "stringtable.h"
#include "transitioneffects.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Much shorter than kStepMs, so a second that has run out is normally noticed within about 50 ms.
constexpr int kTimerPeriodMs = 50;
constexpr int kStepMs = 1000;
constexpr int kMargin = 20;
// Height of the XGA picture; a wider aspect's lower picture is centred in the same band.
constexpr int kXgaPictureHeight = 240;
// The rows fit together by hand: the picture band ends at 20 + 240 = 260, the progress row spans
// 278 to 299 and the buttons 309 to 344, which leaves 15 pixels below. A change to one means
// checking the others.
constexpr int kClientHeight = 359;
constexpr int kControlTop = 278;
constexpr int kButtonTop = 309;
constexpr QSize kPlayButton(51, 35);
constexpr QSize kVolumeButton(37, 21);
// A still movie shows the picture this far in, or its end when it is shorter.
constexpr qint64 kStillFrameMs = 200;
// A movie that could not be opened stays this long once playback goes on.
constexpr int kFailedMovieSeconds = 20;

// Mixers tried in order by the volume button.
const char *const kMixers[] = {"pavucontrol", "pavucontrol-qt", "gnome-control-center",
                               "kmix", "xfce4-mixer"};

// Draws the icons by hand; an id without a case of its own gets the speaker.
QIcon buttonIcon(int id)
{
    const QSize size = id == CScenarioPreviewDlg::IDC_VOLUME ? QSize(27, 11) : QSize(43, 27);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // Coordinates are for the 43 by 27 pixmap: the tip at 13.5 is half its height, and `right`
    // tells which way it points.
    auto triangle = [&](int left, int width, bool right, const QColor &colour) {
        QPolygonF shape;
        if (right)
            shape << QPointF(left, 4) << QPointF(left + width, 13.5) << QPointF(left, 23);
        else
            shape << QPointF(left + width, 4) << QPointF(left, 13.5) << QPointF(left + width, 23);
        p.setBrush(colour);
        p.drawPolygon(shape);
    };
    switch (id) {
    case CScenarioPreviewDlg::IDC_PLAY:
        triangle(14, 16, true, QColor(0, 170, 0));
        break;
    case CScenarioPreviewDlg::IDC_PAUSE:
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(14, 4, 5, 19);
        p.drawRect(24, 4, 5, 19);
        break;
    case CScenarioPreviewDlg::IDC_NEXT:
        triangle(8, 13, true, QColor(0, 190, 220));
        triangle(22, 13, true, QColor(0, 190, 220));
        break;
    case CScenarioPreviewDlg::IDC_PREVIOUS:
        triangle(8, 13, false, QColor(0, 190, 220));
        triangle(22, 13, false, QColor(0, 190, 220));
        break;
    case CScenarioPreviewDlg::IDC_STOP:
        p.setBrush(QColor(240, 210, 0));
        p.drawRect(13, 5, 17, 17);
        break;
    default: {
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(6, 3, 4, 5);
        QPolygonF cone;
        cone << QPointF(10, 3) << QPointF(15, 0) << QPointF(15, 11) << QPointF(10, 8);
        p.drawPolygon(cone);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so this runs from -60
        // to +60 degrees and bulges away from the cone.
        p.drawArc(14, 2, 6, 7, -60 * 16, 120 * 16);
        p.drawArc(15, 0, 9, 11, -60 * 16, 120 * 16);
        break;
    }
    }
    // The painter must let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pixmap);
}

// Shown in place of a movie that cannot be shown: a film strip and the word MOVIE.
QImage moviePlaceholder(const QSize &size)
{
    // The strip and the lettering scale with the picture: at a height of 240 the strip starts at
    // 60 and is 80 high, and the word is 30 pixels tall in the space above. The projector has a
    // fixed size and is only centred by the width.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 48));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int stripTop = size.height() / 4;
    const int stripHeight = size.height() / 3;
    p.fillRect(0, stripTop, size.width(), stripHeight, QColor(20, 20, 20));
    p.setBrush(QColor(230, 230, 230));
    p.setPen(Qt::NoPen);
    for (int x = 6; x < size.width(); x += 18) {
        p.drawRect(x, stripTop + 4, 9, 7);
        p.drawRect(x, stripTop + stripHeight - 11, 9, 7);
    }
    // Four frames with 24 pixels between them: at a width of 320 they start at 16, 96, 176 and 256
    // and are 56 wide.
    for (int i = 0; i < 4; ++i)
        p.fillRect(16 + i * size.width() / 4, stripTop + 16, size.width() / 4 - 24,
                   stripHeight - 32, QColor(90, 110, 150));
    // The projector below the strip.
    const int top = stripTop + stripHeight + 14;
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(size.width() / 2 - 40, top, 56, 26), 4, 4);
    p.drawEllipse(QPointF(size.width() / 2 - 26, top - 8), 10, 10);
    p.drawEllipse(QPointF(size.width() / 2 + 2, top - 8), 10, 10);
    QPolygonF lens;
    lens << QPointF(size.width() / 2 + 16, top + 8) << QPointF(size.width() / 2 + 34, top)
         << QPointF(size.width() / 2 + 34, top + 26) << QPointF(size.width() / 2 + 16, top + 18);
    p.drawPolygon(lens);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size.height() / 8);
    p.setFont(font);
    p.setPen(QColor(250, 220, 80));
    p.drawText(QRect(0, 0, size.width(), stripTop), Qt::AlignCenter, QStringLiteral("MOVIE"));
    return image;
}

} // namespace

// Shows the screen picture; transitions change it and repaint at once.
class CScenarioPreviewDlg::PictureArea : public QWidget
{
public:
    // Keeps only the pointer, so the image must outlive the widget; assigning a new picture to it
    // shows at the next repaint.
    PictureArea(const QImage *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        // Tells Qt not to clear the area before painting. That holds because the image and the
        // widget have the same size, so paintEvent() covers every pixel.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, *m_screen);
    }

private:
    const QImage *m_screen;
};

// Leaves the player idle with m_bStarted at 0; the first timer tick starts playback, once the
// event loop runs. The buttons must exist before SetButtons(), which finds them by name.
CScenarioPreviewDlg::CScenarioPreviewDlg(const PreviewPlayList &list, QWidget *parent)
    : QDialog(parent), m_cells(list.cells), m_nCells(int(list.cells.size())), m_nRed(list.red),
      m_nGreen(list.green), m_nBlue(list.blue), m_nAspect(list.aspect == 1 ? 1 : 0),
      m_szMusic(list.music)
{
    setWindowTitle(StringTable::text(MessageId::kPreviewTitle));
    setObjectName(QStringLiteral("ScenarioPreviewDlg"));

    m_sizePicture = AspectSize(g_sizePreview, m_nAspect);
    const int cx = m_sizePicture.width();
    // A picture 240 high sits at y = 20; one 200 high sits at 20 + (240 - 200) / 2 = 40.
    m_ptPicture = QPoint(kMargin, (kXgaPictureHeight - m_sizePicture.height()) / 2 + kMargin);
    setFixedSize(cx + 2 * kMargin, kClientHeight);

    m_back = QImage(m_sizePicture, QImage::Format_RGB32);
    m_back.fill(Background());
    m_screen = m_back;
    m_area = new PictureArea(&m_screen, this);
    m_area->setGeometry(QRect(m_ptPicture, m_sizePicture));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(kMargin - 1, kControlTop, cx - kVolumeButton.width() - 4,
                            kVolumeButton.height());

    struct ButtonSpec
    {
        int id;
        const char *text;
        void (CScenarioPreviewDlg::*handler)();
    };
    const ButtonSpec buttons[] = {
        {IDC_STOP, "STOP", &CScenarioPreviewDlg::OnStop},
        {IDC_PAUSE, "||", &CScenarioPreviewDlg::OnPause},
        {IDC_PLAY, ">", &CScenarioPreviewDlg::OnPlay},
        {IDC_PREVIOUS, "<<", &CScenarioPreviewDlg::OnPrevious},
        {IDC_NEXT, ">>", &CScenarioPreviewDlg::OnNext},
    };
    for (int i = 0; i < 5; ++i) {
        auto *button = new QPushButton(this);
        // The number is the name that Button() searches for, so it must stay equal to the id.
        button->setObjectName(QString::number(buttons[i].id));
        button->setToolTip(QString::fromLatin1(buttons[i].text));
        button->setIcon(buttonIcon(buttons[i].id));
        button->setIconSize(QSize(43, 27));
        // Without this QDialog could choose a button of its own for Enter; keyPressEvent() presses
        // the focused one.
        button->setAutoDefault(false);
        // Each button is centred in a fifth of the picture width: at 320 a fifth is 64, so the
        // buttons start at 26, 90, 154 and so on.
        button->setGeometry(kMargin + (cx / 5 - kPlayButton.width()) / 2 + i * (cx / 5), kButtonTop,
                            kPlayButton.width(), kPlayButton.height());
        connect(button, &QPushButton::clicked, this, buttons[i].handler);
    }
    auto *volume = new QPushButton(this);
    volume->setObjectName(QString::number(IDC_VOLUME));
    volume->setToolTip(QStringLiteral("Vol"));
    volume->setIcon(buttonIcon(IDC_VOLUME));
    volume->setIconSize(QSize(27, 11));
    volume->setAutoDefault(false);
    volume->setGeometry(kMargin + cx - kVolumeButton.width(), kControlTop, kVolumeButton.width(),
                        kVolumeButton.height());
    connect(volume, &QPushButton::clicked, this, &CScenarioPreviewDlg::OnVolume);

    m_music = new CPreviewMusic(this);
    m_movie = new CPreviewMovie(this);

    m_nCurrent = 0;
    ResetStepTimer();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CScenarioPreviewDlg::OnTimer);
    m_timer->start(kTimerPeriodMs);

    m_bMusicExists = !m_szMusic.isEmpty() && QFileInfo(m_szMusic).isFile();
    m_nPages = CountPages(m_nCells);
    m_nPage = 0;
    m_bStarted = 0;
    m_nState = PLAY_IDLE;
    SetButtons(BUTTONS_STOPPED);
}

CScenarioPreviewDlg::~CScenarioPreviewDlg()
{
    Shutdown();
}

QColor CScenarioPreviewDlg::Background() const
{
    return QColor(m_nRed, m_nGreen, m_nBlue);
}

QPushButton *CScenarioPreviewDlg::Button(int id) const
{
    return findChild<QPushButton *>(QString::number(id));
}

int CScenarioPreviewDlg::Progress() const
{
    return m_progress->value();
}

// Sets only Play, Pause and Stop; an unknown mode changes nothing.
void CScenarioPreviewDlg::SetButtons(int mode)
{
    bool play, pause, stop;
    switch (mode) {
    case BUTTONS_STOPPED: play = true; pause = false; stop = false; break;
    case BUTTONS_PLAYING: play = false; pause = true; stop = true; break;
    case BUTTONS_PAUSED: play = true; pause = false; stop = true; break;
    default: return;
    }
    Button(IDC_PLAY)->setEnabled(play);
    Button(IDC_PAUSE)->setEnabled(pause);
    Button(IDC_STOP)->setEnabled(stop);
}

// Qt gives no focus to a disabled button, so callers run SetButtons() first.
void CScenarioPreviewDlg::FocusButton(int id)
{
    Button(id)->setFocus();
    m_nFocusId = id;
}

// Starts the count for the step at m_nCurrent, so that index has to be set before. A last tick of
// 0 makes the next OnTimer() act at once, unless ShowPicture() has stored a new time by then.
void CScenarioPreviewDlg::ResetStepTimer()
{
    m_nElapsed = 0;
    m_nSeconds = m_nCurrent < m_nCells ? m_cells.at(m_nCurrent).seconds : 0;
    m_lastTick = 0;
}

// Counts pages among the first `steps` steps. An overlay belongs to the page before it, while a
// movie is a page whatever its position: a slide, two overlays and a picture make 2 pages.
int CScenarioPreviewDlg::CountPages(int steps) const
{
    int pages = 0;
    for (int i = 0; i < std::min(steps, m_nCells); ++i) {
        if (!m_cells.at(i).IsOverlay() || m_cells.at(i).IsMovie())
            ++pages;
    }
    return pages;
}

void CScenarioPreviewDlg::UpdateProgress()
{
    m_nPage = std::max(CountPages(m_nCurrent + 1) - 1, 0);
    // Five pages with the third showing give 2 * 100 / 4 = 50. A single page would divide by zero,
    // so it stays at 0.
    m_progress->setValue(m_nPages <= 1 ? 0 : m_nPage * 100 / (m_nPages - 1));
}

void CScenarioPreviewDlg::StartMusicIfWanted()
{
    // The file is looked for again because it may have gone since the constructor found it.
    if (m_bMusicExists && !m_music->IsPlaying() && QFileInfo(m_szMusic).isFile())
        m_music->Start(m_szMusic);
}

void CScenarioPreviewDlg::StopMusic()
{
    m_music->Stop();
}

void CScenarioPreviewDlg::OnTimer()
{
    // A tick can come in while a transition waits or a movie opens; acting on it would change the
    // step under the running call.
    if (m_bDrawing || m_bShutDown)
        return;
    const qint64 now = Clock::instance()->nowMs();
    bool act = false;
    if (m_lastTick == 0) {
        m_lastTick = now;
        act = true;
    } else if (m_lastTick + kStepMs <= now) {
        // One second exactly, so a late tick catches up second by second.
        m_lastTick += kStepMs;
        act = true;
    }
    if (act) {
        bool advance = false;
        // A movie ignores the step's seconds and moves on when it has stopped by itself, which is
        // looked up once a second.
        if (m_nState == PLAY_MOVIE) {
            if (m_movie->IsStopped()) {
                m_movie->Stop();
                m_movie->Park();
                advance = true;
            }
        } else if (m_nState == PLAY_PICTURES) {
            // With 3 seconds the counter reaches 1, 2, 3 and the third tick advances; 0 and 1 both
            // advance at the first. In the idle and paused states nothing is counted.
            if (++m_nElapsed >= m_nSeconds) {
                m_nElapsed = 0;
                advance = true;
            }
        }
        if (advance) {
            ++m_nCurrent;
            // After the last step the first is shown again at rest. The buttons are set after
            // ShowCell(), since a movie that fails to open sets them for a pause.
            if (m_nCurrent >= m_nCells) {
                m_nCurrent = 0;
                ResetStepTimer();
                ShowCell(true, true, true);
                SetButtons(BUTTONS_STOPPED);
                StopMusic();
                FocusButton(IDC_PLAY);
            } else {
                m_nSeconds = m_cells.at(m_nCurrent).seconds;
                ShowCell(true, true, false);
            }
        }
        // Happens once, and only when the dialog is enabled. State and buttons come before
        // ShowCell(), because a manual first step turns both back to paused.
        if (!m_bStarted && isEnabled()) {
            m_bStarted = 1;
            m_nState = PLAY_PICTURES;
            SetButtons(BUTTONS_PLAYING);
            ShowCell(true, true, false);
        }
    }
    UpdateProgress();
}

void CScenarioPreviewDlg::OnPlay()
{
    if (!m_bStarted || m_bDrawing)
        return;
    if (m_nState == PLAY_MOVIE_PAUSED) {
        m_movie->Play();
        m_nState = PLAY_MOVIE;
    } else {
        // An automatic step goes on from the seconds it already had: OnPause() leaves m_nElapsed
        // alone, and ticks during a pause move m_lastTick without counting.
        m_nState = PLAY_PICTURES;
        if (m_nCurrent < m_nCells && !m_cells.at(m_nCurrent).automatic) {
            // Leave a manual step at the next tick.
            m_nSeconds = 0;
            m_nElapsed = 1;
            m_lastTick = 0;
        }
        StartMusicIfWanted();
    }
    SetButtons(BUTTONS_PLAYING);
    FocusButton(IDC_STOP);
}

void CScenarioPreviewDlg::OnPause()
{
    if (!m_bStarted || m_bDrawing)
        return;
    // A movie keeps its place and gets its own paused state, by which OnPlay() knows to resume it
    // rather than count seconds.
    if (m_nState == PLAY_MOVIE) {
        m_movie->Pause();
        m_nState = PLAY_MOVIE_PAUSED;
    } else {
        m_nState = PLAY_IDLE;
        StopMusic();
    }
    SetButtons(BUTTONS_PAUSED);
    FocusButton(IDC_PLAY);
}

void CScenarioPreviewDlg::OnStop()
{
    if (!m_bStarted || m_bDrawing)
        return;
    m_nCurrent = 0;
    ResetStepTimer();
    // The reset leaves a picture idle; a movie as first step ends up paused on its still, so Play
    // starts it.
    ShowCell(true, true, true);
    SetButtons(BUTTONS_STOPPED);
    StopMusic();
    FocusButton(IDC_PLAY);
}

void CScenarioPreviewDlg::OnNext()
{
    if (!m_bStarted || m_bDrawing)
        return;
    // Stays on the last step at the end. With no steps the inner result is -1, and the outer bound
    // lifts it to 0.
    m_nCurrent = std::max(std::min(m_nCurrent + 1, m_nCells - 1), 0);
    ResetStepTimer();
    ShowCell(false, true, false);
}

void CScenarioPreviewDlg::OnPrevious()
{
    if (!m_bStarted || m_bDrawing)
        return;
    const int target = std::max(m_nCurrent - 1, 0);
    m_nCurrent = target;
    ResetStepTimer();
    // Rebuild the composition from the full step (or movie) the target belongs to.
    int owner = target;
    // Overlays need what lies beneath them. With a slide at 0 and overlays at 1 and 2, going back
    // from 3 to 2 finds owner 0.
    while (owner > 0 && owner < m_nCells && m_cells.at(owner).IsOverlay()
           && !m_cells.at(owner).IsMovie())
        --owner;
    // These passes compose into m_back without painting, so the user sees only the finished
    // picture from the last call.
    for (int k = owner; k <= target; ++k) {
        m_nCurrent = k;
        ShowCell(false, false, false);
    }
    ShowCell(false, true, false);
}

void CScenarioPreviewDlg::OnVolume()
{
    // The first mixer found is started detached, so it outlives the player; with none installed
    // the button does nothing.
    for (const char *mixer : kMixers) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(mixer));
        if (!program.isEmpty()) {
            QProcess::startDetached(program, {});
            return;
        }
    }
}

void CScenarioPreviewDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button and never closes the player.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling; Escape ends in reject().
    QDialog::keyPressEvent(event);
}

void CScenarioPreviewDlg::closeEvent(QCloseEvent *event)
{
    m_movie->Stop();
    m_movie->Close();
    m_movie->Park();
    // For a visible dialog the base class calls reject(), so the movie calls above can run a
    // second time.
    QDialog::closeEvent(event);
}

void CScenarioPreviewDlg::reject()
{
    m_movie->Stop();
    m_movie->Close();
    m_movie->Park();
    QDialog::reject();
}

void CScenarioPreviewDlg::Shutdown()
{
    if (m_bShutDown)
        return;
    // Set before anything is stopped, so that OnTimer() returns early and a transition leaves its
    // loop after the current wait.
    m_bShutDown = true;
    m_timer->stop();
    StopMusic();
    m_movie->Stop();
    m_movie->Close();
}

void CScenarioPreviewDlg::Present()
{
    m_screen = m_back;
    // repaint() draws at once, where update() would wait for the event loop.
    m_area->repaint();
}

void CScenarioPreviewDlg::ShowPlaceholder()
{
    m_back = moviePlaceholder(m_sizePicture);
    Present();
}

// `animate` allows a transition, `present` puts the result on the screen, and `reset` leaves
// playback at rest. An index outside the list, or an empty list, changes nothing.
void CScenarioPreviewDlg::ShowCell(bool animate, bool present, bool reset)
{
    if (m_nCells == 0 || m_nCurrent < 0 || m_nCurrent >= m_nCells)
        return;
    m_movie->Stop();
    m_movie->Park();
    // The old movie is gone, but whether playback was running must carry over: a paused movie
    // leaves a paused state, in which the new step does not start, and a playing one leaves
    // PLAY_PICTURES, in which it does.
    if (m_nState == PLAY_MOVIE_PAUSED)
        m_nState = PLAY_PAUSED_AFTER_MOVIE;
    else if (m_nState == PLAY_MOVIE)
        m_nState = PLAY_PICTURES;
    if (reset)
        m_nState = PLAY_IDLE;

    if (m_cells.at(m_nCurrent).IsMovie())
        ShowMovie(animate, present);
    else
        ShowPicture(animate, present);
}

void CScenarioPreviewDlg::ShowMovie(bool animate, bool present)
{
    // The silent passes of OnPrevious() must not open a movie.
    if (!animate && !present)
        return;
    StopMusic();
    // Holds off ticks and playback buttons for as long as Open() takes.
    m_bDrawing = true;
    const bool opened = m_movie->Open(m_cells.at(m_nCurrent).path);
    m_bDrawing = false;
    if (!opened) {
        ShowPlaceholder();
        m_nState = PLAY_IDLE;
        SetButtons(BUTTONS_PAUSED);
        m_nSeconds = kFailedMovieSeconds;
        m_nElapsed = kFailedMovieSeconds;
        return;
    }

    const QSize movieSize = m_movie->VideoSize().isEmpty() ? m_sizePicture : m_movie->VideoSize();
    const QSize fitted = CScenarioUtil::FitSize(movieSize, m_sizePicture);
    // In dialog coordinates, as m_ptPicture is added. A fitted size of 320 by 180 in a 320 by 240
    // picture is moved down by 30 and lands at x 20, y 50.
    m_rcMovie = QRect(m_ptPicture + QPoint((m_sizePicture.width() - fitted.width()) / 2,
                                           (m_sizePicture.height() - fitted.height()) / 2),
                      fitted);
    if (!m_movie->HasVideo()) {
        ShowPlaceholder();
    } else {
        // Black fills the bars around a movie of another shape and removes the previous picture.
        m_back.fill(Qt::black);
        Present();
    }
    m_movie->Place(m_rcMovie);

    // ShowCell() has already turned a playing movie into PLAY_PICTURES, so going from movie to
    // movie keeps playing.
    if (m_nState == PLAY_PICTURES || m_nState == PLAY_MOVIE) {
        m_movie->Play();
        m_nState = PLAY_MOVIE;
        SetButtons(BUTTONS_PLAYING);
        FocusButton(IDC_STOP);
    } else {
        m_nState = PLAY_MOVIE_PAUSED;
        m_bDrawing = true;
        // A movie of 150 ms shows its end at 150, a longer one the picture at 200.
        m_movie->ShowStill(std::min(m_movie->LengthMs(), kStillFrameMs));
        m_bDrawing = false;
    }
}

void CScenarioPreviewDlg::ShowPicture(bool animate, bool present)
{
    const PreviewCell &step = m_cells.at(m_nCurrent);
    // Comes before the check for a manual step, so music starts and goes on under a step that
    // waits for the user; OnPause() is what stops it.
    if (m_nState == PLAY_PICTURES)
        StartMusicIfWanted();
    if (m_nState == PLAY_PICTURES && !step.automatic) {
        m_nState = PLAY_IDLE;
        SetButtons(BUTTONS_PAUSED);
    }

    QRect region;
    const CPreviewComposer::Result result =
        CPreviewComposer::Compose(&m_back, step, m_nAspect, &region);
    // An unreadable picture or an empty region gets no transition. Present() below still copies
    // the whole of m_back, so the screen ends up equal to it whatever the passes left.
    if (animate && result != CPreviewComposer::Unreadable && !region.isNull())
        RunTransition(step.effect, region, step.IsOverlay());
    if (present)
        Present();
    // Taken after the transition, so its running time is not charged to the step's seconds. This
    // also replaces the 0 from ResetStepTimer(), so the first second is a full one.
    m_lastTick = Clock::instance()->nowMs();
}

// Blocks until the last pass is done. Each pass changes m_screen towards m_back, is painted at
// once and stays for its own wait time.
void CScenarioPreviewDlg::RunTransition(int effect, const QRect &region, bool overlay)
{
    CPreviewRandom &random = CPreviewRandom::shared();
    EffectGeometry geometry{m_sizePicture, region, overlay, Background()};
    // The choice and the plan draw from the same shared generator, the choice first because the
    // plan is built from it.
    const EffectPlan plan =
        PlanTransition(ChooseTransition(effect, overlay, random), geometry, random);
    EffectSurfaces surfaces(&m_screen, &m_back, Background());
    m_bDrawing = true;
    for (const EffectPass &pass : plan) {
        ApplyEffectPass(pass, surfaces);
        m_area->repaint();
        Clock::instance()->wait(pass.waitMs);
        // The dialog can be shut down during the wait, and then no further pass may be drawn.
        if (m_bShutDown)
            break;
    }
    m_bDrawing = false;
}
