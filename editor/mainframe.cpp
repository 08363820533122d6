/*
 * Runs the main window: it builds the menus, toolbar, status bar and scenario area, and creates,
 * opens and closes scenario windows. A command travels along the list that commandChain puts
 * together from the focused pane outwards, and the same list decides which entries are enabled or
 * ticked. Changes of window, focus or command state lead to updateMenus, directly or through a
 * timer, and it brings menus, recent files, window list and title into line. LoadFrame must have
 * succeeded before scenarios are created or opened, because it makes the document manager and the
 * area they live in.
 */
#include "mainframe.h"

#include "appservices.h"
#include "childframe.h"
#include "commandids.h"
#include "deliverycommands.h"
#include "documentmanager.h"
#include "lockindicators.h"
#include "menuresource.h"
#include "messageids.h"
#include "myview.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "scenariopropdlg.h"
#include "scenarioutil.h"
#include "splashwindow.h"
#include "stringtable.h"
#include "substituteanimation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// Marks a folder in AddCreatedFile; plain files are entered with 0.
constexpr int kFolderFlag = 0x8000;
constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;

// LoadFrame also builds the name of the recent file list from this text, so a different title in
// the string table changes that name too.
QString appTitle()
{
    const QString title = StringTable::text(MessageId::kFrameTitle);
    return title.isEmpty() ? QStringLiteral("Quovia Show Weaver2") : title;
}

// The menu text without its mnemonic marks and key hint, for tooltips.
QString plainText(QString text)
{
    // "Open(&O)...\tCtrl+O" loses the tab part, then "(&O)", then the dots, and gives "Open". The
    // bracketed mark has to go before the single ampersands, or "(O)" would be left behind.
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
    return text.remove(mnemonic).remove(u'&').remove(QStringLiteral("...")).trimmed();
}

// Climbs from the path to the first parent that is a folder, so the file dialog can start near a
// working folder that is gone. The result is empty when even the root does not exist, which is
// where a path equals its own parent.
QString nearestExistingFolder(QString path)
{
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return QString();
        path = parent;
    }
    return path;
}

// Answers Clear, disabled, ahead of a cell list that does not have the focus. The list
// shows no selection while the focus is elsewhere (the file browser, say): Delete there
// must not take cells the user cannot see.
class ClearNeedsTheFocus : public CommandTarget
{
public:
    // Claims Clear without doing anything, so the command does not reach the cell list that
    // follows in the chain.
    bool onCommand(int id) override { return id == CommandId::EditClear; }
    bool onUpdateCommand(int id, CommandState &state) override
    {
        if (id != CommandId::EditClear)
            return false;
        state.enabled = false;
        return true;
    }
};

// False when either pointer is null, so a missing pane or no focus at all counts as not focused. A
// child widget inside the pane counts as the pane.
bool holdsFocus(const QWidget *pane, const QWidget *focus)
{
    return pane && focus && (focus == pane || pane->isAncestorOf(focus));
}

} // namespace

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent)
    , m_cellsClip(kMaxCells)
    , m_cellsDrag(kMaxCells)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_nSubstituteAnimation = SubstituteAnimation::Read();
    m_commands = new CommandTable(this);
    // The router asks for the chain afresh, so the targets follow the focus and the active window
    // instead of being fixed here.
    m_commands->setRouter([this] { return commandChain(); });
    connect(m_commands, &CommandTable::executed, this, &CMainFrame::requestUpdate);
    m_updateTimer = new QTimer(this);
    // Single-shot with interval 0: several requestUpdate calls within one event end in a single
    // updateMenus once control is back in the event loop.
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(0);
    connect(m_updateTimer, &QTimer::timeout, this, &CMainFrame::updateMenus);
}

CMainFrame::~CMainFrame()
{
    // The signals are cut before anything is deleted, because deleting the windows and the bar
    // changes focus and window list, and updateMenus would then run on a half-destroyed window.
    m_updateTimer->stop();
    if (m_documents)
        disconnect(m_documents, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_commands, nullptr, this, nullptr);
    // The scenario windows and the bar go while this window can still take their signals;
    // nothing may reach it once only the QWidget part is left.
    for (CChildFrame *child : childFrames())
        disconnect(child, nullptr, this, nullptr);
    delete m_browserDock;
    m_browserDock = nullptr;
    delete m_mdiArea;
    m_mdiArea = nullptr;
    // Stopped a second time: the dock's visibilityChanged is still connected while the dock is
    // deleted and can start the timer again.
    m_updateTimer->stop();
    // The router's lambda holds this pointer, so it is taken out before the object ends.
    m_commands->setRouter(nullptr);
}

// The order matters. The area comes before the document manager that works on it, and the menus
// before the focus connection and the first updateMenus, which fill them. On false the window is
// only partly built and is not fit for use.
bool CMainFrame::LoadFrame()
{
    setWindowTitle(appTitle());
    setWindowIcon(QIcon(MenuResource::resolve(QStringLiteral("images/qvx2.png"))));
    placeWindow();
    setMinimumSize(400, 480);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    m_documents = new DocumentManager(m_mdiArea, appTitle() + QStringLiteral("/Recent File List"), this);
    connect(m_documents, &DocumentManager::windowsChanged, this, &CMainFrame::updateMenus);

    CSplashWindow::ShowSplashScreen(this);

    if (!createMenus() || !createToolBar())
        return false;
    createStatusBar();
    connect(qApp, &QApplication::focusChanged, this, &CMainFrame::updateMenus);
    updateMenus();
    return true;
}

void CMainFrame::placeWindow()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the default size stands in for the work area, which puts the frame at 0, 0.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kFrameWidth, kFrameHeight);
    // At most 1024 x 768, centred in the work area; a smaller work area is filled.
    const int width = qMin(kFrameWidth, area.width());
    const int height = qMin(kFrameHeight, area.height());
    // In a work area of 1920 x 1040 at 0, 0 the left edge is (1920 - 1024) / 2 = 448 and the top
    // (1040 - 768) / 2 = 136. Adding the area's own left and top keeps the frame clear of a panel
    // at those edges.
    const QRect frame(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2,
                      width, height);
    setGeometry(frame);
}

bool CMainFrame::createMenus()
{
    QString error;
    const auto menu128 = MenuResource::loadMenu(MenuResource::resolve(QStringLiteral("menus/menu128.txt")), &error);
    const auto menu129 = MenuResource::loadMenu(MenuResource::resolve(QStringLiteral("menus/menu129.txt")), &error);
    const auto keys =
        MenuResource::loadAccelerators(MenuResource::resolve(QStringLiteral("menus/accel128.txt")), &error);
    // All three resources are required: if one comes back empty, nothing is built and LoadFrame
    // fails.
    if (menu128.isEmpty() || menu129.isEmpty() || keys.isEmpty()) {
        qWarning("main window resources: %s", qPrintable(error));
        return false;
    }
    // Both menu sets take their actions from the same command table, so a command's state is kept
    // in one place whichever set is on the bar.
    m_menu128 = MenuResource::buildMenus(menu128, *m_commands, this);
    m_menu129 = MenuResource::buildMenus(menu129, *m_commands, this);
    for (QMenu *menu : m_menu128 + m_menu129) {
        // Menus are right when opened, whatever changed since the last refresh.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateMenus);
    }
    MenuResource::applyAccelerators(keys, *m_commands, this);
    m_commands->define(CommandId::FileNew);
    // Ctrl+F6 and Ctrl+Shift+F6 step through the scenario windows, as in any
    // multiple-document window.
    for (const bool forward : {true, false}) {
        // These two actions stay out of the command table: they act on the area directly and do
        // not pass through commandChain.
        auto *step = new QAction(this);
        step->setShortcut(forward ? QKeySequence(Qt::CTRL | Qt::Key_F6) : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
        step->setShortcutContext(Qt::WindowShortcut);
        connect(step, &QAction::triggered, this, [this, forward] {
            if (forward)
                m_mdiArea->activateNextSubWindow();
            else
                m_mdiArea->activatePreviousSubWindow();
        });
        addAction(step);
    }

    for (int id : m_commands->ids()) {
        // For a prompt "Opens a scenario\nOpen" the status line gets the first part and the
        // tooltip the second. value() gives an empty string for a part that is not there, and the
        // tooltip then falls back on the menu text.
        QAction *act = m_commands->action(id);
        // A command's prompt: the status-bar line, then after a line break its tooltip.
        const QStringList prompt = StringTable::text(id).split(u'\n');
        if (!prompt.value(0).isEmpty())
            act->setStatusTip(prompt.value(0));
        act->setToolTip(!prompt.value(1).isEmpty() ? prompt.value(1) : plainText(act->text()));
    }
    return true;
}

bool CMainFrame::createToolBar()
{
    QString error;
    const QList<int> ids =
        MenuResource::loadToolBar(MenuResource::resolve(QStringLiteral("menus/toolbar128.txt")), &error);
    if (ids.isEmpty()) {
        qWarning("toolbar resource: %s", qPrintable(error));
        return false;
    }
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolBar128"));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->setIconSize(QSize(16, 15));
    // Takes the toolbar out of the main window's context menu, which leaves the ViewToolBar
    // command to show and hide it.
    m_wndToolBar->toggleViewAction()->setVisible(false);
    for (int id : ids) {
        // An id of 0 stands for a gap between groups.
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        // define gives back the action that is also used elsewhere for this id, so the icon set
        // below belongs to the command and not just to its button.
        QAction *act = m_commands->define(id);
        const QIcon icon(MenuResource::resolve(QStringLiteral("images/toolbar/%1.png").arg(id)));
        if (icon.isNull())
            return false;
        act->setIcon(icon);
        m_wndToolBar->addAction(act);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    return true;
}

void CMainFrame::createStatusBar()
{
    statusBar()->setSizeGripEnabled(true);
    // The status bar is its parent and deletes it, so no pointer is kept.
    new CLockIndicators(statusBar());
}

// The dock is made on the first call and reused afterwards, when just the widget and the busy test
// are replaced. The test is asked in closeEvent, where true keeps the program open.
void CMainFrame::setFileBrowser(QWidget *browser, std::function<bool()> busy)
{
    m_wndFileBrowser = browser;
    m_fileBrowserBusy = std::move(busy);
    if (!m_browserDock) {
        m_browserDock = new QDockWidget(StringTable::text(MessageId::kFileBrowserTitle), this);
        m_browserDock->setObjectName(QStringLiteral("fileBrowser"));
        m_browserDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        // Closable is left out, so the bar gets no close button and is hidden through the
        // ViewFileBrowser command.
        m_browserDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        addDockWidget(Qt::LeftDockWidgetArea, m_browserDock);
        connect(m_browserDock, &QDockWidget::visibilityChanged, this, &CMainFrame::requestUpdate);
    }
    m_browserDock->setWidget(browser);
    m_browserDock->show();
    requestUpdate();
}

void CMainFrame::setPresentationCheck(std::function<bool(const QString &)> check)
{
    m_presentationCheck = std::move(check);
}

// Windows of another type are passed over. The list is empty before LoadFrame has made the
// document manager.
QList<CChildFrame *> CMainFrame::childFrames() const
{
    QList<CChildFrame *> result;
    if (!m_documents)
        return result;
    for (QMdiSubWindow *w : m_documents->windows()) {
        if (auto *child = qobject_cast<CChildFrame *>(w))
            result << child;
    }
    return result;
}

CChildFrame *CMainFrame::activeChildFrame() const
{
    return m_documents ? qobject_cast<CChildFrame *>(m_documents->activeWindow()) : nullptr;
}

CQVX2View *CMainFrame::GetActiveCellView() const
{
    CChildFrame *child = activeChildFrame();
    return child ? child->GetCellView() : nullptr;
}

QList<QMenu *> CMainFrame::currentMenus() const
{
    return m_menuShown == 129 ? m_menu129 : m_menu128;
}

// Builds the list of command targets, nearest first. With the focus in the side view it is side
// view, scenario window, main window, file browser if shown, program. With the focus in the file
// browser it starts with the Clear guard and the cell list instead.
QList<CommandTarget *> CMainFrame::commandChain() const
{
    QList<CommandTarget *> chain;
    if (CChildFrame *child = activeChildFrame()) {
        // The pane with the focus answers first, as the scenario's active view. Without the
        // focus in either pane the cell list still answers the scenario's commands, but not
        // Clear.
        static ClearNeedsTheFocus clearNeedsTheFocus;
        const QWidget *focus = QApplication::focusWidget();
        if (holdsFocus(child->GetSideView(), focus)) {
            chain << child->GetSideView();
        } else {
            if (!holdsFocus(child->GetCellView(), focus))
                chain << &clearNeedsTheFocus;
            chain << child->GetCellView();
        }
        chain << child;
    }
    // Targets are not const, while building the chain changes nothing in the window.
    chain << const_cast<CMainFrame *>(this);
    // The bar's own commands only while it can be seen.
    if (m_browserDock && !m_browserDock->isHidden())
        if (auto *browser = dynamic_cast<CommandTarget *>(m_wndFileBrowser.data()))
            chain << browser;
    // The program comes last, so a command it shares with a window is answered by the window
    // first.
    if (CQVX2App *app = CQVX2App::instance())
        chain << app;
    return chain;
}

void CMainFrame::showMenu(int menuId)
{
    // Needed for more than speed: updateMenus also runs while a menu is opening, and clearing the
    // bar then would take that menu away.
    if (m_menuShown == menuId)
        return;
    m_menuShown = menuId;
    QMenuBar *bar = menuBar();
    // Takes the menus off the bar without deleting them; they belong to the main window and are
    // put back at the next switch.
    bar->clear();
    for (QMenu *menu : currentMenus())
        bar->addMenu(menu);
}

// Puts everything that depends on the open windows right at once. The menu set is chosen first,
// and the command states come last, after the recent files and the window list have their current
// entries. Before LoadFrame has made the document manager it does nothing.
void CMainFrame::updateMenus()
{
    if (!m_documents)
        return;
    showMenu(m_documents->windows().isEmpty() ? 128 : 129);
    updateRecentFiles();
    updateWindowList();
    updateTitle();
    m_commands->refresh();
}

// Defers updateMenus to the event loop. A second call before it has run restarts the timer and
// adds no second update.
void CMainFrame::requestUpdate()
{
    m_updateTimer->start();
}

void CMainFrame::updateRecentFiles()
{
    const RecentFileList &recent = m_documents->recentFiles();
    // The range includes both ends. With two recent files, places 0 and 1 are filled and the
    // others hidden; with none, place 0 stays visible and onUpdateCommand greys it, because 0 < 0
    // is false.
    for (int i = 0; i <= CommandId::FileMruLast - CommandId::FileMruFirst; ++i) {
        QAction *act = m_commands->action(CommandId::FileMruFirst + i);
        if (!act)
            continue;
        if (i < recent.size()) {
            act->setText(recent.menuText(i));
            act->setVisible(true);
        } else {
            // An empty list still shows its place, greyed, under its own name.
            act->setText(StringTable::text(MessageId::kRecentFiles));
            act->setVisible(i == 0);
        }
    }
}

void CMainFrame::updateWindowList()
{
    QAction *cascade = m_commands->action(CommandId::WindowCascade);
    QMenu *menu = nullptr;
    // The Window menu is found by its Cascade entry, not by position, so the menu resource can be
    // rearranged. A resource without Cascade leads to no window list.
    for (QMenu *candidate : m_menu129) {
        if (candidate->actions().contains(cascade))
            menu = candidate;
    }
    // Deleting an action also takes it out of its menu. This comes before the early return so that
    // the entries go with the last scenario window as well.
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<CChildFrame *> children = childFrames();
    if (!menu || children.isEmpty())
        return;
    CChildFrame *active = activeChildFrame();
    m_windowList << menu->addSeparator();
    int number = 0;
    for (CChildFrame *child : children) {
        ++number;
        // Doubling keeps an ampersand in a title from becoming a mnemonic: the first window "A &
        // B" turns into "&1 A && B". From the tenth window on, the entry has neither number nor
        // mnemonic.
        QString text = child->windowTitle().replace(u'&', QStringLiteral("&&"));
        if (number <= 9)
            text = QStringLiteral("&%1 %2").arg(number).arg(text);
        QAction *item = menu->addAction(text);
        item->setCheckable(true);
        item->setChecked(child == active);
        // The guarded pointer becomes null when the window is deleted, so an entry left over from
        // a closed window does nothing.
        connect(item, &QAction::triggered, this, [this, window = QPointer<CChildFrame>(child)] {
            if (window)
                m_documents->activate(window);
        });
        m_windowList << item;
    }
}

void CMainFrame::updateTitle()
{
    CChildFrame *child = activeChildFrame();
    QString title = appTitle();
    // A maximised scenario window shares the main window's title bar: its title stands in
    // brackets, once.
    if (child)
        title += child->isMaximized() ? QStringLiteral(" - [") + child->windowTitle() + u']'
                                      : QStringLiteral(" - ") + child->windowTitle();
    // This runs at every menu update and focus change, so an unchanged title is not set again.
    if (windowTitle() != title)
        setWindowTitle(title);
}

// True means the command is answered here; false lets the next target in the chain answer. The
// state starts as enabled, so each case changes only what differs, and an id not known here leaves
// disabled.
bool CMainFrame::onUpdateCommand(int id, CommandState &state)
{
    state.enabled = true;
    switch (id) {
    case CommandId::NewScenario:
    case CommandId::NewScenarioStart:
    case CommandId::FileNew:
    case CommandId::FileOpen:
    case CommandId::AppExit:
    case CommandId::Help:
    case CommandId::ScenarioDelete:
    case CommandId::AutorunEdit:
        return true;
    case CommandId::ViewToolBar:
        state.checked = m_wndToolBar && m_wndToolBar->isVisible();
        return true;
    case CommandId::ViewStatusBar:
        state.checked = statusBar()->isVisible();
        return true;
    case CommandId::ViewFileBrowser:
        // Without a dock the command counts as unknown and falls through to the disabled answer at
        // the end.
        if (!m_browserDock)
            break;
        state.checked = !m_browserDock->isHidden();
        return true;
    case CommandId::WindowCascade:
    case CommandId::WindowTile:
    case CommandId::WindowArrange:
        state.enabled = !childFrames().isEmpty();
        return true;
    default:
        break;
    }
    if (id >= CommandId::FileMruFirst && id <= CommandId::FileMruLast) {
        // With three recent files the offsets 0 to 2 are enabled and the remaining places are not.
        state.enabled = id - CommandId::FileMruFirst < m_documents->recentFiles().size();
        return true;
    }
    quint32 effect = 0;
    if (SubstituteAnimation::effectOf(id, &effect)) {
        // Exactly the effect that is stored carries the tick, so the group behaves like radio
        // buttons.
        state.checked = m_nSubstituteAnimation == effect;
        return true;
    }
    state.enabled = false;
    return false;
}

bool CMainFrame::onCommand(int id)
{
    switch (id) {
    case CommandId::NewScenario:
    case CommandId::NewScenarioStart:
        OnNewScenario();
        return true;
    case CommandId::FileOpen:
        OnFileOpen();
        return true;
    case CommandId::AppExit:
        // Goes through closeEvent, so a busy file browser or a refused scenario can still keep the
        // program running.
        close();
        return true;
    case CommandId::Help:
        OnHelp();
        return true;
    case CommandId::ScenarioDelete:
        // Owned by the main window, as any dialog without a window of its own.
        DeliveryCommands::deleteScenarios(this);
        return true;
    case CommandId::AutorunEdit:
        DeliveryCommands::editAutorun(this, QString());
        return true;
    case CommandId::ViewToolBar:
        m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
        return true;
    case CommandId::ViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case CommandId::ViewFileBrowser:
        if (!m_browserDock)
            return false;
        // Uses isHidden, as the tick does. isVisible would also be false while the main window
        // itself is not shown, and the command would then show a bar that is already on.
        m_browserDock->setVisible(m_browserDock->isHidden());
        return true;
    case CommandId::WindowCascade:
        m_mdiArea->cascadeSubWindows();
        return true;
    case CommandId::WindowTile:
        m_mdiArea->tileSubWindows();
        return true;
    case CommandId::WindowArrange:
        // Minimised scenario windows line up along the bottom of the area.
        for (QMdiSubWindow *w : m_mdiArea->subWindowList()) {
            if (w->isMinimized())
                w->showMinimized();
        }
        return true;
    default:
        break;
    }
    if (id >= CommandId::FileMruFirst && id <= CommandId::FileMruLast) {
        OnOpenRecentFile(id - CommandId::FileMruFirst);
        return true;
    }
    quint32 effect = 0;
    if (SubstituteAnimation::effectOf(id, &effect)) {
        // Kept in memory for the tick and written at once; the constructor reads it back at the
        // next start.
        m_nSubstituteAnimation = effect;
        WriteSubstituteAnimation(effect);
        return true;
    }
    return false;
}

// Setting the count to 0 is what empties the clip; its header is left as it is. A clip from
// another data folder stays usable.
void CMainFrame::DropEditClipboardFrom(const QString &dataFolder)
{
    if (m_nClipCount != 0 && !dataFolder.isEmpty()
        && DocumentManager::sameLocation(m_hdrClip.m_strDataFolder, dataFolder))
        m_nClipCount = 0;
}

void CMainFrame::AddToRecentFiles(const QString &path)
{
    if (m_documents) {
        m_documents->recentFiles().add(path);
        updateMenus();
    }
}

bool CMainFrame::CanConvertPresentation(const QString &path)
{
    // False as long as no check has been set.
    return m_presentationCheck && m_presentationCheck(path);
}

void CMainFrame::WriteSubstituteAnimation(quint32 entryEffect)
{
    SubstituteAnimation::Write(entryEffect);
}

// Gathers the dialog's answers in a request and leaves the work to CreateNewScenario, which can
// therefore run without a dialog.
void CMainFrame::OnNewScenario()
{
    CScenarioPropDlg dialog(this);
    dialog.m_nColor = 0;
    dialog.m_nJpegGrade = 20;
    // runScenarioDialog, when set, takes the place of the modal dialog and must return the same
    // result codes.
    const int result = runScenarioDialog ? runScenarioDialog(dialog) : dialog.DoModal();
    if (result != QDialog::Accepted)
        return;
    NewScenarioRequest request;
    request.name = dialog.m_strName;
    request.folder = dialog.m_strFolder;
    // Music switched off sends an empty path, whatever file name the dialog still holds.
    request.music = dialog.m_bMusic ? dialog.m_strMusic : QString();
    request.color = dialog.m_nColor;
    request.jpegGrade = dialog.m_nJpegGrade;
    request.aspect = dialog.m_nAspect;
    request.madeScenarioFolder = dialog.m_bMadeScenarioFolder;
    request.madeDataFolder = dialog.m_bMadeDataFolder;
    CreateNewScenario(request);
}

// Makes the document and its window first, then fills in header, music and grade file. A failure
// after the window exists goes through rollBackNewScenario; each failure returns null.
CChildFrame *CMainFrame::CreateNewScenario(const NewScenarioRequest &request)
{
    auto document = std::make_unique<CQVX2Doc>();
    document->SetHost(this);
    if (!document->OnNewDocument())
        return nullptr;
    CChildFrame *child = CreateDocumentWindow(std::move(document));
    if (!child)
        return nullptr;
    // The window has taken the document over by now, so it is reached through the window from here
    // on.
    CQVX2Doc *doc = child->GetDocument();

    // The name is used twice: folder /s and name Trip give the scenario folder /s/Trip, the data
    // folder /s/Trip/Trip and the file /s/Trip/Trip.SIT.
    const QString scenarioFolder = QDir(request.folder).filePath(request.name);
    const QString dataFolder = QDir(scenarioFolder).filePath(request.name);
    // Folders that were there before the dialog are not this scenario's to remove.
    if (request.madeScenarioFolder)
        doc->AddCreatedFile(scenarioFolder, kFolderFlag);
    if (request.madeDataFolder)
        doc->AddCreatedFile(dataFolder, kFolderFlag);

    doc->SetTitle(request.name);
    doc->m_header.SetName(request.name);
    doc->m_header.m_strScenarioFolder = scenarioFolder;
    doc->m_header.m_strDataFolder = dataFolder;
    doc->SetModifiedFlag(true);
    doc->SetPathName(QDir(scenarioFolder).filePath(request.name + QStringLiteral(".SIT")), false);
    doc->SetModifiedFlag(true);

    QStringList madeFiles;
    // The number is looked for even when no music was chosen, so a data folder that yields none
    // stops the scenario in both cases.
    const QString number = CScenarioUtil::NextFreeNumber(CScenarioHeader::GetMediaPrefix(), dataFolder,
                                                         {CScenarioHeader::GetWavExt()});
    if (number.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        rollBackNewScenario(child, request, madeFiles);
        return nullptr;
    }
    if (!request.music.isEmpty()) {
        const QString musicName = CScenarioHeader::GetMediaPrefix() + number + CScenarioHeader::GetWavExt();
        const QString target = QDir(dataFolder).filePath(musicName);
        // 0 means copied. Just a file that was really made goes on the list that the roll-back
        // deletes.
        if (CScenarioUtil::CopyFile(target, request.music) == 0)
            madeFiles << target;
        doc->m_header.m_strMusic = musicName;
        doc->AddCreatedFile(target, 0);
    } else {
        doc->m_header.m_strMusic.clear();
    }

    doc->m_header.m_nJpegGrade = request.jpegGrade;
    doc->m_header.m_nAspect = request.aspect;
    const QString gradePath = CScenarioUtil::GetJpegGradePath(doc->m_header);
    // Has to be asked before the write, because afterwards the file exists either way and one from
    // earlier would be entered as made here.
    const bool gradeWasThere = QFileInfo::exists(gradePath);
    if (CScenarioUtil::WriteJpegGrade(doc->m_header) != 0) {
        AppServices::WarningBoxId(MessageId::kCannotCreateFile);
        rollBackNewScenario(child, request, madeFiles);
        return nullptr;
    }
    if (!gradeWasThere)
        doc->AddCreatedFile(gradePath, 0);
    doc->m_header.m_nBgColor = request.color;

    child->GetCellView()->SetThumbnailSize(request.aspect);
    child->OnUpdateFrameTitle();
    updateMenus();
    return child;
}

void CMainFrame::rollBackNewScenario(CChildFrame *child, const NewScenarioRequest &request,
                                     const QStringList &madeFiles)
{
    // A scenario that could not be set up must not stay open to take cells: its window goes,
    // and so does what was made for it, but nothing that was there before.
    child->closeDiscarded();
    // The files go before the folders, since rmdir fails on a folder with anything in it. For the
    // same reason the data folder goes before the scenario folder around it, and files put there
    // by others keep both in place.
    for (const QString &file : madeFiles)
        QFile::remove(file);
    const QString scenarioFolder = QDir(request.folder).filePath(request.name);
    if (request.madeDataFolder)
        QDir().rmdir(QDir(scenarioFolder).filePath(request.name));
    if (request.madeScenarioFolder)
        QDir().rmdir(scenarioFolder);
    updateMenus();
}

// Takes the document over. If the views cannot be made, deleting the window deletes the document
// too, and the caller gets null.
CChildFrame *CMainFrame::CreateDocumentWindow(std::unique_ptr<CQVX2Doc> document)
{
    auto *child = new CChildFrame(std::move(document), this);
    if (!child->OnCreateClient()) {
        delete child;
        return nullptr;
    }
    // Connected before the window is added, so a title or state change during the adding already
    // reaches the title bar.
    connect(child, &CChildFrame::titleChanged, this, &CMainFrame::updateTitle);
    connect(child, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::updateTitle);
    m_documents->addWindow(child);
    // Comes after addWindow, because the views set themselves up inside the main window.
    child->OnInitialUpdate();
    updateMenus();
    return child;
}

// Takes its path from the command line once and from a dialog otherwise. The .SIT test applies to
// the dialog path alone, so a presentation can come in through the command line.
void CMainFrame::OnFileOpen()
{
    AppServices &app = AppServices::instance();
    QString path;
    if (app.m_bOpenCmdLineFile) {
        path = app.m_strCmdLineFile;
        // Cleared before the opening, so the next Open asks for a file even if this one fails.
        app.m_bOpenCmdLineFile = 0;
    } else {
        if (askOpenPath) {
            path = askOpenPath();
        } else {
            const QString start = nearestExistingFolder(AppServices::GetWorkingRoot());
            const QString filter = StringTable::text(MessageId::kScenarioFileFilter) + QStringLiteral(" (*.SIT *.sit)");
            path = QFileDialog::getOpenFileName(this, QString(), start, filter);
        }
        if (path.isEmpty())
            return;
        // The last four characters are compared without regard to ASCII case, so "trip.sit" passes
        // and "trip.txt" gets the message.
        if (CScenarioUtil::AsciiUpper(path.right(4)) != u".SIT") {
            AppServices::WarningBoxId(MessageId::kBrokenFile);
            return;
        }
    }
    // A command-line path may be relative; made absolute, it stays valid in the recent list when
    // the current folder changes.
    path = QFileInfo(path).absoluteFilePath();
    CChildFrame *child = OpenDocumentFile(path);
    // Four characters are compared with the full text from the string table, so that extension
    // must be four characters long, dot included.
    if (child
        && CScenarioUtil::AsciiUpper(path.right(4)) == CScenarioUtil::AsciiUpper(StringTable::text(MessageId::kPptExt))) {
        // A presentation became a new scenario; the presentation is no scenario to reopen.
        if (CQVX2App *qvx = CQVX2App::instance())
            qvx->RemoveRecentFile(0);
        else
            m_documents->recentFiles().remove(0);
        updateMenus();
    }
}

CChildFrame *CMainFrame::OpenDocumentFile(const QString &path)
{
    // A scenario that is already open is brought forward, so two windows do not edit the same
    // file. The recent list is left alone in this case.
    if (auto *open = qobject_cast<CChildFrame *>(m_documents->findByPath(path))) {
        m_documents->activate(open);
        return open;
    }
    auto document = std::make_unique<CQVX2Doc>();
    // Set before the document opens, because opening may already need answers from its host.
    document->SetHost(this);
    if (!document->OnOpenDocument(path))
        return nullptr;
    CChildFrame *child = CreateDocumentWindow(std::move(document));
    if (child) {
        // Reached only after document and window were both made, so a failed open adds nothing
        // here.
        m_documents->recentFiles().add(path);
        updateMenus();
    }
    return child;
}

void CMainFrame::OnOpenRecentFile(int index)
{
    // A copy of the entries: opening a file changes the list, and the path must not change with
    // it.
    const QStringList entries = m_documents->recentFiles().entries();
    if (index < 0 || index >= entries.size())
        return;
    const QString path = entries[index];
    // A file that exists but could not be opened keeps its place. Removal goes by index, which
    // relies on the failed open not having reordered the list.
    if (!OpenDocumentFile(path) && !QFileInfo::exists(path)) {
        // A file that has gone leaves the list, as the framework does.
        m_documents->recentFiles().remove(index);
        updateMenus();
    }
}

QString CMainFrame::helpFilePath()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QString name = program.fileName();
    // "show.exe" gives "show.chm" and a plain "show" gives the same. A dot in first place is part
    // of the name and stays.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return program.dir().filePath(name + QStringLiteral(".chm"));
}

void CMainFrame::OnHelp()
{
    const QString path = helpFilePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A missing help file is not handed to the desktop at all; it leads to the same message as a
    // failed opening.
    const bool opened = QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    QApplication::restoreOverrideCursor();
    if (!opened)
        AppServices::WarningBoxId(MessageId::kHelpFailed);
}

void CMainFrame::bringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // A dialog that is running stays in front of its window.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Asked before the scenarios, so nobody has to answer save questions for a close that is
    // refused anyway.
    if (m_wndFileBrowser && m_fileBrowserBusy && m_fileBrowserBusy()) {
        event->ignore();
        return;
    }
    if (m_documents && !m_documents->closeAll()) {
        event->ignore();
        // Some scenarios may have closed before one refused, so the menus are brought up to date
        // although the window stays.
        updateMenus();
        return;
    }
    event->accept();
}
