/*
 * Looks up icons and type names and keeps each answer under a key, so the first path asked for a
 * key decides what later paths with the same key get.
 */
#include "fileiconcache.h"

#include <QFileInfo>

QString CFileIconCache::keyOf(EntryKind kind, const QString &path)
{
    if (kind != FileEntry)
        return QString::number(kind);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // Only the last suffix counts, in lower case: "a.tar.GZ" gives "f.gz" and "README" gives "f".
    // The "f" keeps file keys apart from the numeric keys of folders and drives.
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringLiteral("f") : QStringLiteral("f.") + name.mid(dot + 1).toLower();
}

QIcon CFileIconCache::Icon(EntryKind kind, const QString &path)
{
    const QString key = keyOf(kind, path);
    auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd())
        return *it;
    QIcon icon;
    switch (kind) {
    case DriveEntry:
        icon = m_provider.icon(QAbstractFileIconProvider::Drive);
        break;
    case FolderEntry:
        icon = m_provider.icon(QAbstractFileIconProvider::Folder);
        break;
    case FileEntry:
        icon = m_provider.icon(QFileInfo(path));
        // A null icon is replaced before caching, so later files with this extension get the
        // generic one too.
        if (icon.isNull())
            icon = m_provider.icon(QAbstractFileIconProvider::File);
        break;
    }
    m_icons.insert(key, icon);
    return icon;
}

QString CFileIconCache::TypeName(EntryKind kind, const QString &path)
{
    const QString key = keyOf(kind, path);
    auto it = m_typeNames.constFind(key);
    if (it != m_typeNames.constEnd())
        return *it;
    const QString name = m_provider.type(QFileInfo(path));
    m_typeNames.insert(key, name);
    return name;
}
