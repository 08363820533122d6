#include "recentfilelist.h"

#include "documentmanager.h"

#include <QSettings>

RecentFileList::RecentFileList(const QString &settingsGroup, int maxEntries)
    : m_group(settingsGroup)
    , m_max(qMax(1, maxEntries))
{
    load();
}

void RecentFileList::add(const QString &path)
{
    if (path.isEmpty())
        return;
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (DocumentManager::sameLocation(m_entries[i], path))
            m_entries.removeAt(i);
    }
    m_entries.prepend(path);
    while (m_entries.size() > m_max)
        m_entries.removeLast();
    save();
}

void RecentFileList::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    save();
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

void RecentFileList::save() const
{
    QSettings settings;
    settings.beginGroup(m_group);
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
    path.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}
