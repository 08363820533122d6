/*
 * Gathers the files and folders a scenario refers to, from its header through its cells and into
 * the text file behind each animation cell. Collect empties the set, indexes the data folder and
 * hands the walk to collect, where addFile and addFolder keep each path once, in the order found.
 * An animation file that cannot be read or parsed ends the walk early, so the lists then hold only
 * part of the references and m_bComplete stays false.
 */
#include "referencedfileset.h"

#include "folderindex.h"
#include "mediakind.h"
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
    // The data folder holds nearly every name: it is listed once per collection.
    const QString path = m_dataIndex && folder == m_dataIndex->Folder() ? m_dataIndex->Find(name)
                                                                         : CScenarioUtil::FindInFolder(folder, name);
    // A name that yields no path is skipped without an error, so a missing picture or sound does
    // not stop the walk.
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
    const CFolderIndex dataIndex(dataFolder);
    // Points at a local, so it must be reset before returning; addFile tests it for null.
    m_dataIndex = &dataIndex;
    const Result result = collect(header, cells, scenarioFolder, dataFolder);
    m_dataIndex = nullptr;
    m_bComplete = result == Complete;
    return result;
}

ReferencedFileSet::Result ReferencedFileSet::collect(const CScenarioHeader &header,
                                                     const QList<CCellRecord> &cells,
                                                     const QString &scenarioFolder,
                                                     const QString &dataFolder)
{
    addFolder(dataFolder);
    addFile(scenarioFolder, QStringLiteral("JPEGGRADE.DAT"));
    addFile(scenarioFolder, header.m_strName + QStringLiteral(".SIT"));
    if (!CScenarioHeader::IsMusicOff(header.m_strMusic))
        addFile(dataFolder, header.m_strMusic);

    for (const CCellRecord &cell : cells) {
        const QString text = cell.m_strFile;
        if (MediaKindOf(text) != MediaKind::Animation) {
            addFile(dataFolder, text);
            // Swaps the last character for S, so A.JPG also keeps A.JPS.
            addFile(dataFolder, text.left(text.size() - 1) + u'S');
            continue;
        }
        const QString base = CScenarioUtil::GetField(text, u'=', 1);
        const QString rvxName = CScenarioUtil::AddRvxExt(base);
        if (!CScenarioUtil::IsPlainName(rvxName))
            continue; // names nothing inside the data folder
        addFile(dataFolder, rvxName);
        QStringList lines;
        // Without this file the names it holds are unknown, so the whole collection fails rather
        // than just this cell.
        if (!CScenarioUtil::ReadTextLines(m_dataIndex->Find(rvxName), &lines))
            return RvxUnreadable;
        qsizetype i = 0;
        // Skips the header lines; an empty line or the end of the file before the data start
        // counts as broken.
        while (i < lines.size() && !lines.at(i).isEmpty() && !CScenarioHeader::IsDataStart(lines.at(i)))
            ++i;
        if (i >= lines.size() || lines.at(i).isEmpty())
            return RvxBroken;
        const QString stem = base.endsWith(QLatin1String(".RVX")) ? base.chopped(4) : base;
        const QString animFolder = m_dataIndex->Find(stem);
        const QString firstLine = ++i < lines.size() ? lines.at(i) : QString();
        if (!animFolder.isEmpty())
            addFile(animFolder, CScenarioUtil::GetField(firstLine, u',', 0));
        addFile(dataFolder, stem + QStringLiteral(".JPS"));
        if (animFolder.isEmpty())
            continue; // no folder of its own, so nothing inside one to keep
        addFolder(animFolder);
        // A file with no data end mark is read to its last line and still counts as complete.
        for (++i; i < lines.size(); ++i) {
            const QString line = CScenarioUtil::AsciiUpper(lines.at(i));
            if (CScenarioHeader::IsDataEnd(line))
                break;
            addFile(animFolder, CScenarioUtil::GetField(line, u',', 0));
        }
    }
    return Complete;
}
