/*
 * Shows the cells of a scenario as rows with thumbnails and turns commands, clicks and keys into
 * edits of them. The rows live in the document's model; loading, import, saving, clipboard and
 * undo are left to helpers that share the loader m_cells. Commands enter through onCommand() and
 * mostly act on the selected rows. Changes of model or selection come back through
 * onItemChanged(), which keeps m_nSideRow and the side view in step. What an undo needs is kept in
 * the document, where UndoLastEdit() finds it. OnInitialUpdate() fixes the thumbnail size before
 * loading, because row heights and columns depend on it.
 */
#include "qvx2view.h"

#include "animationcodes.h"
#include "animationscenario.h"
#include "appservices.h"
#include "cellpropertiesdlg.h"
#include "celledits.h"
#include "cellrowdelegate.h"
#include "cellviewdnd.h"
#include "childframe.h"
#include "clock.h"
#include "commandids.h"
#include "mainframe.h"
#include "menuresource.h"
#include "qvx2app.h"
#include "stringtable.h"
#include "deliverycommands.h"
#include "mediakind.h"
#include "messageids.h"
#include "previewplaylist.h"
#include "qvx2doc.h"
#include "saveasdlg.h"
#include "scenariopropdlg.h"
#include "scenariopreviewdlg.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "viewtransfersource.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The menu ids also name the menu files: showContextMenu() turns 135 into menus/menu135.txt.
constexpr int kCellMenuId = 135;
constexpr int kSelectionMenuId = 368;

// The text of the shown column for a hidden cell; a shown cell has "1". An empty text, as when no
// row is known, does not equal this and so does not count as hidden.
const QString kHidden = QStringLiteral("0");

// The status-bar part of a prompt string ("prompt\ntooltip").
QString promptOf(int id)
{
    // "Hide the cell\nHide" gives "Hide the cell"; a string without a line break comes back whole.
    return StringTable::text(id).section(u'\n', 0, 0);
}

// SetupColumns() and IsOverColumns() both build on these widths, so the hit test follows the
// columns when a value changes here.
constexpr int kNumberWidth = 48;
constexpr int kFileWidth = 2400;

} // namespace

// Without a document the view makes an empty one of its own, so that the model and the helpers
// have something to refer to. m_document stays null in that case, and the editing methods test it
// to do nothing. Members are initialised in the order the class declares them, so m_ownDocument
// has to be declared before m_model and m_cells, which dereference it, and m_cells before the
// helpers built on it.
CQVX2View::CQVX2View(CQVX2Doc *document, QWidget *parent)
    : CListViewEx(parent)
    , m_ownDocument(document ? nullptr : std::make_unique<CQVX2Doc>())
    , m_document(document)
    , m_model(document ? document->Cells() : m_ownDocument->Cells())
    , m_delegate(new CCellRowDelegate(this))
    , m_cells(document ? *document : *m_ownDocument)
    , m_import(m_cells)
    , m_cleanup(m_cells)
    , m_saver(m_cells, m_cleanup)
    , m_properties(m_cells, m_saver)
    , m_clipboard(m_cells, m_import)
    , m_undo(m_cells, m_properties)
{
    // setModel() gives the view a new selection model, so it has to come before the connection to
    // selectionModel() below; one made earlier would listen to the wrong object.
    setModel(m_model);
    setItemDelegate(m_delegate);
    // The columns that only carry a cell's fields are never shown, not even before the list
    // knows its thumbnail size (while a presentation converts into a new scenario).
    for (int column = CCellListModel::ColThumbName; column < CCellListModel::ColumnCount; ++column)
        setColumnHidden(column, true);
    SetShowSelectionAlways(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(20);
    connect(&m_cells, &CCellLoader::thumbnailsLoaded, this, &CQVX2View::thumbnailsLoaded);
    connect(&m_import, &CCellFileImport::rowInserted, this, &CQVX2View::scrollToRow);
    connect(&m_import, &CCellFileImport::rowsImported, this, &CQVX2View::RefreshLayout);
    connect(&m_import, &CCellFileImport::aspectChosen, this, &CQVX2View::SetThumbnailSize);
    connect(&m_import, &CCellFileImport::captureFailed, this, &CQVX2View::restoreFocusAfterCapture);
    connect(&m_import, &CCellFileImport::presentationInserted, this, &CQVX2View::TransferScenario);
    connect(&m_saver, &CScenarioSaver::scenarioMoved, this, &CQVX2View::followMovedScenario);
    connect(&m_properties, &CScenarioPropertyEdit::scenarioMoved, this, &CQVX2View::followMovedScenario);
    // Any change of a row's selection or text keeps the side view with the selection and
    // ends the chance to undo an animation cell's edit.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CQVX2View::onItemChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CQVX2View::onItemChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CQVX2View::onItemChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CQVX2View::onItemChanged);
}

CQVX2View::~CQVX2View()
{
    // The drag and drop helper filters the viewport's events: it goes while this is still
    // a whole view, before the base classes tear the viewport down.
    delete findChild<CCellViewDnd *>(QString(), Qt::FindDirectChildrenOnly);
    // The signals are cut first, so that nothing the loader sends while it cancels can reach a
    // view that is being destroyed.
    m_cells.disconnect(this);
    m_cells.CancelThumbnails();
}

// ---------------------------------------------------------------------------------------
// Opening

void CQVX2View::OnInitialUpdate()
{
    m_model->ResetImageSlots();
    AppServices::ResetDataLossCount();
    // A document without a path has nothing to load and leaves the list empty. This test comes
    // first, so a document made from a presentation also needs a path by now to be converted.
    if (!m_document || m_document->GetPathName().isEmpty())
        return;
    if (m_document->m_bFromPresentation) {
        openFromPresentation();
        return;
    }
    // Comes before the division below, which needs the thumbnail height, and before LoadCells().
    SetThumbnailSize(m_document->m_header.m_nAspect);
    // The list opens on its first rows: at most a screen's height of them.
    const QScreen *screen = this->screen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 0;
    // Counts the rows that fit on the screen, with the same 4 pixels of spacing as SetupColumns().
    // With 1000 pixels and thumbnails 96 high this is 1000 / 100 + 1 = 11; the extra one covers a
    // row that is only partly visible. Without a screen the result is 1.
    m_cells.HoldThumbnails(screenHeight / (m_sizeThumb.height() + 4) + 1);
    const int dropped = LoadCells();
    m_document->CheckBackgroundMusic();
    // Set after the load and the music check, so it overrides whatever they did to the flag. If
    // cells were dropped, the list no longer matches the file and the document counts as modified.
    m_document->SetModifiedFlag(dropped != 0);
    BackupAnimationFiles(dataFolder());
}

void CQVX2View::openFromPresentation()
{
    const QString presentation = m_document->TakePresentationToConvert();
    // A negative result means that the conversion failed.
    if (InsertPresentation(presentation, 0) < 0) {
        // Nothing of the new scenario is kept: its folders and files go with its window.
        m_document->DeleteCreatedFiles();
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *frame = qobject_cast<CChildFrame *>(w)) {
                // The close waits for the event loop, because closing the frame here could destroy
                // this view while its own method is still running. With the frame as context, the
                // call is dropped if the frame goes first.
                QTimer::singleShot(0, frame, [frame] { frame->closeDiscarded(); });
                break;
            }
        }
        return;
    }
    const CScenarioHeader &header = m_document->m_header;
    // A scenario named TOUR gets the title TOUR.SIT and a path of that name inside its own
    // scenario folder.
    const QString sitName = header.m_strName + QStringLiteral(".SIT");
    m_document->SetTitle(sitName);
    m_document->SetPathName(QDir(header.m_strScenarioFolder).filePath(sitName), false);
    m_document->SetModifiedFlag(true);
    TransferScenario();
}

void CQVX2View::SetThumbnailSize(int aspect)
{
    // Only the first call counts: once the thumbnails have a width, a later aspect is ignored, so
    // the rows keep one size for the life of the view. That lets both the opening and the import
    // call this without checking.
    if (m_sizeThumb.width() != 0)
        return;
    // The frame may be several parents up, so the chain is walked until the first child frame.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<CChildFrame *>(w)) {
            frame->OnUpdateFrameTitle();
            break;
        }
    }
    m_sizeThumb = AspectSize(g_sizeListIcon, aspect);
    m_cells.SetThumbnailSize(m_sizeThumb);
    SetupColumns();
    RefreshLayout();
}

void CQVX2View::paintEvent(QPaintEvent *event)
{
    // The rows about to be painted get their pictures first; the others keep filling in.
    if (m_cells.ThumbnailsPending()) {
        // rowAt() gives -1 where no row lies. With 5 rows and a paint area reaching below them,
        // first is 0 and last is -1, so rows 0 to 4 are made. If even the top lies below the rows,
        // no picture is made here, but the others are still released.
        const int first = rowAt(event->rect().top());
        const int last = rowAt(event->rect().bottom());
        if (first >= 0)
            m_cells.MakeThumbnailsNow(first, last >= 0 ? last : model()->rowCount() - 1);
        // The rows on screen are in: the others may now take the processor.
        m_cells.ReleaseThumbnails();
    }
    CListViewEx::paintEvent(event);
}

void CQVX2View::SetupColumns()
{
    setColumnWidth(CCellListModel::ColNumber, kNumberWidth);
    // The 12 pixels of margin are counted again in IsOverColumns(); change both together.
    setColumnWidth(CCellListModel::ColThumbnail, 12 + m_sizeThumb.width());
    setColumnWidth(CCellListModel::ColFile, kFileWidth);
    // OnInitialUpdate() uses this same height to work out how many rows fill a screen.
    const int rowHeight = m_sizeThumb.height() + 4;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

int CQVX2View::LoadCells()
{
    const int dropped = m_cells.LoadCells();
    RefreshLayout();
    return dropped;
}

void CQVX2View::restoreFocusAfterCapture()
{
    // The view's window is activated first and the main window after a short wait, so the main
    // window is the last to ask for the focus.
    window()->raise();
    activateWindow();
    Clock::instance()->wait(100);
    if (QWidget *main = AppServices::mainWindow())
        main->activateWindow();
}

void CQVX2View::followMovedScenario()
{
    // The row number has not changed; it is sent again so that listeners read the cell anew from
    // its new place. With no side row this sends -1, which is also what ClearSideView() sends.
    emit scenarioMoved();
    // The side view follows (a shape edit must not reach the former folder).
    emit sideRowChanged(m_nSideRow);
    viewport()->update();
}

void CQVX2View::scrollToRow(int row)
{
    // A negative row is ignored, so callers can pass rowCount() - 1 for a list that may have
    // become empty.
    if (row >= 0)
        scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

// ---------------------------------------------------------------------------------------
// Rows and records

void CQVX2View::ReadCellRecord(CCellRecord &record, int row) const
{
    // CCellEdits is made afresh for each call. What has to outlast it, such as the edit kind or
    // the saved row numbers, is read from the document instead. Without a document the record is
    // left as it was.
    if (m_document)
        CCellEdits(*m_document).ReadCellRecord(record, row);
}

void CQVX2View::WriteCellRecord(CCellRecord &record, int row)
{
    if (m_document)
        CCellEdits(*m_document).WriteCellRecord(record, row);
}

int CQVX2View::DeleteRowAt(int row)
{
    return m_document ? CCellEdits(*m_document).DeleteRowAt(row) : row;
}

bool CQVX2View::GetRowItemState(CQVX2Doc::RowSnapshot &state, int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const QModelIndex current = currentIndex();
    state.nImage = m_model->ImageOf(row);
    // The two bits are independent: a row can be the current one without being selected. When the
    // row is out of range the method returns false and leaves state untouched.
    state.nState = (selectionModel()->isRowSelected(row, QModelIndex()) ? kStateSelected : 0)
                   | (current.isValid() && current.row() == row ? kStateFocused : 0);
    return true;
}

void CQVX2View::SetAllRowsState(int state, int mask)
{
    if (m_model->rowCount() == 0)
        return;
    // mask tells which bits to change and state gives their new values. State 0 with mask
    // kStateSelected clears the selection but keeps the current row. Focus can only be taken away
    // here, since just one row can have it.
    if (mask & kStateSelected) {
        if (state & kStateSelected)
            selectAll();
        else
            clearSelection();
    }
    if ((mask & kStateFocused) && !(state & kStateFocused))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CQVX2View::SnapshotRowsForUndo()
{
    if (!m_document)
        return;
    // Holds one entry per row, so the index in the list is the row number. It has to be taken
    // before the edit changes the rows, as SetSelectionShown() does.
    QList<CQVX2Doc::RowSnapshot> states(m_model->rowCount());
    for (int i = 0; i < states.size(); ++i)
        GetRowItemState(states[i], i);
    CCellEdits(*m_document).SnapshotRows(states);
}

void CQVX2View::RestoreRowSnapshot()
{
    if (!m_document)
        return;
    restoreSnapshotSelection();
    m_undo.RestoreRowSnapshot();
}

void CQVX2View::restoreSnapshotSelection()
{
    // Stops at the shortest of three lengths. With 10 rows, 8 snapshots and 9 saved cells, only
    // rows 0 to 7 are restored and the others keep their present state.
    const int count = qMin<int>(m_model->rowCount(), m_document->m_rowSnapshot.size());
    for (int b = 0; b < count && b < m_document->m_cellsUndo.size(); ++b) {
        const CQVX2Doc::RowSnapshot &snap = m_document->m_rowSnapshot.at(b);
        const QModelIndex index = m_model->index(b, 0);
        selectionModel()->select(index, ((snap.nState & kStateSelected) ? QItemSelectionModel::Select
                                                                         : QItemSelectionModel::Deselect)
                                            | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without touching the selection that is being restored.
        if (snap.nState & kStateFocused)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

QList<int> CQVX2View::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model may list rows in the order they were picked: a click on row 7 and a
    // Ctrl+click on row 2 can give 7, 2. Callers take constFirst() as the topmost row, so the list
    // has to be sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CQVX2View::CountSelectedPictureRows() const
{
    int count = 0;
    for (int row : SelectedRows()) {
        const QString text = m_model->Text(row, CCellListModel::ColFile);
        const MediaKind kind = MediaKindOf(text);
        // Whatever is neither an animation nor a movie counts as a picture, a kind that is not
        // recognised included.
        if (kind != MediaKind::Animation && kind != MediaKind::Movie)
            ++count;
    }
    return count;
}

int CQVX2View::CountSelectedAnimationRows() const
{
    int count = 0;
    for (int row : SelectedRows())
        count += IsAnimationCell(m_model->Text(row, CCellListModel::ColFile)) ? 1 : 0;
    return count;
}

int CQVX2View::GetSelectionShownState() const
{
    int state = 0;
    for (int row : SelectedRows()) {
        // Bit 1 stands for a hidden row and bit 2 for a shown one: 0 means no selection, 1 all
        // hidden, 2 all shown, 3 mixed. Any text other than "1" counts as hidden. Nothing can be
        // added to 3, so the loop ends there.
        state |= m_model->Text(row, CCellListModel::ColShown) == QLatin1String("1") ? 2 : 1;
        if (state == 3)
            break;
    }
    return state;
}

void CQVX2View::SelectRowRange(int first, int last)
{
    if (m_model->rowCount() == 0)
        return;
    // The ends may come in either order and outside the list: with 10 rows, 12 and 3 become 3 to
    // 9. The range is added to the selection and does not replace it.
    if (first > last)
        std::swap(first, last);
    first = qBound(0, first, m_model->rowCount() - 1);
    last = qBound(0, last, m_model->rowCount() - 1);
    selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString CQVX2View::GetSideRowFileName() const
{
    if (m_nSideRow < 0 || !selectionModel()->hasSelection())
        return QString();
    return m_model->Text(m_nSideRow, CCellListModel::ColFile);
}

QString CQVX2View::GetSideRowShownFlag() const
{
    return m_nSideRow < 0 ? QString() : m_model->Text(m_nSideRow, CCellListModel::ColShown);
}

// ---------------------------------------------------------------------------------------
// File check

int CQVX2View::CheckCellFiles()
{
    // Painting is held back while rows are removed, so the list is drawn once at the end and not
    // for each row.
    setUpdatesEnabled(false);
    const int removed = m_cleanup.CheckCellFiles();
    setUpdatesEnabled(true);
    if (removed > 0)
        viewport()->update();
    return removed;
}

// ---------------------------------------------------------------------------------------
// Printing

CellPrintSource CQVX2View::PrintSource() const
{
    CellPrintSource source;
    source.title = m_document ? m_document->GetTitle() : QString();
    for (int column = 0; column < 3; ++column)
        source.columnWidths[column] = columnWidth(column);
    const int rows = m_model->rowCount();
    // Row 0 can stand for the others because SetupColumns() fixes one height for the whole list.
    // An empty list has no row to measure and leaves rowSize as it was.
    if (rows > 0)
        source.rowSize = QSize(horizontalHeader()->length(), rowHeight(0));
    source.thumbSize = m_sizeThumb;
    source.dataFolder = dataFolder();
    source.importer = m_cells.Importer();
    // The print marks the selection just when the screen would show it, and the focus row only
    // while the list has the focus.
    const bool showSelection = hasFocus() || ShowsSelectionAlways();
    const QItemSelectionModel *selection = selectionModel();
    source.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        CellPrintRow cell;
        cell.file = m_model->Text(row, CCellListModel::ColFile);
        cell.shown = m_model->Text(row, CCellListModel::ColShown);
        cell.listIcon = m_model->ImageAt(m_model->ImageOf(row));
        cell.highlighted = showSelection && selection && selection->isRowSelected(row, QModelIndex());
        cell.focused = hasFocus() && currentIndex().isValid() && currentIndex().row() == row;
        source.rows.append(cell);
    }
    return source;
}

bool CQVX2View::PrintDocument(QPrinter *printer)
{
    CCellListPrinter job(PrintSource());
    const int pages = job.BeginPrinting(printer);
    int first = 1;
    int last = pages;
    // A range is cut to the pages that exist: of 8 pages, 3 to 20 prints 3 to 8. An end of 0 means
    // up to the last page, and a start of 0 leaves the full range.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = qMax(1, printer->fromPage());
        last = qMin(pages, printer->toPage() > 0 ? printer->toPage() : pages);
    }
    // A printer that cannot make copies itself gets the pages as often as asked.
    const int copies = printer->supportsMultipleCopies() ? 1 : qMax(1, printer->copyCount());
    QPainter painter;
    bool ok = painter.begin(printer);
    for (int copy = 0; ok && copy < copies; ++copy) {
        for (int page = first; ok && page <= last; ++page) {
            // begin() has already opened the first sheet, so a new page is asked for before each
            // page but the very first. Two copies of two pages call newPage() three times. A
            // failure clears ok, which ends both loops.
            if ((copy > 0 || page > first) && !printer->newPage())
                ok = false;
            else
                job.PrintPage(painter, page);
        }
    }
    // end() is also called after a failed page, to finish the job; the painter is inactive only if
    // begin() failed. EndPrinting() then follows on either path.
    if (painter.isActive() && !painter.end())
        ok = false;
    job.EndPrinting();
    if (!ok || printer->printerState() == QPrinter::Error) {
        AppServices::WarningBoxId(MessageId::kPrintFailed);
        return false;
    }
    return true;
}

QPrinter *CQVX2View::currentPrinter()
{
    // The printer chosen in the printer set-up is the one every print uses.
    QPrinter *printer = CQVX2App::instance() ? CQVX2App::instance()->printer() : nullptr;
    // Without an application printer the view makes its own once and keeps it. In both cases the
    // caller only borrows the pointer.
    if (!printer) {
        if (!m_pOwnPrinter)
            m_pOwnPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = m_pOwnPrinter.get();
    }
    // Names the job, and the PDF file offered when there is no printer.
    if (m_document)
        printer->setDocName(QFileInfo(m_document->GetTitle()).completeBaseName());
    return printer;
}

void CQVX2View::OnFilePrint(bool direct)
{
    QPrinter *printer = currentPrinter();
    // Without a printer the job goes to a PDF file, which only the dialog can name.
    const bool needsDialog = printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty();
    if (!direct || needsDialog) {
        CCellListPrinter layout(PrintSource());
        QPrintDialog dialog(printer, this);
        // This layout serves to count the pages for the dialog's range. PrintDocument() lays the
        // list out again, so a paper size changed in the dialog is taken into account.
        dialog.setMinMax(1, layout.BeginPrinting(printer));
        if (dialog.exec() != QDialog::Accepted)
            return;
    } else {
        // The printer object is kept between prints and may still hold a page range from an
        // earlier dialog.
        printer->setPrintRange(QPrinter::AllPages);
    }
    PrintDocument(printer);
}

void CQVX2View::OnFilePrintPreview()
{
    QPrinter *printer = currentPrinter();
    QPrintPreviewDialog preview(printer, this);
    // The preview asks again when its page settings change, so this can run several times, each
    // time printing the complete list to the printer the preview hands over.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        PrintDocument(target);
    });
    preview.exec();
}

void CQVX2View::RefreshLayout()
{
    doItemsLayout();
    updateGeometries();
    viewport()->update();
}

bool CQVX2View::TransferScenario()
{
    if (!m_document)
        return false;
    CViewTransferSource source(*this);
    return DeliveryCommands::transfer(source, this);
}

// ---------------------------------------------------------------------------------------
// Cell clipboards

CMainFrame *CQVX2View::mainFrame() const
{
    // A main frame set on the view itself goes before the one of the application. The result is
    // null when there is neither.
    if (m_pMainFrame)
        return m_pMainFrame;
    CQVX2App *app = CQVX2App::instance();
    return app ? app->mainFrame() : nullptr;
}

CCellClipboard::Ref CQVX2View::clipboard(int which) const
{
    CMainFrame *frame = mainFrame();
    // The clipboards belong to the main frame, so cells copied in one scenario window can be
    // pasted in another. Without a frame the Ref is empty, which callers detect by its null header
    // or count. Drags have their own set, so that dragging does not overwrite what the user
    // copied.
    if (!frame)
        return {};
    if (which == DragClipboard)
        return {&frame->m_hdrDrag, &frame->m_cellsDrag, &frame->m_nDragCount};
    return {&frame->m_hdrClip, &frame->m_cellsClip, &frame->m_nClipCount};
}

int CQVX2View::CopySelectionToClipboard(int which)
{
    const CCellClipboard::Ref clip = clipboard(which);
    if (!clip.header || !m_document)
        return 0;
    setUpdatesEnabled(false);
    // The copied row numbers are kept for DeleteCopiedRows(), so the rows must not move between
    // the two calls.
    m_anCopiedRows = m_clipboard.CopyRows(clip, SelectedRows(), which == EditClipboard);
    setUpdatesEnabled(true);
    viewport()->update();
    return *clip.count;
}

void CQVX2View::DeleteCopiedRows(bool record, int which)
{
    const CCellClipboard::Ref clip = clipboard(which);
    if (!clip.count || *clip.count <= 0 || m_anCopiedRows.isEmpty() || !m_document)
        return;
    setUpdatesEnabled(false);
    m_clipboard.DeleteCopiedRows(clip, m_anCopiedRows, record);
    setUpdatesEnabled(true);
    // Scrolls to the row that took the place of the first deleted one. Of 10 rows with 8 and 9
    // deleted, that is min(8, 7) = 7. If no row is left the result is -1, which scrollToRow()
    // ignores.
    scrollToRow(qMin(m_anCopiedRows.constFirst(), m_model->rowCount() - 1));
    viewport()->update();
}

void CQVX2View::CutSelectedCells()
{
    ClearSideView();
    // A result other than 0 also shows that there is a document and a clipboard, so both are used
    // below without another test.
    if (CopySelectionToClipboard(EditClipboard) == 0)
        return;
    const CCellClipboard::Ref clip = clipboard(EditClipboard);
    // The count is kept apart from the list, which may be longer: with a count of 3 and 5 records,
    // only the first 3 belong to this cut. They are copied, so the undo record does not depend on
    // the clipboard's later content.
    const int n = qMin<int>(*clip.count, int(clip.cells->size()));
    const QList<CCellRecord> cut(clip.cells->cbegin(), clip.cells->cbegin() + n);
    DeleteCopiedRows(true, EditClipboard);
    CCellEdits(*m_document).RecordCut(cut);
    viewport()->update();
}

void CQVX2View::ClearSelectedCells()
{
    if (!m_document)
        return;
    setUpdatesEnabled(false);
    const int cleared = CCellEdits(*m_document).ClearRows(SelectedRows());
    setUpdatesEnabled(true);
    if (cleared == 0)
        return;
    // ClearRows() has to leave the cleared row numbers in m_anSavedIndex whenever it returns more
    // than 0, because constFirst() needs a list that is not empty.
    scrollToRow(qMin(m_document->m_anSavedIndex.constFirst(), m_model->rowCount() - 1));
    viewport()->update();
    ShowCurrentSelection();
}

int CQVX2View::GetPastePosition() const
{
    // With rows 3 and 5 selected, new cells go in at 3; with nothing selected in a list of 10 they
    // go in at 10, the end.
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? m_model->rowCount() : rows.constFirst();
}

void CQVX2View::PasteCells(int row, bool undoable, int which)
{
    const CCellClipboard::Ref clip = clipboard(which);
    if (!clip.count || *clip.count <= 0 || !m_document)
        return;
    setUpdatesEnabled(false);
    m_clipboard.PasteCells(clip, row, undoable);
    setUpdatesEnabled(true);
    viewport()->update();
    // Pasted rows push down those below, so the former side row number may now belong to another
    // cell. It is taken anew from the selection.
    ShowCurrentSelection();
}

// ---------------------------------------------------------------------------------------
// Show and hide, selection, side view

void CQVX2View::ToggleCellShown(int row)
{
    if (!m_document || row < 0 || row >= m_model->rowCount())
        return;
    // The new flag is kept because the menu text and the status prompt for this command are chosen
    // from it.
    m_strContextShown = CCellEdits(*m_document).ToggleShown(row);
    viewport()->update();
}

void CQVX2View::SetSelectionShown(int shown)
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_document)
        return;
    SnapshotRowsForUndo();
    CCellEdits(*m_document).SetShown(rows, shown != 0);
    viewport()->update();
}

QString CQVX2View::GetShowHidePrompt() const
{
    return promptOf(m_strContextShown == kHidden ? MessageId::kShowPrompt : MessageId::kHidePrompt);
}

void CQVX2View::ShowCellInSideView(int row)
{
    // Stored before the signal, so that a listener calling GetSideRowFileName() already gets the
    // new row.
    m_nSideRow = row;
    emit sideRowChanged(row);
}

void CQVX2View::ClearSideView()
{
    m_nSideRow = -1;
    emit sideRowChanged(-1);
}

void CQVX2View::ShowCurrentSelection()
{
    // Unlike onItemChanged(), this sends the signal even if the row number is the same, which is
    // needed after edits that put another cell at that number. With several rows selected it shows
    // the topmost.
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        ClearSideView();
    else
        ShowCellInSideView(rows.constFirst());
}

void CQVX2View::onItemChanged()
{
    const QList<int> rows = SelectedRows();
    // Only a selection of exactly one row is shown at the side. The comparison with m_nSideRow
    // keeps the signal from being repeated, since this runs for every change in the model.
    if (rows.size() == 1) {
        if (rows.constFirst() != m_nSideRow)
            ShowCellInSideView(rows.constFirst());
    } else if (m_nSideRow != -1) {
        ClearSideView();
    }
    if (m_document && m_document->m_nEditKind == CCellEdits::EditShapes)
        m_document->m_nEditKind = CQVX2Doc::kNoEdit;
}

// ---------------------------------------------------------------------------------------
// Cell properties

int CQVX2View::runDialog(CCellPropertiesDlg &dialog)
{
    // A handler set in runCellDialog answers in place of the modal dialog; the Save As and
    // scenario property dialogs work the same way.
    return runCellDialog ? runCellDialog(dialog) : dialog.DoModal();
}

void CQVX2View::EditCellProperties()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    if (rows.size() > 1) {
        EditSeveralCellsProperties();
        return;
    }
    // The row clicked last, unless the keys have since moved the selection elsewhere.
    const int row = rows.contains(m_nContextRow) ? m_nContextRow : rows.constFirst();
    if (IsAnimationCell(m_model->Text(row, CCellListModel::ColFile)))
        EditAnimationCell(row);
    else
        EditSingleCellProperties(row);
}

void CQVX2View::EditSingleCellProperties(int row)
{
    if (!m_document || row < 0 || row >= m_model->rowCount())
        return;
    CCellPropertiesDlg dialog(this);
    dialog.m_bMultiple = 0;
    dialog.m_bSameTiming = 1;
    dialog.m_bSameAnimation = 1;
    ReadCellRecord(dialog.m_cell, row);
    // Done before the copy, so that before and the edited cell differ only by what the dialog
    // changed.
    dialog.m_cell.JoinAnimation();
    const CCellRecord before = dialog.m_cell;
    // The dialog runs its own event loop, in which the list may have become shorter, so the row is
    // checked once more.
    if (runDialog(dialog) != QDialog::Accepted || row >= m_model->rowCount())
        return;
    CCellEdits(*m_document).ApplyCellProperties(row, dialog.m_cell, before);
}

void CQVX2View::EditSeveralCellsProperties()
{
    if (!m_document)
        return;
    const QList<int> rows = SelectedRows();
    CCellRecord first;
    bool haveFirst = false;
    int sameTiming = 1;
    int sameTransition = 1;
    // Indexed by row number and only ever enlarged. Just the selected rows are filled in here; the
    // other entries keep what they held.
    m_document->m_cellsProps.resize(qMax<int>(m_model->rowCount(), m_document->m_cellsProps.size()));
    for (const int a : rows) {
        CCellRecord &cell = m_document->m_cellsProps[a];
        ReadCellRecord(cell, a);
        const QString text = m_model->Text(a, CCellListModel::ColFile);
        if (!CCellEdits::IsImageCell(text) && !IsAnimationCell(text))
            continue;
        cell.JoinAnimation();
        // The first image or animation cell is the yardstick for the others and fills the dialog.
        // With times 5, 5 and 8 the third cell sets sameTiming to 0; sameTransition is judged
        // apart, by the code alone.
        if (!haveFirst) {
            first.CopyFrom(cell);
            haveFirst = true;
            continue;
        }
        if (cell.m_strMode != first.m_strMode || cell.m_strTime != first.m_strTime)
            sameTiming = 0;
        if (cell.m_strCode != first.m_strCode)
            sameTransition = 0;
    }
    CCellPropertiesDlg dialog(this);
    dialog.m_bMultiple = 1;
    dialog.m_bSameTiming = sameTiming;
    dialog.m_bSameAnimation = sameTransition;
    dialog.m_cell = first;
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // Taken only after the dialog was accepted, so a cancelled dialog leaves the former row
    // snapshot in place.
    SnapshotRowsForUndo();
    // The two flags are passed on so that timing and animation can be applied separately: a group
    // the user left alone need not be made equal across the rows.
    CCellEdits(*m_document).ApplyToSeveralCells(rows, dialog.m_cell, dialog.m_bTimingChanged != 0,
                                                dialog.m_bAnimationChanged != 0);
    viewport()->update();
}

void CQVX2View::EditAnimationCell(int row)
{
    if (!m_document || row < 0 || row >= m_model->rowCount())
        return;
    const QString base = CScenarioUtil::GetField(m_model->Text(row, CCellListModel::ColFile), u'=', 1);
    // The name becomes part of a file path below, so one that is not plain ends the edit before
    // any file is read.
    if (!CScenarioUtil::IsPlainName(base))
        return;
    const QString basePath = QDir(dataFolder()).filePath(base);
    const std::unique_ptr<CShapeRecord> slide =
        CAnimationScenario::ReadFirstShapeLine(CAnimationScenario::RvxPathOf(basePath));
    if (!slide)
        return; // reported by the read
    CCellPropertiesDlg dialog(this);
    dialog.m_cell.m_strFile = m_model->Text(row, CCellListModel::ColFile);
    // Mode, time and animation code come from the first shape line of the animation's own file,
    // while the list row gives only the file text.
    dialog.m_cell.m_strMode = slide->m_cell.m_strMode;
    dialog.m_cell.m_strTime = slide->m_cell.m_strTime;
    dialog.m_cell.SplitAnimation(slide->GetAnimationCode());
    dialog.m_cell.JoinAnimation();
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    CCellEdits(*m_document).ApplyToAnimationCell(row, dialog.m_cell);
}

// ---------------------------------------------------------------------------------------
// Context menu, mouse and keys

void CQVX2View::contextMenuEvent(QContextMenuEvent *event)
{
    // The point (-1, -1) stands for the keyboard; OnContextMenu() replaces it with a place 5
    // pixels inside the view's top left corner.
    OnContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
    event->accept();
}

void CQVX2View::OnContextMenu(const QPoint &screenPoint)
{
    QPoint globalPos = screenPoint;
    const bool keyboard = screenPoint == QPoint(-1, -1);
    if (keyboard)
        globalPos = mapToGlobal(QPoint(5, 5));
    const QPoint viewPos = mapFromGlobal(globalPos);
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    // A right click on the header opens no menu. The keyboard is left out of this test, because
    // its point at height 5 would usually lie within the header.
    if (!keyboard && viewPos.y() < headerHeight)
        return;
    const QPoint viewportPos = viewport()->mapFromGlobal(globalPos);
    const int rowAtPoint = viewportPos.y() >= 0 ? rowAt(viewportPos.y()) : -1;
    if (SelectedRows().size() > 1) {
        ClearSideView();
        ShowSelectionMenu(globalPos, rowAtPoint);
    } else {
        ShowCellMenu(globalPos, rowAtPoint);
    }
}

void CQVX2View::ShowSelectionMenu(const QPoint &globalPos, int rowAtPoint)
{
    // Keeps the row under the pointer, possibly -1, though the menu is for several rows:
    // EditToggle and property commands look at m_nContextRow later.
    m_nContextRow = rowAtPoint;
    showContextMenu(kSelectionMenuId, globalPos);
}

void CQVX2View::ShowCellMenu(const QPoint &globalPos, int rowAtPoint)
{
    const QList<int> rows = SelectedRows();
    // A selected row goes before the one under the pointer. The flag is read before the menu is
    // shown, because onUpdateCommand() chooses between the show and hide texts by it.
    m_nContextRow = rows.isEmpty() ? rowAtPoint : rows.constFirst();
    m_nCurrentRow = m_nContextRow;
    m_strContextShown = m_nContextRow < 0 ? QString() : m_model->Text(m_nContextRow, CCellListModel::ColShown);
    showContextMenu(kCellMenuId, globalPos);
}

void CQVX2View::showContextMenu(int menuId, const QPoint &globalPos)
{
    QString error;
    const QList<MenuResource::Entry> entries = MenuResource::loadMenu(
        MenuResource::resolve(QStringLiteral("menus/menu%1.txt").arg(menuId)), &error);
    // Every item is a command of this view, whichever window is active.
    CommandTable table;
    table.setRouter([this] { return QList<CommandTarget *>{this}; });
    if (CMainFrame *frame = mainFrame())
        connect(&table, &CommandTable::executed, frame, &CMainFrame::requestUpdate);
    // Declared after table, so the menu is destroyed first and its items cannot outlive the table
    // they refer to.
    std::unique_ptr<QMenu> menu(MenuResource::buildContextMenu(entries, table, this));
    if (!menu)
        return;
    m_nShownMenu = menuId;
    if (popupMenu)
        popupMenu(menu.get(), globalPos);
    else
        menu->exec(globalPos);
}

bool CQVX2View::IsOverColumns(int x) const
{
    // The column widths plus the margin of the thumbnail column: with thumbnails 100 wide the
    // limit is 48 + 12 + 2400 + 100 = 2560, itself still inside. The scroll position is added to
    // turn the viewport's x into a position in the list.
    return x + horizontalScrollBar()->value() <= kNumberWidth + 12 + kFileWidth + m_sizeThumb.width();
}

void CQVX2View::ClickBeyondColumns(Qt::KeyboardModifiers modifiers, int row)
{
    const QModelIndex index = m_model->index(row, 0);
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Ctrl goes before Shift when both are held.
    const bool shift = (modifiers & Qt::ShiftModifier) && !ctrl;
    if (ctrl) {
        selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    } else if (shift) {
        const QList<int> rows = SelectedRows();
        // The range runs from the topmost selected row: with row 4 selected, Shift and a click on
        // 7 select 4 to 7, and a click on 2 selects 2 to 4.
        SelectRowRange(rows.isEmpty() ? row : rows.constFirst(), row);
    }
    // A plain click picks the row alone: no drag of rows starts here to keep a selection.
    if (!ctrl && !shift) {
        clearSelection();
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void CQVX2View::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    if (event->button() == Qt::RightButton) {
        // Beyond the columns the list itself would not select the row under the pointer.
        if (!IsOverColumns(pos.x())) {
            // A row that is already selected is left alone, so a right click inside a selection of
            // several rows keeps it for the menu.
            if (row >= 0 && !selectionModel()->isRowSelected(row, QModelIndex())) {
                clearSelection();
                selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            return;
        }
        CListViewEx::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && !IsOverColumns(pos.x()) && row >= 0)
        ClickBeyondColumns(event->modifiers(), row);
    else
        CListViewEx::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_bSuppressNextClick) {
        // The click that ended a drag of rows leaves the current row as it was.
        m_bSuppressNextClick = 0;
        return;
    }
    // A click below the last row stores -1 in both, while m_recClicked keeps the record of the row
    // clicked before.
    m_nContextRow = m_nCurrentRow = row;
    if (row >= 0)
        ReadCellRecord(m_recClicked, row);
}

void CQVX2View::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_D:      // would jump to the next name starting with D: every media name does
    case Qt::Key_Print:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Accepted without calling the base class, so the key neither moves the list nor travels
        // on to the parent window.
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_model->rowCount() == 1) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    CListViewEx::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// Commands

bool CQVX2View::onCommand(int id)
{
    // True means that the id belongs to this view, even if the command then found nothing to do.
    // Each id here needs its counterpart in onUpdateCommand().
    switch (id) {
    case CommandId::FileSave:
        OnFileSave();
        return true;
    case CommandId::FileSaveAs:
        SaveScenarioAs();
        return true;
    case CommandId::ScenarioProperties:
        EditScenarioProperties();
        return true;
    case CommandId::EditUndo:
        UndoLastEdit();
        return true;
    case CommandId::ScenarioTransfer:
        TransferScenario();
        return true;
    case CommandId::EditCopy:
        CopySelectionToClipboard(EditClipboard);
        viewport()->update();
        return true;
    case CommandId::EditCut:
        CutSelectedCells();
        // CutSelectedCells() empties the side view before it knows whether there is anything to
        // cut, so the side view is set again here.
        ShowCurrentSelection();
        return true;
    case CommandId::EditPaste:
        PasteCells(GetPastePosition(), true, EditClipboard);
        return true;
    case CommandId::EditClear:
        ClearSelectedCells();
        return true;
    case CommandId::EditSelectAll:
        OnSelectAll();
        return true;
    case CommandId::ToggleShown:
        ToggleShownAt(m_nContextRow);
        return true;
    case CommandId::ShowSelection:
        SetSelectionShown(1);
        return true;
    case CommandId::HideSelection:
        SetSelectionShown(0);
        return true;
    case CommandId::CellProperties:
        EditCellProperties();
        return true;
    case CommandId::ScenarioPreview:
        OnScenarioPreview();
        return true;
    case CommandId::FilePrint:
        OnFilePrint(false);
        return true;
    case CommandId::FilePrintDirect:
        OnFilePrint(true);
        return true;
    case CommandId::FilePrintPreview:
        OnFilePrintPreview();
        return true;
    default:
        return false;
    }
}

void CQVX2View::OnScenarioPreview()
{
    PreviewScenario();
}

void CQVX2View::PreviewScenario()
{
    if (!m_document)
        return;
    // Rows whose files are gone are dropped first, so the play list names only what exists.
    CheckCellFiles();
    m_document->CheckBackgroundMusic();
    PreviewPlayList list;
    // If no play list can be built, no player is opened.
    if (!BuildPreviewPlayList(m_document->m_header, m_document->ScenarioRows(), &list))
        return;
    CScenarioPreviewDlg player(list);
    player.exec();
}

bool CQVX2View::onUpdateCommand(int id, CommandState &state)
{
    switch (id) {
    case CommandId::FileSave:
        state.enabled = m_document != nullptr;
        return true;
    case CommandId::FileSaveAs:
    case CommandId::ScenarioProperties:
        state.enabled = m_document != nullptr;
        return true;
    case CommandId::EditUndo:
        // Needs both a recorded edit and the consent of m_properties; UndoLastEdit() asks the
        // latter again before it acts.
        state.enabled = m_document && m_document->m_nEditKind != CQVX2Doc::kNoEdit && m_properties.CanRevert();
        return true;
    case CommandId::ScenarioTransfer:
    case CommandId::FilePrint:
    case CommandId::FilePrintDirect:
    case CommandId::FilePrintPreview:
        state.enabled = m_document != nullptr;
        return true;
    case CommandId::EditCopy:
    case CommandId::EditCut:
    case CommandId::EditClear:
        state.enabled = selectionModel()->hasSelection();
        return true;
    case CommandId::EditPaste: {
        const CCellClipboard::Ref clip = clipboard(EditClipboard);
        state.enabled = clip.count && *clip.count != 0;
        return true;
    }
    case CommandId::EditSelectAll:
        state.enabled = m_model->rowCount() > 0;
        return true;
    case CommandId::ToggleShown:
        state.enabled = selectionModel()->hasSelection();
        // Without a selection, or with a hidden cell, the item offers to show; otherwise it offers
        // to hide.
        state.text = StringTable::text(state.enabled && m_strContextShown != kHidden ? MessageId::kHideText : MessageId::kShowText);
        state.statusTip = GetShowHidePrompt();
        return true;
    case CommandId::ShowSelection:
        // Off only when the selected rows are all shown (2). A mixed selection gives 3, which
        // leaves both this command and HideSelection available.
        state.enabled = GetSelectionShownState() != 2;
        // The command id also serves as the id of its prompt string.
        state.statusTip = promptOf(CommandId::ShowSelection);
        return true;
    case CommandId::HideSelection:
        state.enabled = GetSelectionShownState() != 1;
        state.statusTip = promptOf(CommandId::HideSelection);
        return true;
    case CommandId::CellProperties:
        // A selection of movies alone leaves the command off, because neither count includes them.
        state.enabled = selectionModel()->hasSelection()
                        && (CountSelectedPictureRows() > 0 || CountSelectedAnimationRows() > 0);
        state.statusTip = promptOf(CommandId::CellProperties);
        return true;
    case CommandId::ScenarioPreview:
        state.enabled = m_document != nullptr;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Undo

void CQVX2View::UndoLastEdit()
{
    // Two windows never edit one scenario.
    if (!m_document || !m_properties.CanRevert())
        return;
    // Kind and position are copied before the undo runs, since it may change them in the document
    // while they are still needed below.
    const int kind = m_document->m_nEditKind;
    const int pos = m_document->m_nEditPos;
    if (kind == CCellEdits::EditSnapshot)
        restoreSnapshotSelection();
    setUpdatesEnabled(false);
    const int shown = m_undo.UndoLastEdit();
    setUpdatesEnabled(true);
    scrollToRow(shown);
    // Worked out after the undo, which may have added or removed rows.
    const bool inRange = pos >= 0 && pos < m_model->rowCount();
    if (kind == CCellEdits::EditToggleShown) {
        m_nCurrentRow = pos;
        if (inRange)
            m_strContextShown = m_model->Text(pos, CCellListModel::ColShown);
    }
    // The side view reads the animation scenario again.
    if (kind == CCellEdits::EditShapes && inRange && m_nSideRow == pos)
        emit sideRowChanged(m_nSideRow);
    RefreshLayout();
    viewport()->update();
    ShowCurrentSelection();
}

// ---------------------------------------------------------------------------------------
// Scenario properties and Save As

bool CQVX2View::SaveScenarioAs()
{
    if (!m_document)
        return false;
    const CScenarioHeader &header = m_document->m_header;
    CSaveAsDlg dialog(this);
    // A scenario that has no folder yet starts the dialog with an empty one.
    dialog.m_strFolder = header.m_strScenarioFolder.isEmpty() ? QString() : m_saver.ParentFolder();
    dialog.m_strName = header.m_strName;
    dialog.m_nJpegGrade = header.m_nJpegGrade;
    dialog.m_strMusic = header.m_strMusic;
    const int answer = runSaveAsDialog ? runSaveAsDialog(dialog) : dialog.DoModal();
    if (answer != QDialog::Accepted)
        return false;
    // Only folder and name are taken from the dialog, the name in capitals: tour becomes TOUR. The
    // JPEG grade and the music are there for the dialog's use and are not read back.
    return m_saver.SaveAs(CScenarioPropDlg::NormaliseFolder(dialog.m_strFolder),
                          CScenarioUtil::AsciiUpper(dialog.m_strName));
}

void CQVX2View::EditScenarioProperties()
{
    if (!m_document)
        return;
    const CScenarioHeader &header = m_document->m_header;
    // header refers to the document itself, so the dialog fields filled below already reflect the
    // outcome of this check.
    m_document->CheckBackgroundMusic();
    CScenarioPropDlg dialog(this);
    dialog.m_strName = header.m_strName;
    dialog.m_strFolder = m_saver.ParentFolder();
    // Music that is switched off appears as an empty name with the box cleared. On the way back a
    // cleared box gives an empty name again, whatever is still in the field.
    dialog.m_strMusic = CScenarioHeader::IsMusicOff(header.m_strMusic) ? QString() : header.m_strMusic;
    dialog.m_bMusic = dialog.m_strMusic.isEmpty() ? 0 : 1;
    dialog.m_nColor = header.m_nBgColor;
    dialog.m_nJpegGrade = header.m_nJpegGrade;
    dialog.m_nAspect = header.m_nAspect;
    dialog.m_strSitExt = m_document->GetSitExt();
    dialog.m_bExisting = 1;
    const int answer = runPropertiesDialog ? runPropertiesDialog(dialog) : dialog.DoModal();
    if (answer != QDialog::Accepted)
        return;
    // The aspect is shown in the dialog but not handed on, so an existing scenario keeps the one
    // it has.
    CScenarioPropertyEdit::Values values;
    values.parent = CScenarioPropDlg::NormaliseFolder(dialog.m_strFolder);
    values.name = CScenarioUtil::AsciiUpper(dialog.m_strName);
    values.music = dialog.m_bMusic ? dialog.m_strMusic : QString();
    values.colour = dialog.m_nColor;
    values.grade = dialog.m_nJpegGrade;
    if (m_properties.Apply(values))
        viewport()->update();
}

void CQVX2View::RevertScenarioProperties()
{
    if (!m_document)
        return;
    m_properties.RevertScenarioProperties();
    viewport()->update();
}
