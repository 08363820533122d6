#include "animationcellcopy.h"

#include "animationscenario.h"
#include "appservices.h"
#include "cellimporter.h"
#include "createdfile.h"
#include "presentationimport.h"
#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kPasteFailedId = 1070;
constexpr int kNameLength = 8;

void note(const CAnimationCellCopy::CreatedSink &created, const QString &path, int flags)
{
    if (created)
        created(path, flags);
}

} // namespace

QString CAnimationCellCopy::CopyCell(const QString &sourcePath, const QString &dataFolder,
                                     const CCellImporter &importer, const CreatedSink &created)
{
    const QString sourceFolder = CScenarioUtil::GetFolder(sourcePath);
    const QString sourceName = sourcePath.right(kNameLength);
    // The name comes from a row of another scenario: it must stay inside that data folder.
    if (sourcePath.size() < kNameLength || !CScenarioUtil::IsPlainName(sourceName)) {
        AppServices::WarningBoxId(kPasteFailedId);
        return QString();
    }
    const QString prefix = CScenarioHeader::GetAnimFolderPrefix();
    const QString number = CCellImporter::MakeUniqueMediaName(prefix, dataFolder, QStringLiteral(".RVX"));
    if (number.isEmpty()) {
        AppServices::WarningBoxId(CScenarioUtil::kCannotMakeFolderId);
        return QString();
    }
    const QString name = prefix + number;
    const QDir target(dataFolder);

    const QString sourceThumb = CScenarioUtil::FindInFolder(sourceFolder, sourceName + QStringLiteral(".JPS"));
    const QString thumb = target.filePath(name + QStringLiteral(".JPS"));
    QFile::remove(thumb);
    const bool thumbCopied = !sourceThumb.isEmpty() && QFile::copy(sourceThumb, thumb);
    if (thumbCopied)
        note(created, thumb, 0);

    const QString sourceRvx = CAnimationScenario::RvxPathOf(QDir(sourceFolder).filePath(sourceName));
    const QString rvx = target.filePath(name + QStringLiteral(".RVX"));
    if (sourceRvx.isEmpty() || CScenarioUtil::CopyFile(rvx, sourceRvx) != 0) {
        AppServices::WarningBoxId(kPasteFailedId);
        return QString();
    }
    note(created, rvx, 0);

    const QString sourceSub = CScenarioUtil::FindInFolder(sourceFolder, sourceName);
    const QString sub = target.filePath(name);
    const bool copied = !sourceSub.isEmpty() && QFileInfo(sourceSub).isDir()
                        && CScenarioUtil::CopyScenarioFolder(sub, sourceSub, QString()) == 0;
    // Registered even when only part of it arrived, so that discarding removes it whole.
    if (QFileInfo(sub).isDir())
        note(created, sub, CCreatedFile::kFolder);
    if (!copied) {
        AppServices::WarningBoxId(kPasteFailedId);
        return QString();
    }
    if (!thumbCopied) {
        const QString frame = CPresentationImport::GetAnimationThumbnailPath(
            dataFolder, QStringLiteral("*ANIMATION=") + name);
        if (!frame.isEmpty() && importer.MakeThumbnailFile(frame, thumb) == 0)
            note(created, thumb, 0);
    }
    return name;
}

bool CAnimationCellCopy::CopyInto(const QString &targetDataFolder, const QString &sourceDataFolder,
                                  const QString &sourceName)
{
    m_strName.clear();
    m_listFiles.clear();
    m_strFolder.clear();

    const QString stem = CScenarioUtil::AsciiUpper(sourceName);
    const QString rvxSource = CScenarioUtil::IsPlainName(stem)
                                  ? CScenarioUtil::FindInFolder(sourceDataFolder, stem + QStringLiteral(".RVX"))
                                  : QString();
    const QString jpsSource = rvxSource.isEmpty()
                                  ? QString()
                                  : CScenarioUtil::FindInFolder(sourceDataFolder, stem + QStringLiteral(".JPS"));
    const QString folderSource = jpsSource.isEmpty() ? QString()
                                                     : CScenarioUtil::FindInFolder(sourceDataFolder, stem);
    // The source scenario may have been closed and purged, or its drive pulled, since the
    // cells were copied: check everything before anything is made here.
    if (!QFileInfo(rvxSource).isFile() || !QFileInfo(jpsSource).isFile() || !QFileInfo(folderSource).isDir()) {
        AppServices::WarningBoxId(kPasteFailedId);
        return false;
    }

    // A number is taken only when neither of the cell's files nor its folder exists: a
    // folder left behind by an earlier cell must not be copied into.
    const QString prefix = CScenarioHeader::GetAnimFolderPrefix();
    const QString number = CScenarioUtil::NextFreeNumber(
        prefix, targetDataFolder, {QStringLiteral(".RVX"), QStringLiteral(".JPS"), QString()});
    if (number.isEmpty()) {
        AppServices::WarningBoxId(CScenarioUtil::kCannotMakeFolderId);
        return false;
    }
    const QString name = prefix + number;
    const QDir target(targetDataFolder);
    const QString rvxTarget = target.filePath(name + QStringLiteral(".RVX"));
    const QString jpsTarget = target.filePath(name + QStringLiteral(".JPS"));
    const QString folderTarget = target.filePath(name);

    bool ok = CScenarioUtil::CopyFile(jpsTarget, jpsSource) == 0
              && CScenarioUtil::CopyFile(rvxTarget, rvxSource) == 0
              && CScenarioUtil::CopyScenarioFolder(folderTarget, folderSource, QString()) == 0;
    if (!ok) {
        QFile::remove(jpsTarget);
        QFile::remove(rvxTarget);
        if (QFileInfo(folderTarget).isDir())
            AppServices::DeleteFolderTree(folderTarget);
        AppServices::WarningBoxId(kPasteFailedId);
        return false;
    }
    m_strName = name;
    m_listFiles = {rvxTarget, jpsTarget};
    m_strFolder = folderTarget;
    return true;
}
