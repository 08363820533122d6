#include "animationcellcopy.h"

#include "appservices.h"
#include "cellimporter.h"
#include "createdfile.h"
#include "messageids.h"
#include "presentationimport.h"
#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {


} // namespace

QString CAnimationCellCopy::CopyCell(const QString &sourceDataFolder, const QString &sourceName,
                                     const QString &targetDataFolder, const CCellImporter &importer,
                                     const CreatedSink &created)
{
    // The name comes from a row of another scenario: it must stay inside that data folder.
    const QString stem = CScenarioUtil::AsciiUpper(sourceName);
    const QString rvxSource = CScenarioUtil::IsPlainName(stem)
                                  ? CScenarioUtil::FindInFolder(sourceDataFolder, stem + QStringLiteral(".RVX"))
                                  : QString();
    const QString folderSource = rvxSource.isEmpty() ? QString()
                                                     : CScenarioUtil::FindInFolder(sourceDataFolder, stem);
    const QString jpsSource = rvxSource.isEmpty()
                                  ? QString()
                                  : CScenarioUtil::FindInFolder(sourceDataFolder, stem + QStringLiteral(".JPS"));
    // The source scenario may have been closed and purged, or its drive pulled, since the
    // cells were copied: check everything before anything is made here.
    if (!QFileInfo(rvxSource).isFile() || !QFileInfo(folderSource).isDir()) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return QString();
    }

    // A number is taken when any of the cell's files or its folder exists: a folder left
    // behind by an earlier cell must not be copied into.
    const QString prefix = CScenarioHeader::GetAnimFolderPrefix();
    const QString number = CScenarioUtil::NextFreeNumber(
        prefix, targetDataFolder, {QStringLiteral(".RVX"), QStringLiteral(".JPS"), QString()});
    if (number.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return QString();
    }
    const QString name = prefix + number;
    const QDir target(targetDataFolder);
    const QString rvxTarget = target.filePath(name + QStringLiteral(".RVX"));
    const QString jpsTarget = target.filePath(name + QStringLiteral(".JPS"));
    const QString folderTarget = target.filePath(name);

    bool ok = CScenarioUtil::CopyFile(rvxTarget, rvxSource) == 0
              && CScenarioUtil::CopyScenarioFolder(folderTarget, folderSource, QString()) == 0;
    if (ok && QFileInfo(jpsSource).isFile()) {
        ok = CScenarioUtil::CopyFile(jpsTarget, jpsSource) == 0;
    } else if (ok) {
        const QString frame = CPresentationImport::GetAnimationThumbnailPath(
            targetDataFolder, QStringLiteral("*ANIMATION=") + name);
        ok = !frame.isEmpty() && importer.MakeThumbnailFile(frame, jpsTarget) == 0;
    }
    if (!ok) {
        QFile::remove(jpsTarget);
        QFile::remove(rvxTarget);
        if (QFileInfo(folderTarget).isDir())
            AppServices::DeleteFolderTree(folderTarget);
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return QString();
    }
    if (created) {
        created(rvxTarget, 0);
        created(jpsTarget, 0);
        created(folderTarget, CCreatedFile::kFolder);
        // Each copied frame too: throwing the changes away removes only what was made, and
        // the folder once it is empty.
        QStringList made;
        QDirIterator it(folderTarget, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            made << it.next();
        made.sort(); // a folder before what it holds
        for (const QString &path : std::as_const(made)) {
            const QFileInfo info(path);
            created(path, info.isDir() && !info.isSymLink() ? CCreatedFile::kFolder : 0);
        }
    }
    return name;
}
