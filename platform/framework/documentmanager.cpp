/*
 * Keeps the document windows as sub-windows of one QMdiArea and holds no list of its own: lookups
 * and closing walk windows(), which reads the area afresh and keeps the windows that are also a
 * DocumentWindow. Activation changes reported by the area and the destruction of added windows
 * both end in windowsChanged().
 */
#include "documentmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <sys/stat.h>

DocumentManager::DocumentManager(QMdiArea *area, const QString &recentFilesGroup, QObject *parent)
    : QObject(parent)
    , m_area(area)
    , m_recent(recentFilesGroup)
{
    connect(m_area, &QMdiArea::subWindowActivated, this, &DocumentManager::windowsChanged);
}

void DocumentManager::addWindow(QMdiSubWindow *window)
{
    // Without this attribute a closed window would only be hidden and stay in the area's list.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_area->addSubWindow(window);
    // Queued because destroyed() comes from inside the destructor; receivers run later, when the
    // area no longer lists the window.
    connect(window, &QObject::destroyed, this, &DocumentManager::windowsChanged, Qt::QueuedConnection);
    window->show();
    activate(window);
    emit windowsChanged();
}

QList<QMdiSubWindow *> DocumentManager::windows() const
{
    QList<QMdiSubWindow *> result;
    for (QMdiSubWindow *w : m_area->subWindowList(QMdiArea::CreationOrder)) {
        if (dynamic_cast<DocumentWindow *>(w))
            result << w;
    }
    return result;
}

QMdiSubWindow *DocumentManager::activeWindow() const
{
    QMdiSubWindow *w = m_area->currentSubWindow();
    return dynamic_cast<DocumentWindow *>(w) ? w : nullptr;
}

void DocumentManager::activate(QMdiSubWindow *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    m_area->setActiveSubWindow(window);
}

QMdiSubWindow *DocumentManager::findByFolder(const QString &folder) const
{
    if (folder.isEmpty())
        return nullptr;
    // windows() has already passed the same cast, so its result is used below without a null test.
    for (QMdiSubWindow *w : windows()) {
        const QString own = dynamic_cast<DocumentWindow *>(w)->documentFolder();
        if (!own.isEmpty() && sameLocation(own, folder))
            return w;
    }
    return nullptr;
}

QMdiSubWindow *DocumentManager::findByPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    for (QMdiSubWindow *w : windows()) {
        const QString own = dynamic_cast<DocumentWindow *>(w)->documentPath();
        if (!own.isEmpty() && sameLocation(own, path))
            return w;
    }
    return nullptr;
}

bool DocumentManager::closeAll()
{
    // The loop runs over a copy of the list, as closing changes the area's. Windows closed before
    // a refusal stay closed.
    for (QMdiSubWindow *w : windows()) {
        activate(w);
        if (!w->close())
            return false;
    }
    return true;
}

bool DocumentManager::sameLocation(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    // stat() follows links, so a link and its target count as one location.
    const bool haveA = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool haveB = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (haveA && haveB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (haveA != haveB)
        return false;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}
