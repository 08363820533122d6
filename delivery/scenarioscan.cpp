/*
 * A depth-first walk reads each folder, picks out the matching regular files and then goes down
 * into the subfolders. One Walk record travels through the whole recursion with the starting
 * device, the folders already entered and the hits. The scan fills in the first two before the
 * walk starts, because every subfolder is compared with them, and sorts the hits once at the end.
 */
#include "scenarioscan.h"

#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct Walk
{
    dev_t device = 0;
    QSet<QPair<quint64, quint64>> visited; // a bind mount can show a folder inside itself
    QStringList found;
};

void scanFolder(const QString &folder, const QString &relative, Walk &walk)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    // Subfolders wait here until the directory is closed, so that deep trees don't hold one open
    // handle per level.
    QStringList subFolders;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == walk.device && !walk.visited.contains({quint64(st.st_dev), quint64(st.st_ino)})) {
                walk.visited.insert({quint64(st.st_dev), quint64(st.st_ino)});
                subFolders.append(name);
            }
        } else if (S_ISREG(st.st_mode) && name.endsWith(QLatin1String(".SIT"))) {
            // With relative "Shows/", the entry "intro.SIT" is listed as "Shows/INTRO.SIT".
            walk.found.append(relative + CScenarioUtil::AsciiUpper(name));
        }
    }
    ::closedir(dir);
    for (const QString &name : subFolders)
        scanFolder(QDir(folder).filePath(name), relative + name + u'/', walk);
}

} // namespace

QStringList ScenarioScan::scan(const QString &root)
{
    Walk walk;
    struct stat st {};
    if (::stat(QFile::encodeName(root).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    walk.device = st.st_dev;
    walk.visited.insert({quint64(st.st_dev), quint64(st.st_ino)});
    scanFolder(root, QString(), walk);
    walk.found.sort();
    return walk.found;
}
