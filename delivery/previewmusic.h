#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

// The scenario's background music: one WAV file looped without gaps until stopped.
class CPreviewMusic : public QObject
{
    Q_OBJECT

public:
    explicit CPreviewMusic(QObject *parent = nullptr);

    // Starts `path` from its beginning, looping.
    void Start(const QString &path);
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // The sound behind it, for callers that must look at what is really playing.
    const QSoundEffect *Sound() const { return m_sound; }

private:
    QSoundEffect *m_sound;
    bool m_playing = false;
};
