#include "transferengine.h"

#include "appservices.h"
#include "clock.h"
#include "deliverytext.h"
#include "messageids.h"
#include "durablefiles.h"
#include "linksafefs.h"
#include "mediakind.h"
#include "pathoverlap.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

bool endsWithNoCase(const QString &name, QLatin1String suffix)
{
    return CScenarioUtil::AsciiUpper(name).endsWith(suffix);
}

bool isFile(const QFileInfo &entry)
{
    return !entry.isDir() && entry.exists();
}

// The name a cell list gives a movie's thumbnail (the movie's name with its last letter
// made "S"), which never exists.
bool isMovieThumbnailName(const QString &path, const QStringList &refs)
{
    if (!path.endsWith(QLatin1Char('S')))
        return false;
    for (const QString &ref : refs) {
        const QString clean = cleanAbsolute(ref);
        if (clean.size() == path.size() && clean != path && clean.chopped(1) == path.chopped(1)
            && MediaKindOf(clean) == MediaKind::Movie)
            return true;
    }
    return false;
}

} // namespace

TransferEngine::TransferEngine(const QString &dataFolder, const QString &destination,
                               const ReferencedFiles &refs)
    : driveAnswers(&TransferEngine::defaultDriveAnswers)
    , copyFileOp([](const QString &source, const QString &root, const QString &relative,
                    DurableFiles::Buffer *buffer) { return DurableFiles::copyFile(source, root, relative, buffer); })
    , m_dataFolder(cleanAbsolute(dataFolder))
    , m_destination(cleanAbsolute(destination))
    , m_refs(refs)
{
    m_scenarioFolder = QFileInfo(m_dataFolder).path();
    m_name = QFileInfo(m_dataFolder).fileName();
}

bool TransferEngine::defaultDriveAnswers(const QString &destination)
{
    struct statvfs fs {};
    return QFileInfo(destination).isDir()
           && ::statvfs(QFile::encodeName(destination).constData(), &fs) == 0;
}

bool TransferEngine::prepare()
{
    if (!waitForDrive())
        return false;
    // A destination typed in that does not exist yet is made, one level deep: the folder it
    // goes into is on the drive that has just answered. A file in its place stays.
    if (!QFileInfo(m_destination).isDir() && !QDir().mkdir(m_destination))
        return false;
    const QString canonical = QFileInfo(m_destination).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    m_destination = canonical;
    m_volume = VolumeIdentity::of(m_destination);
    m_targetData = QDir(m_destination).filePath(m_name);
    if (refuseOverlap())
        return false;
    // Counted before the question: a refusal after "replace" would have deleted the old
    // copy for nothing.
    if (!countScenarioFiles())
        return false;
    // The list is complete before anything on the destination changes: a scenario that
    // cannot go must not cost the old copy that the question below would replace.
    if (!buildFileList())
        return false;
    return confirmReplace();
}

bool TransferEngine::waitForDrive()
{
    // The drive is what holds the destination: the destination itself, or while it is still
    // to be made, the folder it goes into. Anything missing above that is a drive that is
    // not there (yet).
    const QString drive = QFileInfo(m_destination).isDir() ? m_destination : QFileInfo(m_destination).path();
    while (!driveAnswers(drive)) {
        if (AppServices::RetryCancelBox(DeliveryText::driveNotReady(m_destination)) != QMessageBox::Retry)
            return false;
    }
    return true;
}

bool TransferEngine::refuseOverlap() const
{
    // Into the data folder, or onto the scenario folder itself (the scenario file and the
    // data folder would be their own targets).
    if (PathOverlap::sameOrInside(m_destination, m_dataFolder))
        return true;
    if (PathOverlap::sameOrInside(m_destination, m_scenarioFolder)
        && PathOverlap::sameOrInside(m_scenarioFolder, m_destination))
        return true;
    const QFileInfo target(m_targetData);
    if (target.isSymLink())
        return true; // replacing would clean up wherever the link points
    if (target.exists()
        && (PathOverlap::overlap(m_targetData, m_dataFolder)
            || PathOverlap::sameOrInside(m_scenarioFolder, m_targetData)))
        return true;
    const QString sourceScenario = m_dataFolder + QLatin1String(".SIT");
    return PathOverlap::sameFile(targetScenarioFile(), sourceScenario);
}

bool TransferEngine::countScenarioFiles() const
{
    int count = 0;
    for (const QFileInfo &entry : LinkSafeFs::Entries(m_destination)) {
        if (isFile(entry) && endsWithNoCase(entry.fileName(), QLatin1String(".SIT")) && ++count >= kMaxScenarioFiles)
            break;
    }
    if (count < kMaxScenarioFiles)
        return true;
    AppServices::AskId(MessageId::kTooManyScenarios, QMessageBox::Ok, QMessageBox::NoIcon);
    return false;
}

bool TransferEngine::confirmReplace()
{
    QFile existing(targetScenarioFile());
    if (existing.open(QIODevice::ReadOnly)) {
        existing.close();
        const QString text = DeliveryText::format(MessageId::kReplaceQuestion, {targetScenarioFile()});
        if (AppServices::Ask(text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
                             QMessageBox::NoButton, MessageId::kReplaceQuestion)
            != QMessageBox::Ok)
            return false;
        // The old copy goes only for a new one that fits in its place: a drive too small
        // keeps the scenario it had. Where both fit, the old copy stays whole and listed
        // until the new one is complete.
        const Room room = roomForReplace();
        if (room == Room::None) {
            AppServices::AskId(MessageId::kDiskFull, QMessageBox::Ok, QMessageBox::NoIcon);
            return false;
        }
        if (room == Room::BesideIt && prepareStaging())
            return true;
        // Its scenario file first: from here on the drive lists no scenario of this name
        // until the new one is complete.
        ::unlink(QFile::encodeName(targetScenarioFile()).constData());
        DeleteScenarioFolder(m_targetData);
    } else {
        Clock::instance()->wait(2000);
    }
    QDir().mkdir(m_targetData);
    return true;
}

bool TransferEngine::buildFileList()
{
    m_files.clear();
    m_index = 0;

    // Reference lists spell names as the cells do; a medium may store another letter case.
    QSet<QString> refFiles;
    for (const QString &ref : m_refs.files) {
        const QString clean = cleanAbsolute(ref);
        refFiles.insert(clean);
        if (!QFileInfo::exists(clean)) {
            const QFileInfo info(clean);
            refFiles.insert(CScenarioUtil::FindInFolder(info.path(), info.fileName()));
        }
    }
    QSet<QString> refFolders;
    for (const QString &ref : m_refs.folders)
        refFolders.insert(cleanAbsolute(ref));

    // Links are not copied: what they lead to is none of the scenario's and may be anything
    // of the user's. A link where the scenario needs one of its media stops the transfer;
    // other links stay behind. Only the scenario's own file is read through a link, as its
    // saves write through it.
    QStringList scenarioFiles;
    for (const QFileInfo &entry : LinkSafeFs::Entries(m_scenarioFolder)) {
        if (isFile(entry) && endsWithNoCase(entry.fileName(), QLatin1String("SIT"))
            && (!entry.isSymLink() || entry.filePath() == m_dataFolder + QLatin1String(".SIT")))
            scenarioFiles.append(entry.filePath());
    }
    QStringList subFolders;
    for (const QFileInfo &entry : LinkSafeFs::Entries(m_dataFolder)) {
        if (LinkSafeFs::IsRealFolder(entry)) {
            if (refFolders.contains(entry.filePath()))
                subFolders.append(entry.filePath());
        } else if (isFile(entry) && !endsWithNoCase(entry.fileName(), QLatin1String("RV_"))
                   && refFiles.contains(entry.filePath())) {
            if (entry.isSymLink())
                return refuseSourceLink(entry.filePath());
            m_files.append(entry.filePath());
        }
    }
    for (const QString &folder : subFolders) {
        for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
            if (!isFile(entry))
                continue;
            if (entry.isSymLink()) {
                if (refFiles.contains(entry.filePath()))
                    return refuseSourceLink(entry.filePath());
                continue;
            }
            m_files.append(entry.filePath());
        }
    }
    // The scenario files go last, so that a scenario on the drive is listed only once all
    // its media are there.
    m_files += scenarioFiles;

    // Every referenced medium must be on its way: a scenario that arrives without one of its
    // files plays wrong on the projector while the transfer said it succeeded.
    const QSet<QString> copied(m_files.cbegin(), m_files.cend());
    for (const QString &ref : m_refs.files) {
        const QString clean = cleanAbsolute(ref);
        const QFileInfo info(clean);
        if (info.path() == m_scenarioFolder)
            continue; // the scenario files go by name; the JPEG grade stays behind
        if (endsWithNoCase(info.fileName(), QLatin1String(".RV_")))
            continue;
        const QString onDisk = CScenarioUtil::FindInFolder(info.path(), info.fileName());
        if (copied.contains(clean) || copied.contains(onDisk))
            continue;
        if (!QFileInfo::exists(onDisk) && isMovieThumbnailName(clean, m_refs.files))
            continue; // movies carry no thumbnail of their own
        AppServices::Ask(DeliveryText::format(MessageId::kCannotCopy, {clean}), QMessageBox::Ok,
                         QMessageBox::NoIcon, QMessageBox::NoButton, MessageId::kCannotCopy);
        return false;
    }
    return true;
}

bool TransferEngine::refuseSourceLink(const QString &path)
{
    AppServices::Ask(DeliveryText::withReason(DeliveryText::format(MessageId::kCannotCopy, {path}), ELOOP, path),
                     QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton, MessageId::kCannotCopy);
    return false;
}

namespace {

qint64 roundUp(qint64 bytes, qint64 block)
{
    return (bytes + block - 1) / block * block;
}

// Bytes taken by the program-made files that DeleteScenarioFolder removes from `folder`.
qint64 generatedBytes(const QString &folder, qint64 block, int levels)
{
    qint64 total = 0;
    for (const QFileInfo &entry : LinkSafeFs::Entries(folder)) {
        if (!IsGeneratedName(entry.fileName()))
            continue;
        if (LinkSafeFs::IsRealFolder(entry)) {
            if (levels > 0)
                total += generatedBytes(entry.filePath(), block, levels - 1) + block;
        } else if (!entry.isSymLink() && entry.isFile()) {
            total += roundUp(entry.size(), block);
        }
    }
    return total;
}

} // namespace

TransferEngine::Room TransferEngine::roomForReplace() const
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(m_destination).constData(), &fs) != 0)
        return Room::InPlace; // the copy will say what is wrong with the drive
    const qint64 block = qMax<qint64>(512, qint64(fs.f_bsize));
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    // Each file takes whole blocks; each folder at least one, and every 64 names another
    // block of folder entries on FAT.
    QSet<QString> folders;
    qint64 needed = 0;
    for (const QString &file : m_files) {
        needed += roundUp(QFileInfo(file).size(), block);
        folders.insert(QFileInfo(relativeTarget(file)).path());
    }
    needed += qint64(folders.size()) * block + qint64(m_files.size() / 64 + 1) * block;
    qint64 freed = 0;
    const QFileInfo oldScenario(targetScenarioFile());
    if (oldScenario.isFile() && !oldScenario.isSymLink())
        freed += roundUp(oldScenario.size(), block);
    if (LinkSafeFs::IsRealFolder(QFileInfo(m_targetData)) && LinkSafeFs::SameMount(m_targetData, m_destination))
        freed += generatedBytes(m_targetData, block, 1);
    if (needed <= free)
        return Room::BesideIt;
    return needed <= free + freed ? Room::InPlace : Room::None;
}

namespace {

// The folders beside the target data folder that a replace works with: the new copy while
// it is made, and the old one while it steps aside.
QString stagingFolder(const QString &targetData)
{
    return targetData + QLatin1String(".NEW");
}

QString retiredFolder(const QString &targetData)
{
    return targetData + QLatin1String(".OLD");
}

bool lexists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A folder left by a replace that was cut off: its program-made content goes, and the
// folder with it when nothing else is in it. True when the name is free afterwards.
bool clearLeftover(const QString &folder)
{
    if (!lexists(folder))
        return true;
    DeleteScenarioFolder(folder);
    return !lexists(folder);
}

// The end of a replace: the old copy stops being listed, its data folder steps aside, the
// new one takes its name, the user's own files of the old folder move into the new one,
// and what is left of the old folder (program-made files) goes.
DurableFiles::Result swapIn(const QString &targetData, const QString &staging)
{
    DurableFiles::Result result;
    const QString retired = retiredFolder(targetData);
    auto rename = [](const QString &from, const QString &to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    if (::unlink(QFile::encodeName(targetData + QLatin1String(".SIT")).constData()) != 0 && errno != ENOENT) {
        result.error = errno;
        return result;
    }
    const bool hadOld = lexists(targetData);
    if ((hadOld && !rename(targetData, retired)) || !rename(staging, targetData)) {
        result.error = errno;
        return result;
    }
    if (hadOld) {
        for (const QFileInfo &entry : LinkSafeFs::Entries(retired)) {
            const QString to = QDir(targetData).filePath(entry.fileName());
            if (!IsGeneratedName(entry.fileName()) && !lexists(to))
                rename(entry.filePath(), to);
        }
    }
    result.ok = true;
    return result;
}

} // namespace

bool TransferEngine::prepareStaging()
{
    const QFileInfo old(m_targetData);
    if (old.exists() && !LinkSafeFs::IsRealFolder(old))
        return false;
    const QString staging = stagingFolder(m_targetData);
    if (!clearLeftover(staging) || !clearLeftover(retiredFolder(m_targetData)) || !QDir().mkdir(staging))
        return false;
    m_staging = staging;
    return true;
}

QString TransferEngine::relativeTarget(const QString &source) const
{
    const QString relative = source.mid(m_scenarioFolder.size() + 1);
    if (!m_staging.isEmpty() && relative.startsWith(m_name + QLatin1Char('/')))
        return QFileInfo(m_staging).fileName() + relative.mid(m_name.size());
    return relative;
}

QString TransferEngine::partName(const QString &name)
{
    return name.chopped(1) + QLatin1Char('_');
}

QStringList TransferEngine::scenarioFileTargets() const
{
    QStringList names;
    for (const QString &file : m_files) {
        const QString relative = relativeTarget(file);
        if (!relative.contains(u'/'))
            names.append(relative);
    }
    return names;
}

TransferEngine::StepWork TransferEngine::nextStep()
{
    const VolumeIdentity volume = m_volume;
    const QString destination = m_destination;
    QStringList written = m_written;
    QString source, relative;
    if (m_index < m_files.size()) {
        source = m_files[m_index];
        relative = relativeTarget(source);
        const QString parent = QFileInfo(QDir(m_destination).filePath(relative)).path();
        if (parent != m_destination)
            m_touchedFolders.insert(parent);
        else
            relative = partName(relative); // a scenario file: put in place at the end
        written.append(QDir(m_destination).filePath(relative));
    }
    const bool last = m_index + 1 >= m_files.size();
    const QStringList folders = last ? foldersToFlush() : QStringList();
    const QStringList scenarioFiles = last ? scenarioFileTargets() : QStringList();
    const QString targetData = m_targetData;
    const QString staging = m_staging;
    const auto copy = copyFileOp;
    const auto buffer = m_buffer;
    return [=]() {
        StepResult result;
        result.last = last;
        if (!volume.stillAt(destination)) {
            result.volumeChanged = true;
            return result;
        }
        if (!source.isEmpty()) {
            result.io = copy(source, destination, relative, buffer.get());
            if (!result.io.ok)
                return result;
        }
        if (last) {
            QStringList allFolders = folders;
            if (QFileInfo(targetData).isDir() && !allFolders.contains(targetData))
                allFolders.append(targetData);
            allFolders.append(destination);
            // Everything is on the medium before a scenario file takes its name; then the
            // names, and the folder that holds them.
            result.io = DurableFiles::flush(destination, written, allFolders);
            if (result.io.ok && !staging.isEmpty())
                result.io = swapIn(targetData, staging);
            for (const QString &name : scenarioFiles) {
                if (!result.io.ok)
                    break;
                const QDir dest(destination);
                if (::rename(QFile::encodeName(dest.filePath(partName(name))).constData(),
                             QFile::encodeName(dest.filePath(name)).constData())
                    != 0)
                    result.io = DurableFiles::Result{false, errno, false};
            }
            if (result.io.ok && !scenarioFiles.isEmpty())
                result.io = DurableFiles::syncFolder(destination);
            if (result.io.ok && !staging.isEmpty())
                DeleteScenarioFolder(retiredFolder(targetData));
        } else {
            result.io.ok = true;
        }
        // A drive pulled during the copy may have taken the file with it.
        if (result.io.ok && !volume.stillAt(destination))
            result.volumeChanged = true;
        return result;
    };
}

TransferEngine::Step TransferEngine::finishStep(const StepResult &result)
{
    const QString what = m_index < m_files.size() ? m_files[m_index] : m_destination;
    if (result.volumeChanged || !result.io.ok) {
        fail(result, what);
        return Step::Failed;
    }
    if (m_index < m_files.size()) {
        const QString relative = relativeTarget(what);
        m_written.append(QDir(m_destination).filePath(relative.contains(u'/') ? relative : partName(relative)));
        ++m_index;
    }
    return result.last ? Step::Finished : Step::More;
}

QStringList TransferEngine::foldersToFlush() const
{
    // Deepest first: each folder's entry lives in its parent. The data folder and the
    // destination follow at the end.
    QStringList folders(m_touchedFolders.cbegin(), m_touchedFolders.cend());
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.size() > b.size();
    });
    return folders;
}

void TransferEngine::fail(const StepResult &result, const QString &what)
{
    const int error = result.volumeChanged ? ENODEV : result.io.error;
    if (!result.volumeChanged && !result.io.sourceFailed && DurableFiles::isDiskFull(error)) {
        AppServices::AskId(MessageId::kDiskFull, QMessageBox::Ok, QMessageBox::NoIcon);
    } else {
        QString text = DeliveryText::format(MessageId::kCannotCopy, {what});
        if (!result.io.sourceFailed) {
            const QString target = what.startsWith(m_scenarioFolder + QLatin1Char('/'))
                                       ? QDir(m_destination).filePath(relativeTarget(what))
                                       : what;
            text = DeliveryText::withReason(text, error, target);
        }
        AppServices::Ask(text, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton,
                         MessageId::kCannotCopy);
    }
    // Whatever now sits at the destination's path is not the drive the copy went to: a
    // clean-up there would delete from the disk below a pulled stick.
    if (!m_volume.stillAt(m_destination))
        return;
    // The target was checked not to overlap the source before anything was written. An old
    // copy that stayed while the new one was made stays as it is.
    if (!m_staging.isEmpty() && lexists(m_staging)) {
        DeleteScenarioFolder(m_staging);
    } else {
        DeleteScenarioFolder(m_targetData);
        const QFileInfo scenarioFile(targetScenarioFile());
        if (scenarioFile.exists() || scenarioFile.isSymLink())
            QFile::remove(targetScenarioFile());
    }
    for (const QString &name : scenarioFileTargets())
        ::unlink(QFile::encodeName(QDir(m_destination).filePath(partName(name))).constData());
}

int TransferEngine::percent() const
{
    const int count = fileCount();
    if (count <= 1)
        return -1;
    return qMin(100, m_index * 100 / (count - 1));
}
