#pragma once

#include <QHash>
#include <QString>

// Texts of the program keyed by their numeric ids. The built-in tables come from the
// program's resources (":/strings/*.tsv"); an optional override resource file beside the
// program ("QVX2Res.rcc") replaces the texts it defines.
class StringTable
{
public:
    static QString text(int id);
    static bool contains(int id);

    // Registers a binary resource file whose ":/override/strings/*.tsv" tables take
    // precedence over the built-in ones. Returns false when it cannot be loaded: no regular
    // file, too large, or damaged (then it is not handed to Qt at all). Only one override is
    // ever registered.
    static bool loadOverride(const QString &rccPath);

    // Parses one table ("id<TAB>text" per line; "\n", "\t" and "\\" escapes in the text).
    static QHash<int, QString> parse(const QByteArray &utf8);

private:
    static QHash<int, QString> &table();
    static void loadDirectory(const QString &dir);
};
