#pragma once

#include "cellrecord.h"
#include "commandtable.h"

#include <QList>

#include <QWidget>

class CQVX2Doc;

// The upper pane of a scenario window: the list of the scenario's cells. This is the place
// the cell list takes; until then the pane stays empty and answers no command.
//
// The child frame creates it with its document, calls OnInitialUpdate once the window is
// up, and asks it first (before the side view, the frame, the document and the main
// window) to run and to refresh commands, through CommandTarget.
class CQVX2View : public QWidget, public CommandTarget
{
    Q_OBJECT
public:
    explicit CQVX2View(CQVX2Doc *document, QWidget *parent = nullptr);

    CQVX2Doc *GetDocument() const { return m_document; }

    // Called once after the window and both panes exist.
    virtual void OnInitialUpdate();
    // Sets the thumbnail size and the columns for the scenario's aspect (0 XGA, 1 WXGA).
    virtual void SetThumbnailSize(int aspect);

    // The cells top to bottom, as the scenario file is to hold them.
    virtual QList<CCellRecord> ScenarioRows() const;
    // Removes the scenario folder's unreferenced program-made files before the scenario
    // closes; the purge result.
    virtual int CleanScenarioFolder();

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

private:
    CQVX2Doc *m_document;
};
