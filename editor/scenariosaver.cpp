#include "scenariosaver.h"

#include "animationscenario.h"
#include "appservices.h"
#include "cellloader.h"
#include "messageids.h"
#include "qvx2doc.h"
#include "scenariocleanup.h"
#include "scenariocopy.h"
#include "scenarioutil.h"

#include <QDir>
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
    m_doc.SetModifiedFlag(false);
    BackupAnimationFiles(m_loader.DataFolder());
    return true;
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
    m_doc.SetModifiedFlag(false);
    BackupAnimationFiles(m_loader.DataFolder());
    return true;
}

bool CScenarioSaver::RelocateScenario(const QString &parent, const QString &name, int colour, int grade)
{
    // Thumbnails still being made write into the data folder that is about to be copied.
    m_loader.WaitForThumbnails();
    if (!m_cleanup.CollectReferencedFiles())
        return false;
    const CScenarioHeader before = m_doc.m_header;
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
    // then it keeps editing the scenario it had.
    const QString sit = QDir(target).filePath(name + m_doc.GetSitExt());
    if (m_doc.SaveScenarioToPath(sit) != 0) {
        m_doc.m_header = before;
        copy.Remove();
        return false;
    }
    emit scenarioMoved();
    return true;
}
