#include "mountwatcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

CMountWatcher::CMountWatcher(QObject *parent) : QObject(parent)
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &CMountWatcher::mountsChanged);
    // The mount table reports a change as an exceptional condition on its open file.
    m_fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CMountWatcher::onNotified);
}

CMountWatcher::~CMountWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void CMountWatcher::onNotified()
{
    // The poll that reported the change has also cleared the mark until the next one.
    m_settle->start();
}
