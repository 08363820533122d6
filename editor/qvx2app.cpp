/*
 * Starts the program as a single running copy and ends it again. InitInstance() takes the instance
 * lock, names the settings, builds the main window and moves the current folder to the working
 * root; RunFirstCommand() then opens the file from the command line or starts a new scenario. That
 * file travels between the two through AppServices, not through a member. ExitInstance() takes
 * down the window first and the lock last, and the destructor calls it too. The document look-ups
 * go through m_mainFrame and find nothing while it is null.
 */
#include "qvx2app.h"

#include "aboutdlg.h"
#include "appservices.h"
#include "browserlink.h"
#include "capturecalls.h"
#include "childframe.h"
#include "commandids.h"
#include "documentmanager.h"
#include "mainframe.h"
#include "messageids.h"
#include "messagependingdelay.h"
#include "singleinstance.h"
#include "splashwindow.h"
#include "stringtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>

#include "clock.h"

namespace {

CQVX2App *g_app = nullptr;

const QString kInstanceKey = QStringLiteral("UniqueNameQVX2");

// The settings location: string 1066, "<organisation>\<application>"; and the version.
void applySettingsKey()
{
    QString key = StringTable::text(MessageId::kSettingsKey);
    if (key.isEmpty())
        key = QStringLiteral("Talur\\QVX ShowWeaver2");
    // Cut at the first backslash: Org\App has it at index 3, so left(3) gives Org and mid(4) gives
    // App. With no backslash, or one at index 0, the whole string becomes both names.
    const qsizetype split = key.indexOf(u'\\');
    QCoreApplication::setOrganizationName(split > 0 ? key.left(split) : key);
    QCoreApplication::setApplicationName(split > 0 ? key.mid(split + 1) : key);
    // The capture libraries ask the host for its version.
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));
}

} // namespace

CQVX2App::CQVX2App()
    : CQVX2App(Options())
{
}

CQVX2App::CQVX2App(const Options &options)
    : m_options(options)
{
    g_app = this;
}

CQVX2App::~CQVX2App()
{
    // Does nothing after an earlier ExitInstance(), since the window pointer is then null and the
    // lock already reset.
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

CQVX2App *CQVX2App::instance()
{
    return g_app;
}

CQVX2App::CommandLine CQVX2App::ParseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    for (const QString &arg : arguments.mid(1)) {
        // Only options start with "-": a "/" starts a path here.
        if (arg.startsWith(u'-')) {
            // All leading dashes go, so -Embedding and --embedding match alike. An unknown option
            // is dropped and never taken for the file.
            QString option = arg;
            while (option.startsWith(u'-'))
                option.remove(0, 1);
            if (option.compare(u"Embedding", Qt::CaseInsensitive) == 0
                || option.compare(u"Automation", Qt::CaseInsensitive) == 0)
                result.showSplash = false;
            continue;
        }
        if (result.file.isEmpty())
            result.file = arg;
    }
    return result;
}

bool CQVX2App::InitInstance(const QStringList &arguments)
{
    // The splash picture starts decoding while the lock is taken.
    const CommandLine commandLine = ParseCommandLine(arguments);
    CSplashWindow::EnableSplashScreen(commandLine.showSplash);

    m_hInstanceMutex = std::make_unique<SingleInstance>(kInstanceKey, m_options.instanceFolder);
    switch (m_hInstanceMutex->acquire()) {
    case SingleInstance::Result::First:
        break;
    case SingleInstance::Result::AnotherRuns:
        m_hInstanceMutex.reset();
        return false;
    case SingleInstance::Result::Failed:
        // Not a silent end: without a private folder nothing of ours can be made safely.
        AppServices::WarningBoxId(MessageId::kNoTempFolder);
        m_hInstanceMutex.reset();
        return false;
    }

    // A relative profilePath is looked up from the current folder, so it is read before
    // setCurrent() below moves that folder.
    MessagePendingDelay::set(MessagePendingDelay::readFromProfile(m_options.profilePath));

    AppServices &services = AppServices::instance();
    services.m_bInternalDrag = 0;
    services.m_nErrorCount = 0;

    // A default QSettings object finds its place by these names, so they are set before the main
    // window is built.
    applySettingsKey();

    m_mainFrame = new CMainFrame;
    if (!m_mainFrame->LoadFrame()) {
        // The pointer is cleared too, or ExitInstance() would delete the frame a second time.
        delete m_mainFrame;
        m_mainFrame = nullptr;
        return false;
    }
    CBrowserLink::Install(m_mainFrame);
    connect(m_hInstanceMutex.get(), &SingleInstance::activationRequested, m_mainFrame, &CMainFrame::bringToFront);

    const QString workingRoot = AppServices::GetWorkingRoot();
    QDir().mkpath(workingRoot);
    // The result of mkpath() is not used: this check decides, and without the folder the current
    // one stays.
    if (QFileInfo(workingRoot).isDir())
        QDir::setCurrent(workingRoot);

    m_mainFrame->show();
    AppServices::setMainWindow(m_mainFrame);

    services.m_bOpenCmdLineFile = 0;
    services.m_strCmdLineFile = commandLine.file;
    return true;
}

void CQVX2App::RunFirstCommand()
{
    if (!m_mainFrame)
        return;
    AppServices &services = AppServices::instance();
    if (services.m_strCmdLineFile.isEmpty()) {
        Clock::instance()->wait(m_options.firstCommandDelayMs);
        // The first command's window takes over from the splash; it would otherwise stand
        // behind that window until the window's own loop ran its timer.
        CSplashWindow::HideSplashScreen();
        // Tested again, as ExitInstance() would have cleared the pointer had it run during the
        // wait.
        if (m_mainFrame)
            m_mainFrame->commands()->execute(CommandId::NewScenarioStart);
        return;
    }
    CSplashWindow::HideSplashScreen();
    const QFileInfo file(services.m_strCmdLineFile);
    services.m_strCmdLineFile = file.absoluteFilePath();
    // A folder (a drive's root included) is no document: nothing opens, nothing is asked.
    if (file.isDir())
        return;
    // The command carries only an id, so the flag and the path must be in place before it runs.
    services.m_bOpenCmdLineFile = 1;
    m_mainFrame->commands()->execute(CommandId::FileOpen);
}

int CQVX2App::ExitInstance()
{
    if (m_mainFrame) {
        // The shared pointer is cleared before the window is destroyed, so nobody can fetch a
        // half-destroyed window from it. The lock goes last, so it is still held while this window
        // closes.
        AppServices::setMainWindow(nullptr);
        delete m_mainFrame;
        m_mainFrame = nullptr;
    }
    m_hInstanceMutex.reset();
    return 0;
}

QPrinter *CQVX2App::printer()
{
    // Made on first use and then kept, so what the user picks in the page set-up holds for later
    // prints. The caller must not delete it.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

CChildFrame *CQVX2App::FindOpenFrame(const QString &folder) const
{
    if (!m_mainFrame || !m_mainFrame->documents())
        return nullptr;
    return qobject_cast<CChildFrame *>(m_mainFrame->documents()->findByFolder(folder));
}

CQVX2Doc *CQVX2App::FindOpenDocument(const QString &folder) const
{
    CChildFrame *frame = FindOpenFrame(folder);
    return frame ? frame->GetDocument() : nullptr;
}

bool CQVX2App::ActivateOpenScenario(const QString &folder)
{
    CChildFrame *frame = FindOpenFrame(folder);
    if (!frame)
        return false;
    m_mainFrame->documents()->activate(frame);
    return true;
}

void CQVX2App::RemoveRecentFile(int index)
{
    if (m_mainFrame && m_mainFrame->documents())
        m_mainFrame->documents()->recentFiles().remove(index);
}

void CQVX2App::OnAbout()
{
    CAboutDlg dialog(m_mainFrame);
    dialog.exec();
}

bool CQVX2App::onCommand(int id)
{
    switch (id) {
    case CommandId::AppAbout:
        OnAbout();
        return true;
    case CommandId::FilePrintSetup: {
        QPageSetupDialog dialog(printer(), m_mainFrame);
        dialog.exec();
        return true;
    }
    default:
        return false;
    }
}

bool CQVX2App::onUpdateCommand(int id, CommandState &state)
{
    // Keep these ids in step with the cases in onCommand().
    if (id == CommandId::AppAbout || id == CommandId::FilePrintSetup) {
        state.enabled = true;
        return true;
    }
    return false;
}

bool CQVX2App::CanConvertPresentation(const QString &path)
{
    return CCaptureCalls::instance().CanConvertPresentation(path);
}
