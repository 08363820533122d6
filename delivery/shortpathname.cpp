/*
 * The path is taken apart and walked from the root, one component at a time. For each one the
 * folder's own stored short name is asked for first, and the 8.3 rule is the fallback when that
 * gives nothing. One component without an answer makes the whole result empty, so a caller never
 * gets a partly shortened path.
 */
#include "shortpathname.h"

#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

bool ShortPathName::fitsShortName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0 && name.indexOf(u'.', dot + 1) >= 0)
        return false;
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    // "SHOW" and "SHOW.SIT" pass; "LONGTITLE.SIT" fails with nine characters before the dot, and
    // "SHOW." fails because a dot needs an extension after it.
    if (base.isEmpty() || base.size() > 8 || ext.size() > 3 || (dot >= 0 && ext.isEmpty()))
        return false;
    static const QString allowed = QStringLiteral("$%'-_@~`!(){}^#&");
    for (const QChar c : base + ext) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!alnum && !allowed.contains(c))
            return false;
    }
    return true;
}

QString ShortPathName::fatShortName(const QString &folder, const QString &name)
{
    const QByteArray folderBytes = QFile::encodeName(folder);
    struct statfs fs {};
    // The directory request below belongs to the FAT driver, so other file systems are turned away
    // before the folder is opened.
    if (::statfs(folderBytes.constData(), &fs) != 0 || fs.f_type != MSDOS_SUPER_MAGIC)
        return QString();
    const int fd = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const QByteArray wanted = QFile::encodeName(name);
    QString found;
    // Each call fills a pair: the short entry first, then the long one, whose length is 0 when the
    // file has no long name.
    struct __fat_dirent entries[2];
    while (::ioctl(fd, VFAT_IOCTL_READDIR_BOTH, entries) > 0) {
        const QByteArray shortName(entries[0].d_name, entries[0].d_reclen);
        const QByteArray longName = entries[1].d_reclen > 0
                                        ? QByteArray(entries[1].d_name, entries[1].d_reclen)
                                        : shortName;
        // A long name must match exactly. A name stored only in short form is compared without
        // regard to case, since the mount may show it in another case than the disk holds.
        if (longName == wanted || (entries[1].d_reclen == 0 && shortName.toUpper() == wanted.toUpper())) {
            found = CScenarioUtil::AsciiUpper(QFile::decodeName(shortName));
            break;
        }
    }
    ::close(fd);
    return found;
}

QString ShortPathName::shortForm(const QString &root, const QString &relative)
{
    QString folder = root;
    QStringList parts;
    const QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &component : components) {
        const QString onDisk = CScenarioUtil::FindInFolder(folder, component);
        if (onDisk.isEmpty() || !QFileInfo::exists(onDisk))
            return QString();
        const QString stored = QFileInfo(onDisk).fileName();
        QString shortName = fatShortName(folder, stored);
        // On a volume other than FAT, stored names "Media" and "show.sit" give "Media/SHOW.SIT":
        // only the last component is upper-cased.
        if (shortName.isEmpty()) {
            if (!fitsShortName(stored))
                return QString();
            // The file name is listed upper-cased, as the projector's tools write it.
            shortName = parts.size() == components.size() - 1 ? CScenarioUtil::AsciiUpper(stored) : stored;
        }
        parts.append(shortName);
        // The next lookup goes through the real folder name; the short names are only collected
        // for the result.
        folder = onDisk;
    }
    return parts.join(u'/');
}
