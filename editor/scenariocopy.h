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
    // A target folder that does not exist yet is built under a passing hidden name beside
    // it (BuildFolder) and takes its name in Finish, once the caller has written the
    // scenario file into it: a copy cut off part-way never leaves a folder of that name
    // without its scenario file.
    bool Make(const ReferencedFileSet &refs, const QString &sourceFolder, const QString &dataFolder,
              const QString &targetFolder, const QString &newName);
    // Where the copy is being made: the target folder, or the folder that becomes it.
    QString BuildFolder() const { return m_staging.isEmpty() ? m_target : m_staging; }
    bool IsStaged() const { return !m_staging.isEmpty(); }
    // Counts a file the caller wrote into the copy (when it is there) as made by the copy.
    void Adopt(const QString &path);
    // Gives the folder being built the target's name. False when that cannot be done (a
    // folder of that name has appeared meanwhile); the copy stays where it was built.
    bool Finish();
    // Removes the files and folders Make made, newest first (folders only when empty).
    void Remove();

    const QStringList &MadeFiles() const { return m_madeFiles; }
    const QStringList &MadeFolders() const { return m_madeFolders; }

private:
    bool makeFolder(const QString &path);
    bool makeStaging();

    QStringList m_madeFiles;
    QStringList m_madeFolders;
    QString m_target;
    QString m_staging;
};
