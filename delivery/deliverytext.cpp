#include "deliverytext.h"

#include "messageids.h"
#include "stringtable.h"

#include <cerrno>

QString DeliveryText::fill(QString text, const QStringList &args)
{
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

QString DeliveryText::format(int id, const QStringList &args)
{
    return fill(StringTable::text(id), args);
}

QString DeliveryText::driveNotReady(const QString &root)
{
    QString text = StringTable::text(MessageId::kDriveNotReady);
    const QLatin1String driveToken("%c:\\");
    if (text.contains(driveToken))
        text.replace(driveToken, root);
    else
        text.replace(QLatin1String("%c"), root);
    return text;
}

QString DeliveryText::reason(int error, const QString &path)
{
    switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
        return StringTable::text(MessageId::kWriteProtected);
    case ENOSPC:
    case EDQUOT:
        return StringTable::text(MessageId::kDiskFull);
    // What a pulled stick gives: its files are gone, its device answers no more, or its
    // FUSE driver has ended.
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case ENOTCONN:
    case ESTALE:
    case ENOMEDIUM:
        return StringTable::text(MessageId::kDriveRemoved);
    // Refused by the program itself: the drive's file is a link, or another file system is
    // mounted where the program's own file or folder belongs.
    case ELOOP:
        return format(MessageId::kLinkRefused, {path});
    case EXDEV:
        return format(MessageId::kOtherVolume, {path});
    default:
        return format(MessageId::kIoError, {QString::number(error)});
    }
}

QString DeliveryText::withReason(const QString &text, int error, const QString &path)
{
    return text + QLatin1Char('\n') + reason(error, path);
}
