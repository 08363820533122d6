#pragma once

#include "transfersource.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Copies one scenario into a destination folder, one file per step, so that a window can
// show progress and stay responsive between files. On the destination the scenario arrives
// as <destination>/<NAME>.SIT beside the folder <destination>/<NAME>.
class TransferEngine
{
public:
    enum class Step { More, Finished, Failed };

    TransferEngine(const QString &dataFolder, const QString &destination, const ReferencedFiles &refs);

    // Is the destination there? Replaceable for tests; by default the folder must exist and
    // its volume must answer.
    std::function<bool(const QString &)> driveAnswers;

    // Waits for the drive (Retry/Cancel), refuses a copy onto or into the scenario itself
    // and a destination with 255 or more scenario files, asks before replacing a scenario
    // of the same name, and lists the files to copy. False when the transfer cannot go on
    // (the user has been told, except for a copy onto the scenario itself).
    bool prepare();

    // Copies the next file. After the last one everything written is flushed to the
    // medium before Finished is reported. On failure the user is told and the partial
    // copy is removed.
    Step copyNext();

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

private:
    bool waitForDrive();
    bool refuseOverlap() const;
    bool countScenarioFiles() const;
    bool confirmReplace();
    bool buildFileList();
    bool flushAll();
    void fail(int error, bool sourceFailed, const QString &source);

    QString m_dataFolder;     // source data folder, no trailing "/"
    QString m_scenarioFolder; // the folder that holds it and the scenario file
    QString m_name;
    QString m_destination;    // canonical destination folder
    QString m_targetData;
    ReferencedFiles m_refs;
    QStringList m_files;
    QSet<QString> m_touchedFolders;
    int m_index = 0;
};
