#include "scenariodeleter.h"

#include "clock.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

ScenarioDeleter::Outcome ScenarioDeleter::remove(const QString &folder, const QStringList &names)
{
    Outcome outcome;
    struct stat top {};
    if (!lstatPath(folder, &top) || !S_ISDIR(top.st_mode)) {
        outcome.ok = false;
        outcome.failedPath = folder;
        outcome.reason = QString::fromLocal8Bit(strerror(ENOTDIR));
        return outcome;
    }
    for (const QString &name : names) {
        if (!CScenarioUtil::IsPlainName(name))
            continue;
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (!lstatPath(path, &st) || S_ISDIR(st.st_mode))
            continue; // gone since it was listed
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            outcome.ok = false;
            outcome.failedPath = path;
            outcome.reason = QString::fromLocal8Bit(strerror(errno));
            return outcome;
        }
        ++outcome.deleted;
        const QString dataFolder = path.chopped(4);
        struct stat data {};
        if (!lstatPath(dataFolder, &data) || !S_ISDIR(data.st_mode) || data.st_dev != top.st_dev)
            continue; // no data folder, a link, or another volume mounted there
        DeleteScenarioFolder(dataFolder);
        Clock::instance()->wait(500);
        QDir().rmdir(dataFolder);
    }
    return outcome;
}
