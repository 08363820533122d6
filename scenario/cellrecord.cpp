#include "cellrecord.h"

namespace {

bool isBlankField(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("    ");
}

} // namespace

void CCellRecord::JoinAnimation()
{
    if (isBlankField(m_strEffect))
        m_strEffect = QStringLiteral("NONE");
    if (m_strDirection != QLatin1String("NONE") && !isBlankField(m_strDirection))
        m_strCode = m_strEffect + QLatin1Char('_') + m_strDirection;
    else
        m_strCode = m_strEffect + QLatin1String("     ");
}

void CCellRecord::SplitAnimation(const QString &code)
{
    if (code.isEmpty()) {
        m_strEffect = QStringLiteral("NONE");
        m_strDirection = QStringLiteral("NONE");
        return;
    }
    // Trailing blanks belong to the direction ("LE  "): never trim them.
    m_strEffect = code.left(4);
    m_strDirection = code.mid(5);
}

void CCellRecord::SetFile(const QString &name)
{
    m_strFile = name;
    m_strThumb = name.isEmpty() ? name : name.left(name.size() - 1) + QLatin1Char('S');
}

int CCellRecord::CopyFrom(CCellRecord &source)
{
    m_strFile = source.m_strFile;
    m_strThumb = source.m_strThumb;
    m_strShown = source.m_strShown;
    m_strMode = source.m_strMode;
    m_strTime = source.m_strTime;
    source.JoinAnimation();
    SplitAnimation(source.m_strCode);
    JoinAnimation();
    return 0;
}
