#pragma once

#include "cellrecord.h"
#include "messageids.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class CFolderIndex;
class CScenarioHeader;

// Every file and folder an open scenario refers to: its grade file and scenario file, the
// music, each cell's medium and thumbnail, each animation scenario with the pictures its
// lines name and its folder. The folder purge keeps exactly these; the transfer copies
// exactly these.
//
// Names come from the rows and from animation scenarios, so each is checked to be a plain
// name before it is joined to its folder, and found on disk in any letter case.
class ReferencedFileSet
{
public:
    enum Result {
        Complete = 0,
        RvxUnreadable = MessageId::kCannotOpenRvx, // an animation scenario could not be opened
        RvxBroken = MessageId::kBrokenFile,        // an animation scenario has no data section
    };

    // Rebuilds both lists from the header and the cells (column-2 texts in m_strFile).
    // Anything but Complete leaves the lists holding what was collected so far; they must
    // then not be used to decide what is unreferenced.
    Result Collect(const CScenarioHeader &header, const QList<CCellRecord> &cells);

    const QStringList &Files() const { return m_listRefFiles; }
    const QStringList &Folders() const { return m_listRefFolders; }
    bool IsComplete() const { return m_bComplete; }
    bool ContainsFile(const QString &path) const { return m_files.contains(path); }
    bool ContainsFolder(const QString &path) const { return m_folders.contains(path); }
    void Clear();

private:
    Result collect(const CScenarioHeader &header, const QList<CCellRecord> &cells,
                   const QString &scenarioFolder, const QString &dataFolder);
    void addFile(const QString &folder, const QString &name);
    void addFolder(const QString &path);

    QStringList m_listRefFiles;
    QStringList m_listRefFolders;
    QSet<QString> m_files;
    QSet<QString> m_folders;
    bool m_bComplete = false;
    const CFolderIndex *m_dataIndex = nullptr; // while collecting
};
