#pragma once

#include <QString>

#include <sys/types.h>

// Which volume a folder lies on, taken when a drive is opened. A stick pulled out by a
// lazy unmount leaves its mount point behind as a bare folder of the disk below it; the
// path still works, so a path alone cannot tell that the drive is gone. The device, the
// inode and the mount of the folder can.
class VolumeIdentity
{
public:
    VolumeIdentity() = default;
    static VolumeIdentity of(const QString &folder);

    bool isValid() const { return m_valid; }
    // True while `folder` is still the folder this identity was taken of, on the same mount.
    bool stillAt(const QString &folder) const;

    // The root of the mount that holds `path` (the highest folder on the same mount).
    static QString mountRootOf(const QString &path);

private:
    bool m_valid = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    quint64 m_mount = 0;
};
