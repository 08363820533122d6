/*
 * Loops one sound effect, replacing the running one on each start; m_playing records what was
 * asked for, not whether the file loaded.
 */
#include "previewmusic.h"

#include <QSoundEffect>
#include <QUrl>

CPreviewMusic::CPreviewMusic(QObject *parent) : QObject(parent), m_sound(new QSoundEffect(this))
{
}

void CPreviewMusic::Start(const QString &path)
{
    m_sound->stop();
    m_sound->setSource(QUrl::fromLocalFile(path));
    m_sound->setLoopCount(QSoundEffect::Infinite);
    m_sound->play();
    m_playing = true;
}

void CPreviewMusic::Stop()
{
    m_sound->stop();
    m_playing = false;
}
