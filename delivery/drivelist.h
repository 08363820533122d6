#pragma once

#include <QList>
#include <QString>

// A drive is a mounted volume; its root is the mount point.
struct DriveVolume
{
    QString root;        // mount point, no trailing "/" except for "/" itself
    QString displayName; // label (or the mount point's name) and the root
    QString device;      // block device, e.g. /dev/sdb1; empty for volumes without one
    bool removable = false;
};

class DriveList
{
public:
    // Mounted volumes that can hold scenarios, removable ones first. `sysRoot` is where
    // the kernel's device tree is mounted ("/sys"), replaceable for tests.
    static QList<DriveVolume> volumes(const QString &sysRoot = QStringLiteral("/sys"));
    // True when the block device (a disk or one of its partitions) is marked removable.
    static bool isRemovableDevice(const QString &device, const QString &sysRoot = QStringLiteral("/sys"));
    // True for the places where desktops mount what is plugged in (/media, /run/media),
    // which also holds volumes without a block device of their own (FUSE-mounted images).
    static bool isRemovablePlace(const QString &root);
    // The volume to open first: the one holding `preset` when given and listed, else the
    // first removable volume, else the first volume that is not the system's root. -1 when
    // there is none of these: scanning "/" is never a default.
    static int defaultIndex(const QList<DriveVolume> &drives, const QString &preset);
    // Index of the volume whose root holds `path` (the deepest one), or -1.
    static int indexOfPath(const QList<DriveVolume> &drives, const QString &path);
};
