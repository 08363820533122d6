#pragma once

#include "celllistmodel.h"
#include "cellrecord.h"
#include "createdfile.h"
#include "scenarioheader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CQVX2DocHost;

// One open scenario: its header, its cells, the data lines of its file until they have been
// turned into cells, the files made since the last save, and the storage of the single-level
// undo. The cells live in a model without widgets that the cell list (and every later view)
// observes; the window glue around it (opening and closing windows, the save dialogs)
// belongs to the editor, which reaches the document through the functions below and
// answers its questions through CQVX2DocHost.
class CQVX2Doc
{
public:
    // Result codes of reading a scenario or opening a presentation.
    enum LoadResult {
        LoadOk = 0,
        LoadBroken = -1,         // not a scenario file, or broken (1061)
        LoadWrongVersion = -2,   // 1062
        LoadCannotCreate = -3,   // a scenario for a presentation could not be made (1006)
        LoadNotConvertible = -4, // the reason has been shown already
    };
    // Undo record kinds; the editor gives each its meaning.
    static constexpr int kNoEdit = -1;

    // Snapshot of one list row beside its cell (kept in m_cellsUndo) for a several-cell edit.
    struct RowSnapshot
    {
        int nImage = -1;
        int nState = 0;
    };

    CQVX2Doc();
    ~CQVX2Doc();
    CQVX2Doc(const CQVX2Doc &) = delete;
    CQVX2Doc &operator=(const CQVX2Doc &) = delete;

    void SetHost(CQVX2DocHost *host) { m_pHost = host; }
    CQVX2DocHost *Host() const { return m_pHost; }

    // --- Document state ---------------------------------------------------------------
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString &path, bool addToRecentFiles = true);
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString &title) { m_strTitle = title; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // --- Cells ------------------------------------------------------------------------
    // The cells as list rows. Edits go through the model; whoever edits marks the document
    // modified through SetModifiedFlag.
    CCellListModel *Cells() const { return m_cells.get(); }
    // The cells top to bottom, as the scenario file is to hold them.
    QList<CCellRecord> ScenarioRows() const;

    // --- Opening, saving, closing -----------------------------------------------------
    // A new empty scenario: nothing to undo.
    bool OnNewDocument();
    // Opens a scenario file (taking its folders from the path and reading its grade file)
    // or makes a new scenario for a presentation. False (after the message) when nothing
    // could be opened; the editor then discards the document.
    bool OnOpenDocument(const QString &path);
    // Writes the scenario file at `path`. False after reporting 1006; the document then
    // stays modified and nothing that follows a save (forgetting created files, the folder
    // purge on close) happens.
    bool OnSaveDocument(const QString &path);
    // The path Save writes to: scenario folder + "/" + name + ".SIT" (an existing file of
    // that name in another letter case is kept); "" without folder or name.
    QString GetSavePath() const;
    // Asks to save a modified scenario before it closes. True when it may close.
    bool SaveModified();
    // What closing does before the window goes: the purge of a saved scenario and the
    // dropping of a clipboard taken from it.
    void OnCloseDocument();

    // --- Scenario file ----------------------------------------------------------------
    // Reads a scenario file: LoadOk, LoadBroken or LoadWrongVersion (nothing shown).
    int ReadScenario(const QString &path);
    int ReadScenarioLines(const QStringList &lines);
    // The lines of the scenario file for the current header and rows (music checked).
    QStringList ComposeScenarioLines();
    // Writes the scenario file atomically; on success also JPEGGRADE.DAT, forgets the
    // created files and takes `path` as the document's path. False leaves everything as it
    // was, `error` says why.
    bool WriteScenario(const QString &path, QString *error = nullptr);
    // The scenario file at `path` and JPEGGRADE.DAT at `gradePath`, saved together, and
    // nothing else: the document keeps its path and its list of created files. A grade
    // that cannot be written is reported and the scenario file is saved all the same.
    bool WriteScenarioFiles(const QString &path, const QString &gradePath, QString *error = nullptr);
    // Save As and property edits: 0, or -1 after message 1046 with the path.
    int SaveScenarioToPath(const QString &path);
    // Message 1046 with the path: the scenario file could not be written there.
    void ReportCannotSave(const QString &path);
    // By extension: a scenario file is read, a presentation becomes a new scenario.
    int LoadScenarioOrPresentation(const QString &path);
    int CreateFromPresentation(const QString &presentationPath);
    // parent/name and parent/name/name, both registered as created. False after 1004.
    bool MakeScenarioFolders(const QString &parent, const QString &name);
    // After reading a scenario file: folders from its path. The data folder is found on
    // disk in any letter case; false when the scenario name is not a plain name.
    bool TakeFoldersFromPath(const QString &sitPath);
    // The presentation this document was opened for, once; it also clears the
    // application's remembered command-line file so that a later open does not take it.
    QString TakePresentationToConvert();
    // Where new scenarios made from presentations go; the working root unless set.
    void SetNewScenarioParent(const QString &folder) { m_strNewScenarioParent = folder; }

    // --- Created files ----------------------------------------------------------------
    void AddCreatedFile(const QString &path, int flags);
    const QList<CCreatedFile> &CreatedFiles() const { return m_listCreated; }
    // Removes every listed file and folder from the disk, silently, and empties the list.
    void DeleteCreatedFiles();
    // Removes what the list holds after the user threw the changes away: every listed file,
    // and every listed folder that is empty then.
    void DiscardCreatedFiles();
    void ClearCreatedFiles() { m_listCreated.clear(); }

    // 1 when the header names an existing music file; 0 when none, or after dropping a
    // name whose file is gone (or that could not lie in the data folder).
    int CheckBackgroundMusic();
    int CleanScenarioFolder();
    void ActivateDocumentFrame();

    QString GetSitExt() const { return m_strSitExt; }
    QString GetRvxExt() const { return m_strRvxExt; }
    QString GetJpsExt() const { return m_strJpsExt; }
    QString GetMpgExt() const { return m_strMpgExt; }
    QString GetPptExt() const { return m_strPptExt; }
    QString GetPptxExt() const { return m_strPptxExt; }

    // --- Members shared with the cell list --------------------------------------------
    int m_bLoadOk = 0;
    int m_bKeepFolder = 0;
    int m_bFromPresentation = 0;
    CScenarioHeader m_header;
    QStringList m_listDataLines;  // as read, end line included; the cell list takes them
    QString m_strSitPath;

    // Undo record. The lists grow with the scenario: a scenario may hold more rows than
    // the editor lets the user insert, and none of them may be lost.
    int m_nEditKind = kNoEdit;
    int m_nEditPos = 0;
    CCellRecord m_cellEdit;
    int m_nEditCount = 0;
    QList<int> m_anEditRows;
    QString m_strUndoName, m_strUndoFolder, m_strUndoMusic;
    int m_nUndoColor = 0;
    int m_nUndoGrade = 0;
    QString m_strUndoCode, m_strUndoTime, m_strUndoMode;
    QList<RowSnapshot> m_rowSnapshot;
    QList<CCellRecord> m_cellsUndo;
    QList<CCellRecord> m_cellsProps;
    int m_nSavedCount = 0;
    QList<int> m_anSavedIndex;

private:
    QString newScenarioParent() const;

    CQVX2DocHost *m_pHost = nullptr;
    std::unique_ptr<CCellListModel> m_cells;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    QList<CCreatedFile> m_listCreated;
    QString m_strPresentation;
    QString m_strNewScenarioParent;
    QString m_strSitExt, m_strRvxExt, m_strJpsExt, m_strMpgExt, m_strPptExt, m_strPptxExt;
};
