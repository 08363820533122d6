#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QString>

// Icons and type names of the file browser's rows, from the desktop's icon theme. One icon
// per kind of entry (folder, drive, each extension) is asked once and kept.
class CFileIconCache
{
public:
    virtual ~CFileIconCache() = default;

    enum EntryKind { FileEntry = 0, FolderEntry = 1, DriveEntry = 2 };
    QIcon Icon(EntryKind kind, const QString &path);
    QString TypeName(EntryKind kind, const QString &path);

private:
    static QString keyOf(EntryKind kind, const QString &path);

    QFileIconProvider m_provider;
    QHash<QString, QIcon> m_icons;
    QHash<QString, QString> m_typeNames;
};
