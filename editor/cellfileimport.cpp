/*
 * Turns one outside file into rows of the open scenario. InsertFileAsCell checks for room and a
 * data folder, sorts the file by its kind and hands it on. The picture and movie paths pick a free
 * name, write the media, register the new files with the document and insert a row through the
 * loader; a presentation first goes through the capture, and the converted rows follow as one
 * batch. Animation cells have an entry of their own. The paths share the document's edit position,
 * count and kind, which describe the insertion to be undone.
 */
#include "cellfileimport.h"

#include "animationcellcopy.h"
#include "animationscenario.h"
#include "appservices.h"
#include "capturecalls.h"
#include "celledits.h"
#include "cellimporter.h"
#include "cellloader.h"
#include "celllistmodel.h"
#include "filebrowsdlg.h"
#include "kitbitmap.h"
#include "messageids.h"
#include "presentationimport.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFileInfo>

// The document is taken from the loader, so both members work on the same scenario. They are plain
// references: the loader and its document must outlive this object.
CCellFileImport::CCellFileImport(CCellLoader &loader, QObject *parent)
    : QObject(parent)
    , m_loader(loader)
    , m_doc(loader.Document())
{
}

bool CCellFileImport::CanInsertCell() const
{
    return m_loader.Cells().rowCount() < CCellListModel::kMaxRows;
}

// Valid rows run from 0 to the row count inclusive, the count meaning "append". With 5 rows, 3 and
// 5 stay as they are, while -1 and 6 both become 5.
int CCellFileImport::rowOrEnd(int row) const
{
    const int count = m_loader.Cells().rowCount();
    return row < 0 || row > count ? count : row;
}

int CCellFileImport::InsertFileAsCell(int row, const QString &path, bool undoable)
{
    if (!CanInsertCell())
        return -1;
    const QString folder = m_loader.DataFolder();
    // Media go into the scenario's data folder and nowhere else: a scenario whose folder is
    // not set up (or has gone) takes nothing.
    if (m_doc.m_header.m_strName.isEmpty() || !QFileInfo(folder).isDir()) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    int result = -1;
    switch (CCellImporter::ClassifyCellFile(path)) {
    case CCellImporter::KindPicture:
    case CCellImporter::KindJpeg:
        result = ImportImageCell(row, folder, path);
        break;
    case CCellImporter::KindMovie:
        result = ImportMovieCell(row, folder, path);
        break;
    case CCellImporter::KindPresentation:
        // The row goes on unclamped, and position and count are recorded by
        // ImportConvertedScenario, because one presentation can give several rows.
        result = InsertPresentation(path, row);
        if (result == -1)
            return -1;
        if (undoable && result > 0)
            m_doc.m_nEditKind = CCellEdits::EditInsert;
        emit presentationInserted();
        return result;
    default:
        return -1;
    }
    // The kind is set last and only after success, so a failed import does not mark an insertion.
    // Position and count were filled in by the path that inserted the row.
    if (undoable && result != -1)
        m_doc.m_nEditKind = CCellEdits::EditInsert;
    return result;
}

// The source is given as a path whose last part is a cell text, not a real file name:
// "*ANIMATION=SUBD0012" is cut at "=" and yields the name SUBD0012. Position and count are
// recorded here, but the edit kind is left alone.
int CCellFileImport::ImportAnimationCell(int row, const QString &folder, const QString &path)
{
    Q_UNUSED(folder);
    const int inserted = InsertAnimationCopy(rowOrEnd(row), CScenarioUtil::GetFolder(path),
                                             CScenarioUtil::GetField(QFileInfo(path).fileName(), u'=', 1));
    if (inserted >= 0) {
        m_doc.m_nEditPos = inserted;
        m_doc.m_nEditCount = 1;
    }
    return inserted;
}

// The files are copied first and the row refers to the copy's new name, not to the source's. The
// callback registers files while the copy is being made, so they are known to the document before
// the row exists.
int CCellFileImport::InsertAnimationCopy(int row, const QString &sourceFolder, const QString &sourceName)
{
    CQVX2Doc *doc = &m_doc;
    const QString name = CAnimationCellCopy::CopyCell(sourceFolder, sourceName, m_loader.DataFolder(),
                                                      m_loader.Importer(),
                                                      [doc](const QString &made, int flags) {
                                                          doc->AddCreatedFile(made, flags);
                                                      });
    if (name.isEmpty())
        return -1;
    m_doc.SetModifiedFlag(true);
    const int inserted = m_loader.InsertAnimationRow(rowOrEnd(row), QStringLiteral("*ANIMATION=") + name, 1);
    if (inserted >= 0)
        emit rowInserted(inserted);
    return inserted;
}

int CCellFileImport::InsertPresentation(const QString &path, int row)
{
    if (!CQVX2App::CanConvertPresentation(path))
        return -1;
    const QString folder = CFileBrowsDlg::ConversionFolder();
    const QString name = QStringLiteral("PPT_CONV");
    if (!folder.isEmpty()) {
        // Leftovers of an earlier conversion are cleared first, so that they cannot mix with the
        // slides about to be captured.
        QDir().mkpath(folder);
        CCaptureCalls::DeleteFolderFiles(folder);
    }
    CScenarioHeader &header = m_doc.m_header;
    // The capture gets the scenario's own background and JPEG grade, but the aspect by address: it
    // can change the header. That is why the aspect is announced below, before any row is
    // imported.
    const int result = CCaptureCalls::instance().CaptureScenario(
        name, folder, path, CScenarioUtil::ColorFromIndex(header.m_nBgColor), header.m_nJpegGrade,
        &header.m_nAspect);
    if (result != 0) {
        emit captureFailed();
        return -1;
    }
    emit aspectChosen(header.m_nAspect);
    // The last letter tells the newer format from the older: "talk.PPTX" passes true, "talk.ppt"
    // false.
    const int rows = ImportConvertedScenario(folder, name, row, path.endsWith(u'x', Qt::CaseInsensitive));
    QDir().rmdir(folder); // only when nothing is left in it
    // The new animation scenarios get their backups, as after opening; the others keep the
    // saved ones that "No" on closing puts back.
    BackupAnimationFiles(m_loader.DataFolder(), true);
    return rows;
}

int CCellFileImport::ImportConvertedScenario(const QString &folder, const QString &name, int row, bool pptx)
{
    CQVX2Doc *doc = &m_doc;
    CCellLoader *loader = &m_loader;
    // The sink lets the importer insert rows and register files without knowing the loader or the
    // document. Its callbacks hold plain pointers, which is enough because the importer lives only
    // for this call.
    CPresentationImport::Sink sink;
    sink.rowCount = [loader] { return loader->Cells().rowCount(); };
    sink.insertAnimationRow = [loader](int at, const QString &text) {
        return loader->InsertAnimationRow(at, text, 1);
    };
    sink.insertPictureRow = [loader](int at, const CCellRecord &record) {
        return loader->InsertCellFromRecord(at, record);
    };
    sink.addCreatedFile = [doc](const QString &path, int flags) { doc->AddCreatedFile(path, flags); };
    CPresentationImport import(m_loader.Importer(), m_loader.DataFolder(), sink);
    // The requested row may be -1, so the position for Undo is read back from here after the
    // import instead of from the argument.
    int first = row;
    m_loader.BeginBatch();
    const int inserted = import.ImportConvertedScenario(folder, name, row, pptx, &first);
    m_loader.EndBatch();
    if (inserted > 0) {
        m_doc.m_nEditKind = CCellEdits::EditInsert;
        m_doc.m_nEditPos = first;
        m_doc.m_nEditCount = inserted;
        emit rowsImported();
        emit rowInserted(first);
    }
    return inserted;
}

int CCellFileImport::ImportImageCell(int row, const QString &folder, const QString &path)
{
    AppServices::instance().m_nErrorCount = 0;
    const QString pictureName = CCellImporter::FreeMediaFileName(folder, QStringLiteral(".JPG"));
    if (pictureName.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return -1;
    }
    const QString thumbName = CCellImporter::SmallCopyName(pictureName);
    const QString picturePath = QDir(folder).filePath(pictureName);
    const QString thumbPath = QDir(folder).filePath(thumbName);
    QImage icon;
    // A thumbnail lying beside the source is offered as well; the importer falls back to the
    // picture itself if it cannot read that one.
    const CCellImporter::PictureResult made = m_loader.Importer().MakePictureFiles(
        path, CCellLoader::FindSmallCopy(path), picturePath, thumbPath, m_loader.IconSize(), &icon);
    if (made == CCellImporter::PictureUnreadable) {
        // Named, so that the user knows which of the files given is no readable picture.
        AppServices::CheckImageResult(KitErrFailure, path);
        return -1;
    }
    if (made == CCellImporter::PictureOutputFailed) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    m_doc.SetModifiedFlag(true);
    if (made == CCellImporter::PictureThumbnailFailed) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    // Both files are registered only now, when both exist: on the failures above the importer has
    // removed what it wrote.
    m_doc.AddCreatedFile(picturePath, 0);
    m_doc.AddCreatedFile(thumbPath, 0);
    row = rowOrEnd(row);
    m_doc.m_nEditCount = 1;
    m_doc.m_nEditPos = row;
    if (icon.isNull()) {
        AppServices::CheckImageResult(KitErrFailure);
        return -1;
    }
    CCellRecord record;
    record.SetFile(pictureName);
    record.JoinAnimation();
    row = m_loader.InsertRowWithImage(row, record, icon);
    emit rowInserted(row);
    return row;
}

int CCellFileImport::ImportMovieCell(int row, const QString &folder, const QString &path)
{
    // Copying a file in under a movie name only because of its extension would give the
    // projector something it cannot play.
    if (!CCellImporter::LooksLikeMovie(path)) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    const QString movieName = CCellImporter::FreeMediaFileName(folder, QStringLiteral(".MPG"));
    if (movieName.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return -1;
    }
    const QString moviePath = QDir(folder).filePath(movieName);
    // The document counts as modified from before the copy, but the file is registered only once
    // the copy has succeeded.
    m_doc.SetModifiedFlag(true);
    if (CScenarioUtil::CopyFile(moviePath, path) != 0) {
        AppServices::WarningBoxId(MessageId::kPasteFailed);
        return -1;
    }
    m_doc.AddCreatedFile(moviePath, 0);
    row = rowOrEnd(row);
    m_doc.m_nEditPos = row;
    m_doc.m_nEditCount = 1;
    CCellRecord record;
    record.SetFile(movieName);
    record.JoinAnimation();
    row = m_loader.InsertRowWithImage(row, record, CCellImporter::MovieListBitmap(m_loader.GetAspect()));
    emit rowInserted(row);
    return row;
}
