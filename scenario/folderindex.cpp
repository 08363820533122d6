/*
 * Lists a folder once and answers name lookups from two hashes, one by exact name and one by
 * upper-case name. Find turns a name into a path, and IsFile tests such a path, asking the file
 * system only when the listing cannot settle it.
 */
#include "folderindex.h"

#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>

QList<FolderEntry> ListFolderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Only "." and ".." are skipped; other names that begin with a dot are kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entries.append({QFile::decodeName(name), entry->d_type == DT_REG});
    }
    ::closedir(dir);
    return entries;
}

CFolderIndex::CFolderIndex(const QString &folder)
    : m_folder(folder)
    , m_dir(folder)
{
    QList<FolderEntry> entries = ListFolderEntries(folder);
    // Sorting makes the choice between names that differ only in case independent of directory
    // order: "A.JPG" comes before "a.jpg" and wins.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    for (const FolderEntry &entry : entries) {
        m_exact.insert(entry.name, entry.regularFile);
        const QString upper = CScenarioUtil::AsciiUpper(entry.name);
        if (!m_byUpper.contains(upper))
            m_byUpper.insert(upper, entry.name);
    }
}

QString CFolderIndex::Find(const QString &name) const
{
    if (!CScenarioUtil::IsPlainName(name))
        return QString();
    if (m_exact.contains(name))
        return m_dir.filePath(name);
    const auto found = m_byUpper.constFind(CScenarioUtil::AsciiUpper(name));
    return m_dir.filePath(found != m_byUpper.cend() ? found.value() : name);
}

bool CFolderIndex::IsFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // Without a slash lastIndexOf gives -1, so the whole path is the name.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // A link, or an entry the directory could not type, is asked of the file system.
    if (m_exact.value(name) && m_dir.filePath(name) == path)
        return true;
    return QFileInfo(path).isFile();
}
