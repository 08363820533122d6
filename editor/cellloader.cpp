/*
 * Rows come from data lines, single records or Undo and go into the document's cell model at once,
 * while queued pictures follow later. Inserting a loaded cell checks its media files, reserves an
 * image slot and queues a job; startThumbnails hands the queue to the thumbnail loader, and
 * applyThumbnail puts a finished icon into its slot. Jobs refer to their row by key and slot,
 * since row numbers can shift while the loader works. Undo and RebuildThumbnails bypass the queue
 * and make their pictures on the spot.
 */
#include "cellloader.h"

#include "appservices.h"
#include "celledits.h"
#include "celllistmodel.h"
#include "folderindex.h"
#include "kitbitmap.h"
#include "mediakind.h"
#include "messageids.h"
#include "qvx2doc.h"
#include "scenariofile.h"
#include "scenarioutil.h"
#include "sizes.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CCellLoader::CCellLoader(CQVX2Doc &document, QObject *parent)
    : QObject(parent)
    , m_doc(document)
    , m_loader(new CThumbnailLoader(this))
{
    connect(m_loader, &CThumbnailLoader::ThumbnailReady, this, &CCellLoader::applyThumbnail);
    connect(m_loader, &CThumbnailLoader::Finished, this, &CCellLoader::thumbnailsLoaded);
}

CCellLoader::~CCellLoader()
{
    // Disconnecting comes first so that nothing Cancel delivers reaches an object being destroyed.
    // The loader is a child object, deleted by the QObject destructor after this class's own
    // members are gone.
    m_loader->disconnect(this);
    m_loader->Cancel();
}

CCellListModel &CCellLoader::Cells() const
{
    return *m_doc.Cells();
}

int CCellLoader::GetJpegGrade() const
{
    return m_doc.m_header.m_nJpegGrade;
}

int CCellLoader::GetAspect() const
{
    return m_doc.m_header.m_nAspect;
}

CCellImporter CCellLoader::Importer() const
{
    return CCellImporter(GetAspect(), m_doc.m_header.m_nBgColor, GetJpegGrade());
}

QString CCellLoader::DataFolder() const
{
    return CCellEdits(m_doc).DataFolder();
}

QString CCellLoader::MediaPath(const QString &name) const
{
    // The listing counts only while it describes the current data folder; if the document's folder
    // has changed since, the lookup goes past it.
    if (m_pFolderIndex && m_pFolderIndex->Folder() == DataFolder())
        return m_pFolderIndex->Find(name);
    return CScenarioUtil::FindInFolder(DataFolder(), name);
}

bool CCellLoader::IsMediaFile(const QString &path) const
{
    if (m_pFolderIndex && m_pFolderIndex->Folder() == DataFolder())
        return m_pFolderIndex->IsFile(path);
    return isFile(path);
}

QSize CCellLoader::IconSize() const
{
    // A list whose size is not set yet (no aspect chosen) still gets pictures of the
    // scenario's aspect.
    return m_sizeThumb.isEmpty() ? AspectSize(g_sizeListIcon, GetAspect()) : m_sizeThumb;
}

void CCellLoader::ListDataFolder()
{
    m_pFolderIndex = std::make_unique<CFolderIndex>(DataFolder());
}

void CCellLoader::ForgetDataFolderListing()
{
    m_pFolderIndex.reset();
}

void CCellLoader::EndBatch()
{
    // Batches nest: with two open, the first EndBatch takes the depth from 2 to 1 and starts
    // nothing, the second reaches 0 and starts the queued jobs together. Each BeginBatch therefore
    // needs its EndBatch.
    if (--m_nBatchDepth == 0)
        startThumbnails();
}

// Consumes the document's data lines from the front, up to and including the end row; lines after
// it stay in the document. A dropped row does not advance rowCounter, so the kept rows follow each
// other from row 0 without gaps.
int CCellLoader::LoadCells()
{
    if (m_doc.m_listDataLines.isEmpty())
        return 0;
    QStringList &lines = m_doc.m_listDataLines;
    AppServices::instance().m_nErrorCount = 0;
    BeginBatch();
    ListDataFolder();
    int rowCounter = 0;
    int dropped = 0;
    // Picture and movie rows go into the list a run at a time: a scenario of hundreds of
    // cells is not announced to the views row by row.
    PreparedRows run;
    while (!lines.isEmpty()) {
        const QString line = lines.takeFirst();
        if (CScenarioFile::IsEndRow(line))
            break;
        const CCellRecord record = CScenarioFile::ParseRow(line);
        if (MediaKindOf(record.m_strFile) != MediaKind::Animation) {
            if (!PrepareCellFromRecord(record, run)) {
                dropped = 1;
                continue;
            }
            ++rowCounter;
            continue;
        }
        // An animation row goes in singly, so the run before it must be in the list first.
        // rowCounter already includes the run: after three pictures it is 3, the run starts at 3 -
        // 3 = 0 and the animation takes row 3. The call empties the run, so the next one counts
        // from zero.
        InsertPreparedRows(rowCounter - int(run.records.size()), run);
        const int row = InsertAnimationRow(rowCounter, record.m_strFile, 0);
        if (row < 0) {
            dropped = 1;
            continue;
        }
        Cells().SetText(row, CCellListModel::ColShown, record.m_strShown);
        ++rowCounter;
    }
    InsertPreparedRows(rowCounter - int(run.records.size()), run);
    // The listing goes before EndBatch, because the thumbnail jobs started there can add small
    // copies to the folder, which the listing would not know.
    ForgetDataFolderListing();
    EndBatch();
    return dropped;
}

int CCellLoader::InsertCellFromRecord(int row, const CCellRecord &record)
{
    PreparedRows prepared;
    if (!PrepareCellFromRecord(record, prepared))
        return -1;
    row = InsertPreparedRows(row, prepared);
    if (m_nBatchDepth == 0)
        startThumbnails();
    return row;
}

bool CCellLoader::PrepareCellFromRecord(const CCellRecord &record, PreparedRows &prepared)
{
    // Set before the file check, so a row dropped for a missing file marks the document as
    // modified too.
    m_doc.SetModifiedFlag(true);
    // The name comes from a file: anything but a plain name would point out of the folder.
    const QString path = MediaPath(record.m_strFile);
    if (!IsMediaFile(path)) {
        AppServices::ReportDataLossOnce(MessageId::kDataLoss);
        return false;
    }
    ThumbnailJob job;
    // A movie gets its picture here and leaves the job empty, which InsertPreparedRows takes as
    // nothing to queue. A picture cell reserves its slot with a null image that applyThumbnail
    // fills later.
    QImage image;
    if (MediaKindOf(record.m_strFile) == MediaKind::Movie) {
        image = CCellImporter::MovieListBitmap(GetAspect());
    } else {
        const QString thumbName = CCellImporter::SmallCopyName(record.m_strFile);
        const QString thumbPath = MediaPath(thumbName);
        job.thumbnail = IsMediaFile(thumbPath) ? thumbPath : QString();
        job.picture = path;
        job.thumbTarget = job.thumbnail.isEmpty() ? QDir(DataFolder()).filePath(thumbName) : thumbPath;
    }
    prepared.records.append(record);
    prepared.images.append(Cells().AddThumbnailImage(image));
    prepared.jobs.append(job);
    return true;
}

int CCellLoader::InsertPreparedRows(int row, PreparedRows &prepared)
{
    if (prepared.records.isEmpty())
        return row;
    CCellListModel &cells = Cells();
    // Jobs are completed only now, because a key can be read only from a row already in the model.
    // A run of three inserted at 5 gives its jobs the keys of rows 5, 6 and 7.
    row = cells.InsertRows(row, prepared.records, prepared.images);
    for (qsizetype i = 0; i < prepared.records.size(); ++i) {
        const int slot = prepared.images[i];
        cells.SetImageSlotRow(slot, row + int(i));
        ThumbnailJob &job = prepared.jobs[i];
        if (!job.picture.isEmpty() && slot >= 0) {
            job.key = cells.KeyOf(row + int(i));
            job.slot = slot;
            m_pendingJobs.append(job);
        }
    }
    prepared = PreparedRows();
    return row;
}

int CCellLoader::InsertAnimationRow(int row, const QString &text, int modified)
{
    const QString base = CScenarioUtil::GetField(text, u'=', 1);
    const QString rvxName = CScenarioUtil::AddRvxExt(base);
    // Taking the extension off again gives the stem both files share: SUBD0001 leads to
    // SUBD0001.JPS. Only a plain stem is looked up; for anything else both paths stay empty.
    const QString stem = rvxName.chopped(4);
    const QString rvxPath = CScenarioUtil::IsPlainName(stem) ? MediaPath(rvxName) : QString();
    const QString thumbPath = rvxPath.isEmpty() ? QString() : MediaPath(stem + QStringLiteral(".JPS"));
    if (!IsMediaFile(rvxPath) || !IsMediaFile(thumbPath)) {
        AppServices::ReportDataLossOnce(MessageId::kDataLoss);
        return -1;
    }
    if (modified)
        m_doc.SetModifiedFlag(true);
    CCellRecord record;
    record.m_strFile = text;
    CCellListModel &cells = Cells();
    const int slot = cells.AddThumbnailImage(QImage());
    row = cells.InsertRow(row, record, slot);
    cells.SetImageSlotRow(slot, row);
    if (slot >= 0) {
        // The job names no picture and no target, just the .JPS to show: an animation's small
        // picture must exist already and is not made here.
        ThumbnailJob job;
        job.key = cells.KeyOf(row);
        job.slot = slot;
        job.thumbnail = thumbPath;
        m_pendingJobs.append(job);
    }
    if (m_nBatchDepth == 0)
        startThumbnails();
    return row;
}

// Makes the picture at once, from the small copy if there is one. A picture that cannot be read
// does not stop the row: it goes in without a thumbnail.
int CCellLoader::ReinsertCellFromRecord(int row, const QString &file)
{
    m_doc.SetModifiedFlag(true);
    QImage image;
    if (MediaKindOf(file) == MediaKind::Movie) {
        image = CCellImporter::MovieListBitmap(GetAspect());
    } else {
        const QString picture = MediaPath(file);
        const QString small = FindSmallCopy(picture);
        image = MakeThumbnailBitmap(small.isEmpty() ? picture : small);
    }
    CCellRecord record;
    record.SetFile(file);
    record.JoinAnimation();
    return InsertRowWithImage(row, record, image);
}

int CCellLoader::InsertRowWithImage(int row, const CCellRecord &fields, const QImage &image)
{
    CCellListModel &cells = Cells();
    const int slot = image.isNull() ? -1 : cells.AddThumbnailImage(image);
    row = cells.InsertRow(row, fields, slot);
    cells.SetImageSlotRow(slot, row);
    return row;
}

// Stricter than loading: a picture cell needs its small copy here, while PrepareCellFromRecord
// accepts the picture alone and gives the job a target for the copy. A movie needs just its own
// file.
bool CCellLoader::CellFilesPresent(const CCellRecord &record) const
{
    const QString &name = record.m_strFile;
    const MediaKind kind = MediaKindOf(name);
    if (kind == MediaKind::Animation) {
        const QString base = CScenarioUtil::GetField(name, u'=', 1);
        const QString rvx = CScenarioUtil::AddRvxExt(base);
        return CScenarioUtil::IsPlainName(rvx) && IsMediaFile(MediaPath(rvx))
               && IsMediaFile(MediaPath(rvx.chopped(4) + QStringLiteral(".JPS")));
    }
    if (!IsMediaFile(MediaPath(name)))
        return false;
    return kind == MediaKind::Movie || IsMediaFile(MediaPath(CCellImporter::SmallCopyName(name)));
}

QImage CCellLoader::MakeThumbnailBitmap(const QString &path, const QSize &size) const
{
    QSize target = size;
    if (target.width() == 0 || target.height() == 0)
        target = IconSize();
    int result = 0;
    const QImage image = Importer().MakeListIcon(path, target, &result);
    // A null image counts as a failure even when the importer's result says success, so that case
    // is reported with a general error code.
    if (image.isNull())
        AppServices::CheckImageResult(result == KitSuccess ? KitErrFailure : result);
    return image;
}

QString CCellLoader::FindSmallCopy(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString small = CScenarioUtil::FindInFolder(info.path(), CCellImporter::SmallCopyName(info.fileName()));
    // When the lookup lands on the given path itself, that file is not a separate copy, and the
    // answer is empty.
    return small != path && isFile(small) ? small : QString();
}

int CCellLoader::RebuildThumbnails()
{
    CCellListModel &cells = Cells();
    int count = 0;
    for (int row = 0; row < cells.rowCount(); ++row) {
        const QString file = cells.Text(row, CCellListModel::ColFile);
        if (!CCellEdits::IsImageCell(file))
            continue;
        const QString picture = MediaPath(file);
        const QString small = FindSmallCopy(picture);
        const QImage image = MakeThumbnailBitmap(small.isEmpty() ? picture : small);
        if (image.isNull())
            continue;
        // An existing slot is refilled in place, which keeps its link to the row. A new slot has
        // to be linked both ways, row to slot and slot to row.
        const int slot = cells.ImageOf(row);
        if (slot >= 0) {
            cells.SetImage(slot, image);
        } else {
            const int added = cells.AddThumbnailImage(image);
            if (added >= 0) {
                cells.SetImageOf(row, added);
                cells.SetImageSlotRow(added, row);
            }
        }
        ++count;
    }
    return count;
}

void CCellLoader::startThumbnails()
{
    if (m_pendingJobs.isEmpty())
        return;
    const QList<ThumbnailJob> jobs = std::exchange(m_pendingJobs, {});
    m_loader->Start(Importer(), IconSize(), jobs);
}

void CCellLoader::applyThumbnail(const ThumbnailResult &result)
{
    // A newly made file is recorded before the row is looked up, because it is on disk even if its
    // cell has gone meanwhile. A file that replaced an earlier one is not recorded as created.
    if (!result.madeFile.isEmpty() && !result.replaced)
        m_doc.AddCreatedFile(result.madeFile, 0);
    CCellListModel &cells = Cells();
    const int row = cells.RowOfKey(result.key);
    if (row < 0 || cells.ImageOf(row) != result.slot)
        return; // the row went while its picture was being made
    if (result.icon.isNull()) {
        // The cell keeps its place without a picture: dropping it would lose it on save.
        AppServices::CheckImageResult(result.imageResult == KitSuccess ? KitErrFailure : result.imageResult);
        return;
    }
    cells.SetImage(result.slot, result.icon);
}

bool CCellLoader::ThumbnailsPending() const
{
    return m_loader->IsRunning() || !m_pendingJobs.isEmpty();
}

void CCellLoader::HoldThumbnails(int ahead)
{
    m_loader->Hold(ahead);
    // Ends the hold even if no paint ever calls ReleaseThumbnails. With this object as context,
    // the timer does nothing once the loader is destroyed.
    QTimer::singleShot(kHoldMs, this, &CCellLoader::ReleaseThumbnails);
}

void CCellLoader::ReleaseThumbnails()
{
    m_loader->Release();
}

void CCellLoader::WaitForThumbnails()
{
    // Starts queued jobs even inside an open batch and lifts a hold that would delay them. The
    // loop runs events so that results can be delivered; user input is handled too, so callers
    // must expect other code to run before this returns.
    startThumbnails();
    m_loader->Release();
    while (m_loader->IsRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

void CCellLoader::CancelThumbnails()
{
    m_loader->Cancel();
}

void CCellLoader::MakeThumbnailsNow(int first, int last)
{
    if (!m_loader->IsRunning())
        return;
    CCellListModel &cells = Cells();
    QList<quint64> keys;
    // Rows outside the list are left out: first -2 and last 5 with four rows check rows 0 to 3.
    // Only rows whose image is still null are asked for.
    for (int row = std::max(first, 0); row <= last && row < cells.rowCount(); ++row)
        if (cells.ImageAt(cells.ImageOf(row)).isNull())
            keys << cells.KeyOf(row);
    if (!keys.isEmpty())
        m_loader->MakeNow(keys);
}
