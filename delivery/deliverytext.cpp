#include "deliverytext.h"

#include "stringtable.h"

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
    QString text = StringTable::text(kDriveNotReady);
    const QLatin1String driveToken("%c:\\");
    if (text.contains(driveToken))
        text.replace(driveToken, root);
    else
        text.replace(QLatin1String("%c"), root);
    return text;
}
