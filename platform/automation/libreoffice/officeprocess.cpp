#include "officeprocess.h"

#include "appservices.h"
#include "clock.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <cppuhelper/bootstrap.hxx>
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
#include <QSaveFile>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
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

} // namespace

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

    // The pipe lives in the shared temporary folder under this name: make it unguessable.
    m_pipeName = QStringLiteral("qvx-office-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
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

    m_environment = env;
    m_arguments = QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                              QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName),
                              QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                              QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                              QStringLiteral("--nofirststartwizard")};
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
    QProcess office;
    office.setStandardOutputFile(QProcess::nullDevice());
    office.setStandardErrorFile(QProcess::nullDevice());
    office.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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
    m_office = std::make_unique<QProcess>();
    m_office->setProcessEnvironment(m_environment);
    m_office->setStandardOutputFile(QProcess::nullDevice());
    m_office->setStandardErrorFile(QProcess::nullDevice());
    m_office->setChildProcessModifier([] {
        // The office itself (not a launcher) is our child, so that it dies with us whatever
        // way we end; its own group lets us end anything it starts.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    m_office->start(QStringLiteral(LO_PROGRAM_DIR "/soffice.bin"), m_arguments);
    if (!m_office->waitForStarted(m_options.startTimeoutMs)) {
        m_error = QStringLiteral("the office did not start: %1").arg(m_office->errorString());
        return false;
    }
    m_pid = m_office->processId();
    return true;
}

bool OfficeProcess::connect()
{
    Clock *clock = Clock::instance();
    const qint64 deadline = clock->nowMs() + m_options.startTimeoutMs;
    int restarts = 0;
    const OUString url = toOUString(
        QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(m_pipeName));
    try {
        uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(localContext());
        for (;;) {
            try {
                uno::Reference<uno::XInterface> object = resolver->resolve(url);
                m_remoteContext.set(object, uno::UNO_QUERY_THROW);
                break;
            } catch (const connection::NoConnectException &) {
                if (!isAlive()) {
                    // A new profile makes the office restart itself once; its launcher
                    // would start it again, so do we.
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
                    m_error = QStringLiteral("the office did not answer within %1 s")
                                  .arg(m_options.startTimeoutMs / 1000);
                    return false;
                }
                clock->wait(100);
            }
        }
        m_desktop = frame::Desktop::create(m_remoteContext);
    } catch (const uno::Exception &e) {
        m_error = QStringLiteral("cannot connect to the office: %1").arg(fromOUString(e.Message));
        return false;
    }
    return true;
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
        // Its own group holds anything the office started.
        killOffice();
        m_office->waitForFinished(3000);
        m_office.reset();
        removePipe();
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

// An office ended by a signal leaves its end of the pipe in the shared temporary folder;
// only our own socket of that name is removed.
void OfficeProcess::removePipe()
{
    if (m_pipeName.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(
        QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(m_pipeName));
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid())
        ::unlink(path.constData());
    m_pipeName.clear();
}

} // namespace automation::lo
