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
