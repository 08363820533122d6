/*
 * Holds the list of one drive in memory between a load and a save. load() sets the root and the
 * volume identity that add() and save() depend on, so it has to come first; add() and remove()
 * change the entries in memory only, and save() writes them through AutorunFile.
 */
#include "autorunlist.h"

#include "autorunfile.h"
#include "scenarioscan.h"
#include "scenarioutil.h"
#include "shortpathname.h"

#include <QDir>

#include <cerrno>

void AutorunList::load(const QString &root)
{
    m_root = root;
    m_volume = VolumeIdentity::of(root);
    m_scenarios.clear();
    m_entries.clear();
    m_scenarios = ScenarioScan::scan(root);
    m_loadProblem.clear();
    AutorunFile::Contents contents;
    const BoundedFile::Result read = AutorunFile::read(root, &contents);
    if (read.ok()) {
        m_entries = contents.entries;
        m_repeat = contents.repeat;
    } else if (read.status != BoundedFile::Status::Missing) {
        // The id counts only while this text is not empty: a later load without a problem clears
        // the text but leaves the id.
        m_loadProblem = BoundedFile::describe(AutorunFile::pathOn(root), read);
        m_loadProblemId = BoundedFile::messageId(read);
    }
}

void AutorunList::clear()
{
    m_root.clear();
    m_loadProblem.clear();
    m_volume = VolumeIdentity();
    m_scenarios.clear();
    m_entries.clear();
}

AutorunList::AddResult AutorunList::add(const QString &scenario, QString *shownPath)
{
    const QString entry = ShortPathName::shortForm(m_root, scenario);
    if (entry.isEmpty()) {
        if (shownPath)
            *shownPath = QDir(m_root).filePath(scenario);
        return AddResult::NoShortName;
    }
    if (shownPath)
        *shownPath = QDir(m_root).filePath(entry);
    // The limit is on encoded bytes, not characters: an entry of 126 bytes passes, one of 127 is
    // refused.
    if (CScenarioUtil::EncodeFileText(entry).size() > kMaxEntryBytes)
        return AddResult::TooLong;
    for (const QString &listed : m_entries) {
        if (listed.startsWith(entry))
            return AddResult::AlreadyListed;
    }
    m_entries.append(entry);
    return AddResult::Added;
}

void AutorunList::remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

bool AutorunList::save(int *error) const
{
    if (!m_volume.stillAt(m_root)) {
        if (error)
            *error = ENODEV;
        return false;
    }
    return AutorunFile::write(m_root, m_entries, m_repeat, error);
}
