#pragma once

#include "boundedfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// AUTORUN.SFC at the root of a drive: the scenarios a projector plays, in order.
// "[Autorun]", one drive-relative scenario path per line ("/" between folders), and an
// optional last line "REPEAT"; every line ended by a line feed alone; CP932 text.
class AutorunFile
{
public:
    static constexpr char kFileName[] = "AUTORUN.SFC";

    struct Contents
    {
        QStringList entries;
        bool repeat = false;
    };

    static QByteArray format(const QStringList &entries, bool repeat);
    static Contents parse(const QByteArray &bytes);
    // The entry that one line names, "" when it names no scenario file. The file name is
    // upper-cased (ASCII letters only); folder names keep their case.
    static QString entryFromLine(const QString &line);

    // The list's path on the drive (an existing file in another letter case is reused).
    static QString pathOn(const QString &root);
    // Reads the drive's list; anything but Ok leaves `contents` alone (Missing: no list).
    static BoundedFile::Result read(const QString &root, Contents *contents);
    // Replaces the list atomically and flushes it to the medium; false with the errno of
    // the failure (ELOOP when the list on the drive is a link, EXDEV when it lies on another
    // file system than the drive).
    static bool write(const QString &root, const QStringList &entries, bool repeat, int *error = nullptr);
    // Takes the lines that name `scenarios` (drive-relative paths, in any of the forms an
    // entry may have) out of the drive's list. True when there is nothing to take out or the
    // list was written; false with the errno when it could not be.
    static bool removeEntries(const QString &root, const QStringList &scenarios, int *error = nullptr);
};
