#pragma once

#include "transfersource.h"

class CQVX2View;

// Lets the transfer flow take what it needs from an open scenario's cell list.
class CViewTransferSource : public TransferSource
{
public:
    explicit CViewTransferSource(CQVX2View &view) : m_view(view) {}

    QString dataFolder() const override;
    bool saveFirst() override;
    void dropMissingFiles() override;
    bool collectReferencedFiles(ReferencedFiles *files) override;

private:
    CQVX2View &m_view;
};
