#pragma once

#include "cellrecord.h"

#include <QList>

#include <vector>

class CCellFileImport;
class CCellLoader;
class CScenarioHeader;

// Copy, Cut and Paste of an open scenario's cells through one of the main window's
// clipboards (the edit clipboard or the one a drag of rows fills). A clipboard holds the
// records and the folder they came from; pasting makes new cells with files of their own in
// this scenario's data folder. Works on the document, so that it runs without a window.
class CCellClipboard
{
public:
    // One clipboard of the main window.
    struct Ref
    {
        CScenarioHeader *header = nullptr;
        std::vector<CCellRecord> *cells = nullptr;
        int *count = nullptr;
    };
    static constexpr int kMaxClipCells = 999;

    CCellClipboard(CCellLoader &loader, CCellFileImport &import);

    // Copies `rows` (ascending) into the clipboard, replacing what it held. With
    // `dropMissing` a row whose files have gone from the data folder is removed instead
    // (reported once). The rows copied, as they stand after those removals, padded with -1
    // to kMaxClipCells.
    QList<int> CopyRows(const Ref &clip, const QList<int> &rows, bool dropMissing);
    // Deletes the rows of the last copy (the first `*clip.count` of `copied`), highest
    // first, recording them for Undo when asked.
    void DeleteCopiedRows(const Ref &clip, const QList<int> &copied, bool record);
    // Inserts the clipboard's cells at `row` (-1: at the end). The clipboard keeps its
    // cells. The rows inserted.
    int PasteCells(const Ref &clip, int row, bool undoable);

private:
    CCellLoader &m_loader;
    CCellFileImport &m_import;
};
