#include "scenariopropertyedit.h"

#include "animationscenario.h"
#include "appservices.h"
#include "celledits.h"
#include "cellimporter.h"
#include "cellloader.h"
#include "messageids.h"
#include "pathoverlap.h"
#include "referencedfileset.h"
#include "qvx2doc.h"
#include "qvx2dochost.h"
#include "scenarioheader.h"
#include "scenariosaver.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) && first.readAll() == second.readAll();
}

} // namespace

CScenarioPropertyEdit::CScenarioPropertyEdit(CCellLoader &loader, CScenarioSaver &saver, QObject *parent)
    : QObject(parent)
    , m_loader(loader)
    , m_saver(saver)
    , m_doc(loader.Document())
{
}

int CScenarioPropertyEdit::ChangeBackgroundMusic(const QString &music)
{
    CScenarioHeader &header = m_doc.m_header;
    const QString name = music.contains(u'/') || music.contains(u'\\') ? QFileInfo(music).fileName() : music;
    const bool hasMusic = !CScenarioHeader::IsMusicOff(header.m_strMusic);
    if (CScenarioUtil::AsciiUpper(name) == CScenarioUtil::AsciiUpper(hasMusic ? header.m_strMusic : QString()))
        return 0;
    if (CScenarioHeader::IsMusicOff(name)) {
        if (!hasMusic)
            return 0;
        header.m_strMusic.clear();
        return 1;
    }
    const QString folder = m_loader.DataFolder();
    const QString copyName = CCellImporter::FreeMediaFileName(folder, QStringLiteral(".WAV"));
    if (copyName.isEmpty()) {
        CScenarioUtil::ShowTransferError(0);
        return 0;
    }
    const QString target = QDir(folder).filePath(copyName);
    if (CScenarioUtil::CopyFile(target, music) != 0)
        return 0;
    m_doc.AddCreatedFile(target, 0);
    header.m_strMusic = QFileInfo(target).fileName();
    return 1;
}

bool CScenarioPropertyEdit::Apply(const Values &values)
{
    CScenarioHeader &header = m_doc.m_header;
    const QString folder = header.m_strScenarioFolder;
    const QString name = header.m_strName;
    const QString newFolder = QDir(values.parent).filePath(values.name);
    const int formerColour = header.m_nBgColor;

    // What Undo goes back to is kept only once the change goes through: a refused or failed
    // change leaves the record of the edit before it as it was.
    const QString undoFolder = m_saver.ParentFolder();
    const QString undoMusic = header.m_strMusic;
    const int undoGrade = header.m_nJpegGrade;
    auto keepForUndo = [&] {
        m_doc.m_strUndoName = name;
        m_doc.m_strUndoFolder = undoFolder;
        m_doc.m_strUndoMusic = undoMusic;
        m_doc.m_nUndoColor = formerColour;
        m_doc.m_nUndoGrade = undoGrade;
    };

    const bool sameFolder = newFolder.compare(QDir::cleanPath(folder), Qt::CaseInsensitive) == 0;
    if (sameFolder && values.name == name) {
        keepForUndo();
        header.m_nBgColor = values.colour;
        // The colour is in the scenario file, whether or not any thumbnail had to be redrawn.
        if (header.m_nBgColor != formerColour) {
            m_loader.RebuildThumbnails();
            m_doc.SetModifiedFlag(true);
        }
        if (ChangeBackgroundMusic(values.music) == 1)
            m_doc.SetModifiedFlag(true);
        if (values.grade != header.m_nJpegGrade) {
            header.m_nJpegGrade = values.grade;
            m_doc.SetModifiedFlag(true);
        }
        header.SetName(values.name);
        m_doc.m_nEditKind = CCellEdits::EditScenarioProperties;
        return true;
    }
    if (!sameFolder && m_saver.TargetTaken(newFolder, values.name))
        return false;
    // The copy's scenario file is written by the move and counts as saved: throwing the
    // later changes away must leave it whole, so it is not among the files made since.
    if (!m_saver.RelocateScenario(values.parent, values.name, values.colour, values.grade))
        return false;
    keepForUndo();
    // Its animation scenarios are backed up as after a save, so that "No" on closing goes
    // back to what the move wrote.
    if (!BackupAnimationFiles(m_loader.DataFolder()))
        AppServices::ReportError(MessageId::kCannotCreateFile);
    if (ChangeBackgroundMusic(values.music) == 1)
        m_doc.SetModifiedFlag(true);
    if (values.colour != formerColour)
        m_loader.RebuildThumbnails();
    m_doc.m_nEditKind = CCellEdits::EditScenarioProperties;
    return true;
}

void CScenarioPropertyEdit::returnUnsavedFiles(const QString &fromData, const QString &toData)
{
    // Files made in the copy are removed with it; the ones brought back are made now.
    m_doc.ClearCreatedFiles();
    // The former scenario is as it was saved (the move, or another window's "No" since, put it
    // back): its animation scenarios get their backups, as on opening, before edited ones
    // come back over them.
    BackupAnimationFiles(toData, true);
    // An animation scenario that cannot be read leaves its pictures out; its cell is then
    // reported as every such cell is.
    ReferencedFileSet refs;
    refs.Collect(m_doc.m_header, m_doc.ScenarioRows());
    auto mapped = [&](const QString &path) {
        if (QDir::cleanPath(path).compare(QDir::cleanPath(fromData), Qt::CaseInsensitive) == 0)
            return toData;
        if (!PathOverlap::sameOrInside(path, fromData))
            return QString();
        return QDir(toData).filePath(QDir(fromData).relativeFilePath(path));
    };
    for (const QString &folder : refs.Folders()) {
        const QString to = mapped(folder);
        if (!to.isEmpty() && !QFileInfo(to).isDir() && QDir().mkpath(to))
            m_doc.AddCreatedFile(to, CCreatedFile::kFolder);
    }
    for (const QString &file : refs.Files()) {
        const QString to = mapped(file);
        if (to.isEmpty() || !QFileInfo(file).isFile())
            continue;
        const bool existed = QFileInfo::exists(to);
        // An animation scenario rewritten before the change differs from the saved one that
        // its backup keeps; every other file that is there is the same.
        const bool animation = to.endsWith(m_doc.GetRvxExt(), Qt::CaseInsensitive);
        if (existed && !(animation && !sameBytes(file, to)))
            continue;
        if (CScenarioUtil::CopyFile(to, file) != 0)
            continue; // reported
        if (!existed)
            m_doc.AddCreatedFile(to, 0);
    }
}

bool CScenarioPropertyEdit::CanRevert() const
{
    if (m_doc.m_nEditKind != CCellEdits::EditScenarioProperties || !m_doc.Host())
        return true;
    const QString folder0 = QDir(QDir::cleanPath(m_doc.m_strUndoFolder)).filePath(m_doc.m_strUndoName);
    if (folder0.compare(QDir::cleanPath(m_doc.m_header.m_strScenarioFolder), Qt::CaseInsensitive) == 0)
        return true;
    return !m_doc.Host()->IsOpenElsewhere(folder0);
}

void CScenarioPropertyEdit::RevertScenarioProperties()
{
    CScenarioHeader &header = m_doc.m_header;
    const QString folder = QDir::cleanPath(header.m_strScenarioFolder);
    const QString name = header.m_strName;
    const int colour = header.m_nBgColor;
    m_doc.m_nEditKind = CQVX2Doc::kNoEdit;
    const QString name0 = m_doc.m_strUndoName;
    const QString folder0 = QDir(QDir::cleanPath(m_doc.m_strUndoFolder)).filePath(name0);

    // The former music is put back by its own name while its file is still there, so that
    // Undo gives the scenario file it had; a copy under a new number would not.
    auto restoreMusic = [&](const QString &dataFolder0) {
        const QString music0 = m_doc.m_strUndoMusic;
        const bool present = !CScenarioHeader::IsMusicOff(music0)
                             && QFileInfo(CScenarioUtil::FindInFolder(dataFolder0, music0)).isFile();
        const QString wanted = present ? music0 : QString();
        const QString now = CScenarioHeader::IsMusicOff(header.m_strMusic) ? QString() : header.m_strMusic;
        if (CScenarioUtil::AsciiUpper(wanted) == CScenarioUtil::AsciiUpper(now))
            return false;
        header.m_strMusic = wanted;
        return true;
    };

    if (folder0.compare(folder, Qt::CaseInsensitive) == 0 && name0 == name) {
        header.m_nBgColor = m_doc.m_nUndoColor;
        if (header.m_nBgColor != colour) {
            m_loader.RebuildThumbnails();
            m_doc.SetModifiedFlag(true);
        }
        if (restoreMusic(m_loader.DataFolder()))
            m_doc.SetModifiedFlag(true);
        if (header.m_nJpegGrade != m_doc.m_nUndoGrade) {
            header.m_nJpegGrade = m_doc.m_nUndoGrade;
            m_doc.SetModifiedFlag(true);
        }
        header.SetName(name0);
        return;
    }

    // The change made a copy: the document goes back to the former folder and the copy goes.
    // The move put the former scenario back as it was last saved, so what the document holds
    // beyond that comes back from the copy first.
    const QString dataFolder0 = QDir(folder0).filePath(name0);
    returnUnsavedFiles(header.m_strDataFolder, dataFolder0);
    header.SetName(name0);
    header.m_strScenarioFolder = folder0;
    header.m_strDataFolder = dataFolder0;
    header.m_nBgColor = m_doc.m_nUndoColor;
    header.m_nJpegGrade = m_doc.m_nUndoGrade;
    restoreMusic(dataFolder0);
    const QString sitName = name0 + m_doc.GetSitExt();
    const QString sit0 = CScenarioUtil::FindInFolder(folder0, sitName);
    m_doc.SetPathName(sit0.isEmpty() ? QDir(folder0).filePath(sitName) : sit0, true);
    if (header.m_nBgColor != colour)
        m_loader.RebuildThumbnails();
    // Only what the change put there goes: its scenario file, its grade file and the
    // program-made content of its data folder. Anything else in that folder stays.
    QFile::remove(QDir(folder).filePath(name + m_doc.GetSitExt()));
    QFile::remove(QDir(folder).filePath(QStringLiteral("JPEGGRADE.DAT")));
    DeleteScenarioFolder(QDir(folder).filePath(name));
    QDir().rmdir(folder);
    emit scenarioMoved();
}
