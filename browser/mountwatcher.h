#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// Tells when a volume is mounted or unmounted, as a user plugs a drive in or pulls it out.
// The kernel marks the process's mount table as changed; nothing is polled.
class CMountWatcher : public QObject
{
    Q_OBJECT
public:
    // Settling time: a drive's volumes arrive in a burst, and its folder is made just before.
    static constexpr int kSettleMs = 300;

    explicit CMountWatcher(QObject *parent = nullptr);
    ~CMountWatcher() override;

    // False where the mount table cannot be watched (then nothing is ever reported).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void mountsChanged();

private:
    void onNotified();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_settle = nullptr;
};
