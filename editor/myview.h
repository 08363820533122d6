#pragma once

#include "commandtable.h"

#include <QWidget>

class CQVX2Doc;

// The lower pane of a scenario window: the picture of the selected cell and the shapes of
// an animation cell. Until it is built the pane stays empty and answers no command.
class CmyView : public QWidget, public CommandTarget
{
    Q_OBJECT
public:
    explicit CmyView(CQVX2Doc *document, QWidget *parent = nullptr);

    CQVX2Doc *GetDocument() const { return m_document; }
    virtual void OnInitialUpdate();

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

private:
    CQVX2Doc *m_document;
};
