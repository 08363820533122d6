#pragma once

#include "cellrecord.h"
#include "commandtable.h"
#include "qvx2dochost.h"
#include "scenarioheader.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
class CQVX2Doc;
class CQVX2View;
class CScenarioPropDlg;
class DocumentManager;
class QDockWidget;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

// What the new-scenario dialog handed over: the scenario to set up in a new window.
struct NewScenarioRequest
{
    QString name;            // upper-case, at most eight letters and digits
    QString folder;          // working folder holding the scenario folder
    QString music;           // full path of a WAV file, or empty
    int color = 0;
    int jpegGrade = 20;
    int aspect = 0;
    bool madeScenarioFolder = false; // the dialog created these, so a failed set-up removes them
    bool madeDataFolder = false;
};

// The program's main window: menus, toolbar, status bar, the MDI area of the scenario
// windows, the two cell clipboards and the commands that need no open scenario. Every other
// command goes to the active scenario window's view first.
class CMainFrame : public QMainWindow, public CommandTarget, public CQVX2DocHost
{
    Q_OBJECT
public:
    static constexpr int kMaxCells = 999;

    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Sizes the window and makes its menus, bars and splash; false when a part is missing.
    bool LoadFrame();

    // The edit clipboard (copy, cut, paste) and the drag clipboard, with the folders the
    // cells came from. A count of 0 is an empty clipboard.
    CScenarioHeader m_hdrClip;
    CScenarioHeader m_hdrDrag;
    std::vector<CCellRecord> m_cellsClip;
    int m_nClipCount = 0;
    std::vector<CCellRecord> m_cellsDrag;
    int m_nDragCount = 0;

    quint32 m_nSubstituteAnimation = 257;

    CommandTable *commands() const { return m_commands; }
    DocumentManager *documents() const { return m_documents; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QToolBar *toolBar() const { return m_wndToolBar; }

    QList<CChildFrame *> childFrames() const;
    CChildFrame *activeChildFrame() const;
    CQVX2View *GetActiveCellView() const;
    // The file browser bar, null until one is installed. The bar docks at the left edge (or
    // the right) and the View menu shows and hides it. A bar that is also a CommandTarget
    // answers its own commands (list styles, refresh) while it is shown; while `busy`
    // answers true the window refuses to close.
    QWidget *GetFileBrowser() const { return m_wndFileBrowser; }
    void setFileBrowser(QWidget *browser, std::function<bool()> busy);
    // Whether a presentation can be converted here (showing the reason when not); without
    // a check installed no presentation is converted.
    void setPresentationCheck(std::function<bool(const QString &)> check);

    // True while the menu for an open scenario is shown.
    bool showsScenarioMenu() const { return m_menuShown == 129; }
    QList<QMenu *> currentMenus() const;

    void OnNewScenario();
    // Makes the scenario window for what the dialog returned; on failure the window is
    // closed again, what was made for it is removed, and the result is null.
    CChildFrame *CreateNewScenario(const NewScenarioRequest &request);
    void OnFileOpen();
    // Opens a scenario or presentation in its own window, or activates the window that
    // already shows it.
    CChildFrame *OpenDocumentFile(const QString &path);
    CChildFrame *CreateDocumentWindow(std::unique_ptr<CQVX2Doc> document);

    void WriteSubstituteAnimation(quint32 entryEffect);
    static QString helpFilePath();
    // Restores, raises and activates the window (or the dialog it is running).
    void bringToFront();

    // Replaceable for tests: how the dialogs of the commands are run.
    std::function<int(CScenarioPropDlg &)> runScenarioDialog;
    std::function<QString()> askOpenPath;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

    // CQVX2DocHost: the answers of the whole program, for documents and their windows.
    void DropEditClipboardFrom(const QString &dataFolder) override;
    void AddToRecentFiles(const QString &path) override;
    bool CanConvertPresentation(const QString &path) override;

public slots:
    // Shows the menu that fits, the recent files and the title, and refreshes every command.
    void updateMenus();
    // The same, once control is back in the event loop; many calls make one refresh.
    void requestUpdate();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool createMenus();
    bool createToolBar();
    void createStatusBar();
    void placeWindow();
    void showMenu(int menuId);
    void updateRecentFiles();
    void updateTitle();
    // The open scenario windows at the foot of the Window menu, the active one checked.
    void updateWindowList();
    QList<CommandTarget *> commandChain() const;
    void rollBackNewScenario(CChildFrame *child, const NewScenarioRequest &request,
                             const QStringList &madeFiles);
    void OnHelp();
    void OnOpenRecentFile(int index);

    CommandTable *m_commands = nullptr;
    DocumentManager *m_documents = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QToolBar *m_wndToolBar = nullptr;
    QList<QMenu *> m_menu128;
    QList<QMenu *> m_menu129;
    QList<QAction *> m_windowList;
    int m_menuShown = 0;
    QTimer *m_updateTimer = nullptr;
    QPointer<QWidget> m_wndFileBrowser;
    QDockWidget *m_browserDock = nullptr;
    std::function<bool()> m_fileBrowserBusy;
    std::function<bool(const QString &)> m_presentationCheck;
};
