#pragma once

#include <QString>
#include <QStringList>

// What a transfer needs from the open scenario: the cell list view provides it.
struct ReferencedFiles
{
    QStringList files;   // full paths of every file the scenario refers to
    QStringList folders; // full paths of the data folder and every animation sub-folder
};

class TransferSource
{
public:
    virtual ~TransferSource() = default;

    // The scenario's data folder; its scenario file lies beside it with ".SIT" appended.
    virtual QString dataFolder() const = 0;
    // Saves the scenario when it has unsaved changes. False when the save failed (the save
    // has told the user why).
    virtual bool saveFirst() = 0;
    // Drops the cells whose files are missing and a music name whose file is missing,
    // telling the user once. Nothing is saved.
    virtual void dropMissingFiles() {}
    // Rebuilds the list of referenced files. False when it could not be completed (an
    // animation scenario could not be read; the user has been told).
    virtual bool collectReferencedFiles(ReferencedFiles *files) = 0;
};
