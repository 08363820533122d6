#pragma once

#include <QObject>
#include <QString>

class CCellLoader;
class CQVX2Doc;

// Brings outside files into an open scenario as cells: pictures and movies copied into its
// data folder under new media names, animation cells of other scenarios, and presentations
// converted through the capture. Each insertion leaves in the document what its Undo
// needs. Works on the document, so that it runs without a window; the list follows through
// the signals.
class CCellFileImport : public QObject
{
    Q_OBJECT
public:
    explicit CCellFileImport(CCellLoader &loader, QObject *parent = nullptr);

    // Inserts one outside file as a cell at `row` (-1: at the end). The row inserted, or -1
    // (the reason has been shown; a full list fails silently). An undoable insertion is
    // recorded for Undo.
    int InsertFileAsCell(int row, const QString &path, bool undoable);
    int ImportImageCell(int row, const QString &dataFolder, const QString &path);
    int ImportMovieCell(int row, const QString &dataFolder, const QString &path);
    // An animation cell of another scenario (<its data folder>/*ANIMATION=SUBDnnnn) copied
    // in under a SUBD number of this scenario; the row, or -1 after the reason.
    int ImportAnimationCell(int row, const QString &dataFolder, const QString &path);
    // Copies the animation cell `sourceName` of `sourceFolder` in under a SUBD number of this
    // scenario, registers what it made and inserts its row; the row, or -1 after the reason.
    int InsertAnimationCopy(int row, const QString &sourceFolder, const QString &sourceName);
    // Converts a presentation through the capture (in the conversion folder) and imports
    // its slides at `row` (-1: at the end): the rows inserted, or -1 when it could not be
    // converted (reported, or cancelled).
    int InsertPresentation(const QString &path, int row);
    // Imports the rows of the converted scenario <folder>/<name>.SIT at `row`, recorded as
    // one insertion for Undo; the rows inserted.
    int ImportConvertedScenario(const QString &folder, const QString &name, int row, bool pptx);

    bool CanInsertCell() const;

signals:
    // A row to bring into view.
    void rowInserted(int row);
    // Several rows arrived at once: the list lays itself out again.
    void rowsImported();
    // The capture has chosen the scenario's aspect.
    void aspectChosen(int aspect);
    // The capture gave up; its windows may have taken the focus.
    void captureFailed();
    // A presentation inserted as cells is transferred at once.
    void presentationInserted();

private:
    int rowOrEnd(int row) const;

    CCellLoader &m_loader;
    CQVX2Doc &m_doc;
};
