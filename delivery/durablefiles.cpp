#include "durablefiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closing can report a deferred write error (network and some USB file systems).
    int close()
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

DurableFiles::Result failure(int error, bool sourceFailed = false)
{
    DurableFiles::Result result;
    result.error = error;
    result.sourceFailed = sourceFailed;
    return result;
}

} // namespace

DurableFiles::Result DurableFiles::copyFile(const QString &source, const QString &target)
{
    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return failure(errno, true);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return failure(errno, true);
    if (!S_ISREG(st.st_mode))
        return failure(EISDIR, true);

    Fd out(::open(QFile::encodeName(target).constData(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return failure(errno);

    std::vector<char> buffer(4 << 20);
    while (true) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno, true);
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out.get(), buffer.data() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return failure(errno);
            }
            done += put;
        }
    }
    if (::fsync(out.get()) != 0)
        return failure(errno);
    if (out.close() != 0)
        return failure(errno);
    Result ok;
    ok.ok = true;
    return ok;
}

DurableFiles::Result DurableFiles::syncFolder(const QString &folder)
{
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
