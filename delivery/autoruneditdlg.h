#pragma once

#include "autorunlist.h"
#include "drivelist.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// The autorun list editor: pick a drive, build the ordered list of scenarios the projector
// plays from it, tick "repeat", and write AUTORUN.SFC with OK.
class CAutorunEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAutorunEditDlg(QWidget *parent = nullptr, const QList<DriveVolume> &drives = DriveList::volumes());

    // Opens on the drive that holds `path` (the transfer's destination); empty: the default.
    void setPresetDrive(const QString &path) { m_preset = path; }
    // Selects the first drive and loads it; exec() does this when it was not done.
    void initialize();
    int exec() override;

    const AutorunList &list() const { return m_list; }
    QComboBox *driveCombo() const { return m_comboDrive; }
    QListWidget *scenarioList() const { return m_listScenarios; }
    QListWidget *autorunList() const { return m_listAutorun; }
    QCheckBox *repeatBox() const { return m_checkRepeat; }

    // Writes the list to the drive, off the user-interface thread; replaceable for tests.
    // Gives 0 or the errno of the failure.
    std::function<int(const AutorunList &)> saveList;

public slots:
    void accept() override;
    void addSelected();
    void removeSelected();

private slots:
    void onDriveChange(int index);

private:
    void loadDrive(const QString &root);
    void showLists();

    QList<DriveVolume> m_drives;
    QString m_preset;
    bool m_initialized = false;
    bool m_saving = false;
    AutorunList m_list;
    QComboBox *m_comboDrive;
    QCheckBox *m_checkRepeat;
    QListWidget *m_listScenarios;
    QListWidget *m_listAutorun;
    QPushButton *m_buttonAdd;
    QPushButton *m_buttonRemove;
};
