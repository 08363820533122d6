#include "qvx2view.h"

#include "animationscenario.h"
#include "appservices.h"
#include "cellrowdelegate.h"
#include "childframe.h"
#include "commandids.h"
#include "deliverycommands.h"
#include "folderindex.h"
#include "folderpurge.h"
#include "kitbitmap.h"
#include "mediakind.h"
#include "messageids.h"
#include "previewplaylist.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "scenariopreviewdlg.h"
#include "scenariofile.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "viewtransfersource.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {


constexpr int kNumberWidth = 48;
constexpr int kFileWidth = 2400;

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CQVX2View::CQVX2View(CQVX2Doc *document, QWidget *parent)
    : CListViewEx(parent)
    , m_document(document)
    , m_model(document ? document->Cells() : new CCellListModel(this))
    , m_delegate(new CCellRowDelegate(this))
    , m_loader(new CThumbnailLoader(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    SetShowSelectionAlways(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(20);
    connect(m_loader, &CThumbnailLoader::ThumbnailReady, this, &CQVX2View::applyThumbnail);
    connect(m_loader, &CThumbnailLoader::Finished, this, &CQVX2View::thumbnailsLoaded);
}

CQVX2View::~CQVX2View()
{
    m_loader->disconnect(this);
    m_loader->Cancel();
}

// ---------------------------------------------------------------------------------------
// Opening

void CQVX2View::OnInitialUpdate()
{
    m_model->ResetImageSlots();
    AppServices::ResetDataLossCount();
    if (!m_document || m_document->GetPathName().isEmpty())
        return;
    if (m_document->m_bFromPresentation)
        return; // filled by the conversion of the presentation
    SetThumbnailSize(m_document->m_header.m_nAspect);
    const int dropped = LoadCells();
    m_document->CheckBackgroundMusic();
    m_document->SetModifiedFlag(dropped != 0);
    BackupAnimationFiles(dataFolder());
}

void CQVX2View::SetThumbnailSize(int aspect)
{
    if (m_sizeThumb.width() != 0)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<CChildFrame *>(w)) {
            frame->OnUpdateFrameTitle();
            break;
        }
    }
    m_sizeThumb = AspectSize(g_sizeListIcon, aspect);
    SetupColumns();
    RefreshLayout();
}

void CQVX2View::SetupColumns()
{
    setColumnWidth(CCellListModel::ColNumber, kNumberWidth);
    setColumnWidth(CCellListModel::ColThumbnail, 12 + m_sizeThumb.width());
    setColumnWidth(CCellListModel::ColFile, kFileWidth);
    for (int column = CCellListModel::ColThumbName; column < CCellListModel::ColumnCount; ++column)
        setColumnHidden(column, true);
    const int rowHeight = m_sizeThumb.height() + 4;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

int CQVX2View::GetJpegGrade() const
{
    return m_document ? m_document->m_header.m_nJpegGrade : 4;
}

int CQVX2View::GetAspect() const
{
    return m_document ? m_document->m_header.m_nAspect : 99;
}

CCellImporter CQVX2View::importer() const
{
    return CCellImporter(GetAspect(), m_document ? m_document->m_header.m_nBgColor : 0, GetJpegGrade());
}

QSize CQVX2View::iconSize() const
{
    // A view whose size is not set yet (no aspect chosen) still makes pictures of the
    // scenario's aspect.
    return m_sizeThumb.isEmpty() ? AspectSize(g_sizeListIcon, GetAspect()) : m_sizeThumb;
}

QString CQVX2View::dataFolder() const
{
    if (!m_document)
        return QString();
    const CScenarioHeader &header = m_document->m_header;
    return header.m_strDataFolder.isEmpty() ? header.BuildDataFolderPath() : header.m_strDataFolder;
}

QString CQVX2View::mediaPath(const QString &name) const
{
    if (m_pFolderIndex && m_pFolderIndex->Folder() == dataFolder())
        return m_pFolderIndex->Find(name);
    return CScenarioUtil::FindInFolder(dataFolder(), name);
}

int CQVX2View::LoadCells()
{
    if (!m_document || m_document->m_listDataLines.isEmpty())
        return 0;
    QStringList &lines = m_document->m_listDataLines;
    AppServices::instance().m_nErrorCount = 0;
    ++m_nBatchDepth;
    m_pFolderIndex = std::make_unique<CFolderIndex>(dataFolder());
    int rowCounter = 0;
    int dropped = 0;
    while (!lines.isEmpty()) {
        const QString line = lines.takeFirst();
        if (CScenarioFile::IsEndRow(line))
            break;
        const CCellRecord record = CScenarioFile::ParseRow(line);
        const bool animation = MediaKindOf(record.m_strFile) == MediaKind::Animation;
        const int row = animation ? InsertAnimationRow(rowCounter, record.m_strFile, 0)
                                  : InsertCellFromRecord(rowCounter, record);
        if (row < 0) {
            dropped = 1;
            continue;
        }
        if (animation)
            m_model->SetText(row, CCellListModel::ColShown, record.m_strShown);
        ++rowCounter;
    }
    --m_nBatchDepth;
    m_pFolderIndex.reset();
    RefreshLayout();
    startThumbnails();
    return dropped;
}

int CQVX2View::InsertCellFromRecord(int row, const CCellRecord &record)
{
    if (m_document)
        m_document->SetModifiedFlag(true);
    // The name comes from a file: anything but a plain name would point out of the folder.
    const QString path = mediaPath(record.m_strFile);
    if (!isFile(path)) {
        AppServices::ReportDataLossOnce(MessageId::kDataLoss);
        return -1;
    }
    ThumbnailJob job;
    QImage image;
    if (MediaKindOf(record.m_strFile) == MediaKind::Movie) {
        image = CCellImporter::MovieListBitmap(GetAspect());
    } else {
        const QString thumbName = CCellImporter::SmallCopyName(record.m_strFile);
        const QString thumbPath = mediaPath(thumbName);
        job.thumbnail = isFile(thumbPath) ? thumbPath : QString();
        job.picture = path;
        job.thumbTarget = job.thumbnail.isEmpty() ? QDir(dataFolder()).filePath(thumbName) : thumbPath;
    }
    const int slot = m_model->AddThumbnailImage(image);
    row = m_model->InsertRow(row, record, slot);
    m_model->SetImageSlotRow(slot, row);
    if (!job.picture.isEmpty()) {
        job.key = m_model->KeyOf(row);
        job.slot = slot;
        if (slot >= 0)
            m_pendingJobs.append(job);
    }
    if (m_nBatchDepth == 0)
        startThumbnails();
    return row;
}

int CQVX2View::InsertAnimationRow(int row, const QString &text, int modified)
{
    const QString base = CScenarioUtil::GetField(text, u'=', 1);
    const QString rvxName = CScenarioUtil::AddRvxExt(base);
    const QString stem = rvxName.chopped(4);
    const QString rvxPath = CScenarioUtil::IsPlainName(stem) ? mediaPath(rvxName) : QString();
    const QString thumbPath = rvxPath.isEmpty() ? QString() : mediaPath(stem + QStringLiteral(".JPS"));
    if (!isFile(rvxPath) || !isFile(thumbPath)) {
        AppServices::ReportDataLossOnce(MessageId::kDataLoss);
        return -1;
    }
    if (modified && m_document)
        m_document->SetModifiedFlag(true);
    CCellRecord record;
    record.m_strFile = text;
    const int slot = m_model->AddThumbnailImage(QImage());
    row = m_model->InsertRow(row, record, slot);
    m_model->SetImageSlotRow(slot, row);
    if (slot >= 0) {
        ThumbnailJob job;
        job.key = m_model->KeyOf(row);
        job.slot = slot;
        job.thumbnail = thumbPath;
        m_pendingJobs.append(job);
    }
    if (m_nBatchDepth == 0)
        startThumbnails();
    return row;
}

void CQVX2View::startThumbnails()
{
    if (m_pendingJobs.isEmpty())
        return;
    const QList<ThumbnailJob> jobs = std::exchange(m_pendingJobs, {});
    const QSize size = iconSize();
    m_loader->Start(importer(), size, jobs);
}

void CQVX2View::applyThumbnail(const ThumbnailResult &result)
{
    if (!result.madeFile.isEmpty() && !result.replaced && m_document)
        m_document->AddCreatedFile(result.madeFile, 0);
    const int row = m_model->RowOfKey(result.key);
    if (row < 0 || m_model->ImageOf(row) != result.slot)
        return; // the row went while its picture was being made
    if (result.icon.isNull()) {
        // The cell keeps its place without a picture: dropping it would lose it on save.
        AppServices::CheckImageResult(result.imageResult == KitSuccess ? KitErrFailure : result.imageResult);
        return;
    }
    m_model->SetImage(result.slot, result.icon);
}

bool CQVX2View::ThumbnailsPending() const
{
    return m_loader->IsRunning() || !m_pendingJobs.isEmpty();
}

void CQVX2View::WaitForThumbnails()
{
    startThumbnails();
    while (m_loader->IsRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// Importing

int CQVX2View::InsertFileAsCell(int row, const QString &path, bool undoable)
{
    if (!m_document || !CanInsertCell())
        return -1;
    const QString folder = dataFolder();
    // Media go into the scenario's data folder and nowhere else: a scenario whose folder is
    // not set up (or has gone) takes nothing.
    if (m_document->m_header.m_strName.isEmpty() || !QFileInfo(folder).isDir()) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    int result = -1;
    switch (ClassifyCellFile(path)) {
    case CCellImporter::KindPicture:
    case CCellImporter::KindJpeg:
        result = ImportImageCell(row, folder, path);
        break;
    case CCellImporter::KindMovie:
        result = ImportMovieCell(row, folder, path);
        break;
    default:
        // Animation cells and presentations come in through the presentation import.
        return -1;
    }
    if (undoable && result != -1)
        m_document->m_nEditKind = 3;
    return result;
}

int CQVX2View::ImportImageCell(int row, const QString &folder, const QString &path)
{
    AppServices::instance().m_nErrorCount = 0;
    const QString number = MakeUniqueMediaName(CScenarioHeader::GetMediaPrefix(), folder, QStringLiteral(".JPG"));
    if (number.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return -1;
    }
    const QString pictureName = CScenarioHeader::GetMediaPrefix() + number + QStringLiteral(".JPG");
    const QString thumbName = CCellImporter::SmallCopyName(pictureName);
    const QString picturePath = QDir(folder).filePath(pictureName);
    const QString thumbPath = QDir(folder).filePath(thumbName);
    QImage icon;
    const CCellImporter::PictureResult made =
        importer().MakePictureFiles(path, FindSmallCopy(path), picturePath, thumbPath, iconSize(), &icon);
    if (made == CCellImporter::PictureOutputFailed) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    m_document->SetModifiedFlag(true);
    if (made == CCellImporter::PictureThumbnailFailed) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    m_document->AddCreatedFile(picturePath, 0);
    m_document->AddCreatedFile(thumbPath, 0);
    if (row < 0 || row > m_model->rowCount())
        row = m_model->rowCount();
    m_document->m_nEditCount = 1;
    m_document->m_nEditPos = row;
    if (icon.isNull()) {
        AppServices::CheckImageResult(KitErrFailure);
        return -1;
    }
    CCellRecord record;
    record.SetFile(pictureName);
    record.JoinAnimation();
    row = insertRowWithImage(row, record, icon);
    scrollToRow(row);
    return row;
}

int CQVX2View::ImportMovieCell(int row, const QString &folder, const QString &path)
{
    // Copying a file in under a movie name only because of its extension would give the
    // projector something it cannot play.
    if (!CCellImporter::LooksLikeMovie(path)) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    const QString number = MakeUniqueMediaName(CScenarioHeader::GetMediaPrefix(), folder, QStringLiteral(".MPG"));
    if (number.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return -1;
    }
    const QString movieName = CScenarioHeader::GetMediaPrefix() + number + QStringLiteral(".MPG");
    const QString moviePath = QDir(folder).filePath(movieName);
    m_document->SetModifiedFlag(true);
    if (CScenarioUtil::CopyFile(moviePath, path) != 0) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    m_document->AddCreatedFile(moviePath, 0);
    if (row < 0 || row > m_model->rowCount())
        row = m_model->rowCount();
    m_document->m_nEditPos = row;
    m_document->m_nEditCount = 1;
    CCellRecord record;
    record.SetFile(movieName);
    record.JoinAnimation();
    row = insertRowWithImage(row, record, CCellImporter::MovieListBitmap(GetAspect()));
    scrollToRow(row);
    return row;
}

int CQVX2View::ReinsertCellFromRecord(int row, const QString &file)
{
    if (m_document)
        m_document->SetModifiedFlag(true);
    QImage image;
    if (ClassifyCellFile(file) == CCellImporter::KindMovie) {
        image = CCellImporter::MovieListBitmap(GetAspect());
    } else {
        const QString picture = mediaPath(file);
        const QString small = FindSmallCopy(picture);
        image = MakeThumbnailBitmap(small.isEmpty() ? picture : small);
    }
    CCellRecord record;
    record.SetFile(file);
    record.JoinAnimation();
    return insertRowWithImage(row, record, image);
}

int CQVX2View::insertRowWithImage(int row, const CCellRecord &fields, const QImage &image)
{
    const int slot = image.isNull() ? -1 : m_model->AddThumbnailImage(image);
    row = m_model->InsertRow(row, fields, slot);
    m_model->SetImageSlotRow(slot, row);
    return row;
}

QImage CQVX2View::MakeThumbnailBitmap(const QString &path, const QSize &size) const
{
    QSize target = size;
    if (target.width() == 0 || target.height() == 0)
        target = iconSize();
    int result = 0;
    const QImage image = importer().MakeListIcon(path, target, &result);
    if (image.isNull())
        AppServices::CheckImageResult(result == KitSuccess ? KitErrFailure : result);
    return image;
}

QString CQVX2View::FindSmallCopy(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString small = CScenarioUtil::FindInFolder(info.path(), CCellImporter::SmallCopyName(info.fileName()));
    return small != path && isFile(small) ? small : QString();
}

void CQVX2View::scrollToRow(int row)
{
    if (row >= 0)
        scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

// ---------------------------------------------------------------------------------------
// Rows and records

void CQVX2View::ReadCellRecord(CCellRecord &record, int row) const
{
    const CCellRecord fields = m_model->Fields(row);
    if (!IsAnimationCell(fields.m_strFile)) {
        record.m_strFile = fields.m_strFile;
        record.m_strThumb = fields.m_strThumb;
        record.m_strShown = fields.m_strShown;
        record.m_strMode = fields.m_strMode;
        record.m_strTime = fields.m_strTime;
        record.SplitAnimation(fields.m_strCode);
        record.JoinAnimation();
        return;
    }
    const QString base = CScenarioUtil::GetField(fields.m_strFile, u'=', 1);
    if (CScenarioUtil::IsPlainName(base)) {
        const std::unique_ptr<CShapeRecord> shape = CAnimationScenario::ReadFirstShapeLine(
            CAnimationScenario::RvxPathOf(QDir(dataFolder()).filePath(base)));
        if (shape) {
            record.m_strFile = fields.m_strFile;
            record.m_strThumb = shape->GetThumbnailName();
            record.m_strMode = shape->m_cell.m_strMode;
            record.m_strTime = shape->m_cell.m_strTime;
            record.SplitAnimation(shape->GetAnimationCode());
            record.JoinAnimation();
        }
    }
    record.m_strFile = fields.m_strFile;
    record.m_strShown = fields.m_strShown;
}

void CQVX2View::WriteCellRecord(CCellRecord &record, int row)
{
    CCellRecord fields = m_model->Fields(row);
    fields.m_strFile = record.m_strFile;
    fields.m_strThumb = record.m_strThumb;
    fields.m_strShown = record.m_strShown.isEmpty() ? QStringLiteral("1") : record.m_strShown;
    fields.m_strMode = record.m_strMode;
    fields.m_strTime = record.m_strTime;
    record.JoinAnimation();
    fields.m_strCode = record.m_strCode;
    m_model->SetFields(row, fields);
}

int CQVX2View::DeleteRowAt(int row)
{
    m_model->FreeImageSlot(row);
    m_model->RemoveRowAt(row);
    const int count = m_model->rowCount();
    return row < count - 1 ? qMax(row - 1, 0) : row;
}

bool CQVX2View::GetRowItemState(CQVX2Doc::RowSnapshot &state, int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const QModelIndex current = currentIndex();
    state.nImage = m_model->ImageOf(row);
    state.nState = (selectionModel()->isRowSelected(row, QModelIndex()) ? kStateSelected : 0)
                   | (current.isValid() && current.row() == row ? kStateFocused : 0);
    return true;
}

void CQVX2View::SetAllRowsState(int state, int mask)
{
    if (m_model->rowCount() == 0)
        return;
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
    const int count = m_model->rowCount();
    if (!m_document || count == 0)
        return;
    m_document->m_rowSnapshot.resize(count);
    m_document->m_cellsUndo.resize(count);
    for (int i = 0; i < count; ++i) {
        if (!GetRowItemState(m_document->m_rowSnapshot[i], i))
            continue;
        ReadCellRecord(m_document->m_cellsUndo[i], i);
        m_document->m_cellsUndo[i].m_bChanged = 0;
    }
    m_document->m_nEditKind = 7;
}

void CQVX2View::RestoreRowSnapshot()
{
    if (!m_document)
        return;
    const int count = qMin<int>(m_model->rowCount(), m_document->m_rowSnapshot.size());
    for (int b = 0; b < count && b < m_document->m_cellsUndo.size(); ++b) {
        const CQVX2Doc::RowSnapshot &snap = m_document->m_rowSnapshot.at(b);
        m_model->SetImageOf(b, snap.nImage);
        const QModelIndex index = m_model->index(b, 0);
        selectionModel()->select(index, ((snap.nState & kStateSelected) ? QItemSelectionModel::Select
                                                                         : QItemSelectionModel::Deselect)
                                            | QItemSelectionModel::Rows);
        if (snap.nState & kStateFocused)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        CCellRecord &cell = m_document->m_cellsUndo[b];
        WriteCellRecord(cell, b);
        if (cell.m_bChanged && IsAnimationCell(cell.m_strFile)) {
            const QString base = CScenarioUtil::GetField(cell.m_strFile, u'=', 1);
            if (CScenarioUtil::IsPlainName(base))
                CAnimationScenario::RestoreShapeList(QDir(dataFolder()).filePath(base));
        }
    }
}

QList<int> CQVX2View::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CQVX2View::CountSelectedPictureRows() const
{
    int count = 0;
    for (int row : SelectedRows()) {
        const QString text = m_model->Text(row, CCellListModel::ColFile);
        const MediaKind kind = MediaKindOf(text);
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
// Referenced files, purge, file check

bool CQVX2View::CollectReferencedFiles()
{
    if (!m_document)
        return false;
    const ReferencedFileSet::Result result = m_refs.Collect(m_document->m_header, ScenarioRows());
    if (result == ReferencedFileSet::Complete)
        return true;
    AppServices::WarningBoxId(result == ReferencedFileSet::RvxUnreadable ? MessageId::kCannotOpenRvx
                                                                         : MessageId::kBrokenFile);
    return false;
}

int CQVX2View::PurgeUnreferencedFiles(const QString &folder, int depth)
{
    // Lists left incomplete by a failed collection would make every later cell unreferenced.
    if (!m_refs.IsComplete())
        return 0;
    return CFolderPurge::PurgeUnreferencedFiles(folder, depth, m_refs);
}

int CQVX2View::CleanScenarioFolder()
{
    m_loader->Cancel();
    if (!m_document || !CollectReferencedFiles())
        return 0;
    return CFolderPurge::PurgeScenario(m_document->m_header, m_refs, 2);
}

int CQVX2View::CheckCellFiles()
{
    setUpdatesEnabled(false);
    int removed = 0;
    const CCellImporter maker = importer();
    m_pFolderIndex = std::make_unique<CFolderIndex>(dataFolder());
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        const QString text = m_model->Text(row, CCellListModel::ColFile);
        bool present = true;
        if (IsAnimationCell(text)) {
            const QString stem = CScenarioUtil::GetField(text, u'=', 1);
            present = CScenarioUtil::IsPlainName(stem) && isFile(mediaPath(CScenarioUtil::AddRvxExt(stem)))
                      && isFile(mediaPath(stem + QStringLiteral(".JPS")));
        } else {
            const int kind = ClassifyCellFile(text);
            if (kind == CCellImporter::KindMovie) {
                present = isFile(mediaPath(text));
            } else if (kind == CCellImporter::KindPicture || kind == CCellImporter::KindJpeg) {
                const QString picture = mediaPath(text);
                present = isFile(picture);
                const QString thumbName = CCellImporter::SmallCopyName(text);
                if (present && !isFile(mediaPath(thumbName))) {
                    // The picture is all a cell needs: its thumbnail can be made again.
                    const QString target = QDir(dataFolder()).filePath(thumbName);
                    present = maker.RebuildThumbnailFile(picture, target, nullptr) == KitSuccess;
                    if (present && m_document)
                        m_document->AddCreatedFile(target, 0);
                }
            }
        }
        if (!present) {
            DeleteRowAt(row);
            ++removed;
        }
    }
    m_pFolderIndex.reset();
    setUpdatesEnabled(true);
    if (removed > 0) {
        AppServices::ResetDataLossCount();
        AppServices::ReportDataLossOnce(MessageId::kDataLoss);
        if (m_document)
            m_document->SetModifiedFlag(true);
        viewport()->update();
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// Saving and commands

bool CQVX2View::OnFileSave()
{
    if (!m_document)
        return false;
    const QString path = m_document->GetSavePath();
    if (path.isEmpty() || !m_document->OnSaveDocument(path))
        return false;
    m_document->SetModifiedFlag(false);
    BackupAnimationFiles(dataFolder());
    return true;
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
    if (rows > 0)
        source.rowSize = QSize(horizontalHeader()->length(), rowHeight(0));
    source.thumbSize = m_sizeThumb;
    source.dataFolder = dataFolder();
    source.importer = importer();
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
            if ((copy > 0 || page > first) && !printer->newPage())
                ok = false;
            else
                job.PrintPage(painter, page);
        }
    }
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
        dialog.setMinMax(1, layout.BeginPrinting(printer));
        if (dialog.exec() != QDialog::Accepted)
            return;
    } else {
        printer->setPrintRange(QPrinter::AllPages);
    }
    PrintDocument(printer);
}

void CQVX2View::OnFilePrintPreview()
{
    QPrinter *printer = currentPrinter();
    QPrintPreviewDialog preview(printer, this);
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

bool CQVX2View::onCommand(int id)
{
    switch (id) {
    case CommandId::FileSave:
        OnFileSave();
        return true;
    case CommandId::FileSaveAs:
        return true; // offered once the save-as dialog exists
    case CommandId::ScenarioTransfer:
        TransferScenario();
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
    if (!BuildPreviewPlayList(m_document->m_header, m_document->ScenarioRows(), &list))
        return;
    CScenarioPreviewDlg player(list);
    player.exec();
}

bool CQVX2View::TransferScenario()
{
    if (!m_document)
        return false;
    CViewTransferSource source(*this);
    return DeliveryCommands::transfer(source, this);
}

bool CQVX2View::onUpdateCommand(int id, CommandState &state)
{
    switch (id) {
    case CommandId::FileSave:
        state.enabled = m_document != nullptr;
        return true;
    case CommandId::FileSaveAs:
        state.enabled = false;
        return true;
    case CommandId::ScenarioTransfer:
    case CommandId::FilePrint:
    case CommandId::FilePrintDirect:
    case CommandId::FilePrintPreview:
        state.enabled = m_document != nullptr;
        return true;
    case CommandId::ScenarioPreview:
        state.enabled = m_document != nullptr;
        return true;
    default:
        return false;
    }
}

void CQVX2View::mousePressEvent(QMouseEvent *event)
{
    CListViewEx::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    m_nContextRow = m_nCurrentRow = index.isValid() ? index.row() : -1;
    if (index.isValid())
        ReadCellRecord(m_recClicked, index.row());
}
