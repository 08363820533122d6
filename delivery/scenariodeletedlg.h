#pragma once

#include "drivelist.h"
#include "scenariodeleter.h"
#include "volumeidentity.h"

#include <QDialog>

#include <functional>

class DriveField;
class QLineEdit;
class QListWidget;

// Deletes scenarios from a folder (as a rule a drive that received them): type or browse a
// folder, select scenario files, OK.
class CScenarioDeleteDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CScenarioDeleteDlg(QWidget *parent = nullptr, const QList<DriveVolume> &drives = DriveList::volumes());

    // The folder whose scenarios are listed: the last typed path that existed.
    QString listedFolder() const { return m_listedFolder; }
    QLineEdit *folderEdit() const;
    DriveField *driveField() const { return m_editFolder; }
    QListWidget *scenarioList() const { return m_listScenarios; }

    // Asks for a folder; replaceable for tests.
    std::function<QString(QWidget *, const QString &, const QString &)> chooseFolder;
    // Deletes the scenarios, off the user-interface thread; replaceable for tests.
    std::function<ScenarioDeleter::Outcome(const QString &, const QStringList &, const VolumeIdentity &)> removeScenarios;

public slots:
    void accept() override;
    void browse();

private slots:
    void onFolderChange(const QString &text);

private:
    void fillScenarioList();

    DriveField *m_editFolder;
    QListWidget *m_listScenarios;
    QString m_listedFolder;
    VolumeIdentity m_volume; // of the listed folder, when it was listed
    bool m_deleting = false;
};
