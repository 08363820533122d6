#pragma once

#include <QString>
#include <QStringList>

// The tuning values of the capture, kept in the "CapSettings" group of the settings the
// program and both capture libraries share (organisation "Talur", application
// "QVX ShowWeaver2"). The program writes SubstituteAnimation from its menu; the libraries
// read every value and write back IsDispAlert.
class CCapSettings
{
public:
    static constexpr const char *kIsDispAlert = "IsDispAlert";
    static constexpr const char *kNumOfMaxSlide = "NumOfMaxSlide";
    static constexpr const char *kNumOfMaxAnimation = "NumOfMaxAnimation";
    static constexpr const char *kWaitTimeFirstSlide = "WaitTimeFirstSlide";
    static constexpr const char *kWaitTimeNextSlide = "WaitTimeNextSlide";
    static constexpr const char *kWaitTimeNextAnimation = "WaitTimeNextAnimation";
    static constexpr const char *kOutputManual = "OutputManual";
    static constexpr const char *kSubstituteAnimation = "SubstituteAnimation";

    static constexpr quint32 kDefaultIsDispAlert = 1;
    static constexpr quint32 kDefaultNumOfMaxSlide = 999;
    static constexpr quint32 kDefaultNumOfMaxAnimation = 100;
    static constexpr quint32 kDefaultWaitTimeFirstSlide = 5;
    static constexpr quint32 kDefaultWaitTimeNextSlide = 3;
    static constexpr quint32 kDefaultWaitTimeNextAnimation = 3;
    static constexpr quint32 kDefaultOutputManual = 1;
    static constexpr quint32 kDefaultSubstituteAnimation = 257;

    // A value that is missing or not a number reads as `defaultValue`; nothing is reported.
    static quint32 ReadCapSetting(const char *name, quint32 defaultValue);
    // As ReadCapSetting, held to [lowest, highest]. The names the capture writes have three
    // digits and the waits are seconds, so a value typed by hand outside what they can carry
    // is brought to the nearest end instead of breaking names or overflowing a wait.
    static quint32 ReadCapSettingInRange(const char *name, quint32 defaultValue, quint32 lowest,
                                         quint32 highest);
    // A failed write keeps the old value, silently.
    static void WriteCapSetting(const char *name, quint32 value);

    // The version of the program the library runs in, as a number (1.31 for "1, 3, 1, 0").
    // Only QuoviaShowWeaver2 counts as a host with a version: its application version
    // (QCoreApplication::applicationVersion) is read. Any other host, or a version that
    // cannot be read, is 1.12.
    static float GetHostVersion();
    // The number of a version text: "1, 3, 1, 0" gives 1.31 (first piece, ".", second and
    // third pieces joined), a plain decimal such as "1.31" is taken as it stands, and
    // anything else, including a comma form with fewer than three pieces, gives 1.12.
    static float HostVersionFromText(const QString &text);
    // From 1.13 on the host wants the time estimate before the show and an early end of the
    // show reported as interrupted.
    static bool WantsEstimateAndInterruption(float hostVersion) { return hostVersion >= 1.13f; }

    // Appends to `pieces` the parts of `text` before each `separator` and the tail after the
    // last one; a text without the separator appends nothing. Returns the number appended.
    static int SplitString(QString text, QChar separator, QStringList &pieces);

    static constexpr float kUnknownHostVersion = 1.12f;
    static constexpr quint32 kMostNumbered = 999;   // SLIDEnnn / SHAPEnnn
    static constexpr quint32 kLongestWait = 3600;   // seconds
    static constexpr quint32 kLargestEffectNumber = 0xFFFF;
};
