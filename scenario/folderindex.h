#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>

struct FolderEntry
{
    QString name;
    bool regularFile = false; // a regular file by the directory's own word (not a link)
};

// Every name in `folder` but "." and "..", unsorted, read from the directory alone: a folder
// of a thousand pictures is listed without asking the file system about each one (QDir does).
// Empty when the folder cannot be read.
QList<FolderEntry> ListFolderEntries(const QString &folder);

// The names of one folder, listed once, for resolving names read from a scenario file: the
// exact name when it exists, else an entry that differs only in ASCII letter case, else the
// exact join. A scenario copied from a FAT drive may have every name in another case, so a
// caller resolving many names keeps one index instead of listing the folder per name
// (CScenarioUtil::FindInFolder does that for a single name).
//
// The listing is taken when the index is made: names created afterwards resolve to their
// exact join, which is what a name still to be made needs.
class CFolderIndex
{
public:
    explicit CFolderIndex(const QString &folder);

    QString Folder() const { return m_folder; }
    // "" when `name` is not a plain name.
    QString Find(const QString &name) const;
    // Whether `path` names a regular file (links followed). A plain file of the listing is
    // known without asking the file system again.
    bool IsFile(const QString &path) const;

private:
    QString m_folder;
    QDir m_dir;
    QHash<QString, QString> m_byUpper; // ASCII upper-case name -> name on disk (first in order)
    QHash<QString, bool> m_exact; // name on disk -> listed as a plain regular file
};
