#pragma once

#include <QString>

// What a scenario document asks of the windows around it: the clean-up of the scenario
// folder, the main frame's clipboards and recent files, and the presentation check. The
// editor implements it; without one the document reads and writes a scenario alone.
class CQVX2DocHost
{
public:
    virtual ~CQVX2DocHost() = default;

    // Removes the unreferenced program-made files of the scenario folder; the purge result.
    virtual int CleanScenarioFolder() { return 0; }
    // Brings the document's window to the front.
    virtual void ActivateDocumentFrame() {}
    // Empties the edit clipboard when its cells came from the data folder `dataFolder`.
    virtual void DropEditClipboardFrom(const QString &dataFolder) { Q_UNUSED(dataFolder); }
    virtual void AddToRecentFiles(const QString &path) { Q_UNUSED(path); }
    // Whether another window edits the scenario whose folder is `scenarioFolder`.
    virtual bool IsOpenElsewhere(const QString &scenarioFolder)
    {
        Q_UNUSED(scenarioFolder);
        return false;
    }
    // Whether a presentation can be converted here; shows its own reason when not.
    virtual bool CanConvertPresentation(const QString &path)
    {
        Q_UNUSED(path);
        return false;
    }
};
