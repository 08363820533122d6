/*
 * Runs a private X server and gives the caller window queries, moves, pixel grabs and change
 * reports over one connection to it. start() writes the cookie file, launches the server, reads
 * back the display number and then opens the connection, and stop() undoes this in reverse. The
 * window methods need that connection and return an empty result, or do nothing, without it. Grabs
 * prefer a shared memory segment kept between calls and fall back to pixels sent over the
 * connection. Failed X requests only leave their code in a process-wide variable, so code that
 * must know clears it, syncs and then reads it.
 */
#include "privatedisplay.h"

#include "clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <csignal>
#include <cstring>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>

namespace automation::lo {

namespace {

Display *dpy(void *p)
{
    return static_cast<Display *>(p);
}

// Xlib reports errors through a process-wide handler; a window that vanished between two
// calls must not end the program. The last error is kept for the calls that must know.
int g_lastXError = 0;

// Xlib calls this while it reads from the connection, often well after the request that failed. A
// caller that wants the outcome therefore has to force a round trip with XSync first.
int ignoreXError(Display *, XErrorEvent *event)
{
    g_lastXError = event->error_code;
    return 0;
}

XShmSegmentInfo *shmInfo(void *p)
{
    return static_cast<XShmSegmentInfo *>(p);
}

// Copies `w` x `h` pixels of `image` into the top-left corner of `out`.
void copyPixels(XImage *image, int w, int h, QImage &out)
{
    // With 32 bits a pixel, whole words can be copied. The top byte carries no colour, so it is
    // replaced by full alpha: 0x00ff8000 becomes 0xffff8000. Other depths go through XGetPixel,
    // which knows the layout but is much slower.
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < h; ++y) {
            // Rows are found through bytes_per_line because a row may be padded beyond its pixels.
            const auto *from = reinterpret_cast<const quint32 *>(image->data + qsizetype(y) * image->bytes_per_line);
            auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                to[x] = 0xff000000u | (from[x] & 0xffffffu);
        }
    } else {
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                line[x] = qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
            }
        }
    }
}

// Writes a field as the authority file wants it: a two-byte length, high byte first, then the
// bytes. The 18 characters of the cookie's name give 0x00 0x12 before the text, and an empty field
// is just two zero bytes.
void appendCounted(QByteArray &out, const QByteArray &field)
{
    out.append(char((field.size() >> 8) & 0xff));
    out.append(char(field.size() & 0xff));
    out.append(field);
}

} // namespace

PrivateDisplay::PrivateDisplay() = default;

PrivateDisplay::~PrivateDisplay()
{
    stop();
}

bool PrivateDisplay::start(const QString &privateFolder, QSize screen, int timeoutMs)
{
    // A second start() begins from nothing: the earlier server, connection and counters are gone
    // before new ones are made.
    stop();
    m_error.clear();
    m_screen = screen;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return false;
    }

    // One cookie entry for any display number (family "wild"), since the server chooses the
    // number only once it runs.
    m_cookie.resize(16);
    for (int i = 0; i < m_cookie.size(); ++i)
        m_cookie[i] = char(QRandomGenerator::system()->bounded(256));
    QByteArray entry;
    // The two 0xff bytes are the family, and the empty address and display number after it leave
    // nothing to match against. The whole entry is 2 + 2 + 2 + 20 + 18 = 44 bytes.
    entry.append(char(0xff)).append(char(0xff));
    appendCounted(entry, QByteArray());
    appendCounted(entry, QByteArray());
    appendCounted(entry, QByteArrayLiteral("MIT-MAGIC-COOKIE-1"));
    appendCounted(entry, m_cookie);
    m_authFile = QDir(privateFolder).filePath(QStringLiteral("xauthority"));
    QFile auth(m_authFile);
    // The order matters: the permissions are narrowed while the file is still empty, so the cookie
    // is never in a file that others may read.
    if (!auth.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !auth.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || auth.write(entry) != entry.size()) {
        m_error = QStringLiteral("cannot write %1").arg(m_authFile);
        return false;
    }
    // Closing flushes the buffered entry to disk, which must happen before the server starts and
    // reads the file.
    auth.close();

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child before Xvfb is executed. Its own process group lets stop() signal the
    // whole group by negative pid. The kernel ties the death signal to the thread that started the
    // child, so that thread has to live as long as the server.
    m_server->setChildProcessModifier([] {
        // The server must not outlive us, whatever way we end.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    // With -displayfd 1 the server writes its chosen number to standard output, which is the pipe
    // read below.
    m_server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                           QStringLiteral("-auth"), m_authFile, QStringLiteral("-dpi"),
                           QStringLiteral("96"), QStringLiteral("-nocursor")});
    if (!m_server->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server->errorString());
        m_server.reset();
        return false;
    }
    const qint64 deadline = Clock::instance()->nowMs() + timeoutMs;
    QByteArray number;
    // The number may arrive in pieces, so only the newline proves it complete: "9" and then "9\n"
    // give ":99", not ":9".
    while (!number.contains('\n')) {
        if (m_server->state() != QProcess::Running || Clock::instance()->nowMs() > deadline) {
            m_error = QStringLiteral("Xvfb did not report its display");
            stop();
            return false;
        }
        // Short waits let the loop notice a server that has exited, or the deadline, instead of
        // blocking for the full time.
        m_server->waitForReadyRead(100);
        number += m_server->readAllStandardOutput();
    }
    m_displayName = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!openConnection()) {
        m_error = QStringLiteral("cannot connect to Xvfb on %1").arg(m_displayName);
        stop();
        return false;
    }
    return true;
}

bool PrivateDisplay::openConnection()
{
    XSetErrorHandler(ignoreXError);
    static char cookieName[] = "MIT-MAGIC-COOKIE-1";
    // The cookie is handed to Xlib directly, so the process needs no XAUTHORITY setting. The
    // length leaves out the terminating zero of the array.
    XSetAuthorization(cookieName, int(sizeof(cookieName) - 1), m_cookie.data(), int(m_cookie.size()));
    m_connection = XOpenDisplay(m_displayName.toLatin1().constData());
    // Later connections of this process (the program's own display) keep their usual rules.
    XSetAuthorization(nullptr, 0, nullptr, 0);
    return m_connection != nullptr;
}

void PrivateDisplay::stop()
{
    // What lives on the connection is released while it is still open, and the server is ended
    // only after that.
    if (m_connection) {
        if (m_damage)
            XDamageDestroy(dpy(m_connection), m_damage);
        detachSharedMemory();
        XCloseDisplay(dpy(m_connection));
        m_connection = nullptr;
    }
    m_damage = 0;
    m_lastChangeMs = -1;
    m_changeCount = 0;
    m_shmUnusable = false;
    if (m_server) {
        const qint64 pid = m_server->processId();
        // The pid is checked because kill() with 0 would signal our own process group. SIGTERM
        // comes first so that the server can clean up its socket and lock file; the group is
        // killed only if three seconds were not enough.
        if (pid > 0 && m_server->state() != QProcess::NotRunning) {
            ::kill(pid_t(pid), SIGTERM);
            if (!m_server->waitForFinished(3000)) {
                ::kill(-pid_t(pid), SIGKILL);
                m_server->waitForFinished(3000);
            }
        }
        m_server.reset();
    }
    if (!m_authFile.isEmpty())
        QFile::remove(m_authFile);
    m_displayName.clear();
}

bool PrivateDisplay::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running && m_connection;
}

QList<unsigned long> PrivateDisplay::viewableTopLevels()
{
    QList<unsigned long> result;
    if (!m_connection)
        return result;
    Display *d = dpy(m_connection);
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    // The children come in stacking order, bottom first, so the last window in the result is the
    // topmost.
    if (!XQueryTree(d, root, &root, &parent, &children, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window may vanish after the query; its attributes then cannot be read and it is left
        // out. Input-only windows are skipped as they have no pixels.
        if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.c_class == InputOutput)
            result.append(children[i]);
    }
    if (children)
        XFree(children);
    return result;
}

bool PrivateDisplay::isTransient(unsigned long window)
{
    if (!m_connection)
        return false;
    Window owner = 0;
    return XGetTransientForHint(dpy(m_connection), window, &owner) && owner != 0;
}

// The position is relative to the parent window, which for a top-level one is normally the screen.
// The size leaves out the border.
QRect PrivateDisplay::geometry(unsigned long window)
{
    XWindowAttributes a;
    if (!m_connection || !XGetWindowAttributes(dpy(m_connection), window, &a))
        return {};
    return QRect(a.x, a.y, a.width, a.height);
}

void PrivateDisplay::moveResize(unsigned long window, const QRect &rect)
{
    if (!m_connection || rect.isEmpty())
        return;
    XMoveResizeWindow(dpy(m_connection), window, rect.x(), rect.y(), unsigned(rect.width()),
                      unsigned(rect.height()));
    // Waits until the server has handled the request, so a following geometry() sees its effect.
    // The window's owner may still have to redraw.
    XSync(dpy(m_connection), False);
}

void PrivateDisplay::raise(unsigned long window)
{
    if (!m_connection)
        return;
    XRaiseWindow(dpy(m_connection), window);
    XSync(dpy(m_connection), False);
}

QImage PrivateDisplay::grab(unsigned long window, QSize size)
{
    if (!m_connection || size.isEmpty())
        return {};
    Display *d = dpy(m_connection);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable)
        return {};
    // Pixels outside the window stay black, as a copy of a smaller window would.
    const int w = qMin(size.width(), a.width), h = qMin(size.height(), a.height);
    // Asking for 800x600 of a 640x480 window copies 640x480 and leaves the rest black. A larger
    // request to the server would fail as a whole, which is why the size was cut first.
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    if (!m_shmUnusable) {
        // Without data this only works out the layout, and bytes_per_line then tells how large the
        // segment must be.
        XImage *image = XShmCreateImage(d, a.visual, unsigned(a.depth), ZPixmap, nullptr, nullptr, unsigned(w),
                                        unsigned(h));
        if (image) {
            bool copied = false;
            // For 1280x1024 at 32 bits a pixel this asks for 5120 * 1024 = 5242880 bytes.
            if (attachSharedMemory(qsizetype(image->bytes_per_line) * h)) {
                image->data = shmInfo(m_shm)->shmaddr;
                image->obdata = reinterpret_cast<char *>(shmInfo(m_shm));
                // A failure here does not mark shared memory unusable: this grab falls back to
                // XGetImage and the next one tries the segment again.
                if (XShmGetImage(d, window, image, 0, 0, AllPlanes)) {
                    copyPixels(image, w, h, out);
                    copied = true;
                }
            }
            // The pixels and the segment's record are not the picture's to free.
            image->data = nullptr;
            image->obdata = nullptr;
            XDestroyImage(image);
            if (copied)
                return out;
        }
    }
    XImage *image = XGetImage(d, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return {};
    copyPixels(image, w, h, out);
    XDestroyImage(image);
    return out;
}

bool PrivateDisplay::attachSharedMemory(qsizetype bytes)
{
    // A larger segment serves smaller grabs too, so windows of different sizes do not cause a new
    // one each time. Any failure below turns shared memory off until stop().
    if (m_shm && m_shmBytes >= bytes)
        return true;
    detachSharedMemory();
    Display *d = dpy(m_connection);
    if (!XShmQueryExtension(d)) {
        m_shmUnusable = true;
        return false;
    }
    auto *info = new XShmSegmentInfo{};
    // A segment of our own (no key another process could guess), readable by its owner only;
    // marked for removal as soon as the server has attached it, so that it goes with us.
    info->shmid = shmget(IPC_PRIVATE, size_t(bytes), IPC_CREAT | 0600);
    if (info->shmid < 0) {
        delete info;
        m_shmUnusable = true;
        return false;
    }
    info->shmaddr = static_cast<char *>(shmat(info->shmid, nullptr, 0));
    if (info->shmaddr == reinterpret_cast<char *>(-1)) {
        shmctl(info->shmid, IPC_RMID, nullptr);
        delete info;
        m_shmUnusable = true;
        return false;
    }
    info->readOnly = False;
    g_lastXError = 0;
    // XShmAttach returns before the server has tried, so a refusal shows only after the sync, in
    // the error variable cleared just above.
    const bool attached = XShmAttach(d, info) && (XSync(d, False), g_lastXError == 0);
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(info->shmaddr);
        delete info;
        m_shmUnusable = true;
        return false;
    }
    m_shm = info;
    m_shmBytes = bytes;
    return true;
}

// The server lets go first, and the sync makes sure it has, before our own mapping and the record
// are dropped.
void PrivateDisplay::detachSharedMemory()
{
    if (!m_shm)
        return;
    XShmSegmentInfo *info = shmInfo(m_shm);
    if (m_connection) {
        XShmDetach(dpy(m_connection), info);
        XSync(dpy(m_connection), False);
    }
    shmdt(info->shmaddr);
    delete info;
    m_shm = nullptr;
    m_shmBytes = 0;
}

bool PrivateDisplay::watchScreenChanges()
{
    if (m_damage)
        return true;
    if (!m_connection)
        return false;
    Display *d = dpy(m_connection);
    int errorBase = 0;
    if (!XDamageQueryExtension(d, &m_damageEventBase, &errorBase))
        return false;
    int major = 0, minor = 0;
    // The extension expects the version exchange before its other requests.
    if (!XDamageQueryVersion(d, &major, &minor))
        return false;
    g_lastXError = 0;
    // One event each time the damage goes from none to some; taking it away (below) asks for
    // the next one.
    m_damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportNonEmpty);
    XSync(d, False);
    if (!m_damage || g_lastXError != 0) {
        m_damage = 0;
        return false;
    }
    // Counting starts from now, so callers get a real time even before the first change.
    m_lastChangeMs = Clock::instance()->nowMs();
    return true;
}

qint64 PrivateDisplay::lastScreenChangeMs()
{
    if (!m_connection || !m_damage)
        return -1;
    readScreenChanges();
    return m_lastChangeMs;
}

quint64 PrivateDisplay::screenChangeCount()
{
    if (!m_connection || !m_damage)
        return 0;
    readScreenChanges();
    return m_changeCount;
}

// Takes in whatever has arrived without waiting for more. Several events read together raise the
// count by one, and the time kept is that of the reading, so it is as exact as the caller's
// polling.
void PrivateDisplay::readScreenChanges()
{
    Display *d = dpy(m_connection);
    bool changed = false;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == m_damageEventBase + XDamageNotify)
            changed = true;
    }
    if (changed) {
        // A change after the events read is reported again once this is taken away.
        XDamageSubtract(d, m_damage, None, None);
        // Sends the request at once, since the server reports no further change until it has it.
        XFlush(d);
        m_lastChangeMs = Clock::instance()->nowMs();
        ++m_changeCount;
    }
}

} // namespace automation::lo
