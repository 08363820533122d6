#include "messagependingdelay.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <QSettings>

namespace {
int g_delayMs = MessagePendingDelay::kDefaultMs;
}

int MessagePendingDelay::readFromProfile(const QString &iniPath)
{
    if (!QFileInfo(iniPath).isFile())
        return kDefaultMs;
    QSettings profile(iniPath, QSettings::IniFormat);
    // Profile files name their sections and keys in any letter case.
    for (const QString &group : profile.childGroups()) {
        if (group.compare(u"SETTING", Qt::CaseInsensitive) != 0)
            continue;
        profile.beginGroup(group);
        for (const QString &key : profile.childKeys()) {
            if (key.compare(u"TIME", Qt::CaseInsensitive) != 0)
                continue;
            const QString text = profile.value(key).toString().trimmed();
            static const QRegularExpression number(QStringLiteral("^([+-]?)0*([0-9]{1,18})$|^([+-]?)[0-9]+$"));
            const QRegularExpressionMatch match = number.match(text);
            if (!match.hasMatch())
                return kDefaultMs;
            // More digits than fit are as far out as the sign says.
            const qint64 ms = match.captured(2).isEmpty()
                                  ? (match.captured(3) == QLatin1String("-") ? kMinMs : kMaxMs)
                                  : (match.captured(1) == QLatin1String("-") ? -1 : 1) * match.captured(2).toLongLong();
            // A huge delay would switch the watchdog off (a stopped office then blocks for
            // ever); a tiny one would check the office between every two calls.
            return int(std::clamp<qint64>(ms, kMinMs, kMaxMs));
        }
        profile.endGroup();
    }
    return kDefaultMs;
}

int MessagePendingDelay::value()
{
    return g_delayMs;
}

void MessagePendingDelay::set(int ms)
{
    g_delayMs = ms;
}
