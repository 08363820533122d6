#pragma once

#include "cellrecord.h"
#include "commandtable.h"
#include "kitbitmap.h"
#include "scenarioheader.h"

#include <QWidget>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class CellInsertTarget;
class CFileIconCache;
class CFileListCtrl;
class CFileListModel;
class CFolderTreeCtrl;
class CPreviewPane;
class PresentationCapture;
class CSlideThumbList;
class QComboBox;
class QDrag;
class QLabel;
class QMimeData;
class QRubberBand;
class QTimer;

// The file browser: a bar that the main window docks at its left edge with, from top to bottom,
// the file-type filter, the folder tree, a splitter, the file list and the preview. It hands
// files to the active scenario by double-click, drag and Copy, and keeps a busy flag that
// the tree, the preview and the main window honour while the list is being filled.
class CFileBrowsDlg : public QWidget, public CommandTarget
{
    Q_OBJECT
public:
    static constexpr int kPreviewDelayMs = 500;
    static constexpr int kMaxCells = 999;

    // Where each control goes for a bar of cx by cy pixels, given the filter's and the
    // preview group's heights and the height of the group's title. The tree takes 60 % of
    // what is left and the list 40 %.
    struct Layout
    {
        QRect combo, tree, splitter, label, list, group, slides;
    };
    static Layout ComputeLayout(int cx, int cy, int comboHeight, int groupHeight, int titleHeight);

    explicit CFileBrowsDlg(QWidget *parent = nullptr);
    ~CFileBrowsDlg() override;

    // Builds the controls, starts the preview timer and lists the roots of the tree.
    void InitControls();
    void LayoutControls(int cx, int cy);
    void MoveSplitter(int y);

    bool IsBusy() const;
    void SetBusy(bool busy) { m_bBusy = busy; }

    void SetListStyle(int style);
    int ListStyle() const { return m_nListStyle; }
    void Refresh();
    void OnFolderSelected();
    void RefreshFileList();
    // 0 when the folder was listed or the user gave up, -2 when the user asked to retry.
    int EnumFolderItems(const QString &folder, bool volume);

    // --- Selection of the file list -----------------------------------------------------
    QString GetRowPath(int row) const;
    QString GetSelectedPath() const;
    QString GetFirstSelectedPath();
    QString GetNextSelectedPath();
    static int GetFileType(const QString &path);
    static int GetExtensionIndex(const QString &path);
    static QString GetTypeText(const QString &path);

    // --- Preview ------------------------------------------------------------------------
    void OnListSelectionChanged();
    void OnPreviewTimer();
    void ShowPreviewOf(int row);
    void ClearPreview();
    // Takes another file's preview off the screen before `path` is imported or dragged.
    void LeavePreviewFor(const QString &path);
    void LoadPreview();
    void ClearThumbnailFolder();
    // Lists the slide thumbnails of the slide export folder, in name order, and shows them.
    // The number listed.
    int FillSlideList();
    CSlideThumbList *slideList() const { return m_wndSlides; }
    int PreviewKind() const;
    QString PreviewPath() const { return m_strPreviewPath; }
    QRect PreviewRect() const;
    int PendingItem() const { return m_nPendingItem; }
    bool IsPreviewPending() const { return m_bPreviewPending; }

    // --- Handing files to a scenario ----------------------------------------------------
    void OnListDoubleClick(int row);
    void OnPreviewDoubleClick(const QPoint &point);
    void OnPreviewPress(const QPoint &point);
    // Exports one slide of the previewed presentation and appends it to the active scenario.
    void OnSlideDoubleClick(int index);
    void OnListBeginDrag(int row);
    void OnListContextMenu(const QPoint &globalPos, int row);
    void OnListCopy();
    void OnFilterChanged(int index);
    // The drag data for files of the browser, in list order; null when they cannot travel.
    static QMimeData *CreateDragData(const QStringList &paths);
    bool IsListDragging() const { return m_bListDragging; }

    // The slide export folder and the conversion folder in the private temporary folder.
    static QString ThumbFolder();
    static QString ConversionFolder();
    // Where the single-slide export puts the picture of slide `index` (0-based).
    static QString ExportedSlidePath(int index);

    CFolderTreeCtrl *tree() const { return m_wndTree; }
    CFileListCtrl *list() const { return m_wndList; }
    CFileListModel *listModel() const { return m_model; }
    QComboBox *filterCombo() const { return m_wndFilter; }
    CPreviewPane *previewPane() const { return m_wndPreview; }
    int TypeFilter() const { return m_nTypeFilter; }

    // Wiring done by the main window.
    std::function<CellInsertTarget *()> activeTarget;
    std::function<void(const CScenarioHeader &, const QList<CCellRecord> &)> editClipboardSink;
    void SetPresentationCapture(PresentationCapture *capture) { m_capture = capture; }
    // Runs a drag; tests replace it, since a real drag needs a display.
    std::function<Qt::DropAction(QDrag *)> dragRunner;

    // The list styles and the refresh; the main window asks only while the bar is shown.
    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

signals:
    // The slide thumbnails of the previewed presentation are in ThumbFolder().
    void slideThumbnailsReady(const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void runDrag(const QStringList &paths);
    bool isFileRow(int row) const;

    QComboBox *m_wndFilter = nullptr;
    CFolderTreeCtrl *m_wndTree = nullptr;
    QWidget *m_wndSplitter = nullptr;
    QLabel *m_wndLabel = nullptr;
    CFileListCtrl *m_wndList = nullptr;
    CPreviewPane *m_wndPreview = nullptr;
    CSlideThumbList *m_wndSlides = nullptr;
    QRubberBand *m_splitLine = nullptr;
    std::unique_ptr<CFileIconCache> m_iconCache;
    CFileListModel *m_model = nullptr;
    CKitBitmap m_previewBitmap;
    PresentationCapture *m_capture = nullptr;

    int m_nListStyle = 0;
    int m_nTypeFilter = 0;
    bool m_bListDragging = false;
    bool m_bSplitting = false;
    bool m_bBusy = false;
    int m_nIconDepth = 0;
    bool m_bControlsReady = false;
    bool m_bInLayout = false;
    QString m_strPreviewPath;

    QTimer *m_previewTimer = nullptr;
    bool m_bPreviewPending = false;
    qint64 m_dwLastChangeTick = 0;
    int m_nPendingItem = -1;
    bool m_bInserting = false;

    QList<int> m_selectionIter;
    int m_nSelectionPos = 0;
};
