/*
 * Turns the mounted volumes into a list with the removable ones in front, and finds volumes in
 * such a list by path. volumes() filters the mounts, judges each by the kernel's removable flag or
 * its mount place, then sorts. indexOfPath() and defaultIndex() read only the list they are
 * handed, so an index they return is good for that list alone.
 */
#include "drivelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace {

// File systems that are views of the kernel or of memory, never a medium for a projector.
bool isSystemFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> system = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "bpf", "autofs", "binfmt_misc", "efivarfs", "squashfs", "overlay", "nsfs", "ramfs",
        "rpc_pipefs", "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse"};
    return system.contains(type);
}

QString readFirstLine(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty string, which the callers' comparison with "1"
    // turns into "not removable".
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine(64)).trimmed();
}

} // namespace

bool DriveList::isRemovableDevice(const QString &device, const QString &sysRoot)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // Links to a device are resolved to the real node, whose file name is the one the kernel uses.
    // A device that does not exist has no canonical path, so its name is taken as given.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath().isEmpty()
                                       ? device
                                       : QFileInfo(device).canonicalFilePath())
                             .fileName();
    if (name.isEmpty())
        return false;
    // A partition's folder lies inside its disk's folder in the device tree.
    const QString node = QFileInfo(QDir(sysRoot).filePath(QStringLiteral("class/block/") + name)).canonicalFilePath();
    if (node.isEmpty())
        return readFirstLine(QDir(sysRoot).filePath(QStringLiteral("block/%1/removable").arg(name))) == QLatin1String("1");
    // The removable flag belongs to the whole disk: a node ending in sdb/sdb1 has a "partition"
    // file and gives way to its parent sdb, while sdb itself is used as it is.
    const QString disk = QFileInfo(QDir(node).filePath(QStringLiteral("partition"))).exists()
                             ? QFileInfo(node).path()
                             : node;
    return readFirstLine(QDir(disk).filePath(QStringLiteral("removable"))) == QLatin1String("1");
}

bool DriveList::isRemovablePlace(const QString &root)
{
    const QString clean = QDir::cleanPath(root);
    return clean.startsWith(QLatin1String("/media/")) || clean.startsWith(QLatin1String("/run/media/"));
}

QList<DriveVolume> DriveList::volumes(const QString &sysRoot)
{
    QList<DriveVolume> result;
    QSet<QString> seen;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady() || isSystemFileSystem(info.fileSystemType()))
            continue;
        const QString root = info.rootPath();
        if (seen.contains(root))
            continue;
        seen.insert(root);
        DriveVolume drive;
        drive.root = root;
        drive.device = QString::fromLocal8Bit(info.device());
        drive.removable = isRemovableDevice(drive.device, sysRoot) || isRemovablePlace(root);
        // Without a label the mount folder's name serves; "/" has no such name either and is shown
        // as the bare root.
        const QString label = info.name().isEmpty() ? QFileInfo(root).fileName() : info.name();
        drive.displayName = label.isEmpty() ? root : QStringLiteral("%1 (%2)").arg(label, root);
        result.append(drive);
    }
    // The sort must be stable: volumes of the same kind keep the order the system listed them in.
    std::stable_sort(result.begin(), result.end(), [](const DriveVolume &a, const DriveVolume &b) {
        return a.removable && !b.removable;
    });
    return result;
}

int DriveList::indexOfPath(const QList<DriveVolume> &drives, const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString probe = canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString root = QDir::cleanPath(drives[i].root);
        // The added "/" keeps /media/ab from counting as inside /media/a. The root needs its own
        // test, since "/" plus "/" would match nothing.
        const bool holds = probe == root || root == QLatin1String("/")
                           || probe.startsWith(root + QLatin1Char('/'));
        // The longest root wins: for /media/a/x, "/" (length 1) gives way to /media/a (length 8).
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

int DriveList::defaultIndex(const QList<DriveVolume> &drives, const QString &preset)
{
    if (!preset.isEmpty()) {
        const int index = indexOfPath(drives, preset);
        // A preset that lies only on the system's root is treated as if none were given.
        if (index >= 0 && QDir::cleanPath(drives[index].root) != QLatin1String("/"))
            return index;
    }
    for (int i = 0; i < drives.size(); ++i) {
        if (drives[i].removable)
            return i;
    }
    for (int i = 0; i < drives.size(); ++i) {
        if (QDir::cleanPath(drives[i].root) != QLatin1String("/"))
            return i;
    }
    return -1;
}
