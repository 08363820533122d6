/*
 * Decides containment by climbing from the deepest existing part of the inner path to the root,
 * comparing device and inode at each step.
 */
#include "pathoverlap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool statPath(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// The canonical form of the deepest part of `path` that exists.
QString existingCanonical(const QString &path)
{
    QString probe = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // With only "/a" on disk, "/a/new/x" is probed as itself, "/a/new" and then "/a". The root is
    // its own parent, which ends the loop.
    while (true) {
        const QString canonical = QFileInfo(probe).canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return QString();
        probe = parent;
    }
}

} // namespace

bool PathOverlap::sameOrInside(const QString &inner, const QString &outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    struct stat target {};
    // An outer folder that does not exist has no inode to match, so nothing counts as inside it.
    if (!statPath(outer, &target))
        return false;
    QString walk = existingCanonical(inner);
    while (!walk.isEmpty()) {
        struct stat st {};
        if (statPath(walk, &st) && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
            return true;
        const QString parent = QFileInfo(walk).path();
        if (parent == walk)
            break;
        walk = parent;
    }
    return false;
}

bool PathOverlap::sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return statPath(a, &sa) && statPath(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
