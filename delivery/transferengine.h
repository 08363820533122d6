#pragma once

#include "durablefiles.h"
#include "transfersource.h"
#include "volumeidentity.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Copies one scenario into a destination folder, one file per step, so that a window can
// show progress and stay responsive between files. On the destination the scenario arrives
// as <destination>/<NAME>.SIT beside the folder <destination>/<NAME>.
class TransferEngine
{
public:
    enum class Step { More, Finished, Failed };

    // What one step did, handed from the thread that ran it to finishStep().
    struct StepResult
    {
        DurableFiles::Result io;
        bool volumeChanged = false; // the destination is no longer the volume it was
        bool last = false;          // the last copy (or none) and the final flush
    };
    using StepWork = std::function<StepResult()>;

    TransferEngine(const QString &dataFolder, const QString &destination, const ReferencedFiles &refs);

    // Does the drive answer at this folder (the destination, or the folder it is to be made
    // in)? Replaceable for tests; by default the folder must exist and its volume must answer.
    std::function<bool(const QString &)> driveAnswers;

    // Waits for the drive (Retry/Cancel), makes the destination folder when only its last
    // level is missing, refuses a copy onto or into the scenario itself and a destination
    // with 255 or more scenario files, asks before replacing a scenario of the same name,
    // and lists the files to copy. False when the transfer cannot go on (the user has been
    // told, except for a copy onto the scenario itself and a destination that cannot be made).
    bool prepare();

    // The work of the next step: the copy of the next file, after the last one with the
    // flush of everything written. It holds copies of what it needs and touches nothing of
    // the engine, so it can run on another thread and be abandoned there when the drive
    // stalls. Before it writes, and again before success, it checks that the destination is
    // still the volume it was when the transfer was prepared.
    StepWork nextStep();
    // Takes the result of the work on the user-interface thread. On failure the user is told
    // and the partial copy is removed (from the drive only: never from a folder that has
    // taken the place of a pulled drive).
    Step finishStep(const StepResult &result);
    // Both of the above in one call.
    Step copyNext() { return finishStep(nextStep()()); }

    // Copies one file (source, destination, path below it); replaceable for tests (a drive
    // that stalls or fails).
    std::function<DurableFiles::Result(const QString &, const QString &, const QString &, DurableFiles::Buffer *)>
        copyFileOp;

    int copiedCount() const { return m_index; }
    int fileCount() const { return int(m_files.size()); }
    // Percentage to show after a copy, or -1 when none is shown.
    int percent() const;
    const QStringList &files() const { return m_files; }
    QString destination() const { return m_destination; }
    QString targetDataFolder() const { return m_targetData; }
    QString targetScenarioFile() const { return m_targetData + QLatin1String(".SIT"); }

    static bool defaultDriveAnswers(const QString &destination);
    static constexpr int kMaxScenarioFiles = 255;
    // The name a scenario file is copied under until everything else of the scenario is on
    // the medium ("SHOW.SI_" for "SHOW.SIT"): a drive is never left with a scenario file
    // whose media are not all there.
    static QString partName(const QString &name);

private:
    bool waitForDrive();
    bool refuseOverlap() const;
    bool countScenarioFiles() const;
    bool confirmReplace();
    bool buildFileList();
    bool refuseSourceLink(const QString &path);
    enum class Room { None, InPlace, BesideIt };
    Room roomForReplace() const;
    bool prepareStaging();
    QString relativeTarget(const QString &source) const;
    QStringList scenarioFileTargets() const;
    QStringList foldersToFlush() const;
    void fail(const StepResult &result, const QString &what);

    QString m_dataFolder;     // source data folder, no trailing "/"
    QString m_scenarioFolder; // the folder that holds it and the scenario file
    QString m_name;
    QString m_destination;    // canonical destination folder
    QString m_targetData;
    // While a replaced scenario's old copy stays on the drive, the new data folder is made
    // under another name and takes the old one's place at the end.
    QString m_staging;
    ReferencedFiles m_refs;
    QStringList m_files;
    QSet<QString> m_touchedFolders;
    QStringList m_written;
    VolumeIdentity m_volume;
    std::shared_ptr<DurableFiles::Buffer> m_buffer = std::make_shared<DurableFiles::Buffer>();
    int m_index = 0;
};
