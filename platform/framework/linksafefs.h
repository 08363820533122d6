#pragma once

#include <QFileInfo>
#include <QFileInfoList>
#include <QString>

#include <sys/types.h>

// Walking and writing folders without ever following a link or crossing into another file
// system: scenario folders and drives may hold links that point anywhere and mount points of
// other volumes, and a clean-up or a copy that went through one would reach files that are
// none of the program's. Links are listed and removed as entries, never entered; a folder on
// which another file system is mounted counts as none of the walk's.
class LinkSafeFs
{
public:
    // Every entry of `folder` (hidden and system ones included, links as themselves), by name.
    static QFileInfoList Entries(const QString &folder);
    // A folder that is not a link to one and is no mount point (another file system, or a
    // bind mount, starts there).
    static bool IsRealFolder(const QFileInfo &entry);
    // Whether a file system is mounted on `path` itself (the path is not followed).
    static bool IsMountPoint(const QString &path);
    // Whether `a` and `b` lie on the same mount of the same file system (neither followed).
    static bool SameMount(const QString &a, const QString &b);
    // Deletes `path` with everything in it, going at most `depth` folder levels down; links
    // are removed, not followed. False when `path` is no real folder or is left behind.
    static bool DeleteTree(const QString &path, int depth);

    // Whether `path`, a file of the program's own inside `root` (existing or still to be
    // made), may be replaced: 0, or ELOOP when it is a link (replacing it would write
    // wherever it points) and EXDEV when it lies on another file system than `root`.
    static int CheckOwnFile(const QString &root, const QString &path);
    // Opens `relative` below `root` for writing, created or truncated, making the folders on
    // the way. No component is followed when it is a link, and every folder passed must lie
    // on root's mount. The descriptor, or -errno (ELOOP for a link, EXDEV for another file
    // system, ENOTDIR for a file where a folder is wanted).
    static int CreateFileBelow(const QString &root, const QString &relative, mode_t mode = 0666);
};
