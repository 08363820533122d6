#include "animationcellcopy.h"

#include "appservices.h"
#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kPasteFailedId = 1070;

} // namespace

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
