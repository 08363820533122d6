#pragma once

#include "cellclipboard.h"

#include <vector>

class CCellLoader;
class CScenarioPropertyEdit;

// Reverts the edit an open scenario's document recorded last, on the document alone; the
// list puts back its selection and side view around it.
class CCellUndo
{
public:
    CCellUndo(CCellLoader &loader, CScenarioPropertyEdit &properties);

    // Reverts the recorded edit (a Cut brings back the cells it cut), then forgets it. The
    // row to bring into view, or -1.
    int UndoLastEdit();
    // The records and shape lists of a several-cell edit's snapshot; the list puts back the
    // rows' selection itself.
    void RestoreRowSnapshot();

private:
    void reinsertRecords(const std::vector<CCellRecord> &records, int count);

    CCellLoader &m_loader;
    CScenarioPropertyEdit &m_properties;
};
