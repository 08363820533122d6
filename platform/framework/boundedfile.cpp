/*
 * Reads files of limited size through a descriptor that is tested after opening, so swapping the
 * path afterwards cannot change what is read. check and read share openRegular, which leaves an
 * open descriptor only on success. A successful check promises nothing for a later read, which
 * opens and tests again. Failures travel as a status with an errno, which describe turns into text
 * and messageId into a string id.
 */
#include "boundedfile.h"

#include "filedescriptor.h"
#include "messageids.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


BoundedFile::Result result(BoundedFile::Status status, int error = 0)
{
    BoundedFile::Result r;
    r.status = status;
    r.error = error;
    return r;
}

// Opens without blocking (a FIFO with no writer would hold the caller for ever) and checks
// what was opened, not what the path named a moment before.
BoundedFile::Result openRegular(const QString &path, BoundedFile::Links links, int *fd, struct stat *st)
{
    *fd = -1;
    if (path.isEmpty())
        return result(BoundedFile::Status::Missing, ENOENT);
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY stops a
    // terminal from becoming the controlling one.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == BoundedFile::Links::Refuse)
        flags |= O_NOFOLLOW;
    const int opened = ::open(QFile::encodeName(path).constData(), flags);
    if (opened < 0) {
        const int error = errno;
        // ELOOP also reports a chain of links that is too long, so under Follow it counts as a
        // plain read error.
        if (error == ELOOP && links == BoundedFile::Links::Refuse)
            return result(BoundedFile::Status::IsLink, error);
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (error == ENOENT || error == ENOTDIR)
            return result(BoundedFile::Status::Missing, error);
        if (error == ENXIO || error == ENODEV)
            return result(BoundedFile::Status::NotRegular, error); // a socket or a device
        return result(BoundedFile::Status::ReadError, error);
    }
    if (::fstat(opened, st) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(opened);
        return result(BoundedFile::Status::ReadError, error);
    }
    // A folder opens for reading without an error, so it is caught only here, and error stays 0.
    if (!S_ISREG(st->st_mode)) {
        ::close(opened);
        return result(BoundedFile::Status::NotRegular);
    }
    // Regular files never block; reads below then behave as usual.
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    *fd = opened;
    return result(BoundedFile::Status::Ok);
}

} // namespace

BoundedFile::Result BoundedFile::check(const QString &path, Links links)
{
    int fd = -1;
    struct stat st {};
    const Result r = openRegular(path, links, &fd, &st);
    // On failure openRegular has already closed what it opened and left -1 here.
    if (fd >= 0)
        ::close(fd);
    return r;
}

BoundedFile::Result BoundedFile::read(const QString &path, qint64 limit, QByteArray *bytes, Links links)
{
    // Cleared first, so a failed read never leaves old content with the caller.
    bytes->clear();
    int raw = -1;
    struct stat st {};
    const Result opened = openRegular(path, links, &raw, &st);
    if (!opened.ok())
        return opened;
    const FileDescriptor fd(raw);
    if (st.st_size > limit)
        return result(Status::TooLarge);
    // The size is only a hint: a file that grows while it is read stops at the limit.
    QByteArray data;
    // The spare byte leaves room for the read that finds the end: a 100-byte file gets 101, the
    // first read can bring 100 and the next returns 0. A read into no space would also return 0
    // and look like the end.
    data.resize(qsizetype(st.st_size) + 1);
    qint64 got = 0;
    while (true) {
        if (got == data.size()) {
            if (got > limit)
                return result(Status::TooLarge);
            // Growth stops one byte past the limit, enough to prove that the file is too large.
            // With a limit of 4096, a full buffer of 11 grows to 4096, then to 4097; filling that
            // last byte gives TooLarge.
            data.resize(qMin<qint64>(limit + 1, qMax<qint64>(got * 2, 4096)));
        }
        const ssize_t n = ::read(fd.get(), data.data() + got, size_t(data.size() - got));
        if (n < 0) {
            // A signal interrupted the read before any byte arrived, so the same read is repeated.
            if (errno == EINTR)
                continue;
            return result(Status::ReadError, errno);
        }
        if (n == 0)
            break;
        got += n;
        if (got > limit)
            return result(Status::TooLarge);
    }
    // Drops the unused tail; the caller's buffer is filled only after the end was reached within
    // the limit.
    data.truncate(qsizetype(got));
    *bytes = data;
    return result(Status::Ok);
}

QString BoundedFile::describe(const QString &path, const Result &r)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (r.status) {
    case Status::Ok:
        return QString();
    case Status::NotRegular:
        return StringTable::text(MessageId::kNotRegularFile).replace(QLatin1String("%s"), shown);
    case Status::IsLink:
        return StringTable::text(MessageId::kLinkRefused).replace(QLatin1String("%s"), shown);
    case Status::TooLarge:
        return StringTable::text(MessageId::kFileTooLarge).replace(QLatin1String("%s"), shown);
    case Status::Missing:
    case Status::ReadError:
        break;
    }
    QString text = StringTable::text(MessageId::kCannotOpenFile).replace(QLatin1String("%s"), shown);
    // A result without an errno gets no second line, since strerror(0) would report success.
    if (r.error != 0)
        text += QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(r.error));
    return text;
}

int BoundedFile::messageId(const Result &r)
{
    switch (r.status) {
    case Status::NotRegular:
        return MessageId::kNotRegularFile;
    case Status::TooLarge:
        return MessageId::kFileTooLarge;
    default:
        return MessageId::kCannotOpenFile;
    }
}
