#pragma once

#include "commandtable.h"
#include "documentmanager.h"
#include "qvx2dochost.h"

#include <QMdiSubWindow>

#include <memory>

class CMainFrame;
class CQVX2Doc;
class CQVX2View;
class CmyView;
class QSplitter;

// The window of one open scenario inside the main window: the cell list on top, the side
// view in a strip of about 170 pixels below. It owns its document and answers the
// document's questions (its rows, the folder clean-up) from its views; what concerns the
// whole program goes on to the main window. Closing it asks to save and then lets the
// document clean the scenario folder up.
class CChildFrame : public QMdiSubWindow, public DocumentWindow, public CommandTarget, public CQVX2DocHost
{
    Q_OBJECT
public:
    CChildFrame(std::unique_ptr<CQVX2Doc> document, CMainFrame *mainFrame);
    ~CChildFrame() override;

    // Makes the splitter with both views; false (nothing left behind) when one cannot be made.
    bool OnCreateClient();
    // Called once the window is in the main window: lets both views set themselves up.
    void OnInitialUpdate();

    CQVX2Doc *GetDocument() const { return m_document.get(); }
    CQVX2View *GetCellView() const { return m_cellView; }
    CmyView *GetSideView() const { return m_sideView; }
    QSplitter *splitter() const { return m_wndSplitter; }

    // The scenario's name, with the output resolution when it is known.
    QString frameTitle() const;
    void OnUpdateFrameTitle();

    // Closes without asking and without cleaning the scenario folder up: for a scenario whose
    // set-up failed and whose made files the caller removes itself.
    void closeDiscarded();

    // DocumentWindow
    QString documentPath() const override;
    QString documentFolder() const override;

    // CQVX2DocHost
    int CleanScenarioFolder() override;
    void ActivateDocumentFrame() override;
    void DropEditClipboardFrom(const QString &dataFolder) override;
    bool IsOpenElsewhere(const QString &scenarioFolder) override;
    void AddToRecentFiles(const QString &path) override;
    bool CanConvertPresentation(const QString &path) override;

    // CommandTarget: close, next and previous pane.
    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

    static constexpr int kSideViewHeight = 170;
    static constexpr int kSideViewReserve = 176;
    static constexpr int kMinHeightForLayout = 180;

    int m_bSplitterCreated = 0;

signals:
    void titleChanged();

protected:
    // The panes; a window for another kind of list makes its own.
    virtual CQVX2View *createCellView(QWidget *parent);
    virtual CmyView *createSideView(QWidget *parent);

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void movePaneFocus(bool forward);
    void layoutPanes();

    std::unique_ptr<CQVX2Doc> m_document;
    CMainFrame *m_mainFrame;
    QSplitter *m_wndSplitter = nullptr;
    CQVX2View *m_cellView = nullptr;
    CmyView *m_sideView = nullptr;
    bool m_discard = false;
};
