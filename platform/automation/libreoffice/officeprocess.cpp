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
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>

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
    const QString profile = QUrl::fromLocalFile(QDir(m_folder->path()).filePath(QStringLiteral("profile")))
                                .toString(QUrl::FullyEncoded);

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

    {
        std::lock_guard lock(m_mutex);
        m_stopWatchdog = false;
    }
    m_watchdog = std::thread([this] { watchdogLoop(); });

    if (!connect()) {
        stop();
        return false;
    }
    readProductVersion();
    return true;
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
    if (m_desktop.is() && !m_lost && isAlive()) {
        try {
            CallWatch watch(*this, 10000);
            m_desktop->terminate();
        } catch (const uno::Exception &) {
            // The bridge closes while terminate() returns; that is the normal way out.
        }
    }
    m_desktop.clear();
    m_remoteContext.clear();

    if (m_office) {
        if (m_office->state() != QProcess::NotRunning && !m_office->waitForFinished(5000)) {
            ::kill(-pid_t(m_pid.load()), SIGTERM);
            if (!m_office->waitForFinished(3000)) {
                killOffice();
                m_office->waitForFinished(3000);
            }
        }
        // The launcher may leave the office itself behind in the group.
        if (m_pid > 0)
            ::kill(-pid_t(m_pid.load()), SIGKILL);
        m_office.reset();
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

} // namespace automation::lo
