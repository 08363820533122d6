/*
 * Runs each delivery command as a local flow or dialog, and returns when its run() or exec() does.
 */
#include "deliverycommands.h"

#include "autoruneditdlg.h"
#include "scenariodeletedlg.h"
#include "transferflow.h"

bool DeliveryCommands::transfer(TransferSource &source, QWidget *parent)
{
    TransferFlow flow(source, parent);
    return flow.run() == TransferFlow::Outcome::Transferred;
}

void DeliveryCommands::editAutorun(QWidget *parent, const QString &presetDrive)
{
    CAutorunEditDlg dialog(parent);
    // Must come before exec(), which picks the first drive from it.
    dialog.setPresetDrive(presetDrive);
    dialog.exec();
}

void DeliveryCommands::deleteScenarios(QWidget *parent)
{
    CScenarioDeleteDlg dialog(parent);
    dialog.exec();
}
