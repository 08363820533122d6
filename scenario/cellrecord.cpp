/*
 * Converts a cell's transition between its code and an effect and direction pair, and copies cells
 * through that code.
 */
#include "cellrecord.h"

#include "animationcodes.h"

void CCellRecord::JoinAnimation()
{
    m_strEffect = NormalizeEffect(m_strEffect);
    m_strCode = ComposeAnimationCode(m_strEffect, m_strDirection);
}

void CCellRecord::SplitAnimation(const QString &code)
{
    const AnimationCodeParts parts = SplitAnimationCode(code);
    m_strEffect = parts.effect;
    m_strDirection = parts.direction;
}

void CCellRecord::SetFile(const QString &name)
{
    m_strFile = name;
    // "A01.JPG" gives "A01.JPS"; an empty name gives an empty thumbnail.
    m_strThumb = name.isEmpty() ? name : name.left(name.size() - 1) + QLatin1Char('S');
}

int CCellRecord::CopyFrom(CCellRecord &source)
{
    m_strFile = source.m_strFile;
    m_strThumb = source.m_strThumb;
    m_strShown = source.m_strShown;
    m_strMode = source.m_strMode;
    m_strTime = source.m_strTime;
    // The source's code may lag behind its effect and direction, so it is rebuilt before being
    // split here.
    source.JoinAnimation();
    SplitAnimation(source.m_strCode);
    JoinAnimation();
    return 0;
}
