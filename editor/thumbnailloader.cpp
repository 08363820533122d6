#include "thumbnailloader.h"

#include "kitbitmap.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <optional>

CThumbnailLoader::CThumbnailLoader(QObject *parent)
    : QObject(parent)
{
    // A few threads are enough to stay ahead of anyone scrolling; more would only take the
    // processor from the window while it first shows the list.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

CThumbnailLoader::~CThumbnailLoader()
{
    Cancel();
}

namespace {

// A list holds hundreds of these for as long as the scenario is open: three bytes a pixel
// keep every colour of the opaque picture and a quarter less memory than four.
void compact(QImage &icon)
{
    if (!icon.isNull() && !icon.hasAlphaChannel() && icon.depth() == 32)
        icon.convertTo(QImage::Format_RGB888);
}

} // namespace

ThumbnailResult CThumbnailLoader::Make(const CCellImporter &importer, const QSize &iconSize,
                                       const ThumbnailJob &job)
{
    ThumbnailResult result = makeIcon(importer, iconSize, job);
    compact(result.icon);
    return result;
}

ThumbnailResult CThumbnailLoader::makeIcon(const CCellImporter &importer, const QSize &iconSize,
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
    if (jobs.isEmpty())
        return;
    const auto batch = std::make_shared<const Batch>(Batch{importer, iconSize});
    int workers = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_bActive = true;
        for (const ThumbnailJob &job : jobs)
            m_queue.append({batch, job});
        workers = workersToStart();
    }
    for (int i = 0; i < workers; ++i)
        m_pool.start([this] { work(); });
}

int CThumbnailLoader::workersToStart()
{
    const int startable = m_bHeld ? std::min(int(m_queue.size()), m_nAhead) : int(m_queue.size());
    const int workers = std::max(std::min(startable, m_pool.maxThreadCount()) - m_nWorking, 0);
    m_nWorking += workers;
    return workers;
}

void CThumbnailLoader::Hold(int ahead)
{
    QMutexLocker lock(&m_mutex);
    m_bHeld = true;
    m_nAhead = std::max(ahead, 0);
}

void CThumbnailLoader::Release()
{
    int workers = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_bHeld)
            return;
        m_bHeld = false;
        workers = workersToStart();
    }
    for (int i = 0; i < workers; ++i)
        m_pool.start([this] { work(); });
}

void CThumbnailLoader::postDelivery()
{
    // One call on the window's thread takes whatever is made by the time it runs: the
    // window's own work is never queued behind hundreds of single pictures.
    if (m_bDeliveryPosted)
        return;
    m_bDeliveryPosted = true;
    QMetaObject::invokeMethod(this, &CThumbnailLoader::deliver, Qt::QueuedConnection);
}

void CThumbnailLoader::work()
{
    for (;;) {
        Queued next;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.isEmpty() || (m_bHeld && m_nAhead == 0)) {
                --m_nWorking;
                // The last worker ends: Finished comes with the last bundle.
                if (m_nWorking == 0)
                    postDelivery();
                return;
            }
            next = m_queue.takeFirst();
            if (m_bHeld)
                --m_nAhead;
            m_inFlight.insert(next.job.key);
        }
        ThumbnailResult result = Make(next.batch->importer, next.batch->iconSize, next.job);
        QMutexLocker lock(&m_mutex);
        m_inFlight.remove(next.job.key);
        m_done.append(std::move(result));
        m_made.wakeAll();
        postDelivery();
    }
}

void CThumbnailLoader::deliver()
{
    QList<ThumbnailResult> done;
    bool finished = false;
    {
        QMutexLocker lock(&m_mutex);
        m_bDeliveryPosted = false;
        done.swap(m_done);
        finished = m_bActive && m_nWorking == 0 && m_queue.isEmpty();
        if (finished)
            m_bActive = false;
    }
    for (const ThumbnailResult &result : std::as_const(done))
        emit ThumbnailReady(result);
    if (finished)
        emit Finished();
}

void CThumbnailLoader::MakeNow(const QList<quint64> &keys)
{
    for (quint64 key : keys) {
        std::optional<Queued> waiting;
        std::optional<ThumbnailResult> made;
        {
            QMutexLocker lock(&m_mutex);
            const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                             [key](const Queued &q) { return q.job.key == key; });
            if (queued != m_queue.end()) {
                waiting = std::move(*queued);
                m_queue.erase(queued);
            } else {
                // A worker has it in hand: it is a moment away.
                while (m_inFlight.contains(key))
                    m_made.wait(&m_mutex);
                const auto done = std::find_if(m_done.begin(), m_done.end(),
                                               [key](const ThumbnailResult &r) { return r.key == key; });
                if (done == m_done.end() || done->icon.isNull())
                    continue; // handed on already, or a failure that goes the usual way
                made = std::move(*done);
                m_done.erase(done);
            }
        }
        if (waiting)
            made = Make(waiting->batch->importer, waiting->batch->iconSize, waiting->job);
        if (!made->icon.isNull()) {
            emit ThumbnailReady(*made);
            continue;
        }
        // Its message must not come from inside whatever asked (a paint): it goes the usual way.
        QMutexLocker lock(&m_mutex);
        m_done.append(std::move(*made));
        postDelivery();
    }
    QMutexLocker lock(&m_mutex);
    // The last waiting jobs may have been made here while no worker was left to say so.
    if (m_bActive && m_queue.isEmpty() && m_nWorking == 0)
        postDelivery();
}

void CThumbnailLoader::Cancel()
{
    {
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
        m_bHeld = false;
        m_nAhead = 0;
    }
    m_pool.waitForDone();
    QMutexLocker lock(&m_mutex);
    m_done.clear();
    m_inFlight.clear();
    m_bActive = false;
    // A delivery already posted finds nothing and says nothing.
}

bool CThumbnailLoader::IsRunning() const
{
    QMutexLocker lock(&m_mutex);
    return m_bActive;
}
