/*
 * Stores named 32-bit numbers in one QSettings group and turns the running program's version text
 * into a float. Every read or write opens its own QSettings object, so no value is cached between
 * calls. GetHostVersion passes the version text to HostVersionFromText, which uses SplitString for
 * the comma form; each failure on that path ends in kUnknownHostVersion.
 */
#include "capsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr const char *kOrganisation = "Talur";
constexpr const char *kApplication = "QVX ShowWeaver2";
constexpr const char *kGroup = "CapSettings";
constexpr const char *kHostProgram = "QuoviaShowWeaver2";

} // namespace

quint32 CCapSettings::ReadCapSetting(const char *name, quint32 defaultValue)
{
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    settings.beginGroup(QString::fromLatin1(kGroup));
    const QVariant value = settings.value(QString::fromLatin1(name));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Stored as a 32-bit word; a negative number written by hand wraps as the word would.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return defaultValue;
    // Only the low 32 bits stay: -1 reads as 4294967295.
    return static_cast<quint32>(number);
}

quint32 CCapSettings::ReadCapSettingInRange(const char *name, quint32 defaultValue, quint32 lowest,
                                            quint32 highest)
{
    // The default is clamped as well, and `lowest` must not exceed `highest`. With 1 to 999, a
    // stored 0 gives 1 and a stored -1, wrapped to a huge number, gives 999.
    return qBound(lowest, ReadCapSetting(name, defaultValue), highest);
}

void CCapSettings::WriteCapSetting(const char *name, quint32 value)
{
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    settings.beginGroup(QString::fromLatin1(kGroup));
    settings.setValue(QString::fromLatin1(name), value);
    settings.endGroup();
    // Writes the value out now instead of at some later point, so another process can read it.
    settings.sync();
}

float CCapSettings::GetHostVersion()
{
    // applicationFilePath needs an existing application object.
    if (!QCoreApplication::instance())
        return kUnknownHostVersion;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program != QLatin1String(kHostProgram))
        return kUnknownHostVersion;
    return HostVersionFromText(QCoreApplication::applicationVersion());
}

float CCapSettings::HostVersionFromText(const QString &text)
{
    QString compact = text;
    compact.remove(u' ');
    if (compact.isEmpty())
        return kUnknownHostVersion;
    bool ok = false;
    if (!compact.contains(u',')) {
        const float plain = compact.toFloat(&ok);
        return ok ? plain : kUnknownHostVersion;
    }
    QStringList pieces;
    if (SplitString(compact, u',', pieces) < 3)
        return kUnknownHostVersion;
    // "1,3,1,0" becomes "1.31"; the fourth piece is ignored. QString::toFloat reads "." as the
    // decimal point whatever the user's locale.
    const QString joined = pieces.at(0) + u'.' + pieces.at(1) + pieces.at(2);
    const float version = joined.toFloat(&ok);
    return ok ? version : kUnknownHostVersion;
}

int CCapSettings::SplitString(QString text, QChar separator, QStringList &pieces)
{
    int found = 0;
    qsizetype at = text.indexOf(separator);
    while (at >= 0) {
        // `pieces` is not emptied first, so a caller that indexes from 0 must pass an empty list.
        // Empty parts count: "a,b," appends "a", "b" and "" and returns 3.
        pieces.append(text.left(at));
        text = text.mid(at + 1);
        ++found;
        at = text.indexOf(separator);
    }
    if (found == 0)
        return 0;
    pieces.append(text);
    return found + 1;
}
