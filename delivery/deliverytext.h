#pragma once

#include <QString>
#include <QStringList>

// Texts of the delivery windows and boxes, filled in the way the string table writes them:
// "%s" takes the next argument in order, "%c:\" (a drive root in the stored text) takes the
// path of the volume or folder concerned.
class DeliveryText
{
public:
    static QString format(int id, const QStringList &args = {});
    static QString fill(QString text, const QStringList &args);
    static QString driveNotReady(const QString &root);
    // Why a file operation on `path` failed (errno), in the words of the interface: write
    // protected, drive removed, disk full, a link or another file system where the program's
    // own file belongs (these name `path`), or the error number.
    static QString reason(int error, const QString &path);
    // `text` with the reason on a line of its own.
    static QString withReason(const QString &text, int error, const QString &path);
};
