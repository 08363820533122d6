#pragma once

#include <QString>

class CScenarioHeader;
class ReferencedFileSet;

// Removes the program-made files and folders of a scenario that no cell refers to any more.
//
// Only whole program-made names go (DCSD and SUBD with four digits, SLIDE and SHAPE with
// three, each with or without an extension): a user's "DCSD notes.txt" stays. The walk
// stays inside the scenario's data folder and its animation folders and never follows a
// link; a link with a program-made name is removed itself, never what it points to.
class CFolderPurge
{
public:
    static bool IsWholeGeneratedName(const QString &name);

    // The close-time clean-up of a scenario. Nothing happens unless `refs` is a complete
    // collection and the data folder is a real folder inside the scenario folder.
    static int PurgeScenario(const CScenarioHeader &header, const ReferencedFileSet &refs,
                             int depth = 2);

    // Purges `folder` with the depth budget `depth`: each referenced sub-folder that is
    // entered spends one unit of the budget of its parent level, and none is entered once
    // the budget is below 0. Unreferenced program-made sub-folders go at any level.
    static int PurgeUnreferencedFiles(const QString &folder, int depth, const ReferencedFileSet &refs);

private:
    static bool deleteGeneratedTree(const QString &folder, int levels);
};
