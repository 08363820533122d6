#pragma once

#include <QString>
#include <QStringList>

class ReferencedFileSet;

// A copy of an open scenario under a new scenario folder and name, made of exactly the
// files the scenario refers to: its data folder becomes TARGET/NEWNAME, its animation
// folders follow, and the scenario file and grade file are left for the caller to write.
// Everything the copy makes is remembered, so that a copy that fails half-way (or that the
// user takes back) leaves nothing of itself behind and touches nothing that was there.
class CScenarioCopy
{
public:
    // Copies into `targetFolder` (made when missing) the referenced files of the scenario
    // whose folder is `sourceFolder` and data folder `dataFolder`. False after reporting:
    // 1004 when the target lies inside the source or cannot be made, 1035 when a file
    // cannot be copied; what was made is then removed again.
    bool Make(const ReferencedFileSet &refs, const QString &sourceFolder, const QString &dataFolder,
              const QString &targetFolder, const QString &newName);
    // Removes the files and folders Make made, newest first (folders only when empty).
    void Remove();

    const QStringList &MadeFiles() const { return m_madeFiles; }
    const QStringList &MadeFolders() const { return m_madeFolders; }

private:
    bool makeFolder(const QString &path);

    QStringList m_madeFiles;
    QStringList m_madeFolders;
};
