#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that came from outside the program (a scenario file, an animation scenario,
// a drive's autorun list, a grade file, a file named on the command line). Such a path may
// name a FIFO, which would block the reader for ever, or a device such as /dev/zero, which
// never ends: the file is opened without waiting, must be a regular file, and is read only up
// to a limit that fits its kind.
class BoundedFile
{
public:
    enum class Status { Ok, Missing, NotRegular, IsLink, TooLarge, ReadError };
    enum class Links { Follow, Refuse };

    // Limits by kind. A scenario file of 999 rows is some 100 KB; the others are smaller.
    static constexpr qint64 kScenarioLimit = 1 << 20;  // .SIT and .RVX
    static constexpr qint64 kAutorunLimit = 1 << 20;   // AUTORUN.SFC
    static constexpr qint64 kGradeLimit = 4096;        // JPEGGRADE.DAT
    static constexpr qint64 kResourceLimit = 64 << 20; // QVX2Res.rcc

    struct Result
    {
        Status status = Status::Missing;
        int error = 0; // errno where the system gave one
        bool ok() const { return status == Status::Ok; }
    };

    // Reads the whole file into `bytes` when it is a regular file of at most `limit` bytes.
    // With Links::Refuse a link in the last component of the path is refused (files on a
    // drive); with Links::Follow it is read through (the user's own folders, where an editor
    // writes through links too).
    static Result read(const QString &path, qint64 limit, QByteArray *bytes, Links links = Links::Follow);
    // Whether `path` names a regular file that can be opened for reading, without reading it
    // and without waiting on it.
    static Result check(const QString &path, Links links = Links::Follow);

    // The text to show for a failed read of `path` ("" for Ok): the clear reason for a file
    // that is no regular file, a link or too large; the system's reason otherwise.
    static QString describe(const QString &path, const Result &result);
    // The id of the text describe() begins with.
    static int messageId(const Result &result);
};
