#pragma once

#include <QString>
#include <QStringList>

// Removes scenarios from a folder (as a rule the root of a drive): each scenario file and
// the program-made content of the data folder beside it. Never follows links and never
// leaves the folder's volume.
class ScenarioDeleter
{
public:
    // Names of the scenario files directly in `folder` (ending in ".SIT" in any letter case).
    static QStringList list(const QString &folder);

    struct Outcome
    {
        bool ok = true;
        QString failedPath; // the scenario file that could not be deleted
        QString reason;
        int deleted = 0;
    };
    // Deletes the named scenarios of `folder` in order; stops at the first scenario file
    // that cannot be deleted. Each data folder is given a moment after its clean-up before
    // the last attempt to remove it.
    static Outcome remove(const QString &folder, const QStringList &names);
};
