/*
 * Wraps an asynchronous media player so that opening a movie and waiting for a still look like
 * plain calls. Open() and ShowStill() may run a nested event loop, ended by the player's signals
 * or a timer, so other events except user input can be handled before they return. m_open gates
 * the playback calls, and m_failed stays set from a player error until the next Open(). OnFrame()
 * fills the held still, which is dropped when the movie plays, stops or closes.
 */
#include "previewmovie.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

namespace {
// Longest a movie may take to load before it counts as one that cannot be played.
constexpr int kOpenTimeoutMs = 10000;
// Longest the movie window may take to receive a still picture before the preview goes on
// without one.
constexpr int kFrameTimeoutMs = 5000;
} // namespace

// The video widget is a child of `parent`, which deletes it; the player and the audio output are
// children of this object.
CPreviewMovie::CPreviewMovie(QWidget *parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)),
      m_video(new QVideoWidget(parent))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    m_video->setObjectName(QStringLiteral("movie"));
    m_video->hide();
    // Connected before Open() adds its own handler for this signal, so m_failed is already set
    // when that handler tests it.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { m_failed = true; });
    connect(m_video->videoSink(), &QVideoSink::videoFrameChanged, this, &CPreviewMovie::OnFrame);
}

CPreviewMovie::~CPreviewMovie()
{
    m_player->stop();
}

bool CPreviewMovie::Open(const QString &path)
{
    Close();
    m_failed = false;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Settled means decided either way, loaded or failed; the result is told apart after the wait.
    auto settled = [this] {
        const auto status = m_player->mediaStatus();
        return m_failed || status == QMediaPlayer::LoadedMedia
               || status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::BufferedMedia;
    };
    const auto check = [&] {
        if (settled())
            loop.quit();
    };
    const auto statusConnection = connect(m_player, &QMediaPlayer::mediaStatusChanged, &loop, check);
    const auto errorConnection = connect(m_player, &QMediaPlayer::errorOccurred, &loop, check);
    m_player->setSource(QUrl::fromLocalFile(path));
    // The player may settle inside setSource(), before the loop runs, and a quit() at that point
    // has no effect. Entering the loop regardless would then wait for the whole timeout.
    if (!settled()) {
        timeout.start(kOpenTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(statusConnection);
    disconnect(errorConnection);

    const auto status = m_player->mediaStatus();
    // A timeout leaves the status at neither of these two values, so it counts as a failure too.
    m_open = !m_failed && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia);
    // Cleared here because Close() returns early while m_open is false.
    if (!m_open)
        m_player->setSource(QUrl());
    return m_open;
}

void CPreviewMovie::Close()
{
    ReleaseStill();
    if (!m_open)
        return;
    m_player->stop();
    m_player->setSource(QUrl());
    m_open = false;
}

bool CPreviewMovie::HasVideo() const
{
    return m_open && m_player->hasVideo();
}

QSize CPreviewMovie::VideoSize() const
{
    if (!m_open)
        return QSize();
    return m_player->metaData().value(QMediaMetaData::Resolution).toSize();
}

qint64 CPreviewMovie::LengthMs() const
{
    return m_open ? m_player->duration() : 0;
}

void CPreviewMovie::Play()
{
    ReleaseStill();
    if (m_open)
        m_player->play();
}

void CPreviewMovie::Pause()
{
    if (m_open)
        m_player->pause();
}

void CPreviewMovie::Stop()
{
    ReleaseStill();
    if (m_open)
        m_player->stop();
}

bool CPreviewMovie::ShowStill(qint64 ms)
{
    if (!m_open)
        return false;
    // A fresh movie flushes its first picture away while it settles into pause, and a seek
    // made before it has settled can be lost: the window would stay black. So the window
    // keeps the last picture it was given, and the seek waits for the pause's own picture.
    m_holdStill = HasVideo();
    m_player->pause();
    // A movie with sound only is not waited for, and a picture kept from an earlier still saves
    // the wait. The seek below is made even when no picture came.
    const bool shown = m_holdStill && (m_lastFrame.isValid() || WaitForFrame());
    m_player->setPosition(ms);
    return shown;
}

void CPreviewMovie::OnFrame(const QVideoFrame &frame)
{
    if (!m_holdStill)
        return;
    if (frame.isValid()) {
        m_lastFrame = frame;
        return;
    }
    // Put back after the flush has finished delivering, not inside its notification.
    QMetaObject::invokeMethod(this, [this] {
        // Tested again because the call is queued: by now the movie may be playing or a newer
        // picture may have arrived, and neither may be overwritten.
        if (m_holdStill && m_lastFrame.isValid() && !m_video->videoSink()->videoFrame().isValid())
            m_video->videoSink()->setVideoFrame(m_lastFrame);
    }, Qt::QueuedConnection);
}

void CPreviewMovie::ReleaseStill()
{
    m_holdStill = false;
    m_lastFrame = QVideoFrame();
}

bool CPreviewMovie::WaitForFrame()
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool arrived = false;
    const auto connection = connect(m_video->videoSink(), &QVideoSink::videoFrameChanged, &loop,
                                    [&](const QVideoFrame &frame) {
                                        if (frame.isValid()) {
                                            arrived = true;
                                            loop.quit();
                                        }
                                    });
    // An error or the timeout ends the loop with `arrived` still false. This connection needs no
    // disconnect, as it ends with the local loop.
    connect(m_player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    timeout.start(kFrameTimeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(connection);
    return arrived;
}

QVideoFrame CPreviewMovie::Frame() const
{
    return m_video->videoSink()->videoFrame();
}

bool CPreviewMovie::IsStopped() const
{
    // A movie that is not open, or is open but not yet played, also counts as stopped; a paused
    // one does not.
    return !m_open || m_failed || m_player->mediaStatus() == QMediaPlayer::EndOfMedia
           || m_player->playbackState() == QMediaPlayer::StoppedState;
}

void CPreviewMovie::Place(const QRect &rect)
{
    m_video->setGeometry(rect);
    m_video->show();
    m_video->raise();
}

void CPreviewMovie::Park()
{
    m_video->hide();
}

bool CPreviewMovie::IsShown() const
{
    return m_video->isVisible();
}

QRect CPreviewMovie::Geometry() const
{
    return m_video->geometry();
}
