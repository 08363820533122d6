#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

// The most recently opened files, newest first, kept in the program's settings under the
// application title's "Recent File List" group (File1 .. FileN).
class RecentFileList
{
public:
    static constexpr int kDefaultSize = 4;

    explicit RecentFileList(const QString &settingsGroup, int maxEntries = kDefaultSize);
    ~RecentFileList();

    QStringList entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    int maxEntries() const { return m_max; }

    // Puts `path` first, dropping an older entry of the same file and the oldest beyond the
    // limit.
    void add(const QString &path);
    // Removes entry `index` (0 is the newest); out of range does nothing.
    void remove(int index);

    void load();
    // Writes the list to the settings now. A change is otherwise written a moment later (the
    // settings file is synced to disk, which would hold up the window that opened a file) and,
    // at the latest, when the list goes.
    void save();

    // Menu text of entry `index`: its number as a mnemonic and the path.
    QString menuText(int index) const;

private:
    void saveSoon();

    QString m_group;
    int m_max;
    QStringList m_entries;
    QTimer m_saveTimer;
    bool m_unsaved = false;
};
