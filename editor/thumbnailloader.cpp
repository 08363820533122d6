#include "thumbnailloader.h"

#include "kitbitmap.h"

#include <QtConcurrent/QtConcurrentMap>

CThumbnailLoader::CThumbnailLoader(QObject *parent)
    : QObject(parent)
{
}

CThumbnailLoader::~CThumbnailLoader()
{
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
    auto *watcher = new QFutureWatcher<ThumbnailResult>(this);
    connect(watcher, &QFutureWatcher<ThumbnailResult>::resultReadyAt, this,
            [this, watcher](int index) { emit ThumbnailReady(watcher->resultAt(index)); });
    connect(watcher, &QFutureWatcher<ThumbnailResult>::finished, this, [this, watcher] {
        m_watchers.removeOne(watcher);
        watcher->deleteLater();
        if (m_watchers.isEmpty())
            emit Finished();
    });
    m_watchers.append(watcher);
    const CCellImporter copy = importer;
    watcher->setFuture(QtConcurrent::mapped(jobs, [copy, iconSize](const ThumbnailJob &job) {
        return Make(copy, iconSize, job);
    }));
}

void CThumbnailLoader::Cancel()
{
    const QList<QFutureWatcher<ThumbnailResult> *> watchers = std::exchange(m_watchers, {});
    for (QFutureWatcher<ThumbnailResult> *watcher : watchers) {
        watcher->disconnect(this);
        watcher->cancel();
        watcher->waitForFinished();
        delete watcher;
    }
}

bool CThumbnailLoader::IsRunning() const
{
    return !m_watchers.isEmpty();
}
