#pragma once

#include "drivelist.h"

#include <QDialog>

#include <functional>

class DriveField;
class QLineEdit;
class QPushButton;

// Where to transfer the scenario to. Refuses to open when the saved scenario lacks any of
// its files; the destination is typed, picked from the mounted drives or browsed.
class CTransferDestDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Result { Chosen, Cancelled, Incomplete };

    explicit CTransferDestDlg(QWidget *parent = nullptr, const QList<DriveVolume> &drives = DriveList::volumes());

    void setDataFolder(const QString &dataFolder) { m_dataFolder = dataFolder; }
    // Checks the scenario, then runs the dialog.
    Result run();
    // The chosen folder, ending in "/".
    QString destination() const { return m_destination; }

    QLineEdit *destinationEdit() const;
    DriveField *driveField() const { return m_editDest; }
    QPushButton *okButton() const { return m_okButton; }

    // Asks for a folder; replaceable for tests.
    std::function<QString(QWidget *, const QString &, const QString &)> chooseFolder;

public slots:
    void accept() override;
    void browse();

private:
    QString m_dataFolder;
    QString m_destination;
    DriveField *m_editDest;
    QPushButton *m_okButton;
};
