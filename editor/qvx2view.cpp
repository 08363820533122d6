#include "qvx2view.h"

#include "animationcellcopy.h"
#include "animationcodes.h"
#include "animationscenario.h"
#include "appservices.h"
#include "capturecalls.h"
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
#include "folderindex.h"
#include "filebrowsdlg.h"
#include "folderpurge.h"
#include "kitbitmap.h"
#include "presentationimport.h"
#include "mediakind.h"
#include "messageids.h"
#include "previewplaylist.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "saveasdlg.h"
#include "scenariocopy.h"
#include "scenariopropdlg.h"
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
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

constexpr int kCellMenuId = 135;
constexpr int kSelectionMenuId = 368;
constexpr int kMaxClipCells = 999;

const QString kHidden = QStringLiteral("0");

// The status-bar part of a prompt string ("prompt\ntooltip").
QString promptOf(int id)
{
    return StringTable::text(id).section(u'\n', 0, 0);
}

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
    if (m_document->m_bFromPresentation) {
        openFromPresentation();
        return;
    }
    SetThumbnailSize(m_document->m_header.m_nAspect);
    const int dropped = LoadCells();
    m_document->CheckBackgroundMusic();
    m_document->SetModifiedFlag(dropped != 0);
    BackupAnimationFiles(dataFolder());
}

void CQVX2View::openFromPresentation()
{
    const QString presentation = m_document->TakePresentationToConvert();
    if (InsertPresentation(presentation, 0) < 0) {
        // Nothing of the new scenario is kept: its folders and files go with its window.
        m_document->DeleteCreatedFiles();
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *frame = qobject_cast<CChildFrame *>(w)) {
                QTimer::singleShot(0, frame, [frame] { frame->closeDiscarded(); });
                break;
            }
        }
        return;
    }
    const CScenarioHeader &header = m_document->m_header;
    const QString sitName = header.m_strName + QStringLiteral(".SIT");
    m_document->SetTitle(sitName);
    m_document->SetPathName(QDir(header.m_strScenarioFolder).filePath(sitName), false);
    m_document->SetModifiedFlag(true);
    TransferScenario();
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
    case CCellImporter::KindPresentation:
        result = InsertPresentation(path, row);
        if (result == -1)
            return -1;
        if (undoable && result > 0)
            m_document->m_nEditKind = 3;
        TransferScenario();
        return result;
    default:
        return -1;
    }
    if (undoable && result != -1)
        m_document->m_nEditKind = 3;
    return result;
}

int CQVX2View::ImportAnimationCell(int row, const QString &folder, const QString &path)
{
    Q_UNUSED(folder);
    if (row < 0 || row > m_model->rowCount())
        row = m_model->rowCount();
    const int inserted = insertAnimationCopy(row, CScenarioUtil::GetFolder(path),
                                             CScenarioUtil::GetField(QFileInfo(path).fileName(), u'=', 1));
    if (inserted >= 0) {
        m_document->m_nEditPos = inserted;
        m_document->m_nEditCount = 1;
    }
    return inserted;
}

int CQVX2View::insertAnimationCopy(int row, const QString &sourceFolder, const QString &sourceName)
{
    CQVX2Doc *doc = m_document;
    const QString name = CAnimationCellCopy::CopyCell(sourceFolder, sourceName, dataFolder(), importer(),
                                                      [doc](const QString &made, int flags) {
                                                          doc->AddCreatedFile(made, flags);
                                                      });
    if (name.isEmpty())
        return -1;
    m_document->SetModifiedFlag(true);
    if (row < 0 || row > m_model->rowCount())
        row = m_model->rowCount();
    const int inserted = InsertAnimationRow(row, QStringLiteral("*ANIMATION=") + name, 1);
    if (inserted >= 0)
        scrollToRow(inserted);
    return inserted;
}

int CQVX2View::InsertPresentation(const QString &path, int row)
{
    if (!m_document || !CQVX2App::CanConvertPresentation(path))
        return -1;
    const QString folder = CFileBrowsDlg::ConversionFolder();
    const QString name = QStringLiteral("PPT_CONV");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        CCaptureCalls::DeleteFolderFiles(folder);
    }
    CScenarioHeader &header = m_document->m_header;
    const int result = CCaptureCalls::instance().CaptureScenario(
        name, folder, path, CScenarioUtil::ColorFromIndex(header.m_nBgColor), header.m_nJpegGrade,
        &header.m_nAspect);
    if (result != 0) {
        // The capture's windows took the focus: give it back to this scenario.
        window()->raise();
        activateWindow();
        Clock::instance()->wait(100);
        if (QWidget *main = AppServices::mainWindow())
            main->activateWindow();
        return -1;
    }
    SetThumbnailSize(header.m_nAspect);
    const int rows = ImportConvertedScenario(folder, name, row, path.endsWith(u'x', Qt::CaseInsensitive));
    QDir().rmdir(folder); // only when nothing is left in it
    BackupAnimationFiles(dataFolder());
    return rows;
}

int CQVX2View::ImportConvertedScenario(const QString &folder, const QString &name, int row, bool pptx)
{
    CQVX2Doc *doc = m_document;
    CPresentationImport::Sink sink;
    sink.rowCount = [this] { return m_model->rowCount(); };
    sink.insertAnimationRow = [this](int at, const QString &text) { return InsertAnimationRow(at, text, 1); };
    sink.insertPictureRow = [this](int at, const CCellRecord &record) { return InsertCellFromRecord(at, record); };
    sink.addCreatedFile = [doc](const QString &path, int flags) { doc->AddCreatedFile(path, flags); };
    CPresentationImport import(importer(), dataFolder(), sink);
    int first = row;
    ++m_nBatchDepth;
    const int inserted = import.ImportConvertedScenario(folder, name, row, pptx, &first);
    --m_nBatchDepth;
    startThumbnails();
    if (inserted > 0) {
        m_document->m_nEditKind = 3;
        m_document->m_nEditPos = first;
        m_document->m_nEditCount = inserted;
        RefreshLayout();
        scrollToRow(first);
    }
    return inserted;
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
    if (!m_document)
        return;
    QList<CQVX2Doc::RowSnapshot> states(m_model->rowCount());
    for (int i = 0; i < states.size(); ++i)
        GetRowItemState(states[i], i);
    CCellEdits(*m_document).SnapshotRows(states);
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
    if (m_pMainFrame)
        return m_pMainFrame;
    CQVX2App *app = CQVX2App::instance();
    return app ? app->mainFrame() : nullptr;
}

CQVX2View::ClipboardRef CQVX2View::clipboard(int which) const
{
    CMainFrame *frame = mainFrame();
    if (!frame)
        return {};
    if (which == DragClipboard)
        return {&frame->m_hdrDrag, &frame->m_cellsDrag, &frame->m_nDragCount};
    return {&frame->m_hdrClip, &frame->m_cellsClip, &frame->m_nClipCount};
}

bool CQVX2View::cellFilesPresent(const CCellRecord &record) const
{
    const QString &name = record.m_strFile;
    if (IsAnimationCell(name)) {
        const QString base = CScenarioUtil::GetField(name, u'=', 1);
        const QString rvx = CScenarioUtil::AddRvxExt(base);
        return CScenarioUtil::IsPlainName(rvx) && isFile(mediaPath(rvx))
               && isFile(mediaPath(rvx.chopped(4) + QStringLiteral(".JPS")));
    }
    if (!isFile(mediaPath(name)))
        return false;
    return ClassifyCellFile(name) == CCellImporter::KindMovie
           || isFile(mediaPath(CCellImporter::SmallCopyName(name)));
}

int CQVX2View::CopySelectionToClipboard(int which)
{
    const ClipboardRef clip = clipboard(which);
    if (!clip.header || !m_document)
        return 0;
    clip.header->m_strScenarioFolder = m_document->m_header.m_strScenarioFolder;
    clip.header->m_strDataFolder = dataFolder();
    if (int(clip.cells->size()) < kMaxClipCells)
        clip.cells->resize(kMaxClipCells);
    m_anCopiedRows.fill(-1, kMaxClipCells);
    setUpdatesEnabled(false);
    int n = 0;
    int removed = 0; // rows removed on the way move the later selected rows up
    for (const int selected : SelectedRows()) {
        if (n >= kMaxClipCells) {
            AppServices::WarningBoxId(MessageId::kTooManyToCopy);
            break;
        }
        const int row = selected - removed;
        CCellRecord &record = (*clip.cells)[n];
        record = CCellRecord();
        ReadCellRecord(record, row);
        if (which == EditClipboard && !record.m_strFile.isEmpty() && !cellFilesPresent(record)) {
            AppServices::ReportDataLossOnce(MessageId::kDataLoss);
            DeleteRowAt(row);
            ++removed;
            m_document->SetModifiedFlag(true);
            continue;
        }
        m_anCopiedRows[n++] = row;
    }
    *clip.count = n;
    setUpdatesEnabled(true);
    viewport()->update();
    return n;
}

void CQVX2View::DeleteCopiedRows(bool record, int which)
{
    const ClipboardRef clip = clipboard(which);
    const int n = clip.count ? qMin<int>(*clip.count, m_anCopiedRows.size()) : 0;
    if (n <= 0 || !m_document)
        return;
    setUpdatesEnabled(false);
    CCellEdits(*m_document).DeleteRows(m_anCopiedRows.mid(0, n), record);
    setUpdatesEnabled(true);
    scrollToRow(qMin(m_anCopiedRows.constFirst(), m_model->rowCount() - 1));
    viewport()->update();
}

void CQVX2View::CutSelectedCells()
{
    ClearSideView();
    if (CopySelectionToClipboard(EditClipboard) == 0)
        return;
    DeleteCopiedRows(true, EditClipboard);
    CCellEdits(*m_document).RecordCut(*clipboard(EditClipboard).count);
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
    scrollToRow(qMin(m_document->m_anSavedIndex.constFirst(), m_model->rowCount() - 1));
    viewport()->update();
    ShowCurrentSelection();
}

int CQVX2View::GetPastePosition() const
{
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? m_model->rowCount() : rows.constFirst();
}

int CQVX2View::pasteAnimationCell(int row, const QString &sourceFolder, const QString &text)
{
    if (!CanInsertCell())
        return -1;
    return insertAnimationCopy(row, sourceFolder, CScenarioUtil::GetField(text, u'=', 1));
}

void CQVX2View::PasteCells(int row, bool undoable, int which)
{
    const ClipboardRef clip = clipboard(which);
    const int n = clip.count ? qMin<int>(*clip.count, clip.cells->size()) : 0;
    if (n <= 0 || !m_document)
        return;
    if (m_model->rowCount() + n > CCellListModel::kMaxRows) {
        AppServices::WarningBoxId(MessageId::kFullList);
        return;
    }
    const QString sourceFolder = clip.header->m_strDataFolder;
    // The records are taken now: a message box below may let another window change the
    // clipboard.
    const std::vector<CCellRecord> records(clip.cells->begin(), clip.cells->begin() + n);
    if (row < 0 || row > m_model->rowCount())
        row = m_model->rowCount();
    const int first = row;
    int inserted = 0;
    bool reportedMissing = false;
    setUpdatesEnabled(false);
    for (CCellRecord record : records) {
        if (!CanInsertCell()) {
            AppServices::WarningBoxId(MessageId::kFullList);
            break;
        }
        int at = -1;
        if (IsAnimationCell(record.m_strFile)) {
            at = pasteAnimationCell(row, sourceFolder, record.m_strFile);
        } else {
            // A source that has gone (its scenario closed and purged, its drive pulled) is
            // reported once and leaves nothing behind.
            const QString path = CScenarioUtil::FindInFolder(sourceFolder, record.m_strFile);
            if (!isFile(path)) {
                if (!reportedMissing)
                    AppServices::WarningBoxId(MessageId::kPasteFailed);
                reportedMissing = true;
                continue;
            }
            at = InsertFileAsCell(row, path, undoable);
        }
        if (at < 0)
            continue;
        m_model->SetText(at, CCellListModel::ColShown, record.m_strShown);
        if (!IsAnimationCell(record.m_strFile)) {
            m_model->SetText(at, CCellListModel::ColMode, record.m_strMode);
            m_model->SetText(at, CCellListModel::ColTime, record.m_strTime);
            record.JoinAnimation();
            m_model->SetText(at, CCellListModel::ColCode, record.m_strCode);
        }
        ++inserted;
        row = at + 1;
    }
    setUpdatesEnabled(true);
    viewport()->update();
    // Nothing pasted leaves the previous edit's record as it was, so its Undo still works.
    if (undoable)
        CCellEdits(*m_document).RecordInsertion(first, inserted);
    ShowCurrentSelection();
}

// ---------------------------------------------------------------------------------------
// Show and hide, selection, side view

void CQVX2View::ToggleCellShown(int row)
{
    if (!m_document || row < 0 || row >= m_model->rowCount())
        return;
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
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        ClearSideView();
    else
        ShowCellInSideView(rows.constFirst());
}

void CQVX2View::onItemChanged()
{
    const QList<int> rows = SelectedRows();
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
    dialog.m_cell.JoinAnimation();
    const CCellRecord before = dialog.m_cell;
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
    m_document->m_cellsProps.resize(qMax<int>(m_model->rowCount(), m_document->m_cellsProps.size()));
    for (const int a : rows) {
        CCellRecord &cell = m_document->m_cellsProps[a];
        ReadCellRecord(cell, a);
        const QString text = m_model->Text(a, CCellListModel::ColFile);
        if (!CCellEdits::IsImageCell(text) && !IsAnimationCell(text))
            continue;
        cell.JoinAnimation();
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
    SnapshotRowsForUndo();
    CCellEdits(*m_document).ApplyToSeveralCells(rows, dialog.m_cell, dialog.m_bTimingChanged != 0,
                                                dialog.m_bAnimationChanged != 0);
    viewport()->update();
}

void CQVX2View::EditAnimationCell(int row)
{
    if (!m_document || row < 0 || row >= m_model->rowCount())
        return;
    const QString base = CScenarioUtil::GetField(m_model->Text(row, CCellListModel::ColFile), u'=', 1);
    if (!CScenarioUtil::IsPlainName(base))
        return;
    const QString basePath = QDir(dataFolder()).filePath(base);
    const std::unique_ptr<CShapeRecord> slide =
        CAnimationScenario::ReadFirstShapeLine(CAnimationScenario::RvxPathOf(basePath));
    if (!slide)
        return; // reported by the read
    CCellPropertiesDlg dialog(this);
    dialog.m_cell.m_strFile = m_model->Text(row, CCellListModel::ColFile);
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
    m_nContextRow = rowAtPoint;
    showContextMenu(kSelectionMenuId, globalPos);
}

void CQVX2View::ShowCellMenu(const QPoint &globalPos, int rowAtPoint)
{
    const QList<int> rows = SelectedRows();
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
    return x + horizontalScrollBar()->value() <= kNumberWidth + 12 + kFileWidth + m_sizeThumb.width();
}

void CQVX2View::ClickBeyondColumns(Qt::KeyboardModifiers modifiers, int row)
{
    const QModelIndex index = m_model->index(row, 0);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = (modifiers & Qt::ShiftModifier) && !ctrl;
    if (ctrl) {
        selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    } else if (shift) {
        const QList<int> rows = SelectedRows();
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
        state.enabled = m_document && m_document->m_nEditKind != CQVX2Doc::kNoEdit;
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
        const ClipboardRef clip = clipboard(EditClipboard);
        state.enabled = clip.count && *clip.count != 0;
        return true;
    }
    case CommandId::EditSelectAll:
        state.enabled = m_model->rowCount() > 0;
        return true;
    case CommandId::ToggleShown:
        state.enabled = selectionModel()->hasSelection();
        state.text = StringTable::text(state.enabled && m_strContextShown != kHidden ? MessageId::kHideText : MessageId::kShowText);
        state.statusTip = GetShowHidePrompt();
        return true;
    case CommandId::ShowSelection:
        state.enabled = GetSelectionShownState() != 2;
        state.statusTip = promptOf(CommandId::ShowSelection);
        return true;
    case CommandId::HideSelection:
        state.enabled = GetSelectionShownState() != 1;
        state.statusTip = promptOf(CommandId::HideSelection);
        return true;
    case CommandId::CellProperties:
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

void CQVX2View::reinsertRecords(const std::vector<CCellRecord> &records, int count)
{
    // The rows were deleted highest first; putting them back lowest first at their former
    // indices gives the list exactly as it was.
    const QList<int> &rows = m_document->m_anEditRows;
    const int n = qMin<int>(qMin<int>(count, int(records.size())), rows.size());
    setUpdatesEnabled(false);
    for (int q = 0; q < n; ++q) {
        const int row = rows.at(n - 1 - q);
        CCellRecord record = records.at(size_t(q));
        const int at = IsAnimationCell(record.m_strFile) ? InsertAnimationRow(row, record.m_strFile, 1)
                                                         : ReinsertCellFromRecord(row, record.m_strFile);
        if (at >= 0)
            WriteCellRecord(record, at);
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void CQVX2View::UndoLastEdit()
{
    if (!m_document)
        return;
    CQVX2Doc *doc = m_document;
    switch (doc->m_nEditKind) {
    case 1: {
        const std::vector<CCellRecord> records(doc->m_cellsUndo.cbegin(), doc->m_cellsUndo.cend());
        reinsertRecords(records, doc->m_nSavedCount);
        break;
    }
    case 2: {
        const ClipboardRef clip = clipboard(EditClipboard);
        // Whatever the edit clipboard holds now goes back: cells copied since the cut
        // take the cut rows' places.
        if (clip.cells && clip.count)
            reinsertRecords(std::vector<CCellRecord>(*clip.cells), qMin(*clip.count, doc->m_nEditCount));
        break;
    }
    case 3:
        setUpdatesEnabled(false);
        for (int q = 0; q < doc->m_nEditCount; ++q) {
            const int row = doc->m_nEditPos + doc->m_nEditCount - 1 - q;
            if (row >= 0 && row < m_model->rowCount())
                scrollToRow(DeleteRowAt(row));
        }
        setUpdatesEnabled(true);
        doc->SetModifiedFlag(true);
        break;
    case 4:
        m_nCurrentRow = doc->m_nEditPos;
        ToggleCellShown(doc->m_nEditPos);
        break;
    case 5:
        RevertScenarioProperties();
        break;
    case 6:
        if (doc->m_nEditPos >= 0 && doc->m_nEditPos < m_model->rowCount()) {
            m_model->SetText(doc->m_nEditPos, CCellListModel::ColMode, doc->m_strUndoMode);
            m_model->SetText(doc->m_nEditPos, CCellListModel::ColTime, doc->m_strUndoTime);
            m_model->SetText(doc->m_nEditPos, CCellListModel::ColCode, doc->m_strUndoCode);
        }
        break;
    case 7:
        RestoreRowSnapshot();
        break;
    case 8:
        if (doc->m_nEditPos >= 0 && doc->m_nEditPos < m_model->rowCount()) {
            const QString base = CScenarioUtil::GetField(m_model->Text(doc->m_nEditPos, CCellListModel::ColFile), u'=', 1);
            if (CScenarioUtil::IsPlainName(base))
                CAnimationScenario::RestoreShapeList(QDir(dataFolder()).filePath(base));
            // The side view reads the animation scenario again.
            if (m_nSideRow == doc->m_nEditPos)
                emit sideRowChanged(m_nSideRow);
        }
        break;
    default:
        break;
    }
    doc->m_nEditKind = CQVX2Doc::kNoEdit;
    RefreshLayout();
    viewport()->update();
    ShowCurrentSelection();
}

// ---------------------------------------------------------------------------------------
// Scenario properties and Save As

QString CQVX2View::parentFolder() const
{
    QString folder = QDir::cleanPath(m_document->m_header.m_strScenarioFolder);
    return QFileInfo(folder).path();
}

int CQVX2View::RebuildThumbnails()
{
    int count = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString file = m_model->Text(row, CCellListModel::ColFile);
        if (!CCellEdits::IsImageCell(file))
            continue;
        const QString picture = mediaPath(file);
        const QString small = FindSmallCopy(picture);
        const QImage image = MakeThumbnailBitmap(small.isEmpty() ? picture : small);
        if (image.isNull())
            continue;
        const int slot = m_model->ImageOf(row);
        if (slot >= 0) {
            m_model->SetImage(slot, image);
        } else {
            const int added = AddThumbnailImage(image);
            if (added >= 0) {
                m_model->SetImageOf(row, added);
                SetImageSlotRow(added, row);
            }
        }
        ++count;
    }
    return count;
}

int CQVX2View::ChangeBackgroundMusic(const QString &music)
{
    CScenarioHeader &header = m_document->m_header;
    const QString name = music.contains(u'/') || music.contains(u'\\') ? QFileInfo(music).fileName() : music;
    const bool hasMusic = !CScenarioHeader::IsMusicOff(header.m_strMusic);
    if (CScenarioUtil::AsciiUpper(name) == CScenarioUtil::AsciiUpper(hasMusic ? header.m_strMusic : QString()))
        return 0;
    if (CScenarioHeader::IsMusicOff(name)) {
        if (!hasMusic)
            return 0;
        header.m_strMusic.clear();
        return 1;
    }
    const QString folder = dataFolder();
    const QString number = MakeUniqueMediaName(QStringLiteral("DCSD"), folder, QStringLiteral(".WAV"));
    if (number.isEmpty()) {
        CScenarioUtil::ShowTransferError(0);
        return 0;
    }
    const QString target = QDir(folder).filePath(QStringLiteral("DCSD") + number + QStringLiteral(".WAV"));
    if (CScenarioUtil::CopyFile(target, music) != 0)
        return 0;
    m_document->AddCreatedFile(target, 0);
    header.m_strMusic = QFileInfo(target).fileName();
    return 1;
}

bool CQVX2View::relocateScenario(const QString &parent, const QString &name, int colour, int grade)
{
    // Thumbnails still being made write into the data folder that is about to be copied.
    WaitForThumbnails();
    if (!CollectReferencedFiles())
        return false;
    const CScenarioHeader before = m_document->m_header;
    const QString target = QDir(parent).filePath(name);
    CScenarioCopy copy;
    if (!copy.Make(m_refs, before.m_strScenarioFolder, before.m_strDataFolder, target, name))
        return false;
    CScenarioHeader moved = before;
    moved.SetName(name);
    moved.m_strScenarioFolder = target;
    moved.m_strDataFolder = QDir(target).filePath(name);
    moved.m_nBgColor = colour;
    moved.m_nJpegGrade = grade;
    m_document->m_header = moved;
    // The document moves only once its scenario file stands complete in the copy; until
    // then it keeps editing the scenario it had.
    const QString sit = QDir(target).filePath(name + m_document->GetSitExt());
    if (m_document->SaveScenarioToPath(sit) != 0) {
        m_document->m_header = before;
        copy.Remove();
        return false;
    }
    emit scenarioMoved();
    // The side view follows the copy (a shape edit must not reach the former folder).
    emit sideRowChanged(m_nSideRow);
    return true;
}

bool CQVX2View::SaveScenarioAs()
{
    if (!m_document)
        return false;
    const CScenarioHeader &header = m_document->m_header;
    CSaveAsDlg dialog(this);
    dialog.m_strFolder = header.m_strScenarioFolder.isEmpty() ? QString() : parentFolder();
    dialog.m_strName = header.m_strName;
    dialog.m_nJpegGrade = header.m_nJpegGrade;
    dialog.m_strMusic = header.m_strMusic;
    const int answer = runSaveAsDialog ? runSaveAsDialog(dialog) : dialog.DoModal();
    if (answer != QDialog::Accepted)
        return false;
    const QString parent = CScenarioPropDlg::NormaliseFolder(dialog.m_strFolder);
    const QString name = CScenarioUtil::AsciiUpper(dialog.m_strName);
    const QString target = QDir(parent).filePath(name);
    if (QFileInfo::exists(CScenarioUtil::FindInFolder(target, name + m_document->GetSitExt()))) {
        AppServices::WarningBoxId(MessageId::kChooseOtherName);
        return false;
    }
    if (!relocateScenario(parent, name, header.m_nBgColor, header.m_nJpegGrade))
        return false;
    CollectReferencedFiles();
    m_document->SetModifiedFlag(false);
    BackupAnimationFiles(dataFolder());
    return true;
}

void CQVX2View::EditScenarioProperties()
{
    if (!m_document)
        return;
    CScenarioHeader &header = m_document->m_header;
    const QString folder = header.m_strScenarioFolder;
    const QString name = header.m_strName;
    m_document->CheckBackgroundMusic();
    CScenarioPropDlg dialog(this);
    dialog.m_strName = name;
    dialog.m_strFolder = parentFolder();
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
    const QString music = dialog.m_bMusic ? dialog.m_strMusic : QString();
    const QString newParent = CScenarioPropDlg::NormaliseFolder(dialog.m_strFolder);
    const QString newName = CScenarioUtil::AsciiUpper(dialog.m_strName);
    const QString newFolder = QDir(newParent).filePath(newName);
    const int formerColour = header.m_nBgColor;

    m_document->m_strUndoName = name;
    m_document->m_strUndoFolder = parentFolder();
    m_document->m_strUndoMusic = header.m_strMusic;
    m_document->m_nUndoColor = header.m_nBgColor;
    m_document->m_nUndoGrade = header.m_nJpegGrade;

    if (newFolder.compare(QDir::cleanPath(folder), Qt::CaseInsensitive) == 0 && newName == name) {
        header.m_nBgColor = dialog.m_nColor;
        if (header.m_nBgColor != formerColour && RebuildThumbnails() > 0) {
            viewport()->update();
            m_document->SetModifiedFlag(true);
        }
        if (ChangeBackgroundMusic(music) == 1)
            m_document->SetModifiedFlag(true);
        if (dialog.m_nJpegGrade != header.m_nJpegGrade) {
            header.m_nJpegGrade = dialog.m_nJpegGrade;
            m_document->SetModifiedFlag(true);
        }
        header.SetName(newName);
        m_document->m_nEditKind = 5;
        return;
    }
    if (newFolder.compare(QDir::cleanPath(folder), Qt::CaseInsensitive) != 0
        && QFileInfo::exists(CScenarioUtil::FindInFolder(newFolder, newName + m_document->GetSitExt()))) {
        AppServices::WarningBoxId(MessageId::kChooseOtherName);
        return;
    }
    if (!relocateScenario(newParent, newName, dialog.m_nColor, dialog.m_nJpegGrade))
        return;
    m_document->AddCreatedFile(m_document->GetPathName(), 0);
    m_document->AddCreatedFile(dataFolder(), 0x8000);
    if (ChangeBackgroundMusic(music) == 1)
        m_document->SetModifiedFlag(true);
    if (dialog.m_nColor != formerColour && RebuildThumbnails() > 0)
        viewport()->update();
    m_document->m_nEditKind = 5;
}

void CQVX2View::RevertScenarioProperties()
{
    if (!m_document)
        return;
    CScenarioHeader &header = m_document->m_header;
    const QString folder = QDir::cleanPath(header.m_strScenarioFolder);
    const QString name = header.m_strName;
    const int colour = header.m_nBgColor;
    m_document->m_nEditKind = CQVX2Doc::kNoEdit;
    const QString name0 = m_document->m_strUndoName;
    const QString folder0 = QDir(QDir::cleanPath(m_document->m_strUndoFolder)).filePath(name0);

    // The former music is put back by its own name while its file is still there, so that
    // Undo gives the scenario file it had; a copy under a new number would not.
    auto restoreMusic = [&](const QString &dataFolder0) {
        const QString music0 = m_document->m_strUndoMusic;
        const bool present = !CScenarioHeader::IsMusicOff(music0)
                             && isFile(CScenarioUtil::FindInFolder(dataFolder0, music0));
        const QString wanted = present ? music0 : QString();
        const QString now = CScenarioHeader::IsMusicOff(header.m_strMusic) ? QString() : header.m_strMusic;
        if (CScenarioUtil::AsciiUpper(wanted) == CScenarioUtil::AsciiUpper(now))
            return false;
        header.m_strMusic = wanted;
        return true;
    };

    if (folder0.compare(folder, Qt::CaseInsensitive) == 0 && name0 == name) {
        header.m_nBgColor = m_document->m_nUndoColor;
        if (header.m_nBgColor != colour && RebuildThumbnails() > 0) {
            viewport()->update();
            m_document->SetModifiedFlag(true);
        }
        if (restoreMusic(dataFolder()))
            m_document->SetModifiedFlag(true);
        if (header.m_nJpegGrade != m_document->m_nUndoGrade) {
            header.m_nJpegGrade = m_document->m_nUndoGrade;
            m_document->SetModifiedFlag(true);
        }
        header.SetName(name0);
        return;
    }

    // The change made a copy: the window goes back to the former folder, which the change
    // never touched, and the copy goes.
    const QString dataFolder0 = QDir(folder0).filePath(name0);
    header.SetName(name0);
    header.m_strScenarioFolder = folder0;
    header.m_strDataFolder = dataFolder0;
    header.m_nBgColor = m_document->m_nUndoColor;
    header.m_nJpegGrade = m_document->m_nUndoGrade;
    restoreMusic(dataFolder0);
    const QString sit0 = CScenarioUtil::FindInFolder(folder0, name0 + m_document->GetSitExt());
    m_document->SetPathName(sit0.isEmpty() ? QDir(folder0).filePath(name0 + m_document->GetSitExt()) : sit0, true);
    if (header.m_nBgColor != colour && RebuildThumbnails() > 0)
        viewport()->update();
    // Only what the change put there goes: its scenario file, its grade file and the
    // program-made content of its data folder. Anything else in that folder stays.
    QFile::remove(QDir(folder).filePath(name + m_document->GetSitExt()));
    QFile::remove(QDir(folder).filePath(QStringLiteral("JPEGGRADE.DAT")));
    DeleteScenarioFolder(QDir(folder).filePath(name));
    QDir().rmdir(folder);
    emit scenarioMoved();
    emit sideRowChanged(m_nSideRow);
}
