#pragma once

#include <QString>
#include <QStringList>

class CCellImporter;

#include <functional>

// Copies one animation cell into another scenario under a SUBD number of its own: the
// animation scenario (SUBDnnnn.RVX), its thumbnail (SUBDnnnn.JPS) and the program-made
// pictures of its sub-folder. Drags of rows and Paste both bring animation cells this way.
class CAnimationCellCopy
{
public:
    // Receives every file (flags 0) and folder (CCreatedFile::kFolder) the copy made.
    using CreatedSink = std::function<void(const QString &path, int flags)>;

    // Copies the cell named by the last 8 characters of `sourcePath`
    // (<source data folder>/*ANIMATION=SUBDnnnn) into `dataFolder`. The new cell's name
    // ("SUBDnnnn"), or "" after the reason has been shown (1004 no free number, 1070 a copy
    // failed). A thumbnail that cannot be copied is made again from the first frame with
    // `importer` (the target scenario's), so that the cell still shows.
    static QString CopyCell(const QString &sourcePath, const QString &dataFolder,
                            const CCellImporter &importer, const CreatedSink &created);

    // Paste's copy, which takes the whole cell or nothing: the cell `sourceName` (SUBDnnnn,
    // no extension) of `sourceDataFolder` into `targetDataFolder`. False after reporting why
    // (1070 an incomplete source or a failed copy, 1004 no free number); a failed copy leaves
    // nothing behind. What it made is in the members below.
    bool CopyInto(const QString &targetDataFolder, const QString &sourceDataFolder,
                  const QString &sourceName);
    QString m_strName; // SUBDnnnn
    QStringList m_listFiles;
    QString m_strFolder;
};
