#include "thumbnailloader.h"

#include "kitbitmap.h"

#include <QtConcurrent/QtConcurrentMap>

CThumbnailLoader::CThumbnailLoader(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<ThumbnailResult>::resultReadyAt, this,
            [this](int index) { emit ThumbnailReady(m_watcher.resultAt(index)); });
    connect(&m_watcher, &QFutureWatcher<ThumbnailResult>::finished, this, &CThumbnailLoader::Finished);
}

CThumbnailLoader::~CThumbnailLoader()
{
    m_watcher.disconnect(this);
    Cancel();
}

ThumbnailResult CThumbnailLoader::Make(const CCellImporter &importer, const QSize &iconSize,
                                       const ThumbnailJob &job)
{
    ThumbnailResult result;
    result.key = job.key;
    result.slot = job.slot;
    if (!job.thumbnail.isEmpty()) {
        result.icon = importer.MakeListIcon(job.thumbnail, iconSize, &result.imageResult);
        if (!result.icon.isNull() || job.picture.isEmpty())
            return result;
    }
    if (job.picture.isEmpty() || job.thumbTarget.isEmpty()) {
        if (job.thumbnail.isEmpty())
            result.imageResult = KitErrFileNotFound;
        return result;
    }
    // The thumbnail is missing or damaged while its picture is fine: make it again rather
    // than lose the cell.
    QImage canvas;
    result.imageResult = importer.RebuildThumbnailFile(job.picture, job.thumbTarget, &canvas);
    if (result.imageResult == KitSuccess) {
        result.madeFile = job.thumbTarget;
        result.replaced = !job.thumbnail.isEmpty();
        result.icon = importer.ListIconFromImage(canvas, true, iconSize);
    }
    return result;
}

void CThumbnailLoader::Start(const CCellImporter &importer, const QSize &iconSize,
                             const QList<ThumbnailJob> &jobs)
{
    if (m_watcher.isRunning())
        m_watcher.waitForFinished();
    const CCellImporter copy = importer;
    m_watcher.setFuture(QtConcurrent::mapped(jobs, [copy, iconSize](const ThumbnailJob &job) {
        return Make(copy, iconSize, job);
    }));
}

void CThumbnailLoader::Cancel()
{
    m_watcher.cancel();
    m_watcher.waitForFinished();
}

bool CThumbnailLoader::IsRunning() const
{
    return m_watcher.isRunning();
}
