#pragma once

#include <QObject>
#include <QString>

class CCellLoader;
class CQVX2Doc;
class CScenarioSaver;

// A change of an open scenario's properties as its dialog left them, and its Undo. A new
// name or folder makes a copy that the document then edits; music, colour and grade change
// in place. Works on the document, so that it runs without a window.
class CScenarioPropertyEdit : public QObject
{
    Q_OBJECT
public:
    struct Values
    {
        QString parent; // the folder the scenario folder is to stand in, normalised
        QString name;   // upper-cased
        QString music;  // a chosen file or the name kept; "" for none
        int colour = 0;
        int grade = 0;
    };

    CScenarioPropertyEdit(CCellLoader &loader, CScenarioSaver &saver, QObject *parent = nullptr);

    // Applies the values, keeping the former ones for Undo. False when nothing changed
    // (a copy refused or failed, the reason shown).
    bool Apply(const Values &values);
    // Undo of Apply: in place, or back to the former folder with the copy removed.
    void RevertScenarioProperties();
    // False while the recorded change cannot be undone: it would go back to a scenario that
    // another window has open since.
    bool CanRevert() const;
    // 1 when the music name changed (a chosen file is copied in under a new DCSD name).
    int ChangeBackgroundMusic(const QString &music);

signals:
    // Undo took the scenario back to its former name or folder.
    void scenarioMoved();

private:
    // Copies into the former data folder what the document refers to and it lacks, and the
    // animation scenarios edited since the last save there.
    void returnUnsavedFiles(const QString &fromData, const QString &toData);

    CCellLoader &m_loader;
    CScenarioSaver &m_saver;
    CQVX2Doc &m_doc;
};
