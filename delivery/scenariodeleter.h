#pragma once

#include <QString>
#include <QStringList>

class VolumeIdentity;

// Removes scenarios from a folder (as a rule the root of a drive): each scenario file and
// the program-made content of the data folder beside it. Never follows links and never
// leaves the folder's volume. The drive's autorun list loses the lines of the scenarios that
// are gone, so that the projector is not sent to play a file that is not there.
class ScenarioDeleter
{
public:
    // Names of the scenario files directly in `folder` (ending in ".SIT" in any letter case).
    static QStringList list(const QString &folder);

    struct Outcome
    {
        bool ok = true;
        QString failedPath; // the scenario file that could not be deleted
        int error = 0;      // its errno
        int deleted = 0;
        QString autorunPath; // the autorun list that could not be rewritten, with its errno
        int autorunError = 0;
    };
    // Deletes the named scenarios of `folder` in order; stops at the first scenario file
    // that cannot be deleted, and before any when `folder` is no longer the volume of
    // `volume` (the drive was pulled and its mount point is left bare). Each data folder is
    // given a moment after its clean-up before the last attempt to remove it.
    static Outcome remove(const QString &folder, const QStringList &names, const VolumeIdentity &volume);
};
