#pragma once

#include "cellimporter.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>

// One list thumbnail to make off the user-interface thread.
struct ThumbnailJob
{
    quint64 key = 0;     // the row it belongs to (CCellListModel::KeyOf)
    int slot = -1;       // the image slot the row holds for it
    QString thumbnail;   // the thumbnail file to show; "" when it is missing
    QString picture;     // the picture to make the thumbnail file from when it is missing or
                         // cannot be read; "" when there is none (movies, animations)
    QString thumbTarget; // where that thumbnail file goes
};

struct ThumbnailResult
{
    quint64 key = 0;
    int slot = -1;
    QImage icon;           // null when the picture could not be read
    int imageResult = 0;   // the imaging result (1 = success)
    QString madeFile;      // the thumbnail file made again, if any
    bool replaced = false; // it replaced a thumbnail file that could not be read
};

// Makes the list thumbnails of a scenario that has just been opened on a few threads of its
// own, in row order, and hands them to the user-interface thread in bundles, so that a list
// of hundreds of rows is usable at once and scrolls while its pictures fill in. The rows the
// list is about to show are made at once on the calling thread (MakeNow).
class CThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    explicit CThumbnailLoader(QObject *parent = nullptr);
    ~CThumbnailLoader() override;

    void Start(const CCellImporter &importer, const QSize &iconSize, const QList<ThumbnailJob> &jobs);
    // While held, batches wait for Release (or MakeNow) instead of starting on the threads:
    // a list about to be shown first paints its own rows with the processor to itself. Only
    // the first `ahead` jobs queued while held start at once: the rows the list opens on,
    // made on the threads while the window is still being built.
    void Hold(int ahead = 0);
    void Release();
    // Stops every batch; work already running is waited for, its results are dropped.
    void Cancel();
    bool IsRunning() const;
    // Hands on the thumbnails of these rows here and now: made here when they are still
    // waiting, waited for when a worker is making them. A picture that cannot be read is
    // handed on later like the others, never from here.
    void MakeNow(const QList<quint64> &keys);

    static ThumbnailResult Make(const CCellImporter &importer, const QSize &iconSize,
                                const ThumbnailJob &job);

signals:
    void ThumbnailReady(const ThumbnailResult &result);
    // Every batch is done.
    void Finished();

private:
    struct Batch
    {
        CCellImporter importer;
        QSize iconSize;
    };
    struct Queued
    {
        std::shared_ptr<const Batch> batch;
        ThumbnailJob job;
    };

    static ThumbnailResult makeIcon(const CCellImporter &importer, const QSize &iconSize,
                                    const ThumbnailJob &job);
    void work();
    void deliver();
    void postDelivery(); // with m_mutex held
    int workersToStart(); // with m_mutex held; counts them as working

    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QList<Queued> m_queue;          // jobs not taken yet, in row order
    QList<ThumbnailResult> m_done;  // made, not handed on yet
    QSet<quint64> m_inFlight;       // rows a worker is making
    QWaitCondition m_made;          // a worker put a result in m_done
    int m_nWorking = 0;             // workers taking jobs
    bool m_bDeliveryPosted = false;
    bool m_bActive = false;         // a batch was started and Finished is still to come
    bool m_bHeld = false;
    int m_nAhead = 0;               // jobs that may still start while held
};
