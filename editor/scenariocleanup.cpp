/*
 * Compares an open scenario's rows with the files on disk and corrects either side. One direction
 * deletes files: m_refs is rebuilt from the header and rows, and CFolderPurge works from it only
 * when that collection was complete. The other direction deletes rows: CheckCellFiles looks up
 * each row's media and drops the row when they are missing.
 */
#include "scenariocleanup.h"

#include "appservices.h"
#include "celledits.h"
#include "cellimporter.h"
#include "cellloader.h"
#include "celllistmodel.h"
#include "folderpurge.h"
#include "kitbitmap.h"
#include "messageids.h"
#include "qvx2doc.h"

#include <QDir>
#include <QFileInfo>

// Keeps references to the loader and its document, so both must outlive this object.
CScenarioCleanup::CScenarioCleanup(CCellLoader &loader)
    : m_loader(loader)
    , m_doc(loader.Document())
{
}

bool CScenarioCleanup::CollectReferencedFiles()
{
    const ReferencedFileSet::Result result = m_refs.Collect(m_doc.m_header, m_doc.Cells()->Records());
    if (result == ReferencedFileSet::Complete)
        return true;
    AppServices::WarningBoxId(result == ReferencedFileSet::RvxUnreadable ? MessageId::kCannotOpenRvx
                                                                         : MessageId::kBrokenFile);
    return false;
}

int CScenarioCleanup::PurgeUnreferencedFiles(const QString &folder, int depth)
{
    // Lists left incomplete by a failed collection would make every later cell unreferenced.
    if (!m_refs.IsComplete())
        return 0;
    return CFolderPurge::PurgeUnreferencedFiles(folder, depth, m_refs);
}

int CScenarioCleanup::CleanScenarioFolder()
{
    // Thumbnail work is cancelled before the lists are built and any file is removed.
    m_loader.CancelThumbnails();
    if (!CollectReferencedFiles())
        return 0;
    return CFolderPurge::PurgeScenario(m_doc.m_header, m_refs, 2);
}

int CScenarioCleanup::CheckCellFiles()
{
    CCellListModel &cells = m_loader.Cells();
    const CCellImporter maker = m_loader.Importer();
    int removed = 0;
    m_loader.ListDataFolder();
    // Runs from the last row up, because a deletion shifts only the rows after it: with rows 0 to
    // 4, deleting row 3 moves old row 4, already checked, into its place, and row 2 comes next.
    for (int row = cells.rowCount() - 1; row >= 0; --row) {
        CCellRecord record;
        record.m_strFile = cells.Text(row, CCellListModel::ColFile);
        // Stays true for a kind that neither branch below handles, so such a row is kept.
        bool present = true;
        const int kind = CCellImporter::ClassifyCellFile(record.m_strFile);
        if (kind == CCellImporter::KindPicture || kind == CCellImporter::KindJpeg) {
            const QString picture = m_loader.MediaPath(record.m_strFile);
            present = QFileInfo(picture).isFile();
            const QString thumbName = CCellImporter::SmallCopyName(record.m_strFile);
            if (present && !QFileInfo(m_loader.MediaPath(thumbName)).isFile()) {
                // The picture is all a cell needs: its thumbnail can be made again.
                const QString target = QDir(m_loader.DataFolder()).filePath(thumbName);
                // When the thumbnail cannot be rebuilt, the row counts as missing and is removed.
                present = maker.RebuildThumbnailFile(picture, target, nullptr) == KitSuccess;
                if (present)
                    m_doc.AddCreatedFile(target, 0);
            }
        } else if (kind == CCellImporter::KindMovie || kind == CCellImporter::KindAnimation) {
            present = m_loader.CellFilesPresent(record);
        }
        if (!present) {
            CCellEdits(m_doc).DeleteRowAt(row);
            ++removed;
        }
    }
    m_loader.ForgetDataFolderListing();
    // Only removed rows mark the document modified; a rebuilt thumbnail alone does not.
    if (removed > 0) {
        AppServices::ResetDataLossCount();
        AppServices::ReportDataLossOnce(MessageId::kDataLoss);
        m_doc.SetModifiedFlag(true);
    }
    return removed;
}
