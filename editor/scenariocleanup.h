#pragma once

#include "referencedfileset.h"

#include <QString>
#include <QStringList>

class CCellLoader;
class CQVX2Doc;

// What an open scenario's cells refer to, and the clean-ups that rest on it: the purge of
// program-made files no cell refers to any more, and the check that drops rows whose files
// have gone. Works on the document, so that it runs without a window.
class CScenarioCleanup
{
public:
    explicit CScenarioCleanup(CCellLoader &loader);

    // Rebuilds the referenced-file lists; false after reporting an animation scenario that
    // cannot be read (the lists are then incomplete and nothing may be purged by them).
    bool CollectReferencedFiles();
    const QStringList &ReferencedFiles() const { return m_refs.Files(); }
    const QStringList &ReferencedFolders() const { return m_refs.Folders(); }
    const ReferencedFileSet &ReferencedFileSetOf() const { return m_refs; }
    int PurgeUnreferencedFiles(const QString &folder, int depth);
    // Removes the scenario folder's unreferenced program-made files before the scenario
    // closes; nothing when the collection failed.
    int CleanScenarioFolder();
    // Removes the rows whose media are missing (a missing thumbnail is made again from its
    // picture instead); the number of rows removed.
    int CheckCellFiles();

private:
    CCellLoader &m_loader;
    CQVX2Doc &m_doc;
    ReferencedFileSet m_refs;
};
