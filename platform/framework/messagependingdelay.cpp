#include "messagependingdelay.h"

#include <QFileInfo>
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
            bool ok = false;
            const int ms = profile.value(key).toString().trimmed().toInt(&ok);
            return ok && ms >= 0 ? ms : kDefaultMs;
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
