#pragma once

#include <QString>

// One cell: one data row of a scenario file and one row of the cell list.
class CCellRecord
{
public:
    QString m_strFile;                          // media name, or "*ANIMATION=" + animation scenario name
    QString m_strThumb;                         // thumbnail name (.JPS)
    QString m_strShown = QStringLiteral("1");   // "1" shown, "0" hidden
    QString m_strMode = QStringLiteral("AUTO"); // "AUTO" or "MANU"
    QString m_strTime = QStringLiteral("0030"); // seconds, four digits
    QString m_strCode;                          // nine-character animation code; "" until joined
    QString m_strEffect = QStringLiteral("NONE");
    QString m_strDirection = QStringLiteral("NONE");
    int m_bChanged = 0;                         // marks rows of a several-cell edit snapshot

    // Normalises the effect and rebuilds m_strCode from effect and direction.
    void JoinAnimation();
    // Sets effect and direction from a code; m_strCode itself is left alone.
    void SplitAnimation(const QString &code);
    // Sets the file and derives the thumbnail by replacing the name's last character with "S".
    void SetFile(const QString &name);
    // Copies file, thumbnail, shown flag, mode and time, then the transition of `source`
    // (which is normalised on the way). Returns 0.
    int CopyFrom(CCellRecord &source);

    bool operator==(const CCellRecord &other) const = default;
};
