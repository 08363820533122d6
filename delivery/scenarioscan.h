#pragma once

#include <QString>
#include <QStringList>

// Finds the scenario files on a drive for the autorun list.
class ScenarioScan
{
public:
    // Drive-relative paths ("/" between folders) of every file below `root` whose name ends
    // in ".SIT" (upper case), sorted; file names upper-cased, folders as stored. Links are
    // not followed, other volumes mounted below `root` are not entered, unreadable folders
    // are skipped.
    static QStringList scan(const QString &root);
};
