#include "linksafefs.h"

#include <QDir>
#include <QFile>

namespace {

bool deleteTree(const QString &path, int budget)
{
    int left = budget;
    for (const QFileInfo &entry : LinkSafeFs::Entries(path)) {
        if (LinkSafeFs::IsRealFolder(entry)) {
            --left;
            if (left >= 0)
                deleteTree(entry.filePath(), left);
        } else {
            QFile::remove(entry.filePath());
        }
    }
    return QDir().rmdir(path);
}

} // namespace

QFileInfoList LinkSafeFs::Entries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

bool LinkSafeFs::DeleteTree(const QString &path, int depth)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !IsRealFolder(info))
        return false;
    return deleteTree(info.absoluteFilePath(), depth);
}
