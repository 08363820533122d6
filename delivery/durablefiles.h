#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Copies that are on the medium when the transfer reports success: a drive pulled at "done"
// must hold everything that was reported copied. Files are copied without waiting for the
// medium and flushed together once at the end: a flush per file costs a journal commit per
// file on most file systems.
class DurableFiles
{
public:
    struct Result
    {
        bool ok = false;
        int error = 0;             // errno of the step that failed
        bool sourceFailed = false; // the source could not be opened or read
    };

    // Reused between copies so that a transfer of many small files does not allocate and
    // clear a buffer for each one.
    using Buffer = std::vector<char>;

    // Copies `source` to `relative` below the folder `root` (replacing it), making the
    // folders on the way. Nothing on the way is followed when it is a link, and nothing is
    // written on another file system than root's: such a target fails with ELOOP or EXDEV
    // instead of writing wherever it leads. Nothing is flushed to the medium.
    static Result copyFile(const QString &source, const QString &root, const QString &relative,
                           Buffer *buffer = nullptr);
    // Flushes the volume that holds `volumeFolder`; on a FUSE volume also each of `files`
    // and `folders` (folders last: a folder's entry lives in its parent, so list them
    // deepest first).
    static Result flush(const QString &volumeFolder, const QStringList &files, const QStringList &folders);
    // Flushes a folder's entries to the medium.
    static Result syncFolder(const QString &folder);
    // True for the errors that mean the medium is full.
    static bool isDiskFull(int error);
};
