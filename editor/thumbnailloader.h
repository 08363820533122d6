#pragma once

#include "cellimporter.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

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

// Makes the list thumbnails of a scenario that has just been opened, several at a time on
// the thread pool, and hands each to the user-interface thread as it is done. The rows are
// usable at once; their pictures fill in.
class CThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    explicit CThumbnailLoader(QObject *parent = nullptr);
    ~CThumbnailLoader() override;

    void Start(const CCellImporter &importer, const QSize &iconSize, const QList<ThumbnailJob> &jobs);
    // Stops every batch; work already running is waited for, its results are dropped.
    void Cancel();
    bool IsRunning() const;

    static ThumbnailResult Make(const CCellImporter &importer, const QSize &iconSize,
                                const ThumbnailJob &job);

signals:
    void ThumbnailReady(const ThumbnailResult &result);
    // Every batch is done.
    void Finished();

private:
    // One watcher per batch: a batch started while another runs must not take over the
    // other's results.
    QList<QFutureWatcher<ThumbnailResult> *> m_watchers;
};
