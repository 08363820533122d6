#pragma once

#include <QString>
#include <QStringList>

#include "volumeidentity.h"

// What the autorun editor works on: the scenario files found on one drive, the ordered
// autorun entries and the repeat flag, with the rules for adding an entry.
class AutorunList
{
public:
    enum class AddResult { Added, NoShortName, TooLong, AlreadyListed };

    // Longest entry (in bytes of the file) that the projector accepts.
    static constexpr int kMaxEntryBytes = 126;

    // Rebuilds both lists from the drive. The repeat flag is read from the drive's list
    // when there is one and otherwise kept as it was.
    void load(const QString &root);
    void clear();
    // Why the drive's list could not be read (a FIFO, a device, a link or a huge file in its
    // place), "" when it was read or there is none.
    QString loadProblem() const { return m_loadProblem; }
    int loadProblemId() const { return m_loadProblemId; }

    QString root() const { return m_root; }
    const QStringList &scenarios() const { return m_scenarios; }
    const QStringList &entries() const { return m_entries; }
    bool repeat() const { return m_repeat; }
    void setRepeat(bool repeat) { m_repeat = repeat; }

    // Adds the scenario file `scenario` (drive-relative, as listed) in its 8.3 form.
    // `shownPath` receives the path for the message that goes with a refusal.
    AddResult add(const QString &scenario, QString *shownPath = nullptr);
    void remove(int index);

    // Writes AUTORUN.SFC; false with the errno when it could not be written. A drive that is
    // no longer the volume that was loaded (pulled, with its mount point left behind) is
    // not written to.
    bool save(int *error = nullptr) const;

private:
    QString m_root;
    QString m_loadProblem;
    int m_loadProblemId = 0;
    QStringList m_scenarios;
    QStringList m_entries;
    bool m_repeat = false;
    VolumeIdentity m_volume;
};
