/*
 * Fills an editable combo box with the mount points it is given and carries one folder from
 * session to session. remember() stores the cleaned path under a single settings key and
 * preselect() reads it back, so the two meet only through QSettings. The constructor leaves the
 * field blank; text appears once preselect(), setText() or the user puts it there.
 */
#include "drivefield.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

namespace {

const char kLastDriveKey[] = "Delivery/LastDrive";

} // namespace

DriveField::DriveField(const QList<DriveVolume> &drives, QWidget *parent)
    : QComboBox(parent)
    , m_drives(drives)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A long mount path must not widen the dialog past the screen.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    const QFileIconProvider icons;
    for (const DriveVolume &drive : m_drives) {
        addItem(icons.icon(QFileIconProvider::Drive), drive.root);
        setItemData(count() - 1, drive.displayName, Qt::ToolTipRole);
    }
    // Adding the first item to an empty combo box selects it, so that choice is undone here.
    setCurrentIndex(-1);
    setEditText(QString());
}

void DriveField::preselect()
{
    const QString last = QSettings().value(QLatin1String(kLastDriveKey)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        const int index = DriveList::indexOfPath(m_drives, last);
        // With volumes "/" and "/media/a", a stored "/media/b" that is now just a folder matches
        // only "/" and is passed over.
        if (index >= 0 && QDir::cleanPath(m_drives[index].root) != QLatin1String("/")) {
            setEditText(last);
            return;
        }
    }
    for (const DriveVolume &drive : m_drives) {
        if (drive.removable) {
            setEditText(drive.root);
            return;
        }
    }
}

QString DriveField::browseStart() const
{
    const QString typed = text().trimmed();
    if (!typed.isEmpty() && QFileInfo(typed).isDir())
        return typed;
    return m_drives.isEmpty() ? QString() : m_drives.first().root;
}

void DriveField::remember(const QString &folder)
{
    QSettings().setValue(QLatin1String(kLastDriveKey), QDir::cleanPath(folder));
}
