#pragma once

#include <QString>

// Copies that are on the medium when they report success: a drive pulled at "done" must
// hold everything that was reported copied.
class DurableFiles
{
public:
    struct Result
    {
        bool ok = false;
        int error = 0;             // errno of the step that failed
        bool sourceFailed = false; // the source could not be opened or read
    };

    // Copies `source` over `target` (replacing it) and flushes the copy to the medium. A
    // target that is a symbolic link is refused rather than written through.
    static Result copyFile(const QString &source, const QString &target);
    // Flushes a folder's entries to the medium.
    static Result syncFolder(const QString &folder);
    // True for the errors that mean the medium is full.
    static bool isDiskFull(int error);
};
