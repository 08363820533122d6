/*
 * Clears leftovers out of a scenario's data folder: an entry goes when its name has a program-made
 * pattern and the reference set does not hold its path. PurgeScenario checks the references and
 * the place of the folder, then PurgeUnreferencedFiles walks it, going down into referenced
 * sub-folders and handing unreferenced ones to deleteGeneratedTree. The results of single
 * deletions are not looked at, so a file that cannot be removed simply stays.
 */
#include "folderpurge.h"

#include "linksafefs.h"
#include "pathoverlap.h"
#include "referencedfileset.h"
#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool CFolderPurge::IsWholeGeneratedName(const QString &name)
{
    // Anchored at both ends and case-sensitive: SLIDE012.JPG matches, slide012.jpg and
    // SLIDE0123.JPG do not.
    static const QRegularExpression pattern(
        QStringLiteral("^(DCSD[0-9]{4}|SUBD[0-9]{4}|SLIDE[0-9]{3}|SHAPE[0-9]{3})(\\.[A-Z0-9_]{1,4})?$"));
    return pattern.match(name).hasMatch();
}

int CFolderPurge::PurgeScenario(const CScenarioHeader &header, const ReferencedFileSet &refs, int depth)
{
    // With an incomplete set, files still in use would look unreferenced and be deleted.
    if (!refs.IsComplete() || header.m_strScenarioFolder.isEmpty() || header.m_strDataFolder.isEmpty())
        return 0;
    const QString scenarioFolder = QDir::cleanPath(header.m_strScenarioFolder);
    const QString dataFolder = QDir::cleanPath(header.m_strDataFolder);
    const QFileInfo data(dataFolder);
    // Whatever else lies beside the scenario file belongs to whoever put it there: only the
    // data folder is the scenario's own, and only when it really lies inside.
    if (!LinkSafeFs::IsRealFolder(data) || !refs.ContainsFolder(dataFolder)
        || QFileInfo(dataFolder).dir().absolutePath() != QFileInfo(scenarioFolder).absoluteFilePath()
        || !PathOverlap::sameOrInside(dataFolder, scenarioFolder))
        return 0;
    // The data folder is the scenario folder's referenced sub-folder and spends its unit.
    if (depth < 0)
        return 0;
    return PurgeUnreferencedFiles(dataFolder, depth - 1, refs);
}

int CFolderPurge::PurgeUnreferencedFiles(const QString &folder, int depth, const ReferencedFileSet &refs)
{
    for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
        const QString path = QDir(folder).filePath(entry.fileName());
        if (LinkSafeFs::IsRealFolder(entry)) {
            if (refs.ContainsFolder(path)) {
                if (depth >= 0) {
                    // Siblings share the budget: called with 1, the first referenced sub-folder is
                    // walked with 0, the second with -1, and a third is skipped.
                    --depth;
                    PurgeUnreferencedFiles(path, depth, refs);
                }
            } else if (IsWholeGeneratedName(entry.fileName())) {
                deleteGeneratedTree(path, 4);
            }
            continue;
        }
        if (!refs.ContainsFile(path) && !refs.ContainsFolder(path)
            && IsWholeGeneratedName(entry.fileName()))
            QFile::remove(path); // a link goes itself, never its target
    }
    return 0;
}

bool CFolderPurge::deleteGeneratedTree(const QString &folder, int levels)
{
    for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
        if (!IsWholeGeneratedName(entry.fileName()))
            continue;
        const QString path = QDir(folder).filePath(entry.fileName());
        if (LinkSafeFs::IsRealFolder(entry)) {
            if (levels > 0)
                deleteGeneratedTree(path, levels - 1);
        } else {
            QFile::remove(path);
        }
    }
    // rmdir takes only an empty folder, so an entry kept above, for its name or the level limit,
    // also keeps this folder and its parents.
    return QDir().rmdir(folder);
}
