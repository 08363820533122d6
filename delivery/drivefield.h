#pragma once

#include "drivelist.h"

#include <QComboBox>

// The drive field of the transfer and delete dialogs: a path that can be typed or pasted,
// with the mounted volumes offered in its list (removable ones first). It opens on the
// drive last used while that drive is still mounted, else on the first removable volume.
class DriveField : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveField(const QList<DriveVolume> &drives, QWidget *parent = nullptr);

    QString text() const { return currentText(); }
    void setText(const QString &text) { setEditText(text); }
    // Where a folder browser opens: the typed folder when it exists, else the first drive.
    QString browseStart() const;
    // Puts the last drive used, or else the first removable volume, in the field.
    void preselect();

    // Remembers the folder of a transfer or a deletion for the next time.
    static void remember(const QString &folder);

private:
    QList<DriveVolume> m_drives;
};
