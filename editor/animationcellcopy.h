#pragma once

#include <QString>

#include <functional>

class CCellImporter;

// Copies one animation cell into another scenario under a SUBD number of its own: the
// animation scenario (SUBDnnnn.RVX), its thumbnail (SUBDnnnn.JPS) and the pictures of its
// sub-folder, so that the two scenarios never share files. Drags of rows and Paste both
// bring animation cells this way.
class CAnimationCellCopy
{
public:
    // Receives every file (flags 0) and folder (CCreatedFile::kFolder) the copy made.
    using CreatedSink = std::function<void(const QString &path, int flags)>;

    // Copies the cell `sourceName` (SUBDnnnn) of `sourceDataFolder` into `targetDataFolder`.
    // The new cell's name, or "" after the reason has been shown: 1070 when the source is
    // incomplete or a copy fails (nothing is left behind), 1004 when no number is free. A
    // thumbnail missing at the source is made again from the first frame with `importer`
    // (the target scenario's), so that the cell still shows.
    static QString CopyCell(const QString &sourceDataFolder, const QString &sourceName,
                            const QString &targetDataFolder, const CCellImporter &importer,
                            const CreatedSink &created);
};
