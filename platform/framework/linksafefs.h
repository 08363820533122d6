#pragma once

#include <QFileInfo>
#include <QFileInfoList>
#include <QString>

// Walking folders without ever following a link: scenario folders and drives may hold links
// that point anywhere, and a clean-up or a copy that followed one would reach files that are
// none of the program's. Links are listed and removed as entries, never entered.
class LinkSafeFs
{
public:
    // Every entry of `folder` (hidden and system ones included, links as themselves), by name.
    static QFileInfoList Entries(const QString &folder);
    // A folder that is not a link to one.
    static bool IsRealFolder(const QFileInfo &entry) { return entry.isDir() && !entry.isSymLink(); }
    // Deletes `path` with everything in it, going at most `depth` folder levels down; links
    // are removed, not followed. False when `path` is no real folder or is left behind.
    static bool DeleteTree(const QString &path, int depth);
};
