/*
 * Shows a folder tree, a file list and a preview one above the other, and passes the chosen files
 * to the open scenario by double click, drag or copy. InitControls has to run first; until then
 * layout and refresh requests return at once. Choosing a folder or filter clears the preview and
 * refills the list, while a selection change just notes the row, which a repeating timer previews
 * once the selection has settled. The busy, inserting and dragging flags hold that timer back
 * while other work runs. Slides of a previewed presentation are exported to a temporary folder
 * that the destructor deletes.
 */
#include "filebrowsdlg.h"

#include "appservices.h"
#include "cellinserttarget.h"
#include "clock.h"
#include "commandids.h"
#include "dragitems.h"
#include "fileiconcache.h"
#include "filelistctrl.h"
#include "filelistmodel.h"
#include "foldertreectrl.h"
#include "mediafiletypes.h"
#include "messageids.h"
#include "presentationcapture.h"
#include "previewpane.h"
#include "scenarioutil.h"
#include "slidethumblist.h"
#include "stringtable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QRubberBand>
#include <QTimer>

namespace {

// Used both for the line drawn during a splitter drag and for the final move, so the splitter
// lands where the line was last allowed to go.
constexpr int kSplitterMargin = 40;
// Where the slide list starts below the top of the preview group, for a title that fits in it.
constexpr int kSlidesTop = 12;

} // namespace

CFileBrowsDlg::Layout CFileBrowsDlg::ComputeLayout(int cx, int cy, int comboHeight, int groupHeight,
                                                   int titleHeight)
{
    Layout l;
    // The 52 is the sum of the fixed parts: 8 above the combo, 16 for the label, 4 for the
    // splitter, five gaps of 4 and 4 left at the bottom. With cy 600, a combo of 24 and a group of
    // 160, 364 remain: the tree gets 218 and the list 145, and the pixel lost to rounding widens
    // the bottom margin to 5.
    const int free = cy - groupHeight - comboHeight - 52;
    const int width = cx - 12;
    int top = 8;
    l.combo = QRect(4, top, width, comboHeight);
    top = l.combo.top() + comboHeight + 4;
    l.tree = QRect(4, top, width, free * 60 / 100);
    top = l.tree.top() + l.tree.height();
    l.splitter = QRect(4, top + 4, width, 4);
    top = l.splitter.top() + 4;
    l.label = QRect(4, top + 4, width, 16);
    top = l.label.top() + 16;
    l.list = QRect(4, top + 4, width, free * 40 / 100);
    top = l.list.top() + l.list.height();
    l.group = QRect(4, top + 4, width, groupHeight);
    // The list keeps its place under the group's title; a font whose title is taller than
    // that room moves only the list's top edge down, so the title stays readable.
    const int slidesTop = l.group.top() + qMax(kSlidesTop, titleHeight);
    // The bottom edge stays 14 above the group's bottom whatever the title needs, so a taller
    // title makes the slide list shorter instead of pushing it out of the group.
    l.slides = QRect(12, slidesTop, cx - 24, l.group.top() + groupHeight - 14 - slidesTop);
    return l;
}

CFileBrowsDlg::CFileBrowsDlg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fileBrowser130"));
    setWindowTitle(StringTable::text(MessageId::kFileBrowserTitle));
    setMinimumSize(200, 400);
    // Made here, before InitControls, because the list model is given the raw pointer to it.
    m_iconCache = std::make_unique<CFileIconCache>();
}

CFileBrowsDlg::~CFileBrowsDlg()
{
    if (m_wndTree)
        m_wndTree->KillSelectTimer();
    if (m_previewTimer)
        m_previewTimer->stop();
    // The rows go while the icon cache still exists: the cache is a member and is destroyed before
    // ~QWidget deletes the child objects, the model among them.
    if (m_model)
        m_model->DeleteAllRows();
    // What the previews and conversions left behind goes with the bar.
    if (!AppServices::GetTempFolder().isEmpty()) {
        AppServices::DeleteFolderTree(ThumbFolder());
        AppServices::DeleteFolderTree(ConversionFolder());
    }
}

QString CFileBrowsDlg::ThumbFolder()
{
    const QString temp = AppServices::GetTempFolder();
    // The name is appended without a separator, so the temp folder's text has to end in one for
    // this to be a folder inside it. An empty result means there is no temp folder, and callers
    // must test for it before building paths.
    return temp.isEmpty() ? QString() : temp + QStringLiteral("QVX TEMP");
}

QString CFileBrowsDlg::ConversionFolder()
{
    const QString temp = AppServices::GetTempFolder();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("QVX TEMP2");
}

QString CFileBrowsDlg::ExportedSlidePath(int index)
{
    const QString folder = ThumbFolder();
    if (folder.isEmpty())
        return QString();
    // The index counts from 0 and the file names from 1: index 0 gives SLIDE001.JPG and index 11
    // gives SLIDE012.JPG.
    return QDir(folder).filePath(QStringLiteral("SLIDE%1.JPG").arg(index + 1, 3, 10, QLatin1Char('0')));
}

void CFileBrowsDlg::InitControls()
{
    if (m_bControlsReady)
        return;
    m_wndFilter = new QComboBox(this);
    const int lastFilter = MessageId::kFirstFileFilter + MessageId::kFirstFileFilterCount - 1;
    for (int id = MessageId::kFirstFileFilter; id <= lastFilter; ++id)
        m_wndFilter->addItem(StringTable::text(id));
    m_wndFilter->setCurrentIndex(0);
    // The signal activated comes from the user's choice alone, so setCurrentIndex above does not
    // start a refresh while the other controls are still missing.
    connect(m_wndFilter, &QComboBox::activated, this, &CFileBrowsDlg::OnFilterChanged);

    m_wndTree = new CFolderTreeCtrl(this);
    m_wndTree->isBusy = [this] { return IsBusy(); };
    connect(m_wndTree, &CFolderTreeCtrl::folderSelected, this, &CFileBrowsDlg::OnFolderSelected);

    m_wndSplitter = new QWidget(this);
    m_wndSplitter->setCursor(Qt::SizeVerCursor);
    m_wndSplitter->installEventFilter(this);
    m_splitLine = new QRubberBand(QRubberBand::Line, this);

    m_wndLabel = new QLabel(StringTable::text(MessageId::kFolderListLabel), this);

    m_model = new CFileListModel(m_iconCache.get(), this);
    // A depth rather than a flag, so that nested icon fetches keep IsBusy true until the outermost
    // one has ended. Each begin needs its matching end, or the bar would stay busy for good.
    m_model->iconFetchHook = [this](bool begin) { m_nIconDepth += begin ? 1 : -1; };
    m_wndList = new CFileListCtrl(m_model, this);
    connect(m_wndList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CFileBrowsDlg::OnListSelectionChanged);
    connect(m_wndList, &CFileListCtrl::rowDoubleClicked, this, &CFileBrowsDlg::OnListDoubleClick);
    connect(m_wndList, &CFileListCtrl::beginDrag, this, &CFileBrowsDlg::OnListBeginDrag);
    connect(m_wndList, &CFileListCtrl::contextMenuRequested, this, &CFileBrowsDlg::OnListContextMenu);

    m_wndPreview = new CPreviewPane(this);
    m_wndPreview->setFixedHeight(qMax(160, m_wndPreview->minimumSizeHint().height()));
    m_wndPreview->onPress = [this](const QPoint &p) { OnPreviewPress(p); };
    m_wndPreview->onDoubleClick = [this](const QPoint &p) { OnPreviewDoubleClick(p); };

    // Over the preview group, shown only while a presentation is previewed.
    m_wndSlides = new CSlideThumbList(this);
    m_wndSlides->hide();
    connect(m_wndSlides, &CSlideThumbList::slideDoubleClicked, this, &CFileBrowsDlg::OnSlideDoubleClick);

    m_previewTimer = new QTimer(this);
    m_previewTimer->setInterval(kPreviewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &CFileBrowsDlg::OnPreviewTimer);
    m_previewTimer->start();

    m_bPreviewPending = false;
    m_nPendingItem = -1;
    m_bListDragging = false;
    m_bInserting = false;
    // Set before the tree is filled and the controls are laid out, because RefreshFileList and
    // LayoutControls do nothing while it is false.
    m_bControlsReady = true;
    m_wndTree->FillFromDesktop();
    LayoutControls(width(), height());
}

void CFileBrowsDlg::LayoutControls(int cx, int cy)
{
    // Setting the geometry of a child can lead back here, and m_bInLayout stops that second pass.
    // A resize that arrives before InitControls is dropped too; InitControls makes the first
    // layout itself from the current size.
    if (!m_bControlsReady || m_bInLayout || cx <= 0 || cy <= 0)
        return;
    m_bInLayout = true;
    const int comboHeight = m_wndFilter->sizeHint().height();
    const Layout l =
        ComputeLayout(cx, cy, comboHeight, m_wndPreview->height(), m_wndPreview->TitleHeight());
    m_wndFilter->setGeometry(l.combo);
    m_wndTree->setGeometry(l.tree);
    m_wndSplitter->setGeometry(l.splitter);
    m_wndLabel->setGeometry(l.label);
    m_wndList->setGeometry(l.list);
    m_wndPreview->setGeometry(l.group);
    m_wndSlides->setGeometry(l.slides);
    // The slide list is a sibling lying over the preview group, not a child of it, so it has to be
    // raised to stay in front.
    m_wndSlides->raise();
    m_bInLayout = false;
}

void CFileBrowsDlg::MoveSplitter(int y)
{
    const QRect tree = m_wndTree->geometry();
    const QRect list = m_wndList->geometry();
    // The bounds leave the tree at least 36 pixels (40 less the gap of 4) and the list at least 13
    // (40 less the 28 from splitter to list, plus the bottom row itself). The offsets repeat those
    // of ComputeLayout, so the gaps stay the same. The split lasts until the next resize, when
    // LayoutControls returns to 60 and 40 percent.
    y = qBound(tree.top() + kSplitterMargin, y, list.bottom() - kSplitterMargin);
    m_wndTree->setGeometry(QRect(tree.left(), tree.top(), tree.width(), y - 4 - tree.top()));
    m_wndSplitter->setGeometry(QRect(tree.left(), y, tree.width(), 4));
    m_wndLabel->setGeometry(QRect(tree.left(), y + 8, tree.width(), 16));
    // QRect::bottom() is top + height - 1, hence the + 1 that keeps the list's lower edge where it
    // was.
    m_wndList->setGeometry(QRect(list.left(), y + 28, list.width(), list.bottom() + 1 - (y + 28)));
}

bool CFileBrowsDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_wndSplitter
               && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                   || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The event's position is relative to the splitter, while the line and the controls are
        // placed in the bar's own coordinates. The splitter itself stays put during the drag, so
        // the mapping holds from press to release.
        const int y = m_wndSplitter->mapToParent(mouse->position().toPoint()).y();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton && !IsBusy()) {
                m_bSplitting = true;
                m_splitLine->setGeometry(m_wndSplitter->x(), y, m_wndSplitter->width(), 2);
                m_splitLine->show();
            }
            return true;
        case QEvent::MouseMove:
            if (m_bSplitting) {
                const int bounded = qBound(m_wndTree->y() + kSplitterMargin, y,
                                           m_wndList->geometry().bottom() - kSplitterMargin);
                m_splitLine->move(m_wndSplitter->x(), bounded);
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (m_bSplitting) {
                m_bSplitting = false;
                m_splitLine->hide();
                // The unbounded y is passed on because MoveSplitter applies the same limits
                // itself.
                MoveSplitter(y);
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CFileBrowsDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutControls(width(), height());
}

bool CFileBrowsDlg::IsBusy() const
{
    return m_bBusy || m_nIconDepth > 0;
}

void CFileBrowsDlg::SetListStyle(int style)
{
    if (style < 0 || style > 3 || !m_wndList)
        return;
    // m_nListStyle is recorded even when the list already has the style, so the menu's check mark
    // agrees with the list.
    if (m_wndList->style() != style)
        m_wndList->setStyle(style);
    m_nListStyle = style;
}

void CFileBrowsDlg::Refresh()
{
    if (!m_bControlsReady)
        return;
    m_bBusy = true;
    m_wndTree->Refresh();
    // Cleared before the list is refilled, since RefreshFileList sets and clears the flag itself.
    // It is a plain bool and not a count: after RefreshFileList it is false, whoever had set it.
    m_bBusy = false;
    RefreshFileList();
}

void CFileBrowsDlg::OnFolderSelected()
{
    ClearPreview();
    RefreshFileList();
}

void CFileBrowsDlg::RefreshFileList()
{
    if (!m_bControlsReady || !m_wndTree->currentItem())
        return;
    // The noted row number belongs to the old listing and could mean another file after the
    // refill, so a waiting preview is dropped. The stored rows of a selection walk are cleared
    // below for the same reason.
    m_bPreviewPending = false;
    m_bBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString folder = m_wndTree->SelectedPath();
    const bool volume = m_wndTree->SelectedIsVolume();
    m_selectionIter.clear();
    if (folder.isEmpty())
        m_model->DeleteAllRows();
    else
        while (EnumFolderItems(folder, volume) == -2) {
        }
    m_bBusy = false;
    QApplication::restoreOverrideCursor();
}

int CFileBrowsDlg::EnumFolderItems(const QString &folder, bool volume)
{
    if (m_model->Fill(folder, m_nTypeFilter))
        return 0;
    // A volume names itself where the message has its drive letter.
    const int id = volume ? MessageId::kDriveNotReady : MessageId::kFolderInfoFailed;
    QString text = StringTable::text(id);
    if (volume)
        text.replace(QStringLiteral("%c:\\"), folder);
    const auto answer = AppServices::Ask(text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Critical,
                                         QMessageBox::NoButton, id);
    return answer == QMessageBox::Retry ? -2 : 0;
}

bool CFileBrowsDlg::isFileRow(int row) const
{
    const CListCtrlExtraInfo *info = m_model ? m_model->Row(row) : nullptr;
    return info && info->GetKind() == CListCtrlExtraInfo::File;
}

QString CFileBrowsDlg::GetRowPath(int row) const
{
    return m_model ? m_model->GetRowPath(row) : QString();
}

QString CFileBrowsDlg::GetSelectedPath() const
{
    const QList<int> rows = m_wndList ? m_wndList->selectedRows() : QList<int>();
    return rows.isEmpty() ? QString() : GetRowPath(rows.first());
}

QString CFileBrowsDlg::GetFirstSelectedPath()
{
    // The walk runs over a copy of the rows taken now, kept in members shared by all callers. One
    // walk must therefore finish before another starts, and a refill in between ends it early.
    // Callers stop at the first empty path.
    m_selectionIter = m_wndList ? m_wndList->selectedRows() : QList<int>();
    m_nSelectionPos = 0;
    return GetNextSelectedPath();
}

QString CFileBrowsDlg::GetNextSelectedPath()
{
    if (m_nSelectionPos >= m_selectionIter.size())
        return QString();
    return GetRowPath(m_selectionIter.at(m_nSelectionPos++));
}

int CFileBrowsDlg::GetFileType(const QString &path)
{
    return CMediaFileTypes::GetFileType(path);
}

int CFileBrowsDlg::GetExtensionIndex(const QString &path)
{
    return CMediaFileTypes::GetExtensionIndex(path);
}

QString CFileBrowsDlg::GetTypeText(const QString &path)
{
    return CMediaFileTypes::GetTypeText(path);
}

void CFileBrowsDlg::OnListSelectionChanged()
{
    const QList<int> rows = m_wndList->selectedRows();
    if (rows.size() == 1) {
        m_nPendingItem = rows.first();
        m_bInserting = false;
    } else {
        // This has to be set before the deselection below, which emits selectionChanged and so
        // enters this method again. With a folder and one file selected, the inner call finds one
        // row left and notes the file; setting -1 afterwards would lose it.
        m_nPendingItem = -1;
        if (rows.size() > 1) {
            // Several rows are only ever files: folders and volumes drop out of the selection.
            QItemSelection drop;
            for (int row : rows) {
                if (!isFileRow(row))
                    drop.select(m_model->index(row, 0), m_model->index(row, CFileListModel::ColumnCount - 1));
            }
            if (!drop.isEmpty())
                m_wndList->selectionModel()->select(drop, QItemSelectionModel::Deselect);
        }
    }
    // Every change restarts the wait, so moving quickly through the list with the arrow keys does
    // not load each file on the way.
    m_dwLastChangeTick = Clock::instance()->nowMs();
    m_bPreviewPending = true;
}

void CFileBrowsDlg::OnPreviewTimer()
{
    // These returns leave the request pending, so a preview held up by other work or a drag is
    // tried again on a later tick.
    if (!m_bPreviewPending || IsBusy() || m_bListDragging)
        return;
    // The timer repeats at this same delay, so the first tick after a change normally comes too
    // early and the second one shows the preview, between one and two delays after the change.
    if (Clock::instance()->nowMs() - m_dwLastChangeTick <= kPreviewDelayMs)
        return;
    // The request is used up even while an insertion runs: that preview is dropped, not postponed.
    m_bPreviewPending = false;
    if (!m_bInserting)
        ShowPreviewOf(m_nPendingItem);
}

void CFileBrowsDlg::ShowPreviewOf(int row)
{
    if (!m_bControlsReady || IsBusy())
        return;
    // Must come before the path is set below, since ClearPreview empties m_strPreviewPath. For row
    // -1, a folder or a volume, clearing is all that happens.
    ClearPreview();
    if (row != -1 && isFileRow(row)) {
        // Loading may take long (a presentation's slides are made by the office, which holds
        // this thread) or end in an error box: what was shown before leaves the screen first.
        if (m_wndPreview->isVisible())
            repaint(m_wndPreview->geometry());
        m_strPreviewPath = GetRowPath(row);
        LoadPreview();
    }
}

void CFileBrowsDlg::ClearPreview()
{
    m_strPreviewPath.clear();
    if (m_wndSlides)
        m_wndSlides->hide();
    if (m_wndPreview)
        m_wndPreview->ClearPreview();
}

void CFileBrowsDlg::LeavePreviewFor(const QString &path)
{
    // A file taken before its preview came (within the list's settling time) would otherwise
    // stand beside the previous file's picture or slides for the whole import.
    if (path.isEmpty() || path == m_strPreviewPath)
        return;
    // With neither a picture nor slides on show there is nothing stale to remove, and the repaint
    // is saved.
    if (PreviewKind() == CPreviewPane::Nothing && !(m_wndSlides && m_wndSlides->isVisible()))
        return;
    ClearPreview();
    // repaint() draws at once, whereas update() would wait for the event loop, which may not run
    // again until the work that follows is over.
    if (m_wndPreview && m_wndPreview->isVisible())
        repaint(m_wndPreview->geometry());
}

int CFileBrowsDlg::PreviewKind() const
{
    return m_wndPreview ? m_wndPreview->kind() : 0;
}

QRect CFileBrowsDlg::PreviewRect() const
{
    return m_wndPreview ? m_wndPreview->PreviewRect() : QRect();
}

void CFileBrowsDlg::LoadPreview()
{
    if (m_strPreviewPath.isEmpty())
        return;
    switch (GetFileType(m_strPreviewPath)) {
    case CMediaFileTypes::Presentation: {
        if (m_bListDragging)
            return;
        m_previewBitmap.Free();
        m_wndSlides->hide();
        // Slides are previewed through the capture; without it a presentation shows nothing.
        if (!m_capture || !m_capture->CanConvertPresentation(m_strPreviewPath))
            return;
        // Has to come before the export: after a presentation of 12 slides, one of 5 would
        // otherwise still be listed with slides 6 to 12 of the first.
        ClearThumbnailFolder();
        if (m_capture->ExportThumbnails(m_strPreviewPath, ThumbFolder()) == 1) {
            // Without its path the failed presentation can no longer be dragged from the preview
            // or asked for single slides.
            m_strPreviewPath.clear();
            return;
        }
        m_wndPreview->ShowSlidesFrame();
        FillSlideList();
        emit slideThumbnailsReady(ThumbFolder());
        return;
    }
    case CMediaFileTypes::Mpeg:
        // A movie is shown by its sign; the file itself is not opened.
        m_previewBitmap.Free();
        m_wndSlides->hide();
        m_wndPreview->ShowMovie();
        return;
    default: {
        m_previewBitmap.Free();
        CKitFileInfo info;
        const int result = m_previewBitmap.Load(m_strPreviewPath, 0, KitOrderBgr, &info,
                                                CPreviewPane::kPictureBox);
        if (result == KitSuccess) {
            m_wndSlides->hide();
            m_wndPreview->ShowPicture(m_previewBitmap.GetHandle()->image, QSize(info.width, info.height));
        } else {
            AppServices::CheckImageResult(result);
        }
        return;
    }
    }
}

void CFileBrowsDlg::ClearThumbnailFolder()
{
    const QString folder = ThumbFolder();
    // An empty path makes QDir mean the current directory, whose files the loop below would
    // delete.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (!entry.fileName().startsWith(u'.'))
            QFile::remove(entry.filePath());
    }
}

int CFileBrowsDlg::FillSlideList()
{
    m_wndSlides->ClearItems();
    const QString folder = ThumbFolder();
    QStringList names;
    // Tested for the same reason as in ClearThumbnailFolder: an empty path would list the current
    // directory.
    if (!folder.isEmpty()) {
        names = QDir(folder).entryList({QStringLiteral("*.jps")}, QDir::Files | QDir::Hidden,
                                       QDir::Name | QDir::IgnoreCase);
    }
    // Item i must be slide i + 1: the names carry the slide number with leading zeros.
    for (const QString &name : names) {
        CKitBitmap picture;
        QImage image;
        CKitFileInfo info;
        if (picture.Load(QDir(folder).filePath(name), 0, KitOrderBgr, &info) == KitSuccess)
            image = picture.GetHandle()->image;
        // A picture that cannot be loaded is still added, with a null image. Skipping it would
        // shift the later items, and a double click would then export the wrong slide.
        m_wndSlides->AddSlide(name, image);
    }
    m_wndSlides->show();
    m_wndSlides->raise();
    return int(names.size());
}

void CFileBrowsDlg::OnSlideDoubleClick(int index)
{
    if (index < 0 || IsBusy())
        return;
    CellInsertTarget *target = activeTarget ? activeTarget() : nullptr;
    if (!target || !m_capture || m_strPreviewPath.isEmpty())
        return;
    // While this is set, OnPreviewTimer drops a preview that falls due, should the export or the
    // insertion let events through.
    m_bInserting = true;
    const int exported = m_capture->ExportOneSlide(m_strPreviewPath, ThumbFolder(), index,
                                                   target->GetJpegGrade(), target->GetAspect());
    // An export that failed has been reported; the insertion then reports the missing picture.
    if (exported != 1)
        target->InsertFileAsCell(-1, ExportedSlidePath(index), true);
    m_bInserting = false;
}

void CFileBrowsDlg::OnListDoubleClick(int row)
{
    const CListCtrlExtraInfo *info = m_model->Row(row);
    if (!info)
        return;
    m_bInserting = true;
    if (info->GetKind() != CListCtrlExtraInfo::File) {
        // Copied because `info` belongs to the model: selecting the child may make the tree report
        // its folder, and OnFolderSelected then refills the model and invalidates the row.
        const QString name = info->m_strText;
        m_strPreviewPath.clear();
        m_wndTree->SelectChildByName(name);
        ClearPreview();
        m_bInserting = false;
        RefreshFileList();
        return;
    }
    const QString path = info->GetPath();
    if (CellInsertTarget *target = activeTarget ? activeTarget() : nullptr) {
        if (target->CanInsertCell()) {
            // Called once it is known that the list has room, so a full list leaves the current
            // preview on screen.
            LeavePreviewFor(path);
            target->InsertFileAsCell(-1, path, true);
        } else {
            AppServices::WarningBoxId(MessageId::kFullList);
        }
    }
    m_bInserting = false;
}

void CFileBrowsDlg::OnPreviewDoubleClick(const QPoint &point)
{
    if (IsBusy())
        return;
    const int kind = PreviewKind();
    // Slides are left out because the slide list handles its own double clicks and inserts single
    // slides instead of the whole file.
    if ((kind != CPreviewPane::Picture && kind != CPreviewPane::Movie) || m_strPreviewPath.isEmpty()
        || !PreviewRect().contains(point))
        return;
    CellInsertTarget *target = activeTarget ? activeTarget() : nullptr;
    if (!target)
        return;
    m_bInserting = true;
    // The list refuses a 1000th cell by itself.
    target->InsertFileAsCell(-1, m_strPreviewPath, true);
    m_bInserting = false;
}

void CFileBrowsDlg::OnPreviewPress(const QPoint &point)
{
    if (IsBusy())
        return;
    if (PreviewRect().contains(point) && !m_strPreviewPath.isEmpty()
        && PreviewKind() != CPreviewPane::Nothing)
        runDrag({m_strPreviewPath});
}

QMimeData *CFileBrowsDlg::CreateDragData(const QStringList &paths)
{
    return DragItems::MakeBrowserFilesMimeData(paths);
}

void CFileBrowsDlg::runDrag(const QStringList &paths)
{
    QMimeData *data = CreateDragData(paths);
    if (!data) {
        // A name that the drag cannot carry whole (a line break in it, say): said, not lost.
        QString refused = paths.isEmpty() ? QString() : paths.first();
        for (const QString &path : paths) {
            if (DragItems::MakeFileListPayload({path}).isEmpty()) {
                refused = path;
                break;
            }
        }
        QString text = StringTable::text(MessageId::kCannotDragName);
        text.replace(QLatin1String("%s"), refused);
        AppServices::Ask(text, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         MessageId::kCannotDragName);
        return;
    }
    // QDrag takes ownership of the data. A dragRunner set in place of exec must leave the drag
    // alive, because it is released below in either case.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (dragRunner)
        dragRunner(drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    drag->deleteLater();
}

void CFileBrowsDlg::OnListBeginDrag(int row)
{
    if (!isFileRow(row))
        return;
    // The drag carries the files selected now: the list may be relisted (its folder changed
    // on disk, the tree settled on a folder) before the drop, which must not lose them.
    QStringList paths;
    for (QString next = GetFirstSelectedPath(); !next.isEmpty(); next = GetNextSelectedPath()) {
        // Stops at the limit because MakeFileListPayload refuses a longer list outright: of 1200
        // selected files the first 999 are dragged instead of none.
        if (paths.size() == DragItems::kMaxFiles)
            break;
        paths << next;
    }
    if (paths.isEmpty())
        return;
    // The preview waits while the drag runs, so a presentation is not converted meanwhile.
    m_bListDragging = true;
    LeavePreviewFor(paths.first());
    runDrag(paths);
    m_bListDragging = false;
}

void CFileBrowsDlg::OnListContextMenu(const QPoint &globalPos, int row)
{
    if (!isFileRow(row))
        return;
    QMenu menu(m_wndList);
    QAction *copy = menu.addAction(StringTable::text(MessageId::kCopyItem));
    connect(copy, &QAction::triggered, this, &CFileBrowsDlg::OnListCopy);
    menu.exec(globalPos);
}

void CFileBrowsDlg::OnListCopy()
{
    const int mark = m_wndList->selectionMark();
    if (mark < 0 || !isFileRow(mark))
        return;
    const QString path = GetSelectedPath();
    if (path.isEmpty())
        return;
    // Other programs get the plain path in the private format; the program pastes from the
    // edit clipboard below.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(DragItems::MakeMimeData(DragItems::MakeGlobalText(path)));

    CScenarioHeader header;
    header.m_strScenarioFolder.clear();
    // The records below hold bare file names, so this one folder, taken from the first file, has
    // to be right for all of them.
    header.m_strDataFolder = CScenarioUtil::GetFolder(path);
    QList<CCellRecord> records;
    bool tooMany = false;
    for (QString next = GetFirstSelectedPath(); !next.isEmpty(); next = GetNextSelectedPath()) {
        // Tested before adding, so exactly kMaxCells files pass without a warning and one more
        // sets the flag. The records gathered so far are still handed over, and the warning
        // follows once the copy has been made.
        if (records.size() == kMaxCells) {
            tooMany = true;
            break;
        }
        CCellRecord record;
        record.m_strFile = CScenarioUtil::GetFileName(next);
        record.m_strThumb = record.m_strFile;
        record.m_strShown = QStringLiteral("1");
        record.m_strMode = QStringLiteral("AUTO");
        record.m_strTime = QStringLiteral("0030");
        record.SplitAnimation(QStringLiteral("NONE_NONE"));
        records << record;
    }
    if (editClipboardSink)
        editClipboardSink(header, records);
    if (tooMany)
        AppServices::WarningBoxId(MessageId::kTooManyToCopy);
}

void CFileBrowsDlg::OnFilterChanged(int index)
{
    if (index < 0)
        return;
    // The combo's index is used as the filter number itself, so the filter texts must stay in the
    // order that the model's Fill expects.
    m_nTypeFilter = index;
    ClearPreview();
    RefreshFileList();
}

bool CFileBrowsDlg::onCommand(int id)
{
    switch (id) {
    case CommandId::ViewLargeIcons:
        SetListStyle(0);
        return true;
    case CommandId::ViewDetails:
        SetListStyle(1);
        return true;
    case CommandId::ViewSmallIcons:
        SetListStyle(2);
        return true;
    case CommandId::ViewList:
        SetListStyle(3);
        return true;
    case CommandId::ViewRefresh:
        Refresh();
        return true;
    default:
        return false;
    }
}

bool CFileBrowsDlg::onUpdateCommand(int id, CommandState &state)
{
    switch (id) {
    case CommandId::ViewLargeIcons:
    case CommandId::ViewDetails:
    case CommandId::ViewSmallIcons:
    case CommandId::ViewList: {
        // These numbers must match the ones onCommand passes to SetListStyle; otherwise the menu
        // would check a style other than the one in use.
        static const QHash<int, int> styles = {{CommandId::ViewLargeIcons, 0},
                                               {CommandId::ViewDetails, 1},
                                               {CommandId::ViewSmallIcons, 2},
                                               {CommandId::ViewList, 3}};
        state.enabled = true;
        state.checked = m_nListStyle == styles.value(id);
        return true;
    }
    case CommandId::ViewRefresh:
        state.enabled = true;
        return true;
    default:
        return false;
    }
}
