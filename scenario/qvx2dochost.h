#pragma once

#include "cellrecord.h"

#include <QList>
#include <QString>

// What a scenario document asks of the windows around it: the cell list that holds the
// cells, the main frame's clipboards and recent files, and the presentation check. The
// editor implements it; without one the document reads and writes a scenario without rows.
class CQVX2DocHost
{
public:
    virtual ~CQVX2DocHost() = default;

    // The cells of the first cell list, top to bottom, as they are to be written.
    virtual QList<CCellRecord> ScenarioRows() const { return {}; }
    // Removes the unreferenced program-made files of the scenario folder; the purge result.
    virtual int CleanScenarioFolder() { return 0; }
    // Brings the document's window to the front.
    virtual void ActivateDocumentFrame() {}
    // Empties the edit clipboard when its cells came from the data folder `dataFolder`.
    virtual void DropEditClipboardFrom(const QString &dataFolder) { Q_UNUSED(dataFolder); }
    virtual void AddToRecentFiles(const QString &path) { Q_UNUSED(path); }
    // Whether a presentation can be converted here; shows its own reason when not.
    virtual bool CanConvertPresentation(const QString &path)
    {
        Q_UNUSED(path);
        return false;
    }
};
