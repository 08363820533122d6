#pragma once

#include <QHash>
#include <QString>

// The names of one folder, listed once, for resolving many names read from a scenario the
// way CScenarioUtil::FindInFolder resolves one: the exact name when it exists, else an entry
// that differs only in ASCII letter case, else the exact join. FindInFolder lists the folder
// again for every name it does not find exactly, which for a scenario copied from a FAT
// drive (every name in another case) costs seconds per open; this lists it once.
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

private:
    QString m_folder;
    QHash<QString, QString> m_byUpper; // ASCII upper-case name -> name on disk (first in order)
    QHash<QString, bool> m_exact;
};
