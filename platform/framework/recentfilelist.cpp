/*
 * Keeps a bounded, newest-first list of paths and mirrors it to numbered settings keys. The
 * constructor loads the stored list; add and remove change it in memory and arm a one-shot timer
 * that leads to save. The unsaved flag lets application quit and destruction write a change that
 * is still waiting.
 */
#include "recentfilelist.h"

#include "documentmanager.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
constexpr int kSaveDelayMs = 1000;
}

RecentFileList::RecentFileList(const QString &settingsGroup, int maxEntries)
    : m_group(settingsGroup)
    , m_max(qMax(1, maxEntries))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    // The timer is also the context object, so both connections end together with this list.
    QObject::connect(&m_saveTimer, &QTimer::timeout, &m_saveTimer, [this] { save(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_saveTimer, [this] {
            if (m_unsaved)
                save();
        });
    load();
}

RecentFileList::~RecentFileList()
{
    if (m_unsaved)
        save();
}

void RecentFileList::add(const QString &path)
{
    if (path.isEmpty())
        return;
    // Runs from the back, so a removal does not shift entries still to be visited.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (DocumentManager::sameLocation(m_entries[i], path))
            m_entries.removeAt(i);
    }
    m_entries.prepend(path);
    while (m_entries.size() > m_max)
        m_entries.removeLast();
    saveSoon();
}

void RecentFileList::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    saveSoon();
}

void RecentFileList::load()
{
    m_entries.clear();
    QSettings settings;
    settings.beginGroup(m_group);
    for (int i = 1; i <= m_max; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty())
            m_entries << path;
    }
}

void RecentFileList::saveSoon()
{
    m_unsaved = true;
    // Restarts a running timer, so several quick changes end in one write.
    m_saveTimer.start();
}

void RecentFileList::save()
{
    m_saveTimer.stop();
    m_unsaved = false;
    QSettings settings;
    settings.beginGroup(m_group);
    // Runs to the limit to clear unused slots: with a limit of 4 and 2 entries, File3 and File4
    // are removed.
    for (int i = 1; i <= m_max; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= m_entries.size())
            settings.setValue(key, m_entries[i - 1]);
        else
            settings.remove(key);
    }
}

QString RecentFileList::menuText(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    QString path = m_entries[index];
    // A single & would mark a mnemonic: "/a&b" at index 0 gives "&1 /a&&b".
    path.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}
