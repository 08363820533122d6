#include "referencedfileset.h"

#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QDir>

void ReferencedFileSet::Clear()
{
    m_listRefFiles.clear();
    m_listRefFolders.clear();
    m_files.clear();
    m_folders.clear();
    m_bComplete = false;
}

void ReferencedFileSet::addFile(const QString &folder, const QString &name)
{
    const QString path = CScenarioUtil::FindInFolder(folder, name);
    if (path.isEmpty() || m_files.contains(path))
        return;
    m_files.insert(path);
    m_listRefFiles.append(path);
}

void ReferencedFileSet::addFolder(const QString &path)
{
    if (path.isEmpty() || m_folders.contains(path))
        return;
    m_folders.insert(path);
    m_listRefFolders.append(path);
}

ReferencedFileSet::Result ReferencedFileSet::Collect(const CScenarioHeader &header,
                                                     const QList<CCellRecord> &cells)
{
    Clear();
    const QString scenarioFolder = QDir::cleanPath(header.m_strScenarioFolder);
    const QString dataFolder = QDir::cleanPath(header.m_strDataFolder);
    addFolder(dataFolder);
    addFile(scenarioFolder, QStringLiteral("JPEGGRADE.DAT"));
    addFile(scenarioFolder, header.m_strName + QStringLiteral(".SIT"));
    if (!CScenarioHeader::IsMusicOff(header.m_strMusic))
        addFile(dataFolder, header.m_strMusic);

    for (const CCellRecord &cell : cells) {
        const QString text = cell.m_strFile;
        if (!text.startsWith(u'*')) {
            addFile(dataFolder, text);
            addFile(dataFolder, text.left(text.size() - 1) + u'S');
            continue;
        }
        const QString base = CScenarioUtil::GetField(text, u'=', 1);
        const QString rvxName = CScenarioUtil::AddRvxExt(base);
        if (!CScenarioUtil::IsPlainName(rvxName))
            continue; // names nothing inside the data folder
        addFile(dataFolder, rvxName);
        QStringList lines;
        if (!CScenarioUtil::ReadTextLines(CScenarioUtil::FindInFolder(dataFolder, rvxName), &lines))
            return RvxUnreadable;
        qsizetype i = 0;
        while (i < lines.size() && !lines.at(i).isEmpty() && !CScenarioHeader::IsDataStart(lines.at(i)))
            ++i;
        if (i >= lines.size() || lines.at(i).isEmpty())
            return RvxBroken;
        const QString stem = base.endsWith(QLatin1String(".RVX")) ? base.chopped(4) : base;
        const QString animFolder = CScenarioUtil::FindInFolder(dataFolder, stem);
        const QString firstLine = ++i < lines.size() ? lines.at(i) : QString();
        if (!animFolder.isEmpty())
            addFile(animFolder, CScenarioUtil::GetField(firstLine, u',', 0));
        addFile(dataFolder, stem + QStringLiteral(".JPS"));
        if (animFolder.isEmpty())
            continue; // no folder of its own, so nothing inside one to keep
        addFolder(animFolder);
        for (++i; i < lines.size(); ++i) {
            const QString line = CScenarioUtil::AsciiUpper(lines.at(i));
            if (CScenarioHeader::IsDataEnd(line))
                break;
            addFile(animFolder, CScenarioUtil::GetField(line, u',', 0));
        }
    }
    m_bComplete = true;
    return Complete;
}
