#pragma once

#include <QString>
#include <QStringList>

// The most recently opened files, newest first, kept in the program's settings under the
// application title's "Recent File List" group (File1 .. FileN).
class RecentFileList
{
public:
    static constexpr int kDefaultSize = 4;

    explicit RecentFileList(const QString &settingsGroup, int maxEntries = kDefaultSize);

    QStringList entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    int maxEntries() const { return m_max; }

    // Puts `path` first, dropping an older entry of the same file and the oldest beyond the
    // limit. Writes the settings at once.
    void add(const QString &path);
    // Removes entry `index` (0 is the newest); out of range does nothing.
    void remove(int index);

    void load();
    void save() const;

    // Menu text of entry `index`: its number as a mnemonic and the path.
    QString menuText(int index) const;

private:
    QString m_group;
    int m_max;
    QStringList m_entries;
};
