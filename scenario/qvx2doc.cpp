/*
 * Carries a scenario through opening, saving and closing. Opening goes by extension: a scenario
 * file is parsed into the header and the data lines, a presentation gets new folders and waits to
 * be converted. Saving composes lines from the header and the model's rows and commits them
 * together with the grade file. The list of created files links the steps: a save forgets it,
 * while throwing the changes away removes what it names. m_bKeepFolder carries the outcome of
 * SaveModified to OnCloseDocument, which cleans the folder only when the flag is 0.
 */
#include "qvx2doc.h"

#include "animationscenario.h"
#include "appservices.h"
#include "boundedfile.h"
#include "messageids.h"
#include "qvx2dochost.h"
#include "scenariofile.h"
#include "scenarioutil.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {


QString textOr(int id, const char *fallback)
{
    // An empty table text gives way to the fallback. An empty extension would match a name without
    // a dot in LoadScenarioOrPresentation.
    const QString text = StringTable::text(id);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

CQVX2Doc::CQVX2Doc()
    : m_cells(std::make_unique<CCellListModel>())
    , m_strSitExt(textOr(MessageId::kSitExt, ".SIT"))
    , m_strRvxExt(textOr(MessageId::kRvxExt, ".RVX"))
    , m_strJpsExt(textOr(MessageId::kJpsExt, ".JPS"))
    , m_strMpgExt(textOr(MessageId::kMpgExt, ".MPG"))
    , m_strPptExt(textOr(MessageId::kPptExt, ".PPT"))
    , m_strPptxExt(textOr(MessageId::kPptxExt, ".PPTX"))
{
}

CQVX2Doc::~CQVX2Doc()
{
    // Empties the list only. The files it names stay on disk, because removing them takes a call
    // of DeleteCreatedFiles or DiscardCreatedFiles.
    ClearCreatedFiles();
}

void CQVX2Doc::SetPathName(const QString &path, bool addToRecentFiles)
{
    m_strPathName = path;
    m_strTitle = CScenarioUtil::GetFileName(path);
    if (addToRecentFiles && m_pHost && !path.isEmpty())
        m_pHost->AddToRecentFiles(path);
}

bool CQVX2Doc::OnNewDocument()
{
    m_nEditKind = kNoEdit;
    return true;
}

bool CQVX2Doc::OnOpenDocument(const QString &path)
{
    // Set before anything can fail: a scenario that was only opened, or failed to open, must not
    // have its folder cleaned on closing. A successful save clears the flag.
    m_bKeepFolder = 1;
    m_bLoadOk = 0;
    // A FIFO named on the command line would hold the window for ever; a device would never end.
    const BoundedFile::Result probe = BoundedFile::check(path);
    if (probe.status == BoundedFile::Status::NotRegular) {
        AppServices::Ask(BoundedFile::describe(path, probe), QMessageBox::Ok, QMessageBox::Warning,
                         QMessageBox::NoButton, BoundedFile::messageId(probe));
        return false;
    }
    if (!probe.ok()) {
        CScenarioUtil::ShowTransferError(1, path);
        return false;
    }
    const int result = LoadScenarioOrPresentation(path);
    switch (result) {
    case LoadBroken:
        AppServices::WarningBoxId(MessageId::kBrokenScenario);
        break;
    case LoadWrongVersion:
        AppServices::WarningBoxId(MessageId::kWrongVersion);
        break;
    case LoadCannotCreate:
        AppServices::WarningBoxId(MessageId::kCannotCreateFile);
        break;
    default:
        break;
    }
    if (result < 0)
        return false;
    m_bLoadOk = 1;
    // CreateFromPresentation has already set path, folders and grade. Taking `path` here would
    // make the presentation the document's own file, and the next save would write over it.
    if (!m_bFromPresentation) {
        const QString sitPath = QFileInfo(path).absoluteFilePath();
        SetPathName(sitPath, true);
        // The folders go into the header before the grade is read, since the header is all that
        // ReadJpegGrade gets to find the file by.
        TakeFoldersFromPath(sitPath);
        CScenarioUtil::ReadJpegGrade(m_header);
    }
    SetModifiedFlag(false);
    return true;
}

bool CQVX2Doc::OnSaveDocument(const QString &path)
{
    m_bLoadOk = 0;
    if (!WriteScenario(path)) {
        AppServices::ReportError(MessageId::kCannotCreateFile);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

QString CQVX2Doc::GetSavePath() const
{
    if (m_header.m_strScenarioFolder.isEmpty() || m_header.m_strName.isEmpty())
        return QString();
    return CScenarioUtil::FindInFolder(m_header.m_strScenarioFolder,
                                       m_header.m_strName + m_strSitExt);
}

bool CQVX2Doc::SaveModified()
{
    if (!m_bModified)
        return true;
    QString name = CScenarioUtil::GetFileName(m_strPathName);
    if (name.isEmpty())
        name = m_strTitle;
    if (name.isEmpty())
        name = StringTable::text(MessageId::kUntitled);
    const QMessageBox::StandardButton answer =
        AppServices::Ask(StringTable::text(MessageId::kSaveChanges).replace(QLatin1String("%1"), name),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::Warning, QMessageBox::Yes, MessageId::kSaveChanges);
    if (answer == QMessageBox::Yes) {
        // A document without a path is saved under its folder and name. If either is missing the
        // path is empty, and the document stays open, as it does after a failed save.
        const QString path = m_strPathName.isEmpty() ? GetSavePath() : m_strPathName;
        if (path.isEmpty() || !OnSaveDocument(path))
            return false;
        m_bKeepFolder = 0;
        return true;
    }
    if (answer == QMessageBox::No) {
        // The clipboard taken from this data folder is dropped before DiscardCreatedFiles removes
        // files that its cells might need.
        if (m_pHost)
            m_pHost->DropEditClipboardFrom(m_header.m_strDataFolder);
        // An earlier save may have left 0 here. With the later changes thrown away, closing must
        // leave the folder alone, so the flag is set again.
        m_bKeepFolder = 1;
        if (!m_header.m_strDataFolder.isEmpty())
            RestoreAnimationFiles(m_header.m_strDataFolder);
        DiscardCreatedFiles();
        return true;
    }
    // Cancel, or a box closed without a choice, keeps the document open.
    return false;
}

void CQVX2Doc::OnCloseDocument()
{
    if (!m_bKeepFolder)
        CleanScenarioFolder();
    if (m_pHost)
        m_pHost->DropEditClipboardFrom(m_header.m_strDataFolder);
}

int CQVX2Doc::ReadScenario(const QString &path)
{
    QStringList lines;
    if (!CScenarioUtil::ReadTextLines(path, &lines)) {
        // Lines left from an earlier read must not be turned into cells for a file that could not
        // be read.
        m_listDataLines.clear();
        m_nEditKind = kNoEdit;
        return LoadBroken;
    }
    return ReadScenarioLines(lines);
}

int CQVX2Doc::ReadScenarioLines(const QStringList &lines)
{
    // The undo record refers to rows of the previous contents, so it is void whether or not the
    // parse succeeds.
    m_nEditKind = kNoEdit;
    return CScenarioFile::Parse(lines, m_header, &m_listDataLines);
}

QStringList CQVX2Doc::ComposeScenarioLines()
{
    // This can clear the music name in the header, so it runs before the lines are composed. In
    // the other order the file would still name music that is gone.
    CheckBackgroundMusic();
    return CScenarioFile::ComposeLines(m_header, ScenarioRows());
}

QList<CCellRecord> CQVX2Doc::ScenarioRows() const
{
    return m_cells->Records();
}

bool CQVX2Doc::WriteScenarioFiles(const QString &path, const QString &gradePath, QString *error)
{
    QByteArray bytes;
    // Encoding comes before any staging, so text that cannot be encoded ends the save with both
    // files untouched.
    if (!CScenarioUtil::EncodeTextLines(ComposeScenarioLines(), &bytes, error))
        return false;
    // Both files are on the medium before either takes its place; the grade goes first and
    // the scenario file, which makes the save, last. A save cut off anywhere leaves each file
    // whole, and a scenario file that got through stands beside the grade of its own save.
    CScenarioUtil::StagedFile grade(gradePath);
    const bool gradeStaged = grade.Stage(CScenarioUtil::JpegGradeBytes(m_header));
    CScenarioUtil::StagedFile scenario(path);
    if (!scenario.Stage(bytes, error))
        return false; // the grade is dropped with it: the last save stays as it was
    const bool gradeSaved = gradeStaged && grade.Commit();
    const bool saved = scenario.Commit(error);
    // The grade's failure is reported only after the scenario has been committed, so the message
    // does not hold up the save.
    if (!gradeSaved)
        CScenarioUtil::ShowTransferError(0);
    return saved;
}

bool CQVX2Doc::WriteScenario(const QString &path, QString *error)
{
    if (!WriteScenarioFiles(path, CScenarioUtil::GetJpegGradePath(m_header), error))
        return false;
    // The saved file may now name the created files, so a later discard must not delete them. From
    // here on closing may clean the folder.
    ClearCreatedFiles();
    m_bKeepFolder = 0;
    SetPathName(path, true);
    return true;
}

int CQVX2Doc::SaveScenarioToPath(const QString &path)
{
    if (WriteScenario(path))
        return 0;
    ReportCannotSave(path);
    return -1;
}

void CQVX2Doc::ReportCannotSave(const QString &path)
{
    AppServices::Ask(StringTable::text(MessageId::kCannotOpenScenario).replace(QLatin1String("%s"), path),
                     QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                     MessageId::kCannotOpenScenario);
}

int CQVX2Doc::LoadScenarioOrPresentation(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The dot stays in the extension to match the stored ones: "talk.sit" gives ".SIT". A name
    // without a dot gives an empty text and ends as LoadBroken.
    const QString ext = dot < 0 ? QString() : CScenarioUtil::AsciiUpper(fileName.mid(dot));
    m_bFromPresentation = 0;
    if (ext == m_strSitExt)
        return ReadScenario(path);
    if (ext == m_strPptExt || ext == m_strPptxExt) {
        const QString full = QFileInfo(path).absoluteFilePath();
        QString &cmdLineFile = AppServices::instance().m_strCmdLineFile;
        // A file already remembered is kept. TakePresentationToConvert clears the entry only when
        // it equals this document's presentation.
        if (cmdLineFile.isEmpty())
            cmdLineFile = full;
        m_strPresentation = full;
        // The host is asked before any folder is made, so a refusal leaves nothing on disk.
        // Without a host the answer is the same refusal.
        if (m_pHost && m_pHost->CanConvertPresentation(full))
            return CreateFromPresentation(full);
        return LoadNotConvertible;
    }
    return LoadBroken;
}

int CQVX2Doc::CreateFromPresentation(const QString &presentationPath)
{
    // Only the empty scenario is set up here. The presentation's path waits in m_strPresentation
    // until TakePresentationToConvert fetches it.
    Q_UNUSED(presentationPath);
    const QString parent = newScenarioParent();
    const QString number = CScenarioUtil::NextFreeNumber(QStringLiteral("SCN"), parent);
    if (parent.isEmpty() || number.isEmpty())
        return LoadCannotCreate;
    const QString name = QStringLiteral("SCN") + number;
    if (!MakeScenarioFolders(parent, name))
        return LoadCannotCreate;

    m_header.SetName(name);
    m_bFromPresentation = 1;
    m_header.m_nJpegGrade = 20;
    // If the free number is "0007", the scenario folder is parent/SCN0007, the data folder
    // parent/SCN0007/SCN0007, and the scenario file lies beside that data folder.
    m_header.m_strScenarioFolder = QDir(parent).filePath(name);
    m_header.m_strDataFolder = QDir(m_header.m_strScenarioFolder).filePath(name);
    m_strSitPath = QDir(m_header.m_strScenarioFolder).filePath(name + m_strSitExt);
    // No scenario file has been written yet, so the path stays out of the recent files.
    // SetPathName also sets the title to the file name, which is why the bare name is assigned
    // after it.
    SetPathName(m_strSitPath, false);
    m_strTitle = name;
    if (CScenarioUtil::WriteJpegGrade(m_header) != 0)
        CScenarioUtil::ShowTransferError(0);
    return LoadOk;
}

bool CQVX2Doc::MakeScenarioFolders(const QString &parent, const QString &name)
{
    const QString outer = QDir(parent).filePath(name);
    const QString inner = QDir(outer).filePath(name);
    QDir dir;
    // mkdir fails for a folder that already exists. An existing folder is therefore never
    // registered as created, and a discard cannot remove it.
    if (!dir.mkdir(outer)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return false;
    }
    if (!dir.mkdir(inner)) {
        // Nothing is registered yet at this point, so the outer folder is taken back here or it
        // would be left behind.
        dir.rmdir(outer);
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return false;
    }
    // Outer before inner: DiscardCreatedFiles reverses this order to empty the tree from the
    // inside.
    AddCreatedFile(outer, CCreatedFile::kFolder);
    AddCreatedFile(inner, CCreatedFile::kFolder);
    return true;
}

bool CQVX2Doc::TakeFoldersFromPath(const QString &sitPath)
{
    // The name comes from the file's contents. One that is not plain could place the data folder
    // elsewhere, so both folders then keep their previous values.
    if (!CScenarioUtil::IsPlainName(m_header.m_strName))
        return false;
    m_header.m_strScenarioFolder = CScenarioUtil::GetFolder(QFileInfo(sitPath).absoluteFilePath());
    m_header.m_strDataFolder =
        CScenarioUtil::FindInFolder(m_header.m_strScenarioFolder, m_header.m_strName);
    return true;
}

QString CQVX2Doc::TakePresentationToConvert()
{
    const QString presentation = m_strPresentation;
    m_strPresentation.clear();
    QString &cmdLineFile = AppServices::instance().m_strCmdLineFile;
    if (!presentation.isEmpty() && cmdLineFile == presentation)
        cmdLineFile.clear();
    return presentation;
}

void CQVX2Doc::AddCreatedFile(const QString &path, int flags)
{
    m_listCreated.append(CCreatedFile(path, flags));
}

void CQVX2Doc::DeleteCreatedFiles()
{
    while (!m_listCreated.isEmpty()) {
        const CCreatedFile entry = m_listCreated.takeFirst();
        const QString path = entry.GetPath();
        if (entry.IsFolder()) {
            const QFileInfo info(path);
            // A folder that still has contents is removed as a tree, but a link is left alone so
            // that its target is not emptied. An inner folder that went with its outer one is no
            // longer a directory and is passed over.
            if (!QDir().rmdir(path) && info.isDir() && !info.isSymLink())
                AppServices::DeleteFolderTree(path, 5);
        } else {
            QFile::remove(path);
        }
    }
}

void CQVX2Doc::DiscardCreatedFiles()
{
    // Nothing that was saved can name a file made after the save, so the files go. A folder
    // goes only when it is empty, innermost first: what the user put into it stays.
    QStringList folders;
    for (const CCreatedFile &entry : std::as_const(m_listCreated)) {
        // Prepending turns outer, inner into inner, outer. Files go in this first pass, so a
        // folder that held only them is empty when its turn comes.
        if (entry.IsFolder())
            folders.prepend(entry.GetPath());
        else
            QFile::remove(entry.GetPath());
    }
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(folder);
    m_listCreated.clear();
}

int CQVX2Doc::CheckBackgroundMusic()
{
    if (CScenarioHeader::IsMusicOff(m_header.m_strMusic))
        return 0;
    // Without a data folder nothing can be said about the file: keep the name.
    if (m_header.m_strDataFolder.isEmpty())
        return 0;
    const QString path = m_header.GetMusicPath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // The name is dropped from the header itself, without marking the document modified. A
        // folder of that name counts as missing too.
        m_header.m_strMusic.clear();
        return 0;
    }
    return 1;
}

int CQVX2Doc::CleanScenarioFolder()
{
    // Without a host nothing is cleaned and the result is 0.
    return m_pHost ? m_pHost->CleanScenarioFolder() : 0;
}

void CQVX2Doc::ActivateDocumentFrame()
{
    if (m_pHost)
        m_pHost->ActivateDocumentFrame();
}

QString CQVX2Doc::newScenarioParent() const
{
    return m_strNewScenarioParent.isEmpty() ? AppServices::GetWorkingRoot()
                                            : m_strNewScenarioParent;
}
