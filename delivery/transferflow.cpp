/*
 * Runs a transfer as one chain of windows, where a refusal or failure at any step up to the copy
 * ends it. The save comes first because the engine copies from disk; then come the destination,
 * the confirmation and the file list, which go to a TransferEngine that lives on the stack of
 * run() until the copy returns. Giving up before the copy yields Stopped, while a failed save,
 * list or copy yields Failed after one shared warning.
 */
#include "transferflow.h"

#include "appservices.h"
#include "autoruneditdlg.h"
#include "deliverytext.h"
#include "messageboxservice.h"
#include "messageids.h"
#include "transferdestdlg.h"
#include "transferengine.h"

TransferFlow::TransferFlow(TransferSource &source, QWidget *parent)
    : m_source(source)
    , m_parent(parent)
{
}

TransferFlow::Outcome TransferFlow::run()
{
    // What is copied is the scenario on disk: unsaved changes would not arrive.
    if (!m_source.saveFirst()) {
        AppServices::WarningBoxId(MessageId::kTransferFailed);
        return Outcome::Failed;
    }
    // Must run before collectReferencedFiles(), so that the list is not built from cells whose
    // files are gone.
    m_source.dropMissingFiles();

    const QString dataFolder = m_source.dataFolder();
    const QString destination = chooseDestination(dataFolder);
    if (destination.isEmpty())
        return Outcome::Stopped;
    // The drive's path stays on one line of the question, however the box wraps it.
    const QString question = DeliveryText::format(MessageId::kTransferQuestion,
                                                  {dataFolder, MessageBoxService::KeepTogether(destination)});
    if (AppServices::Ask(question,
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon,
                         QMessageBox::NoButton, MessageId::kTransferQuestion)
        != QMessageBox::Ok)
        return Outcome::Stopped;

    // Without the complete list a transfer would leave media behind and still succeed.
    ReferencedFiles refs;
    if (!m_source.collectReferencedFiles(&refs)) {
        AppServices::WarningBoxId(MessageId::kTransferFailed);
        return Outcome::Failed;
    }
    TransferEngine engine(dataFolder, destination, refs);
    // Everything except Copied lands here, so Refused and Cancelled also show the warning and
    // return Failed.
    if (copy(engine) != CTransferProgressDlg::Result::Copied) {
        AppServices::WarningBoxId(MessageId::kTransferFailed);
        return Outcome::Failed;
    }
    // The copy is complete by now, so declining the autorun question still returns Transferred.
    if (AppServices::AskId(MessageId::kEditAutorunQuestion, QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::NoIcon)
        == QMessageBox::Ok)
        editAutorun(destination);
    return Outcome::Transferred;
}

QString TransferFlow::chooseDestination(const QString &dataFolder)
{
    CTransferDestDlg dialog(m_parent);
    dialog.setDataFolder(dataFolder);
    // A dialog left without a choice becomes an empty string, which run() takes as Stopped.
    return dialog.run() == CTransferDestDlg::Result::Chosen ? dialog.destination() : QString();
}

CTransferProgressDlg::Result TransferFlow::copy(TransferEngine &engine)
{
    CTransferProgressDlg dialog(engine, m_parent);
    return dialog.run();
}

void TransferFlow::editAutorun(const QString &destination)
{
    CAutorunEditDlg dialog(m_parent);
    dialog.setPresetDrive(destination);
    dialog.exec();
}
