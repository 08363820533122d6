#pragma once

#include "createdfile.h"

#include <QList>
#include <QObject>
#include <QString>

class CCellLoader;
class CQVX2Doc;
class CScenarioCleanup;
class CScenarioHeader;

// Saving an open scenario in place, and copying it to a new name and folder (Save As and a
// property change that renames or moves it), after which the document edits the copy.
// Works on the document, so that it runs without a window.
class CScenarioSaver : public QObject
{
    Q_OBJECT
public:
    CScenarioSaver(CCellLoader &loader, CScenarioCleanup &cleanup, QObject *parent = nullptr);

    // Writes the scenario file in place and backs up its animation scenarios. False when
    // either could not be written (reported; the document stays modified and no clean-up
    // follows).
    bool OnFileSave();
    // The folder the scenario folder stands in.
    QString ParentFolder() const;
    // Save As to <parent>/<name> once its dialog is answered: refused (reported) when a
    // scenario of that name is there already. False when nothing changed, or when the
    // copy's animation backups could not be written (reported; the copy stays open,
    // modified).
    bool SaveAs(const QString &parent, const QString &name);
    // Copies the scenario to parent/name and switches the document to the copy, with the
    // given colour and grade; the scenario left behind is put back as it was last saved.
    // False after reporting, with the document unchanged and nothing of the copy left behind.
    bool RelocateScenario(const QString &parent, const QString &name, int colour, int grade);
    // True, after reporting, when <parent>/<name> holds a scenario of that name.
    bool TargetTaken(const QString &scenarioFolder, const QString &name) const;

signals:
    // The scenario now lives under another name or folder.
    void scenarioMoved();

private:
    // Backs the animation scenarios up after a write; false (reported, the document stays
    // modified) when a backup could not be written.
    bool backUpAnimations();
    void endUndoThatLeavesTheSave();
    // Puts the scenario the document moved away from back as its last save left it.
    void leaveFormerScenario(const CScenarioHeader &former, const QList<CCreatedFile> &madeSinceSave);

    CCellLoader &m_loader;
    CScenarioCleanup &m_cleanup;
    CQVX2Doc &m_doc;
};
