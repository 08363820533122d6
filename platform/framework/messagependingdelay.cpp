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
    const QSettings profile(iniPath, QSettings::IniFormat);
    bool ok = false;
    const int ms = profile.value(QStringLiteral("SETTING/TIME")).toString().trimmed().toInt(&ok);
    return ok && ms >= 0 ? ms : kDefaultMs;
}

int MessagePendingDelay::value()
{
    return g_delayMs;
}

void MessagePendingDelay::set(int ms)
{
    g_delayMs = ms;
}
