#include "scenariosaver.h"

#include "animationscenario.h"
#include "appservices.h"
#include "celledits.h"
#include "cellloader.h"
#include "messageids.h"
#include "pathoverlap.h"
#include "qvx2doc.h"
#include "qvx2dochost.h"
#include "scenariocleanup.h"
#include "scenariocopy.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CScenarioSaver::CScenarioSaver(CCellLoader &loader, CScenarioCleanup &cleanup, QObject *parent)
    : QObject(parent)
    , m_loader(loader)
    , m_cleanup(cleanup)
    , m_doc(loader.Document())
{
}

bool CScenarioSaver::OnFileSave()
{
    const QString path = m_doc.GetSavePath();
    if (path.isEmpty() || !m_doc.OnSaveDocument(path))
        return false;
    endUndoThatLeavesTheSave();
    return backUpAnimations();
}

bool CScenarioSaver::backUpAnimations()
{
    // The backups are what "No" on closing goes back to: a save without them would let
    // that answer bring back the animations of an older save.
    if (!BackupAnimationFiles(m_loader.DataFolder())) {
        AppServices::ReportError(MessageId::kCannotCreateFile);
        m_doc.SetModifiedFlag(true);
        return false;
    }
    m_doc.SetModifiedFlag(false);
    return true;
}

void CScenarioSaver::endUndoThatLeavesTheSave()
{
    // Undoing a property change that moved the scenario goes back to the former folder and
    // removes the one now open. Once the user has saved here, that would delete a saved
    // scenario: the change can no longer be undone.
    if (m_doc.m_nEditKind != CCellEdits::EditScenarioProperties)
        return;
    const QString before = QDir(QDir::cleanPath(m_doc.m_strUndoFolder)).filePath(m_doc.m_strUndoName);
    if (before.compare(QDir::cleanPath(m_doc.m_header.m_strScenarioFolder), Qt::CaseInsensitive) != 0
        || m_doc.m_strUndoName != m_doc.m_header.m_strName)
        m_doc.m_nEditKind = CQVX2Doc::kNoEdit;
}

QString CScenarioSaver::ParentFolder() const
{
    return QFileInfo(QDir::cleanPath(m_doc.m_header.m_strScenarioFolder)).path();
}

bool CScenarioSaver::TargetTaken(const QString &scenarioFolder, const QString &name) const
{
    if (!QFileInfo::exists(CScenarioUtil::FindInFolder(scenarioFolder, name + m_doc.GetSitExt())))
        return false;
    AppServices::WarningBoxId(MessageId::kChooseOtherName);
    return true;
}

bool CScenarioSaver::SaveAs(const QString &parent, const QString &name)
{
    if (TargetTaken(QDir(parent).filePath(name), name))
        return false;
    const CScenarioHeader &header = m_doc.m_header;
    if (!RelocateScenario(parent, name, header.m_nBgColor, header.m_nJpegGrade))
        return false;
    m_cleanup.CollectReferencedFiles();
    endUndoThatLeavesTheSave();
    return backUpAnimations();
}

bool CScenarioSaver::RelocateScenario(const QString &parent, const QString &name, int colour, int grade)
{
    // Thumbnails still being made write into the data folder that is about to be copied.
    m_loader.WaitForThumbnails();
    if (!m_cleanup.CollectReferencedFiles())
        return false;
    const CScenarioHeader before = m_doc.m_header;
    const QList<CCreatedFile> madeSinceSave = m_doc.CreatedFiles();
    const QString target = QDir(parent).filePath(name);
    CScenarioCopy copy;
    if (!copy.Make(m_cleanup.ReferencedFileSetOf(), before.m_strScenarioFolder, before.m_strDataFolder, target,
                   name))
        return false;
    CScenarioHeader moved = before;
    moved.SetName(name);
    moved.m_strScenarioFolder = target;
    moved.m_strDataFolder = QDir(target).filePath(name);
    moved.m_nBgColor = colour;
    moved.m_nJpegGrade = grade;
    m_doc.m_header = moved;
    // The document moves only once its scenario file stands complete in the copy; until
    // then it keeps editing the scenario it had. A new folder is made complete where it is
    // built, scenario file and grade included, before it takes its name.
    const QString sit = QDir(target).filePath(name + m_doc.GetSitExt());
    bool built = true;
    if (copy.IsStaged()) {
        const QDir folder(copy.BuildFolder());
        const QString stagedSit = folder.filePath(name + m_doc.GetSitExt());
        const QString stagedGrade = folder.filePath(QStringLiteral("JPEGGRADE.DAT"));
        built = m_doc.WriteScenarioFiles(stagedSit, stagedGrade);
        copy.Adopt(stagedGrade);
        copy.Adopt(stagedSit);
        built = built && copy.Finish();
        if (!built)
            m_doc.ReportCannotSave(sit);
    }
    if (!built || m_doc.SaveScenarioToPath(sit) != 0) {
        m_doc.m_header = before;
        copy.Remove();
        return false;
    }
    leaveFormerScenario(before, madeSinceSave);
    // The Undo of an earlier edit would need files the copy does not carry (rows taken out,
    // the undo copies of animation scenarios): the edit can no longer be undone.
    m_doc.m_nEditKind = CQVX2Doc::kNoEdit;
    emit scenarioMoved();
    return true;
}

void CScenarioSaver::leaveFormerScenario(const CScenarioHeader &former, const QList<CCreatedFile> &madeSinceSave)
{
    // The scenario the document leaves goes back to what its last save wrote: edits rewrote
    // its animation scenarios in place (the backups hold the saved ones) and made files
    // there that its scenario file does not name. Whatever the document still needs, also
    // for the Undo of a rename, went into the copy.
    const bool hasData = !former.m_strDataFolder.isEmpty() && QFileInfo(former.m_strDataFolder).isDir();
    const bool restored = hasData && RestoreAnimationFiles(former.m_strDataFolder);
    const QString formerFolder = QDir::cleanPath(former.m_strScenarioFolder);
    QStringList folders;
    bool removed = false;
    for (const CCreatedFile &made : madeSinceSave) {
        if (formerFolder.isEmpty() || !PathOverlap::sameOrInside(made.GetPath(), formerFolder))
            continue;
        if (made.IsFolder())
            folders.prepend(made.GetPath());
        else
            removed = QFile::remove(made.GetPath()) || removed;
    }
    // As when changes are thrown away on closing: cells the edit clipboard took from there
    // may have named those files.
    if (removed && m_doc.Host())
        m_doc.Host()->DropEditClipboardFrom(former.m_strDataFolder);
    // The saved animation scenarios keep their backups, as after a save; the ones made since
    // are gone with their backups.
    if (restored)
        BackupAnimationFiles(former.m_strDataFolder);
    // A folder goes only when it is empty: what the user put into it stays.
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(folder);
}
