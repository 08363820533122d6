#pragma once

#include <QString>

class QWidget;
class TransferSource;

// Entry points of the delivery commands for the frames and the cell list view.
class DeliveryCommands
{
public:
    // Transfer the open scenario to a drive (command 32773, and after a presentation was
    // inserted). True when it arrived complete.
    static bool transfer(TransferSource &source, QWidget *parent = nullptr);
    // Edit a drive's autorun list (command 32772); `presetDrive` opens the drive that holds it.
    static void editAutorun(QWidget *parent = nullptr, const QString &presetDrive = QString());
    // Delete scenarios from a folder or drive (command 32771).
    static void deleteScenarios(QWidget *parent = nullptr);
};
