#pragma once

#include "cellclipboard.h"
#include "cellfileimport.h"
#include "celllistprinter.h"
#include "celllistmodel.h"
#include "cellloader.h"
#include "cellrecord.h"
#include "cellundo.h"
#include "commandtable.h"
#include "listviewex.h"
#include "qvx2doc.h"
#include "scenariocleanup.h"
#include "scenariopropertyedit.h"
#include "scenariosaver.h"

#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class CCellPropertiesDlg;
class CSaveAsDlg;
class CScenarioPropDlg;
class CCellRowDelegate;
class CMainFrame;
class CScenarioHeader;
class QMenu;
class QPrinter;

// The upper pane of a scenario window: one row per cell of the open scenario, in play
// order. The rows are the document's cell model; this view shows them, turns the user's
// selection, keys, menus and dialogs into operations on the document (the loader, the
// import, the clean-up, the saver, the property edit, the clipboard and Undo, all without
// widgets) and follows what they change.
//
// The child frame creates it with its document, calls OnInitialUpdate once the window is
// up, and asks it first to run and to refresh commands, through CommandTarget.
class CQVX2View : public CListViewEx, public CommandTarget
{
    Q_OBJECT
public:
    explicit CQVX2View(CQVX2Doc *document, QWidget *parent = nullptr);
    ~CQVX2View() override;

    CQVX2Doc *GetDocument() const { return m_document; }
    CCellListModel *Model() const { return m_model; }

    // --- Opening ------------------------------------------------------------------------
    // Called once after the window and both panes exist: opens the scenario into rows.
    virtual void OnInitialUpdate();
    // Sets the thumbnail size and the columns for the scenario's aspect (0 XGA, 1 WXGA);
    // only the first call counts.
    virtual void SetThumbnailSize(int aspect);
    // Turns the document's data lines into cells. 1 when a row had to be dropped, else 0.
    int LoadCells();
    // True while list thumbnails of the opened scenario are still being made.
    bool ThumbnailsPending() const { return m_cells.ThumbnailsPending(); }
    // Waits for the thumbnails still being made (the transfer and tests need them on disk).
    void WaitForThumbnails() { m_cells.WaitForThumbnails(); }

    int GetJpegGrade() const { return m_cells.GetJpegGrade(); }
    int GetAspect() const { return m_cells.GetAspect(); }
    QSize ThumbnailSize() const { return m_sizeThumb; }

    // --- Importing ----------------------------------------------------------------------
    // The import's operations (see CCellFileImport), for the drop target, the browser and
    // the commands.
    int InsertFileAsCell(int row, const QString &path, bool undoable)
    {
        return m_import.InsertFileAsCell(row, path, undoable);
    }
    int ImportAnimationCell(int row, const QString &dataFolder, const QString &path)
    {
        return m_import.ImportAnimationCell(row, dataFolder, path);
    }
    int InsertPresentation(const QString &path, int row) { return m_import.InsertPresentation(path, row); }
    int ImportConvertedScenario(const QString &folder, const QString &name, int row, bool pptx)
    {
        return m_import.ImportConvertedScenario(folder, name, row, pptx);
    }
    // A row for a cell read from a scenario file (see CCellLoader).
    int InsertCellFromRecord(int row, const CCellRecord &record) { return m_cells.InsertCellFromRecord(row, record); }
    bool CanInsertCell() const { return m_import.CanInsertCell(); }

    // --- Rows and records ---------------------------------------------------------------
    // The cells top to bottom, as the scenario file is to hold them.
    QList<CCellRecord> ScenarioRows() const { return m_model->Records(); }
    void ReadCellRecord(CCellRecord &record, int row) const;
    void WriteCellRecord(CCellRecord &record, int row);
    int DeleteRowAt(int row);
    int AddThumbnailImage(const QImage &image) { return m_model->AddThumbnailImage(image); }
    int FindFreeImageSlot() const { return m_model->FindFreeImageSlot(); }
    void FreeImageSlot(int row) { m_model->FreeImageSlot(row); }
    void SetImageSlotRow(int slot, int row) { m_model->SetImageSlotRow(slot, row); }
    void SnapshotRowsForUndo();
    void RestoreRowSnapshot();
    int CountSelectedPictureRows() const;
    int CountSelectedAnimationRows() const;
    int GetSelectionShownState() const;
    // Row state bits of the editing commands: 0x1 focused, 0x2 selected.
    static constexpr int kStateFocused = 0x1;
    static constexpr int kStateSelected = 0x2;
    // Image slot and state bits of a row; false for a row that does not exist.
    bool GetRowItemState(CQVX2Doc::RowSnapshot &state, int row) const;
    // Sets the bits of `state` chosen by `mask` on every row (select all, clear the selection).
    void SetAllRowsState(int state, int mask);
    void SelectAllRows(bool select) { SetAllRowsState(select ? kStateSelected : 0, kStateSelected); }
    void SelectRowRange(int first, int last);
    QList<int> SelectedRows() const;
    QString GetSideRowFileName() const;
    QString GetSideRowShownFlag() const;
    static bool IsAnimationCell(const QString &text) { return text.startsWith(u'*'); }

    // --- Referenced files, purge, file check --------------------------------------------
    // The clean-up's operations (see CScenarioCleanup).
    bool CollectReferencedFiles() { return m_cleanup.CollectReferencedFiles(); }
    const QStringList &ReferencedFiles() const { return m_cleanup.ReferencedFiles(); }
    const QStringList &ReferencedFolders() const { return m_cleanup.ReferencedFolders(); }
    virtual int CleanScenarioFolder() { return m_cleanup.CleanScenarioFolder(); }
    // Removes the rows whose media are missing; the number of rows removed.
    int CheckCellFiles();

    // --- Saving -------------------------------------------------------------------------
    // Writes the scenario file in place. False when it could not be written (reported; the
    // document stays modified and no clean-up follows).
    bool OnFileSave() { return m_saver.OnFileSave(); }

    // --- Delivery -----------------------------------------------------------------------
    // Saves, checks and copies the scenario to a folder or drive the user picks, then offers
    // the drive's autorun list. True when the scenario arrived complete.
    bool TransferScenario();
    // Plays the scenario's shown cells in the preview player, modally; the scenario is not
    // changed beyond dropping rows whose files are gone.
    void OnScenarioPreview();
    void PreviewScenario();

    // --- Printing -----------------------------------------------------------------------
    // The list as it is printed: its rows, their thumbnails and the columns' geometry.
    CellPrintSource PrintSource() const;
    // Prints the whole list, or the page range chosen on `printer`, with no dialog. False
    // when the printer could not be started or the job failed (reported).
    bool PrintDocument(QPrinter *printer);
    // The print dialog, then the job; with `direct` no dialog while a printer or file is set.
    void OnFilePrint(bool direct = false);
    void OnFilePrintPreview();

    void RefreshLayout();

    // --- Cell clipboards --------------------------------------------------------------------
    // Which of the main window's clipboards an operation uses.
    enum Clipboard { EditClipboard = 0, DragClipboard = 1 };
    // The window that owns the clipboards; by default the application's main window.
    void SetMainFrame(CMainFrame *frame) { m_pMainFrame = frame; }
    CMainFrame *mainFrame() const;
    // Copies the selected rows (ascending) into a clipboard, replacing what it held; the
    // number copied. A row whose files have gone from the data folder is removed instead.
    int CopySelectionToClipboard(int which);
    // Deletes the rows of the last copy, highest first, recording them for Undo when asked.
    void DeleteCopiedRows(bool record, int which);
    void CutSelectedCells();
    // Deletes the selected rows, keeping them in the document for Undo; no file is touched.
    void ClearSelectedCells();
    // Where Paste inserts: before the first selected row, else at the end.
    int GetPastePosition() const;
    // Inserts the clipboard's cells at `row` as new cells with files of their own in this
    // scenario's data folder. The clipboard keeps its cells.
    void PasteCells(int row, bool undoable, int which);
    QList<int> m_anCopiedRows;

    // --- Show and hide, selection, side view ---------------------------------------------
    void ToggleShownAt(int row) { ToggleCellShown(row); }
    void ToggleCellShown(int row);
    void SetSelectionShown(int shown);
    void OnSelectAll() { SetAllRowsState(kStateSelected, kStateSelected); }
    // The status-bar prompt of the show/hide command, by the context row's flag.
    QString GetShowHidePrompt() const;
    void ShowCellInSideView(int row);
    void ClearSideView();
    void ShowCurrentSelection();
    void SetCurrentRow(int row) { m_nCurrentRow = row; }

    // --- Cell properties ----------------------------------------------------------------
    void EditCellProperties();
    void EditSingleCellProperties(int row);
    void EditSeveralCellsProperties();
    // The advance mode, time and transition of an animation cell live in the first line of
    // its animation scenario, which is edited in place (backed up first for Undo).
    void EditAnimationCell(int row);
    // Runs the dialog; replaceable so that tests answer it.
    std::function<int(CCellPropertiesDlg &)> runCellDialog;

    // --- Undo ---------------------------------------------------------------------------
    // Reverts the edit the document recorded last, then forgets it.
    void UndoLastEdit();

    // --- Scenario properties and Save As ------------------------------------------------
    // Runs the properties dialog on the open scenario and applies it: a new name or folder
    // makes a copy that the window then edits; music, colour and grade change in place.
    void EditScenarioProperties();
    // Undo of the above: in place, or back to the former folder with the copy removed.
    void RevertScenarioProperties();
    // Copies the scenario to a new name and folder and goes on editing the copy. False when
    // nothing changed (cancelled or refused, the reason shown).
    bool SaveScenarioAs();
    // Replaceable so that tests answer the dialogs.
    std::function<int(CScenarioPropDlg &)> runPropertiesDialog;
    std::function<int(CSaveAsDlg &)> runSaveAsDialog;

    // --- Context menu -------------------------------------------------------------------
    // Shows menu 368 (several rows selected) or 135 at a point on the screen; (-1, -1), the
    // menu key, places it at the top left of the list.
    void OnContextMenu(const QPoint &screenPoint);
    // Shows a context menu; replaceable so that tests choose from it.
    std::function<void(QMenu *, const QPoint &)> popupMenu;
    int m_nShownMenu = 0; // id of the context menu shown last

    bool IsOverColumns(int x) const;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

    int m_nContextRow = -1;
    int m_nCurrentRow = -1;
    int m_nSideRow = -1;
    QString m_strContextShown;
    int m_bSuppressNextClick = 0;
    CCellRecord m_recClicked;

signals:
    void thumbnailsLoaded();
    // The row the side view is to show, -1 for none.
    void sideRowChanged(int row);
    // The scenario now lives under another name or folder (the window title follows).
    void scenarioMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CCellClipboard::Ref clipboard(int which) const;
    void onItemChanged();
    void ShowSelectionMenu(const QPoint &globalPos, int rowAtPoint);
    void ShowCellMenu(const QPoint &globalPos, int rowAtPoint);
    void showContextMenu(int menuId, const QPoint &globalPos);
    void ClickBeyondColumns(Qt::KeyboardModifiers modifiers, int row);
    int runDialog(CCellPropertiesDlg &dialog);
    // After the capture gave up: its windows took the focus, which goes back to the scenario.
    void restoreFocusAfterCapture();
    void followMovedScenario();
    // The rows' selection as a several-cell edit's snapshot kept it.
    void restoreSnapshotSelection();

    QString dataFolder() const { return m_cells.DataFolder(); }
    void SetupColumns();
    void scrollToRow(int row);
    void openFromPresentation();
    QPrinter *currentPrinter();

    std::unique_ptr<CQVX2Doc> m_ownDocument; // stands in when the view is made without one
    CQVX2Doc *m_document;
    CCellListModel *m_model;
    CCellRowDelegate *m_delegate;
    CCellLoader m_cells;
    CCellFileImport m_import;
    CScenarioCleanup m_cleanup;
    CScenarioSaver m_saver;
    CScenarioPropertyEdit m_properties;
    CCellClipboard m_clipboard;
    CCellUndo m_undo;
    QSize m_sizeThumb{0, 0}; // width 0 until SetThumbnailSize
    CMainFrame *m_pMainFrame = nullptr;
    std::unique_ptr<QPrinter> m_pOwnPrinter; // used when no application object shares its printer
};
