/*
 * Recognises a folder by what statx reports about it instead of by its path. A snapshot of device,
 * inode and mount is taken once and later compared with a fresh probe, and the same probe finds a
 * mount's root by climbing parents. A failed probe never counts as a match.
 */
#include "volumeidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct Probe
{
    bool ok = false;
    dev_t device = 0;
    ino_t inode = 0;
    quint64 mount = 0;
};

Probe probe(const QString &path)
{
    Probe result;
    struct statx sx {};
    // AT_NO_AUTOMOUNT: asking who a mount point is must not mount anything there.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_MNT_ID, &sx)
            != 0
        || !S_ISDIR(sx.stx_mode))
        return result;
    result.ok = true;
    result.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    result.inode = sx.stx_ino;
    // Where the kernel does not report a mount id, 0 is stored on both sides and the comparison
    // rests on device and inode alone.
    result.mount = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    return result;
}

} // namespace

VolumeIdentity VolumeIdentity::of(const QString &folder)
{
    VolumeIdentity identity;
    const Probe p = probe(folder);
    if (!p.ok)
        return identity;
    identity.m_valid = true;
    identity.m_device = p.device;
    identity.m_inode = p.inode;
    identity.m_mount = p.mount;
    return identity;
}

bool VolumeIdentity::stillAt(const QString &folder) const
{
    if (!m_valid)
        return false;
    const Probe p = probe(folder);
    return p.ok && p.device == m_device && p.inode == m_inode && p.mount == m_mount;
}

QString VolumeIdentity::mountRootOf(const QString &path)
{
    const QFileInfo info(path);
    // A file, or a folder not made yet, is judged by its parent. Resolving links first keeps the
    // climb on real parent folders.
    QString current = info.isDir() ? info.canonicalFilePath() : QFileInfo(info.path()).canonicalFilePath();
    if (current.isEmpty())
        return QString();
    const Probe start = probe(current);
    if (!start.ok)
        return QString();
    while (current != QLatin1String("/")) {
        const QString parent = QFileInfo(current).path();
        const Probe up = probe(parent);
        // The mount is compared too, because a bind mount can share its parent's device. From
        // /media/stick/a on a stick mounted at /media/stick, the climb stops there, since /media
        // differs.
        if (!up.ok || up.device != start.device || up.mount != start.mount)
            break;
        current = parent;
    }
    return current;
}
