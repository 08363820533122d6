#pragma once

// Command ids of the program. Menus, accelerators and the toolbar name their commands by
// these numbers, and the handlers and the refresh of every window route on them.
namespace CommandId {

// Files
constexpr int FileNew = 57600;          // framework's new document (made by the new-scenario command)
constexpr int FileOpen = 57601;
constexpr int FileClose = 57602;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int FilePrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintDirect = 57608;  // print without the dialog, to the current printer
constexpr int FilePrintPreview = 57609;
constexpr int FileMruFirst = 57616;     // four recent files: 57616..57619
constexpr int FileMruLast = 57619;
constexpr int AppExit = 57665;
constexpr int AppAbout = 57664;

// Edit
constexpr int EditUndo = 57643;
constexpr int EditCut = 32790;
constexpr int EditCopy = 32791;
constexpr int EditPaste = 32792;
constexpr int EditClear = 32779;
constexpr int EditSelectAll = 57642;

// View
constexpr int ViewToolBar = 59392;
constexpr int ViewStatusBar = 59393;
constexpr int ViewFileBrowser = 32774;
constexpr int ViewLargeIcons = 59409;
constexpr int ViewSmallIcons = 59408;
constexpr int ViewList = 59410;
constexpr int ViewDetails = 59411;
constexpr int ViewRefresh = 32788;

// Window
constexpr int WindowCascade = 57650;
constexpr int WindowTile = 57651;
constexpr int WindowArrange = 57649;
constexpr int NextPane = 57680;
constexpr int PrevPane = 57681;

// Scenario
constexpr int NewScenario = 32777;      // the File menu's entry while a scenario is open
constexpr int NewScenarioStart = 32778; // the same action from the empty frame and Ctrl+N
constexpr int ScenarioTransfer = 32773;
constexpr int ScenarioDelete = 32771;
constexpr int AutorunEdit = 32772;
constexpr int ScenarioPreview = 32783;
constexpr int ScenarioProperties = 32787;
constexpr int CellProperties = 32784;
constexpr int ToggleShown = 32780;
constexpr int ShowSelection = 32815;
constexpr int HideSelection = 32816;
constexpr int Help = 32786;

// Substitute transitions: 32821..32881
constexpr int SubstituteFirst = 32821;
constexpr int SubstituteLast = 32881;

} // namespace CommandId
