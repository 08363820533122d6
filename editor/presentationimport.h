#pragma once

#include "cellimporter.h"
#include "cellrecord.h"

#include <QString>

#include <functional>

// The second half of bringing a presentation in: reading the scenario the capture converted
// it into ("PPT_CONV" in the conversion folder) and making, in the open scenario's data
// folder, the files of each of its rows: a DCSD picture with its thumbnail for a slide
// without animations, a SUBD animation scenario with its sub-folder of pictures for a slide
// with them. The rows themselves are put into the list by the caller, through the sink.
class CPresentationImport
{
public:
    struct Sink
    {
        // Rows in the list now.
        std::function<int()> rowCount;
        // Inserts "*ANIMATION=SUBDnnnn" at `row`; the row, or -1.
        std::function<int(int row, const QString &text)> insertAnimationRow;
        // Inserts a picture cell whose files are in the data folder at `row`; the row, or -1.
        std::function<int(int row, const CCellRecord &record)> insertPictureRow;
        // Every file and folder made (folders with CCreatedFile::kFolder).
        std::function<void(const QString &path, int flags)> addCreatedFile;
    };

    static constexpr int kMaxRows = 999;

    CPresentationImport(const CCellImporter &importer, const QString &dataFolder, Sink sink);

    // Imports the rows of <folder>/<name>.SIT at `row` (-1: at the end). The number of rows
    // inserted; `firstRow` receives where they start. Stops, keeping what it inserted, at a
    // full list (1019), a damaged conversion (1060), no free name (1004, 1006) or an
    // animation that cannot be copied (1126 for a .pptx, 1005 otherwise).
    int ImportConvertedScenario(const QString &folder, const QString &name, int row, bool pptx,
                                int *firstRow = nullptr);

    // Copies the converted animation of slide folder <convertedDataFolder>/SLIDEnnn into
    // `subFolder` as <data folder>/<newName>.RVX, with its thumbnail. The animation scenario
    // is written with line feeds alone; its lines, frame names included, stay as converted.
    bool CopyAnimationScenario(const QString &convertedDataFolder, const QString &subFolder,
                               const QString &newName, const QString &slideFolder);

    // The first frame picture of an animation cell's row text ("*ANIMATION=SUBDnnnn") in
    // `dataFolder`, or "" after reporting an animation scenario that cannot be read.
    static QString GetAnimationThumbnailPath(const QString &dataFolder, const QString &rowText);

private:
    bool importAnimationRow(const QString &convertedDataFolder, const QString &line, int row,
                            bool pptx, bool *inserted);
    bool importPictureRow(const QString &convertedDataFolder, const QString &line, int row,
                          bool *inserted);
    void created(const QString &path, int flags) const;

    CCellImporter m_importer;
    QString m_strDataFolder;
    Sink m_sink;
};
