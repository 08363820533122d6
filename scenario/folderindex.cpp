#include "folderindex.h"

#include "scenarioutil.h"

#include <QDir>

#include <algorithm>

CFolderIndex::CFolderIndex(const QString &folder)
    : m_folder(folder)
{
    // Sorted here rather than by QDir, which builds a file information for every entry.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                               QDir::NoSort);
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        m_exact.insert(name, true);
        const QString upper = CScenarioUtil::AsciiUpper(name);
        if (!m_byUpper.contains(upper))
            m_byUpper.insert(upper, name);
    }
}

QString CFolderIndex::Find(const QString &name) const
{
    if (!CScenarioUtil::IsPlainName(name))
        return QString();
    const QDir dir(m_folder);
    if (m_exact.contains(name))
        return dir.filePath(name);
    const auto found = m_byUpper.constFind(CScenarioUtil::AsciiUpper(name));
    return dir.filePath(found != m_byUpper.cend() ? found.value() : name);
}
