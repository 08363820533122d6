/*
 * Lists, deletes and creates files while treating symbolic links as entries and stopping at
 * mounts. Questions about a place go through whereAt(), which asks statx() about a name without
 * following its last component, and sameMount() compares two such answers. CreateFileBelow() walks
 * down by open descriptors, so that the folder it has checked is the one it goes on from.
 */
#include "linksafefs.h"

#include "filedescriptor.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Where
{
    bool ok = false;
    bool mountRoot = false;
    // False when the kernel does not report the attribute; mountRoot then says nothing and
    // IsMountPoint() compares with the parent folder.
    bool mountRootKnown = false;
    mode_t mode = 0;
    dev_t device = 0;
    // 0 when the kernel gives no mount id; sameMount() then decides by the device alone.
    quint64 mount = 0;
};

Where whereAt(int dirFd, const char *path, int flags)
{
    Where where;
    struct statx sx {};
    // AT_NO_AUTOMOUNT: asking where a path lies must not mount anything there.
    if (::statx(dirFd, path, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MNT_ID, &sx)
        != 0)
        return where;
    where.ok = true;
    where.mode = sx.stx_mode;
    where.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    where.mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
        where.mountRootKnown = true;
        where.mountRoot = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    return where;
}

Where where(const QString &path)
{
    return whereAt(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

// A failed query matches nothing, not even another failed one.
bool sameMount(const Where &a, const Where &b)
{
    return a.ok && b.ok && a.device == b.device && a.mount == b.mount;
}

bool deleteTree(const QString &path, int budget)
{
    int left = budget;
    for (const QFileInfo &entry : LinkSafeFs::Entries(path)) {
        // Contents go before the folder, because rmdir() removes only an empty one. A mount point
        // matches neither branch and stays, so the rmdir() below fails; that failure also stands
        // in for the ignored results of the nested calls.
        if (LinkSafeFs::IsRealFolder(entry)) {
            --left;
            if (left >= 0)
                deleteTree(entry.filePath(), left);
        } else if (!entry.isDir() || entry.isSymLink()) {
            QFile::remove(entry.filePath());
        }
    }
    return QDir().rmdir(path);
}


// What an open of a name that must not be a link failed with: a link gives ELOOP, or
// ENOTDIR when a folder was asked for; both are reported as the link they are.
int linkAware(int dirFd, const QByteArray &name, int error)
{
    if (error == ENOTDIR || error == ELOOP) {
        const Where w = whereAt(dirFd, name.constData(), 0);
        if (w.ok && S_ISLNK(w.mode))
            return ELOOP;
    }
    return error;
}

bool onMount(int fd, const Where &root)
{
    // The empty name asks about the descriptor itself, so no path is looked up a second time.
    const Where w = whereAt(fd, "", AT_EMPTY_PATH);
    return sameMount(w, root);
}

} // namespace

QFileInfoList LinkSafeFs::Entries(const QString &folder)
{
    // Hidden and System bring in dot files, broken links, FIFOs and sockets; an entry missed here
    // would keep deleteTree() from removing the folder.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

bool LinkSafeFs::IsRealFolder(const QFileInfo &entry)
{
    return entry.isDir() && !entry.isSymLink() && !IsMountPoint(entry.filePath());
}

bool LinkSafeFs::IsMountPoint(const QString &path)
{
    const Where here = where(path);
    if (!here.ok)
        return false;
    if (here.mountRootKnown)
        return here.mountRoot;
    // Cleaned first, so that a trailing slash does not make the folder its own parent: "/a/b/"
    // becomes "/a/b", whose parent is "/a".
    const QString parent = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).path();
    return !sameMount(here, where(parent));
}

bool LinkSafeFs::SameMount(const QString &a, const QString &b)
{
    return sameMount(where(a), where(b));
}

bool LinkSafeFs::DeleteTree(const QString &path, int depth)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || info.isSymLink())
        return false;
    return deleteTree(info.absoluteFilePath(), depth);
}

int LinkSafeFs::CheckOwnFile(const QString &root, const QString &path)
{
    const Where file = where(path);
    if (!file.ok)
        return 0; // still to be made
    if (S_ISLNK(file.mode))
        return ELOOP;
    // A root that cannot be queried matches nothing either and also ends in EXDEV.
    if (!sameMount(file, where(root)))
        return EXDEV;
    return 0;
}

int LinkSafeFs::CreateFileBelow(const QString &root, const QString &relative, mode_t mode)
{
    const Where top = where(root);
    if (!top.ok)
        return -ENOENT;
    if (S_ISLNK(top.mode))
        return -ELOOP;
    FileDescriptor dir(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0)
        return -errno;
    // Cleaning folds inner steps, "a/../b" to "b", so a ".." that is left leads above root, as in
    // "../x", and is refused.
    const QStringList parts = QDir::cleanPath(relative).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QLatin1String("..")))
        return -EINVAL;
    // For "a/b/c.txt" this makes and enters "a" and "b"; the last part is opened as the file.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        // An existing name is no error yet: the openat() below finds out whether it is a folder
        // that may be entered.
        if (::mkdirat(dir.get(), name.constData(), 0777) != 0 && errno != EEXIST)
            return -errno;
        const int next = ::openat(dir.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -linkAware(dir.get(), name, errno);
        // The parent is closed only now, since both openat() and linkAware() needed its
        // descriptor.
        dir.reset(next);
        if (!onMount(dir.get(), top))
            return -EXDEV;
    }
    const QByteArray name = QFile::encodeName(parts.last());
    // Not truncated before it is known to be ours; not waiting on a FIFO put there.
    FileDescriptor file(::openat(dir.get(), name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    if (file.get() < 0)
        return -linkAware(dir.get(), name, errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return -errno;
    if (!S_ISREG(st.st_mode))
        return -EINVAL;
    if (!onMount(file.get(), top))
        return -EXDEV; // a file mounted over the name
    if (::ftruncate(file.get(), 0) != 0)
        return -errno;
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    // Released so that the destructor does not close it; the caller must.
    return file.release();
}
