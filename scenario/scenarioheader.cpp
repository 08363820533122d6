/*
 * Answers questions about a scenario header: its version text, its section lines, and where its
 * music and data folder lie.
 */
#include "scenarioheader.h"

#include "scenarioutil.h"

#include <QDir>

QString CScenarioHeader::GetVersionText() const
{
    return m_nAspect == 1 ? QStringLiteral("03.00") : QStringLiteral("02.00");
}

bool CScenarioHeader::IsDataStart(const QString &line)
{
    return CScenarioUtil::AsciiUpper(line) == QLatin1String("[DATA]");
}

bool CScenarioHeader::IsDataEnd(const QString &line)
{
    return CScenarioUtil::AsciiUpper(line) == QLatin1String("[/DATA]");
}

QString CScenarioHeader::GetMusicPath() const
{
    if (IsMusicOff(m_strMusic) || !CScenarioUtil::IsPlainName(m_strMusic))
        return QString();
    return CScenarioUtil::FindInFolder(m_strDataFolder, m_strMusic);
}

bool CScenarioHeader::IsMusicOff(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("OFF");
}

QString CScenarioHeader::BuildDataFolderPath() const
{
    // The scenario's name occurs twice in the result: a scenario folder "/work/TRIP" with the name
    // "TRIP" gives "/work/TRIP/TRIP".
    return QDir(m_strScenarioFolder).filePath(m_strName);
}
