#include "scenariocopy.h"

#include "appservices.h"
#include "messageids.h"
#include "pathoverlap.h"
#include "referencedfileset.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where `path` goes when `from` becomes `to`; "" when it is not below `from`.
QString mapInto(const QString &path, const QString &from, const QString &to)
{
    const QString relative = QDir(from).relativeFilePath(path);
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QLatin1String("..")))
        return QString();
    return QDir(to).filePath(relative);
}

} // namespace

bool CScenarioCopy::makeFolder(const QString &path)
{
    // Each missing level is made and remembered on its own, so that Remove takes back only
    // the levels this copy added.
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (QFileInfo(p).path() == p)
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder))
            return false;
        m_madeFolders.append(folder);
    }
    return QFileInfo(path).isDir();
}

bool CScenarioCopy::Make(const ReferencedFileSet &refs, const QString &sourceFolder, const QString &dataFolder,
                         const QString &targetFolder, const QString &newName)
{
    m_madeFiles.clear();
    m_madeFolders.clear();
    m_target = QDir::cleanPath(targetFolder);
    m_staging.clear();
    // A target inside its own source would be copied into itself and purged with it.
    if (PathOverlap::sameOrInside(targetFolder, sourceFolder) || !makeFolder(QFileInfo(m_target).path())
        || !(QFileInfo::exists(m_target) ? QFileInfo(m_target).isDir() : makeStaging())) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        Remove();
        return false;
    }
    const QString targetData = QDir(BuildFolder()).filePath(newName);
    for (const QString &folder : refs.Folders()) {
        const QString to = folder == dataFolder ? targetData : mapInto(folder, dataFolder, targetData);
        if (to.isEmpty())
            continue;
        if (!makeFolder(to)) {
            AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
            Remove();
            return false;
        }
    }
    for (const QString &file : refs.Files()) {
        // The scenario file and the grade file are written for the new name by the caller;
        // names that exist only as references (a movie's thumbnail) have nothing to copy.
        const QString to = mapInto(file, dataFolder, targetData);
        if (to.isEmpty() || !QFileInfo(file).isFile())
            continue;
        if (!makeFolder(QFileInfo(to).path()) || CScenarioUtil::CopyFile(to, file) != 0) {
            if (QFileInfo::exists(to))
                m_madeFiles.append(to);
            Remove();
            return false;
        }
        m_madeFiles.append(to);
    }
    return true;
}

bool CScenarioCopy::makeStaging()
{
    const QFileInfo target(m_target);
    QByteArray name = QFile::encodeName(QDir(target.path()).filePath(QLatin1Char('.') + target.fileName()
                                                                      + QLatin1String("-XXXXXX")));
    if (!::mkdtemp(name.data()))
        return false;
    m_staging = QFile::decodeName(name);
    m_madeFolders.append(m_staging);
    // mkdtemp makes the folder private; a scenario folder gets the user's usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.constData(), 0777 & ~mask);
    return true;
}

void CScenarioCopy::Adopt(const QString &path)
{
    if (QFileInfo::exists(path))
        m_madeFiles.append(path);
}

bool CScenarioCopy::Finish()
{
    if (m_staging.isEmpty())
        return true;
    // Takes the place of nothing but an empty folder.
    if (::rename(QFile::encodeName(m_staging).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    for (QStringList *paths : {&m_madeFiles, &m_madeFolders}) {
        for (QString &path : *paths) {
            if (path == m_staging || path.startsWith(m_staging + QLatin1Char('/')))
                path = m_target + path.mid(m_staging.size());
        }
    }
    m_staging.clear();
    return true;
}

void CScenarioCopy::Remove()
{
    for (auto it = m_madeFiles.crbegin(); it != m_madeFiles.crend(); ++it)
        QFile::remove(*it);
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_madeFiles.clear();
    m_madeFolders.clear();
    m_staging.clear();
}
