#pragma once

#include <QString>

// The 8.3 form of a path on a drive, as the projector reads it. A FAT volume is asked for
// the short names it stores; on other volumes a name that already fits 8.3 stands for
// itself and any other name has no short form.
class ShortPathName
{
public:
    // `relative` is below `root`, with "/" between its components. "" when a component does
    // not exist or has no short form.
    static QString shortForm(const QString &root, const QString &relative);
    static bool fitsShortName(const QString &name);
    // The short name that a FAT folder stores for `name`; "" when the folder is not on a FAT
    // volume or holds no such entry.
    static QString fatShortName(const QString &folder, const QString &name);
};
