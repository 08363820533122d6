#include "durablefiles.h"

#include "filedescriptor.h"
#include "linksafefs.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {


DurableFiles::Result failure(int error, bool sourceFailed = false)
{
    DurableFiles::Result result;
    result.error = error;
    result.sourceFailed = sourceFailed;
    return result;
}

} // namespace

DurableFiles::Result DurableFiles::copyFile(const QString &source, const QString &root, const QString &relative,
                                            Buffer *buffer)
{
    FileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return failure(errno, true);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return failure(errno, true);
    if (!S_ISREG(st.st_mode))
        return failure(EISDIR, true);

    const int made = LinkSafeFs::CreateFileBelow(root, relative);
    if (made < 0)
        return failure(-made);
    FileDescriptor out(made);

    // The kernel copies without a round trip through this process where both volumes allow
    // it; elsewhere (across file system types, FUSE) it refuses at once and the loop below
    // does the work.
    bool kernelCopies = true;
    off_t copied = 0;
    while (kernelCopies && copied < st.st_size) {
        const ssize_t put = ::copy_file_range(in.get(), nullptr, out.get(), nullptr,
                                              size_t(st.st_size - copied), 0);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS
                                || errno == EOPNOTSUPP || errno == EBADF))
                kernelCopies = false;
            else
                return failure(errno);
        } else if (put == 0) {
            break; // the source shrank while it was copied; what is left is read below
        } else {
            copied += put;
        }
    }

    Buffer local;
    if (!buffer)
        buffer = &local;
    if (buffer->empty())
        buffer->resize(1 << 20);
    while (true) {
        const ssize_t got = ::read(in.get(), buffer->data(), buffer->size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno, true);
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out.get(), buffer->data() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return failure(errno);
            }
            done += put;
        }
    }
    if (out.close() != 0)
        return failure(errno);
    Result ok;
    ok.ok = true;
    return ok;
}

DurableFiles::Result DurableFiles::flush(const QString &volumeFolder, const QStringList &files,
                                         const QStringList &folders)
{
    {
        // One flush of the whole volume writes everything back with a single journal commit
        // and a single cache flush of the device. A flush per file would flush the device's
        // cache once per file.
        FileDescriptor volume(::open(QFile::encodeName(volumeFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (volume.get() < 0)
            return failure(errno);
        if (::syncfs(volume.get()) != 0)
            return failure(errno);
        // A FUSE driver is told of a volume flush only when it asks for it; a flush of each
        // file reaches every driver.
        struct statfs fs {};
        if (::fstatfs(volume.get(), &fs) != 0)
            return failure(errno);
        if (fs.f_type != FUSE_SUPER_MAGIC) {
            Result ok;
            ok.ok = true;
            return ok;
        }
    }
    for (const QString &file : files) {
        FileDescriptor fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() < 0)
            return failure(errno);
        if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS)
            return failure(errno);
    }
    for (const QString &folder : folders) {
        const Result synced = syncFolder(folder);
        if (!synced.ok)
            return synced;
    }
    Result ok;
    ok.ok = true;
    return ok;
}

DurableFiles::Result DurableFiles::syncFolder(const QString &folder)
{
    FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return failure(errno);
    // Some file systems cannot flush a folder on its own; their entries go with the files.
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS)
        return failure(errno);
    Result ok;
    ok.ok = true;
    return ok;
}

bool DurableFiles::isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}
