#pragma once

#include <QString>

// The header of one scenario: what its file stores before the data rows, plus where it
// lives on disk. A plain value shared by the document, the clipboards and the dialogs.
class CScenarioHeader
{
public:
    QString m_strName;                          // at most eight characters, written upper-cased
    QString m_strVersion = QStringLiteral("02.00");
    QString m_strPlayMode = QStringLiteral("MAIN"); // "MAIN" or "ANIMATION"
    int m_nBgColor = 0;                         // palette index 0..15
    QString m_strMusic;                         // name inside the data folder; "" or "OFF" = none
    QString m_strScenarioFolder;                // parent folder + "/" + name
    QString m_strDataFolder;                    // scenario folder + "/" + name
    int m_nJpegGrade = 4;                       // 4 best, 20 high, 100 standard
    int m_nAspect = 99;                         // 0 XGA 4:3, 1 WXGA 16:10, 99 not set yet

    QString GetName() const { return m_strName; }
    QString GetPlayMode() const { return m_strPlayMode; }
    void SetName(const QString &name) { m_strName = name; }
    void SetVersion(const QString &version) { m_strVersion = version; }
    void SetPlayMode(const QString &mode) { m_strPlayMode = mode; }

    // "03.00" for WXGA, "02.00" otherwise (an unset aspect included).
    QString GetVersionText() const;

    // The data section's start and end lines, in any case.
    static bool IsDataStart(const QString &line);
    static bool IsDataEnd(const QString &line);

    // Full path of the music file, or "" when there is none. The name comes from a file, so
    // only a plain name is joined, and it is looked up case-insensitively in the data folder.
    QString GetMusicPath() const;
    static bool IsMusicOff(const QString &name);

    // The data folder worked out from the scenario folder and name, not from m_strDataFolder.
    QString BuildDataFolderPath() const;

    static QString GetMediaPrefix() { return QStringLiteral("DCSD"); }
    static QString GetAnimFolderPrefix() { return QStringLiteral("SUBD"); }
    static QString GetWavExt() { return QStringLiteral(".WAV"); }
};
