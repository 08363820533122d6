#pragma once

#include <QString>
#include <QStringList>

// An animation cell brought into another scenario (Paste): its animation scenario, its
// thumbnail and its folder of shape pictures copied into the target's data folder under the
// next free SUBD number, so that the two scenarios never share files.
class CAnimationCellCopy
{
public:
    // What a successful copy made, for the document's list of created files.
    QString m_strName;      // SUBDnnnn
    QStringList m_listFiles;
    QString m_strFolder;

    // Copies the cell `sourceName` (SUBDnnnn, no extension) of `sourceDataFolder` into
    // `targetDataFolder`. False after reporting why: 1070 when the source is incomplete or a
    // copy fails, 1004 when no number is free. A failed copy leaves nothing behind.
    bool CopyInto(const QString &targetDataFolder, const QString &sourceDataFolder,
                  const QString &sourceName);
};
