#include "folderindex.h"

#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>

namespace {

struct Entry
{
    QString name;
    bool regularFile = false;
};

// Every name of the folder, with what the directory itself says about it: a folder of a
// thousand pictures is listed without asking the file system about each one (QDir does).
QList<Entry> listFolder(const QString &folder)
{
    QList<Entry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entries.append({QFile::decodeName(name), entry->d_type == DT_REG});
    }
    ::closedir(dir);
    return entries;
}

} // namespace

CFolderIndex::CFolderIndex(const QString &folder)
    : m_folder(folder)
{
    QList<Entry> entries = listFolder(folder);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    for (const Entry &entry : entries) {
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
    const QDir dir(m_folder);
    if (m_exact.contains(name))
        return dir.filePath(name);
    const auto found = m_byUpper.constFind(CScenarioUtil::AsciiUpper(name));
    return dir.filePath(found != m_byUpper.cend() ? found.value() : name);
}

bool CFolderIndex::IsFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // A link, or an entry the directory could not type, is asked of the file system.
    if (m_exact.value(name) && QDir(m_folder).filePath(name) == path)
        return true;
    return QFileInfo(path).isFile();
}
