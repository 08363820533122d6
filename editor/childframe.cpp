/*
 * Hosts one open scenario: it owns the document and shows it in a splitter with the cell list
 * above the side view. OnCreateClient must succeed before OnInitialUpdate, which wires the two
 * views together, fills them and connects the list to the main frame's menu refresh. The document
 * reaches the application through this window, whose host methods pass requests on to the main
 * frame and its document manager. Closing asks the document about unsaved changes unless the
 * window was told to discard them.
 */
#include "childframe.h"

#include "commandids.h"
#include "documentmanager.h"
#include "mainframe.h"
#include "menuresource.h"
#include "messageids.h"
#include "myview.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "stringtable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QCloseEvent>
#include <QDir>
#include <QSplitter>

namespace {
constexpr int kSplitterBar = 6;
constexpr int kInitialWidth = 600;
constexpr int kInitialHeight = 500;
} // namespace

CChildFrame::CChildFrame(std::unique_ptr<CQVX2Doc> document, CMainFrame *mainFrame)
    : m_document(std::move(document))
    , m_mainFrame(mainFrame)
{
    resize(kInitialWidth, kInitialHeight);
    setWindowIcon(QIcon(MenuResource::resolve(QStringLiteral("images/qvx2.png"))));
    // From here on the document can call back into this window.
    if (m_document)
        m_document->SetHost(this);
}

CChildFrame::~CChildFrame()
{
    // The views work on the document until they are gone, so they go before it.
    if (QWidget *panes = widget()) {
        setWidget(nullptr);
        delete panes;
    }
    m_cellView = nullptr;
    m_sideView = nullptr;
    m_wndSplitter = nullptr;
}

bool CChildFrame::OnCreateClient()
{
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(true);
    splitter->setHandleWidth(kSplitterBar);
    m_cellView = createCellView(splitter);
    // Skipped when the first view could not be made. In either failure, deleting the splitter also
    // deletes a view already created inside it, and the pointers are cleared to match.
    m_sideView = m_cellView ? createSideView(splitter) : nullptr;
    if (!m_cellView || !m_sideView) {
        delete splitter;
        m_cellView = nullptr;
        m_sideView = nullptr;
        return false;
    }
    m_cellView->resize(400, 300);
    m_sideView->resize(0, 0);
    splitter->addWidget(m_cellView);
    splitter->addWidget(m_sideView);
    // When the splitter grows, the extra height goes to the cell list.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    m_wndSplitter = splitter;
    setWidget(splitter);
    splitter->installEventFilter(this);
    // Lets layoutPanes work; before this it returns at once, because there is no splitter to
    // divide.
    m_bSplitterCreated = 1;
    return true;
}

CQVX2View *CChildFrame::createCellView(QWidget *parent)
{
    return new CQVX2View(m_document.get(), parent);
}

CmyView *CChildFrame::createSideView(QWidget *parent)
{
    return new CmyView(m_document.get(), parent);
}

void CChildFrame::OnInitialUpdate()
{
    // The views are connected before their first update, so signals the list emits during that
    // update already reach the side view and the title.
    m_sideView->SetCellView(m_cellView);
    connect(m_cellView, &CQVX2View::sideRowChanged, m_sideView, &CmyView::ShowRow);
    connect(m_cellView, &CQVX2View::scenarioMoved, this, &CChildFrame::OnUpdateFrameTitle);
    // The window carries its scenario's name from the start, also through the conversion of
    // a presentation that the list's first update runs.
    OnUpdateFrameTitle();
    m_cellView->OnInitialUpdate();
    m_sideView->OnInitialUpdate();
    // What a list's commands may do depends on its rows and its selection: every change of
    // either refreshes the menus and the toolbar.
    if (auto *list = qobject_cast<QAbstractItemView *>(m_cellView); list && m_mainFrame) {
        if (list->selectionModel())
            connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, m_mainFrame,
                    &CMainFrame::requestUpdate);
        if (QAbstractItemModel *model = list->model()) {
            connect(model, &QAbstractItemModel::rowsInserted, m_mainFrame, &CMainFrame::requestUpdate);
            connect(model, &QAbstractItemModel::rowsRemoved, m_mainFrame, &CMainFrame::requestUpdate);
            connect(model, &QAbstractItemModel::modelReset, m_mainFrame, &CMainFrame::requestUpdate);
            connect(model, &QAbstractItemModel::dataChanged, m_mainFrame, &CMainFrame::requestUpdate);
        }
    }
    // The first update may have changed the name or the aspect, so the title is worked out again.
    OnUpdateFrameTitle();
    layoutPanes();
    m_cellView->setFocus();
}

QString CChildFrame::frameTitle() const
{
    // Without a document the current title is returned unchanged. With one, the scenario's name is
    // preferred and the document's own title stands in when the name is empty.
    QString title = windowTitle();
    if (m_document)
        title = m_document->m_header.m_strName.isEmpty() ? m_document->GetTitle() : m_document->m_header.m_strName;
    // Only aspects 0 and 1 add a label after two spaces. The 99 used without a document matches
    // neither, so repeated calls do not lengthen the title.
    const int aspect = m_document ? m_document->m_header.m_nAspect : 99;
    if (aspect == 0)
        title += QStringLiteral("  ") + StringTable::text(MessageId::kXgaTitle);
    else if (aspect == 1)
        title += QStringLiteral("  ") + StringTable::text(MessageId::kWxgaTitle);
    return title;
}

void CChildFrame::OnUpdateFrameTitle()
{
    const QString title = frameTitle();
    // The signal goes out only on a real change, so this can be called freely.
    if (windowTitle() != title) {
        setWindowTitle(title);
        emit titleChanged();
    }
}

void CChildFrame::closeDiscarded()
{
    // Must be set before close(), because closeEvent reads it to skip the question about saving.
    m_discard = true;
    close();
}

QString CChildFrame::documentPath() const
{
    return m_document ? m_document->GetPathName() : QString();
}

QString CChildFrame::documentFolder() const
{
    return m_document ? m_document->m_header.m_strScenarioFolder : QString();
}

int CChildFrame::CleanScenarioFolder()
{
    return m_cellView ? m_cellView->CleanScenarioFolder() : 0;
}

void CChildFrame::ActivateDocumentFrame()
{
    if (m_mainFrame && m_mainFrame->documents())
        m_mainFrame->documents()->activate(this);
}

void CChildFrame::DropEditClipboardFrom(const QString &dataFolder)
{
    if (m_mainFrame)
        m_mainFrame->DropEditClipboardFrom(dataFolder);
}

bool CChildFrame::IsOpenElsewhere(const QString &scenarioFolder)
{
    if (!m_mainFrame || !m_mainFrame->documents())
        return false;
    for (QMdiSubWindow *window : m_mainFrame->documents()->windows()) {
        auto *document = dynamic_cast<DocumentWindow *>(window);
        // Skips this window, windows that are not document windows, and documents that have no
        // folder yet.
        if (window != this && document && !document->documentFolder().isEmpty()
            && DocumentManager::sameLocation(document->documentFolder(), scenarioFolder))
            return true;
    }
    return false;
}

void CChildFrame::AddToRecentFiles(const QString &path)
{
    if (m_mainFrame)
        m_mainFrame->AddToRecentFiles(path);
}

bool CChildFrame::CanConvertPresentation(const QString &path)
{
    return m_mainFrame && m_mainFrame->CanConvertPresentation(path);
}

// True means the command was handled here, and false tells the caller it is not one of this
// window's. An id handled here also needs a case in onUpdateCommand, which reports it as enabled.
bool CChildFrame::onCommand(int id)
{
    switch (id) {
    case CommandId::FileClose:
        close();
        return true;
    case CommandId::NextPane:
    case CommandId::PrevPane:
        movePaneFocus(id == CommandId::NextPane);
        return true;
    default:
        return false;
    }
}

bool CChildFrame::onUpdateCommand(int id, CommandState &state)
{
    switch (id) {
    case CommandId::FileClose:
    case CommandId::NextPane:
    case CommandId::PrevPane:
        state.enabled = true;
        return true;
    default:
        return false;
    }
}

void CChildFrame::movePaneFocus(bool forward)
{
    // With two panes the next and the previous one are the same: the one without the focus.
    Q_UNUSED(forward);
    QWidget *focus = focusWidget();
    // The focus may be on a child of the list, such as an inline editor, so ancestors count as
    // well. If nothing in the window has the focus, it goes to the cell list.
    const bool inCellView = focus && (focus == m_cellView || m_cellView->isAncestorOf(focus));
    (inCellView ? static_cast<QWidget *>(m_sideView) : m_cellView)->setFocus(Qt::ShortcutFocusReason);
}

void CChildFrame::closeEvent(QCloseEvent *event)
{
    // This path neither asks about saving nor calls OnCloseDocument.
    if (m_discard || !m_document) {
        event->accept();
        return;
    }
    // A false result keeps the window open and the document untouched by closing; OnCloseDocument
    // runs only once saving is settled.
    if (!m_document->SaveModified()) {
        event->ignore();
        return;
    }
    m_document->OnCloseDocument();
    event->accept();
}

bool CChildFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The splitter already has its new height when the filter sees the resize, so the panes can be
    // divided at once. The event is still passed on for its normal handling.
    if (watched == m_wndSplitter && event->type() == QEvent::Resize)
        layoutPanes();
    return QMdiSubWindow::eventFilter(watched, event);
}

void CChildFrame::layoutPanes()
{
    if (!m_bSplitterCreated)
        return;
    const int h = m_wndSplitter->height();
    // The side view keeps its strip; the cell list takes the rest. A window too low for both
    // keeps the division it had.
    if (h > kMinHeightForLayout)
        m_wndSplitter->setSizes({h - kSideViewReserve, kSideViewHeight});
}
