#include "officeprocess.h"

#include "appservices.h"
#include "clock.h"
#include "libreofficebackend.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSaveFile>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace css;

namespace automation::lo {

namespace {

// Exit codes with which the office asks its launcher to start it again.
constexpr int kExitRestart = 79;
constexpr int kExitRestartAfterUpdate = 81;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

OUString toOUString(const QString &s)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), sal_Int32(s.size()));
}

QString fromOUString(const OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}

// The local UNO environment is set up once per process and lives until it ends.
uno::Reference<uno::XComponentContext> localContext()
{
    static uno::Reference<uno::XComponentContext> context = [] {
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                            OUString("vnd.sun.star.pathname:" LO_PROGRAM_DIR "/fundamentalrc"));
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

// Copies the files and folders below `from` into `to` (made if missing); links are not
// followed.
bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!ok)
            return false;
    }
    return true;
}

// A value of the office's own "key=value" start-up files, empty when missing.
QString officeSetting(const QString &fileName, const QString &key)
{
    QFile file(QDir(QStringLiteral(LO_PROGRAM_DIR)).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

// What the prepared profile holds beyond what the office writes itself. Each item spares a
// capture something it never needs:
// - the version last run: an office that sees itself upgraded runs rendering self-tests
//   (over a second on the private display) and shows news on its first window;
// - OpenGL off: the show sets up OpenGL transitions on a software renderer before its first
//   slide (over a second); the pictures are taken once a step has settled, so the plain
//   transitions serve as well;
// - no first-start questions or tips, no automatic recovery saves of the working copies.
QByteArray profileSettings()
{
    struct Item
    {
        const char *path;
        const char *name;
        QString value;
    };
    // "LibreOffice 7.4": the version the office compares with the one it last ran.
    const QString productKey = officeSetting(QStringLiteral("bootstraprc"), QStringLiteral("ProductKey"));
    const QString version = productKey.section(QLatin1Char(' '), -1);
    std::vector<Item> items{
        {"/org.openoffice.Office.Common/Misc", "FirstRun", QStringLiteral("false")},
        {"/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", QStringLiteral("false")},
        {"/org.openoffice.Office.Common/VCL", "DisableOpenGL", QStringLiteral("true")},
        {"/org.openoffice.Office.Recovery/AutoSave", "Enabled", QStringLiteral("false")},
        {"/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", QStringLiteral("false")},
    };
    if (QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(version).hasMatch())
        items.push_back({"/org.openoffice.Setup/Product", "ooSetupLastVersion", version});
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                     "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const Item &item : items)
        xml += QStringLiteral("<item oor:path=\"%1\"><prop oor:name=\"%2\" oor:op=\"fuse\"><value>%3</value></prop></item>\n")
                   .arg(QLatin1String(item.path), QLatin1String(item.name), item.value.toHtmlEscaped())
                   .toUtf8();
    xml += "</oor:items>\n";
    return xml;
}

// What the office's process does between fork and exec, prepared by the parent: after the
// fork only system calls are made.
//
// The office is given a folder inside our private one as its temporary folder (TMPDIR)
// and, where the system allows a mount namespace (as root, or through a user namespace), as
// its /tmp too: its pipes and temporary files then land where no other user can reach them.
// The private folder itself stays visible at its own path when it lies below /tmp.
struct ChildSetup
{
    QByteArray ownTmp;          // the office's temporary folder
    QByteArray folder;          // the folder that stays visible at its own path (canonical)
    QByteArray folderInOwnTmp;  // where that path lies inside ownTmp, or empty
    QByteArray uidMap;          // "uid uid 1": the user keeps its own ids in a user namespace
    QByteArray gidMap;
    bool privateTmp = true;
    int reportFd = -1;          // receives 'p' (own /tmp) or 's' (shared /tmp)
};

// Exit code of an office process whose namespace was left half made.
constexpr int kExitNamespaceBroken = 121;

bool writeProcFile(const char *path, const char *text, size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text, size) == ssize_t(size);
    ::close(fd);
    return ok;
}

// 'p' when the process now sees `ownTmp` as /tmp, 's' when it keeps the shared one.
char enterPrivateTmp(const ChildSetup &setup)
{
    if (!setup.privateTmp)
        return 's';
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the right to make a mount namespace, a user namespace of our own gives it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return 's';
        if (!writeProcFile("/proc/self/setgroups", "deny", 4)
            || !writeProcFile("/proc/self/uid_map", setup.uidMap.constData(), size_t(setup.uidMap.size()))
            || !writeProcFile("/proc/self/gid_map", setup.gidMap.constData(), size_t(setup.gidMap.size())))
            ::_exit(kExitNamespaceBroken);   // ids unmapped: the office could not reach its files
    }
    // Nothing mounted here may show outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return 's';
    if (!setup.folderInOwnTmp.isEmpty()
        && ::mount(setup.folder.constData(), setup.folderInOwnTmp.constData(), nullptr, MS_BIND, nullptr) != 0)
        return 's';
    if (::mount(setup.ownTmp.constData(), "/tmp", nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return 's';
    return 'p';
}

// Whether a process can get a /tmp of its own here: tried once in a throwaway child, so that
// a system that lets a namespace be made but not used (a user namespace without the right to
// map ids or to mount) never leaves the office half set up.
bool privateTmpAllowed(const ChildSetup &setup)
{
    static std::atomic<int> known{-1};
    if (known.load() >= 0)
        return known.load() == 1;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(enterPrivateTmp(setup) == 'p' ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool allowed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    known = allowed ? 1 : 0;
    return allowed;
}

void setUpOfficeChild(const ChildSetup &setup)
{
    // Its own group lets us end anything the office starts.
    ::setpgid(0, 0);
    // Whatever the user's umask, nothing the office makes (its pipes above all) is open to
    // other users.
    ::umask(077);
    const char mode = enterPrivateTmp(setup);
    // The office itself (not a launcher) is our child, so that it dies with us whatever way
    // we end.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setup.reportFd >= 0)
        (void)!::write(setup.reportFd, &mode, 1);
}

// Makes `ownTmp`, the office's temporary folder, and what its process needs to see it as
// its /tmp while `visible` (which holds `ownTmp` and what the office reads) stays at its own
// path.
bool prepareChild(const QString &ownTmp, const QString &visible, bool privateTmp, ChildSetup *setup)
{
    if (!QDir().mkpath(ownTmp))
        return false;
    QFile::setPermissions(ownTmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString canonical = QFileInfo(visible).canonicalFilePath();
    const QString sharedTmp = QFileInfo(QStringLiteral("/tmp")).canonicalFilePath();
    setup->ownTmp = QFile::encodeName(ownTmp);
    setup->folder = QFile::encodeName(canonical);
    setup->folderInOwnTmp.clear();
    if (!sharedTmp.isEmpty() && canonical.startsWith(sharedTmp + QLatin1Char('/'))) {
        const QString inside = QDir(ownTmp).filePath(canonical.mid(sharedTmp.size() + 1));
        if (!QDir().mkpath(inside))
            return false;
        setup->folderInOwnTmp = QFile::encodeName(inside);
    }
    setup->uidMap = QByteArray::number(::getuid()) + ' ' + QByteArray::number(::getuid()) + " 1\n";
    setup->gidMap = QByteArray::number(::getgid()) + ' ' + QByteArray::number(::getgid()) + " 1\n";
    setup->privateTmp = privateTmp;
    if (privateTmp && !privateTmpAllowed(*setup))
        setup->privateTmp = false;
    return true;
}

// The folder in which the office's pipes appear when it shares the system's /tmp (where the
// office's runtime puts them: /tmp, else /var/tmp).
QString sharedPipeFolder()
{
    if (::access("/tmp", W_OK) == 0)
        return QStringLiteral("/tmp");
    if (::access("/var/tmp", W_OK) == 0)
        return QStringLiteral("/var/tmp");
    return QStringLiteral("/tmp");
}

QString pipeSocketName(const QString &pipeName)
{
    return QStringLiteral("OSL_PIPE_%1_%2").arg(::getuid()).arg(pipeName);
}

std::function<void(const QStringList &)> &beforeLaunchHook()
{
    static std::function<void(const QStringList &)> hook;
    return hook;
}

// The office's end of the bridge: a Unix socket connected by us, so that we choose whom we
// talk to (the office's runtime would connect to whatever answers at the name).
class OfficeSocketConnection : public cppu::WeakImplHelper1<connection::XConnection>
{
public:
    OfficeSocketConnection(int fd, const QString &description)
        : m_fd(fd)
        , m_description(toOUString(description))
    {
    }
    ~OfficeSocketConnection() override { ::close(m_fd); }

    sal_Int32 SAL_CALL read(uno::Sequence<sal_Int8> &bytes, sal_Int32 count) override
    {
        if (m_closed)
            throw io::IOException("the connection to the office is closed");
        if (bytes.getLength() != count)
            bytes.realloc(count);
        sal_Int8 *data = bytes.getArray();
        sal_Int32 done = 0;
        while (done < count) {
            const ssize_t n = ::recv(m_fd, data + done, size_t(count - done), 0);
            if (n > 0)
                done += sal_Int32(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;   // the office has gone: the bridge sees the short read
        }
        return done;
    }
    void SAL_CALL write(const uno::Sequence<sal_Int8> &bytes) override
    {
        if (m_closed)
            throw io::IOException("the connection to the office is closed");
        const sal_Int8 *data = bytes.getConstArray();
        size_t left = size_t(bytes.getLength());
        while (left > 0) {
            // No SIGPIPE when the office has gone: the write fails instead.
            const ssize_t n = ::send(m_fd, data, left, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw io::IOException("cannot write to the office");
            data += n;
            left -= size_t(n);
        }
    }
    void SAL_CALL flush() override {}
    void SAL_CALL close() override
    {
        // Wakes a read blocked on the socket; the descriptor is closed with the object.
        if (!m_closed.exchange(true))
            ::shutdown(m_fd, SHUT_RDWR);
    }
    OUString SAL_CALL getDescription() override { return m_description; }

private:
    const int m_fd;
    const OUString m_description;
    std::atomic<bool> m_closed{false};
};

enum class SocketProbe { Absent, Refused, Foreign, Connected };

// Connects to the office's pipe at `path` only when it is ours: a socket owned by this user
// that nobody else may open; once connected, the process answering must be the office
// itself. Anything else at that name is Foreign and never spoken to; `why` says what it is.
SocketProbe connectToOwnSocket(const QString &path, qint64 officePid, int *fd, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return SocketProbe::Absent;
    if (!S_ISSOCK(info.st_mode)) {
        *why = QStringLiteral("it is not a socket");
        return SocketProbe::Foreign;
    }
    if (info.st_uid != ::getuid()) {
        *why = QStringLiteral("it belongs to user %1").arg(info.st_uid);
        return SocketProbe::Foreign;
    }
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        *why = QStringLiteral("other users may open it (mode %1)").arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
        return SocketProbe::Foreign;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A long private folder: reach the socket through a descriptor of its folder.
    int folderFd = -1;
    QByteArray target = name;
    if (size_t(target.size()) >= sizeof(address.sun_path)) {
        folderFd = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            return SocketProbe::Absent;
        target = "/proc/self/fd/" + QByteArray::number(folderFd) + '/' + QFile::encodeName(QFileInfo(path).fileName());
    }
    if (size_t(target.size()) >= sizeof(address.sun_path)) {
        if (folderFd >= 0)
            ::close(folderFd);
        *why = QStringLiteral("its name is too long");
        return SocketProbe::Foreign;
    }
    std::memcpy(address.sun_path, target.constData(), size_t(target.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        if (folderFd >= 0)
            ::close(folderFd);
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return SocketProbe::Foreign;
    }
    int rc;
    do
        rc = ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    while (rc != 0 && errno == EINTR);
    const int error = errno;
    if (folderFd >= 0)
        ::close(folderFd);
    if (rc != 0) {
        ::close(s);
        // Not listening yet (or gone between the look and the call): try again.
        if (error == ECONNREFUSED || error == ENOENT || error == EAGAIN)
            return SocketProbe::Refused;
        *why = QString::fromLocal8Bit(std::strerror(error));
        return SocketProbe::Foreign;
    }
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()
        || qint64(peer.pid) != officePid) {
        ::close(s);
        *why = QStringLiteral("process %1 of user %2 answers there, not the office").arg(peer.pid).arg(peer.uid);
        return SocketProbe::Foreign;
    }
    *fd = s;
    return SocketProbe::Connected;
}

// The paths of the Unix sockets process `pid` listens on, read from the system's tables.
QStringList listeningSocketsOf(qint64 pid)
{
    QSet<QByteArray> inodes;
    const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList fds = QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        char target[64];
        const ssize_t n = ::readlink(QFile::encodeName(QDir(fdFolder).filePath(fd)).constData(), target, sizeof(target));
        const QByteArray link(target, n > 0 ? int(n) : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            inodes.insert(link.mid(8, link.size() - 9));
    }
    QStringList paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (inodes.isEmpty() || !table.open(QIODevice::ReadOnly))
        return paths;
    table.readLine();   // the header
    while (!table.atEnd()) {
        // Num RefCount Protocol Flags Type St Inode Path
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() >= 8 && inodes.contains(fields.at(6)) && fields.at(7).startsWith('/'))
            paths << QFile::decodeName(fields.at(7));
    }
    return paths;
}
} // namespace

void setBeforeOfficeLaunchHook(std::function<void(const QStringList &arguments)> hook)
{
    beforeLaunchHook() = std::move(hook);
}

OfficeProcess::OfficeProcess(const Options &options)
    : m_options(options)
{
}

OfficeProcess::~OfficeProcess()
{
    stop();
}

bool OfficeProcess::start()
{
    return startProcesses() && connectToOffice();
}

bool OfficeProcess::startProcesses()
{
    m_error.clear();
    const QString base = AppServices::GetTempFolder();
    if (base.isEmpty()) {
        m_error = QStringLiteral("no private temporary folder");
        return false;
    }
    m_folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("office-XXXXXX")));
    if (!m_folder->isValid()) {
        m_error = QStringLiteral("cannot create a folder in %1").arg(base);
        return false;
    }
    QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (!m_display.start(m_folder->path(), m_options.screen, m_options.startTimeoutMs)) {
        m_error = m_display.errorText();
        stop();
        return false;
    }

    // The office's temporary files and pipes go to a folder of its own inside ours.
    m_officeTmp = QDir(m_folder->path()).filePath(QStringLiteral("tmp"));
    // A name nobody can guess; should the office end up in the shared /tmp, one that is
    // free there now (one taken by someone else is never used).
    const QString sharedFolder = sharedPipeFolder();
    for (int attempt = 0;; ++attempt) {
        m_pipeName = QStringLiteral("qvx-office-%1-%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        struct stat info;
        if (::lstat(QFile::encodeName(QDir(sharedFolder).filePath(pipeSocketName(m_pipeName))).constData(), &info) != 0)
            break;
        if (attempt == 8) {
            m_error = QStringLiteral("no free name for the office's pipe in %1").arg(sharedFolder);
            stop();
            return false;
        }
    }
    const QString profileFolder = QDir(m_folder->path()).filePath(QStringLiteral("profile"));
    const QString prepared = preparedProfile(base, m_options.startTimeoutMs);
    if (!prepared.isEmpty() && !copyFolder(prepared, profileFolder))
        QDir(profileFolder).removeRecursively();   // the office makes a new one instead
    const QString profile = QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display.displayName());
    env.insert(QStringLiteral("XAUTHORITY"), m_display.authorityFile());
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gen"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    env.insert(QStringLiteral("TMPDIR"), m_officeTmp);

    m_environment = env;
    m_arguments = QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                              QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName),
                              QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                              QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                              QStringLiteral("--nofirststartwizard")};
    if (beforeLaunchHook())
        beforeLaunchHook()(m_arguments);
    if (!launch()) {
        stop();
        return false;
    }
    return true;
}

bool OfficeProcess::connectToOffice()
{
    if (!m_office) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the office was not started");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopWatchdog = false;
    }
    if (!m_watchdog.joinable())
        m_watchdog = std::thread([this] { watchdogLoop(); });

    if (!connect()) {
        stop();
        return false;
    }
    readProductVersion();
    return true;
}

QString OfficeProcess::preparedProfile(const QString &privateFolder, int timeoutMs)
{
    // One profile per office build: an updated office gets a new one.
    const QString buildId = officeSetting(QStringLiteral("versionrc"), QStringLiteral("buildid"));
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(buildId.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString ready = QDir(privateFolder).filePath(QStringLiteral("office-profile-") + key);
    const QString settingsPath = QStringLiteral("user/registrymodifications.xcu");
    if (QFileInfo(QDir(ready).filePath(settingsPath)).isFile())
        return ready;

    // Made under a name of its own and renamed when complete, so that a call running beside
    // this one never sees half a profile; if that call was quicker, its profile is used.
    QTemporaryDir building(QDir(privateFolder).filePath(QStringLiteral("office-profile-new-XXXXXX")));
    if (!building.isValid() || !QDir().mkpath(QDir(building.path()).filePath(QStringLiteral("user"))))
        return QString();
    QSaveFile settings(QDir(building.path()).filePath(settingsPath));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(profileSettings()) < 0 || !settings.commit())
        return QString();

    // A headless run that ends once it is set up lays out the rest of the profile (its
    // extension registry above all), which would otherwise make the office restart itself.
    // Its temporary files and pipes go to a folder of its own, removed before the profile
    // is taken into use.
    QTemporaryDir runFolder(QDir(privateFolder).filePath(QStringLiteral("office-run-XXXXXX")));
    ChildSetup setup;
    if (!runFolder.isValid() || !prepareChild(runFolder.path(), privateFolder, true, &setup))
        return QString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), runFolder.path());
    QProcess office;
    office.setProcessEnvironment(env);
    office.setStandardOutputFile(QProcess::nullDevice());
    office.setStandardErrorFile(QProcess::nullDevice());
    office.setChildProcessModifier([setup] { setUpOfficeChild(setup); });
    office.start(QStringLiteral(LO_PROGRAM_DIR "/soffice.bin"),
                 {QStringLiteral("-env:UserInstallation=")
                      + QUrl::fromLocalFile(building.path()).toString(QUrl::FullyEncoded),
                  QStringLiteral("--headless"), QStringLiteral("--terminate_after_init"),
                  QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                  QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck")});
    if (!office.waitForFinished(timeoutMs)) {
        office.kill();
        office.waitForFinished(3000);
        return QString();
    }
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0
        || !QFileInfo(QDir(building.path()).filePath(settingsPath)).isFile())
        return QString();
    if (QDir().rename(building.path(), ready))
        building.setAutoRemove(false);
    return QFileInfo(QDir(ready).filePath(settingsPath)).isFile() ? ready : QString();
}

bool OfficeProcess::launch()
{
    ChildSetup setup;
    if (!prepareChild(m_officeTmp, m_folder->path(), m_options.privateTmp, &setup)) {
        m_error = QStringLiteral("cannot create a folder in %1").arg(m_folder->path());
        return false;
    }
    // The office's process tells through this pipe which /tmp it got.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("cannot start the office: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    setup.reportFd = report[1];
    m_office = std::make_unique<QProcess>();
    m_office->setProcessEnvironment(m_environment);
    m_office->setStandardOutputFile(QProcess::nullDevice());
    m_office->setStandardErrorFile(QProcess::nullDevice());
    m_office->setChildProcessModifier([setup] { setUpOfficeChild(setup); });
    m_office->start(QStringLiteral(LO_PROGRAM_DIR "/soffice.bin"), m_arguments);
    ::close(report[1]);
    const bool started = m_office->waitForStarted(m_options.startTimeoutMs);
    char mode = 0;
    if (started) {
        pollfd wait{report[0], POLLIN, 0};
        if (::poll(&wait, 1, m_options.startTimeoutMs) > 0 && ::read(report[0], &mode, 1) != 1)
            mode = 0;
    }
    ::close(report[0]);
    if (!started) {
        m_error = QStringLiteral("the office did not start: %1").arg(m_office->errorString());
        return false;
    }
    m_pid = m_office->processId();
    m_hasPrivateTmp = mode == 'p';
    m_socketPath = QDir(m_hasPrivateTmp ? m_officeTmp : sharedPipeFolder()).filePath(pipeSocketName(m_pipeName));
    return true;
}

bool OfficeProcess::connect()
{
    Clock *clock = Clock::instance();
    const qint64 deadline = clock->nowMs() + m_options.startTimeoutMs;
    int restarts = 0;
    int fd = -1;
    for (;;) {
        QString why;
        const SocketProbe probe = connectToOwnSocket(m_socketPath, m_pid.load(), &fd, &why);
        if (probe == SocketProbe::Connected)
            break;
        if (probe == SocketProbe::Foreign) {
            m_error = QStringLiteral("the office's pipe %1 is not the office's own: %2; "
                                     "another user may be trying to take the connection")
                          .arg(m_socketPath, why);
            return false;
        }
        if (!isAlive()) {
            // A new profile makes the office restart itself once; its launcher would start
            // it again, so do we.
            m_office->waitForFinished(1000);
            const bool restart = m_office->exitStatus() == QProcess::NormalExit
                                 && (m_office->exitCode() == kExitRestart || m_office->exitCode() == kExitRestartAfterUpdate);
            if (!restart || ++restarts > 2 || !launch()) {
                m_error = QStringLiteral("the office ended while starting");
                return false;
            }
            continue;
        }
        if (clock->nowMs() > deadline) {
            m_error = QStringLiteral("the office did not answer within %1 s").arg(m_options.startTimeoutMs / 1000);
            return false;
        }
        clock->wait(25);
    }
    try {
        // An office that stops answering here is ended like one that stalls in a call.
        CallWatch watch(*this, m_options.startTimeoutMs);
        uno::Reference<connection::XConnection> connection(
            new OfficeSocketConnection(fd, QStringLiteral("pipe,name=%1").arg(m_pipeName)));
        uno::Reference<bridge::XBridge> bridge = bridge::BridgeFactory::create(localContext())
                                                     ->createBridge(OUString(), "urp", connection, nullptr);
        m_remoteContext.set(bridge->getInstance("StarOffice.ComponentContext"), uno::UNO_QUERY_THROW);
        m_desktop = frame::Desktop::create(m_remoteContext);
    } catch (const uno::Exception &e) {
        m_error = QStringLiteral("cannot connect to the office: %1").arg(fromOUString(e.Message));
        return false;
    }
    // An office in the shared /tmp leaves its pipes there when it dies: note them while it
    // runs (they are all made by now), to remove them once it has ended.
    if (!m_hasPrivateTmp)
        noteSharedSockets();
    return true;
}

void OfficeProcess::noteSharedSockets()
{
    const QString prefix = QDir(sharedPipeFolder()).filePath(pipeSocketName(QString()));
    for (const QString &path : listeningSocketsOf(m_pid.load()))
        if (path.startsWith(prefix) && !path.contains(QLatin1String("/..")) && !m_sharedSockets.contains(path))
            m_sharedSockets << path;
}

void OfficeProcess::readProductVersion()
{
    try {
        CallWatch watch(*this);
        uno::Reference<lang::XMultiServiceFactory> provider(
            m_remoteContext->getServiceManager()->createInstanceWithContext(
                "com.sun.star.configuration.ConfigurationProvider", m_remoteContext),
            uno::UNO_QUERY_THROW);
        beans::PropertyValue path;
        path.Name = "nodepath";
        path.Value <<= OUString("/org.openoffice.Setup/Product");
        uno::Sequence<uno::Any> args(1);
        args.getArray()[0] <<= path;
        uno::Reference<container::XNameAccess> product(
            provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess", args),
            uno::UNO_QUERY_THROW);
        OUString version;
        product->getByName("ooSetupVersionAboutBox") >>= version;
        m_productVersion = fromOUString(version);
    } catch (const uno::Exception &) {
        m_productVersion.clear();
    }
}

bool OfficeProcess::isAlive() const
{
    if (m_pid <= 0)
        return false;
    // A finished child lingers as a zombie until it is reaped: that is not alive either.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid.load()));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}

void OfficeProcess::markLost(const QString &why)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_lostReason.isEmpty())
            m_lostReason = why;
    }
    m_lost = true;
}

QString OfficeProcess::lostReason() const
{
    std::lock_guard lock(m_mutex);
    return m_lostReason;
}

void OfficeProcess::killOffice()
{
    if (m_pid > 0)
        ::kill(-pid_t(m_pid.load()), SIGKILL);
}

void OfficeProcess::watchdogLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopWatchdog) {
        m_wake.wait_for(lock, std::chrono::milliseconds(qMax(100, m_options.checkIntervalMs)));
        if (m_stopWatchdog || m_deadline == 0)
            continue;
        const bool alive = isAlive();
        const bool overdue = steadyMs() > m_deadline;
        if (alive && !overdue)
            continue;
        if (m_lostReason.isEmpty())
            m_lostReason = alive ? QStringLiteral("the office stopped answering")
                                 : QStringLiteral("the office ended unexpectedly");
        m_lost = true;
        // Killing the office closes the pipe, which releases the call blocked on it.
        killOffice();
    }
}

OfficeProcess::CallWatch::CallWatch(OfficeProcess &office, int limitMs)
    : m_office(office)
{
    std::lock_guard lock(office.m_mutex);
    m_previousDeadline = office.m_deadline;
    const qint64 deadline = steadyMs() + (limitMs > 0 ? limitMs : office.m_options.callLimitMs);
    office.m_deadline = m_previousDeadline ? qMin(m_previousDeadline, deadline) : deadline;
}

OfficeProcess::CallWatch::~CallWatch()
{
    std::lock_guard lock(m_office.m_mutex);
    m_office.m_deadline = m_previousDeadline;
}

void OfficeProcess::stop()
{
    // Proxies must go before the bridge does.
    m_desktop.clear();
    m_remoteContext.clear();

    if (m_office) {
        // Its own group holds anything the office started. What it leaves lies in the
        // private folder, removed below, but for its pipes in the shared /tmp.
        if (!m_hasPrivateTmp && isAlive()) {
            // Held still while its sockets are read: one still starting could otherwise
            // make a pipe between the reading and the kill, and leave it behind.
            const pid_t pid = pid_t(m_pid.load());
            if (::kill(pid, SIGSTOP) == 0) {
                siginfo_t info{};
                while (::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT) < 0 && errno == EINTR) {
                }
            }
            noteSharedSockets();
        }
        killOffice();
        m_office->waitForFinished(3000);
        m_office.reset();
        removeOfficeSockets();
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopWatchdog = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    m_pid = 0;
    m_display.stop();
    m_folder.reset();
}

// An office ended by a signal leaves its pipes behind; in the shared /tmp only our own
// sockets of the names it used are removed.
void OfficeProcess::removeOfficeSockets()
{
    if (!m_hasPrivateTmp) {
        QStringList paths = m_sharedSockets;
        if (!m_socketPath.isEmpty())
            paths << m_socketPath;
        for (const QString &path : paths) {
            const QByteArray name = QFile::encodeName(path);
            struct stat info;
            if (::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid())
                ::unlink(name.constData());
        }
    }
    m_sharedSockets.clear();
    m_socketPath.clear();
    m_pipeName.clear();
}

} // namespace automation::lo
