#pragma once

#include "cellimporter.h"
#include "cellrecord.h"
#include "thumbnailloader.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

class CCellListModel;
class CFolderIndex;
class CQVX2Doc;

// Turns what an open scenario's data folder holds into rows of the document's cell model:
// the data lines of an opened file, single cells read from records, rows put back by Undo,
// and their list thumbnails, made off the user-interface thread as a batch of rows arrives.
// Works on the document alone, so that it runs without a window.
class CCellLoader : public QObject
{
    Q_OBJECT
public:
    explicit CCellLoader(CQVX2Doc &document, QObject *parent = nullptr);
    ~CCellLoader() override;

    CQVX2Doc &Document() const { return m_doc; }
    CCellListModel &Cells() const;

    int GetJpegGrade() const;
    int GetAspect() const;
    CCellImporter Importer() const;
    QString DataFolder() const;
    // A name of the data folder as it stands on disk (looked up in the batch's listing while
    // a batch runs); "" when it is not there or not a plain name.
    QString MediaPath(const QString &name) const;
    // Whether a path MediaPath gave is a regular file; the batch's listing answers when it can.
    bool IsMediaFile(const QString &path) const;

    // The size of the list thumbnails once the window has chosen it; until then pictures
    // are made at the scenario's aspect.
    void SetThumbnailSize(const QSize &size) { m_sizeThumb = size; }
    QSize ThumbnailSize() const { return m_sizeThumb; }
    QSize IconSize() const;

    // Turns the document's data lines into cells. 1 when a row had to be dropped, else 0.
    int LoadCells();
    // A row for a cell read from a scenario file whose media are in the data folder; -1
    // when its medium is missing.
    int InsertCellFromRecord(int row, const CCellRecord &record);
    // A row for an animation cell ("*ANIMATION=SUBDnnnn"); -1 when its files are missing.
    int InsertAnimationRow(int row, const QString &text, int modified);
    // Puts back a row whose files are still in the data folder (Undo).
    int ReinsertCellFromRecord(int row, const QString &file);
    // A row holding a thumbnail made already (a null image: a row without one).
    int InsertRowWithImage(int row, const CCellRecord &fields, const QImage &image);
    // Whether every file the cell needs is in the data folder.
    bool CellFilesPresent(const CCellRecord &record) const;

    // The list thumbnail of a picture file, fitted into `size` (a zero size: the list's
    // thumbnail size; a width of -1: the picture's own size); null after reporting a
    // picture that cannot be read. The default is a zero size: QSize() has a width of -1.
    QImage MakeThumbnailBitmap(const QString &path, const QSize &size = QSize(0, 0)) const;
    // The .JPS beside a picture path when it exists, else "".
    static QString FindSmallCopy(const QString &path);
    // Remakes the picture rows' thumbnails (after a change of background colour); the
    // number remade.
    int RebuildThumbnails();

    // Rows inserted between these two share one batch of thumbnails, started at the end.
    void BeginBatch() { ++m_nBatchDepth; }
    void EndBatch();
    // Between these two, names are looked up in one listing of the data folder: only for
    // work that adds no file to it.
    void ListDataFolder();
    void ForgetDataFolderListing();
    // True while list thumbnails are still being made.
    bool ThumbnailsPending() const;
    // Waits for the thumbnails still being made (the transfer and tests need them on disk).
    void WaitForThumbnails();
    // Drops the thumbnails not made yet (the scenario is closing).
    void CancelThumbnails();
    // Makes the thumbnails of rows first to last at once when they are still waiting (the
    // list is about to show them).
    void MakeThumbnailsNow(int first, int last);
    // The thumbnails of rows loaded from now on wait until the list has painted its first rows
    // (ReleaseThumbnails), at most kHoldMs, so that the first paint has the processor; only
    // the first `ahead` rows (those the list opens on) are made meanwhile on other threads.
    void HoldThumbnails(int ahead = 0);
    void ReleaseThumbnails();
    static constexpr int kHoldMs = 300;

signals:
    void thumbnailsLoaded();

private:
    // Rows checked and given their image slots, waiting to go into the list together.
    struct PreparedRows
    {
        QList<CCellRecord> records;
        QList<int> images; // image slot of each record
        QList<ThumbnailJob> jobs;
    };
    // False (the loss reported) when the cell's files are missing.
    bool PrepareCellFromRecord(const CCellRecord &record, PreparedRows &prepared);
    // Inserts the prepared rows at `row` and queues their thumbnails; returns the first row.
    int InsertPreparedRows(int row, PreparedRows &prepared);
    void startThumbnails();
    void applyThumbnail(const ThumbnailResult &result);

    CQVX2Doc &m_doc;
    CThumbnailLoader *m_loader;
    QList<ThumbnailJob> m_pendingJobs;
    int m_nBatchDepth = 0;
    std::unique_ptr<CFolderIndex> m_pFolderIndex; // the data folder, listed once per batch
    QSize m_sizeThumb{0, 0};
};
