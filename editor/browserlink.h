#pragma once

class CFileBrowsDlg;
class CMainFrame;

// Joins the file browser and the scenario windows: the bar docked in the main window, files
// inserted into the active scenario, the browser's Copy into the edit clipboard, and drag and
// drop on every scenario's cell list.
class CBrowserLink
{
public:
    // Makes the bar, docks it in `frame` and wires it; the bar is owned by the frame.
    static CFileBrowsDlg *Install(CMainFrame *frame);
    // Gives every open scenario's cell list its drags and drops (each only once).
    static void AttachCellViews(CMainFrame *frame);
};
