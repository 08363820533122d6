#pragma once

#include "transferprogressdlg.h"
#include "transfersource.h"

#include <QString>

class QWidget;
class TransferEngine;

// Transfers the open scenario: save, drop cells whose files are gone, choose and confirm the
// destination, copy with progress, then offer to edit the drive's autorun list. Each window
// step is a virtual call so that the chain can run without windows.
class TransferFlow
{
public:
    enum class Outcome { Transferred, Stopped, Failed };

    TransferFlow(TransferSource &source, QWidget *parent = nullptr);
    virtual ~TransferFlow() = default;

    Outcome run();

protected:
    // The destination folder ending in "/", or "" when the user gave up or the scenario is
    // incomplete (the user has been told).
    virtual QString chooseDestination(const QString &dataFolder);
    virtual CTransferProgressDlg::Result copy(TransferEngine &engine);
    virtual void editAutorun(const QString &destination);

    TransferSource &m_source;
    QWidget *m_parent;
};
