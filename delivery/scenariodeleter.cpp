/*
 * Finds the scenario files of a folder and deletes chosen ones with their data folders, then takes
 * their lines out of the drive's autorun list. The volume is compared again before each file and
 * before the autorun list is touched, because the drive can be pulled at any point between. Names
 * deleted before a failure still lose their autorun lines.
 */
#include "scenariodeleter.h"

#include "autorunfile.h"
#include "clock.h"
#include "scenarioutil.h"
#include "shortpathname.h"
#include "volumeidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks at the path itself and not at a link's target, so a link to a folder does not pass
// S_ISDIR.
bool lstatPath(const QString &path, struct stat *st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

} // namespace

QStringList ScenarioDeleter::list(const QString &folder)
{
    QStringList names;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (CScenarioUtil::AsciiUpper(entry.fileName()).endsWith(QLatin1String(".SIT")))
            names.append(entry.fileName());
    }
    return names;
}

ScenarioDeleter::Outcome ScenarioDeleter::remove(const QString &folder, const QStringList &names,
                                                 const VolumeIdentity &volume)
{
    Outcome outcome;
    struct stat top {};
    const bool isFolder = lstatPath(folder, &top) && S_ISDIR(top.st_mode);
    const QString root = isFolder ? VolumeIdentity::mountRootOf(folder) : QString();
    QStringList goneFromAutorun;
    for (const QString &name : names) {
        if (!CScenarioUtil::IsPlainName(name))
            continue;
        const QString path = QDir(folder).filePath(name);
        // A folder that is missing or is itself a link ends here as well, reported as ENODEV.
        if (!isFolder || !volume.stillAt(folder)) {
            outcome.ok = false;
            outcome.failedPath = path;
            outcome.error = ENODEV;
            break;
        }
        struct stat st {};
        if (!lstatPath(path, &st) || S_ISDIR(st.st_mode))
            continue; // gone since it was listed
        // Autorun lines name a scenario by its path on the drive, the file name upper-cased,
        // or by the short form the editor writes; the short form can only be asked while
        // the file is there.
        const QString relative = QDir(root).relativeFilePath(path);
        const QString shortForm = ShortPathName::shortForm(root, relative);
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            outcome.ok = false;
            outcome.failedPath = path;
            outcome.error = errno;
            break;
        }
        ++outcome.deleted;
        goneFromAutorun << AutorunFile::entryFromLine(relative);
        if (!shortForm.isEmpty())
            goneFromAutorun << shortForm;
        // Cuts off the four characters of ".SIT": "/media/usb/SHOW.SIT" gives "/media/usb/SHOW".
        const QString dataFolder = path.chopped(4);
        struct stat data {};
        if (!lstatPath(dataFolder, &data) || !S_ISDIR(data.st_mode) || data.st_dev != top.st_dev)
            continue; // no data folder, a link, or another volume mounted there
        DeleteScenarioFolder(dataFolder);
        Clock::instance()->wait(500);
        // rmdir takes only an empty folder, so one that still holds other files stays; the
        // scenario counts as deleted all the same.
        QDir().rmdir(dataFolder);
    }
    if (!goneFromAutorun.isEmpty() && volume.stillAt(folder)
        && !AutorunFile::removeEntries(root, goneFromAutorun, &outcome.autorunError))
        outcome.autorunPath = AutorunFile::pathOn(root);
    return outcome;
}
