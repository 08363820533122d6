#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVideoFrame>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class QWidget;

// The movie window of the preview: one movie at a time, shown in a video widget laid over the
// player's picture area. A movie that cannot be decoded fails to open instead of leaving the
// player waiting.
class CPreviewMovie : public QObject
{
    Q_OBJECT

public:
    explicit CPreviewMovie(QWidget *parent);
    ~CPreviewMovie() override;

    // Loads a movie; false when it cannot be played (missing, damaged, no decoder), in which
    // case nothing stays open.
    bool Open(const QString &path);
    void Close();
    bool IsOpen() const { return m_open; }
    // True when the movie carries pictures, not only sound.
    bool HasVideo() const;
    // The movie's picture size, empty when it is not known.
    QSize VideoSize() const;
    qint64 LengthMs() const;

    void Play();
    void Pause();
    void Stop();
    // Pauses on the picture `ms` into the movie (or its last one when it is shorter) and keeps
    // a picture in the movie window until the movie plays, stops or closes. Returns once the
    // paused movie has shown its first picture; false when none came.
    bool ShowStill(qint64 ms);
    // The picture the movie window holds now; invalid while it shows none.
    QVideoFrame Frame() const;
    // True once a movie has played to its end, was stopped, or broke while playing.
    bool IsStopped() const;

    // Shows the movie window at `rect` (parent coordinates) or hides it.
    void Place(const QRect &rect);
    void Park();
    bool IsShown() const;
    QRect Geometry() const;

private:
    // Runs events until the movie window receives a picture; false when none came in time.
    bool WaitForFrame();
    void OnFrame(const QVideoFrame &frame);
    void ReleaseStill();

    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QVideoWidget *m_video;
    bool m_open = false;
    bool m_failed = false;
    // While a still is held: the last picture the window received, put back when the
    // player's flushes blank the window.
    bool m_holdStill = false;
    QVideoFrame m_lastFrame;
};
