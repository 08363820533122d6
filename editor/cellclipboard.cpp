#include "cellclipboard.h"

#include "appservices.h"
#include "celledits.h"
#include "cellfileimport.h"
#include "cellloader.h"
#include "celllistmodel.h"
#include "mediakind.h"
#include "messageids.h"
#include "qvx2doc.h"
#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QFileInfo>

CCellClipboard::CCellClipboard(CCellLoader &loader, CCellFileImport &import)
    : m_loader(loader)
    , m_import(import)
{
}

QList<int> CCellClipboard::CopyRows(const Ref &clip, const QList<int> &rows, bool dropMissing)
{
    QList<int> copied(kMaxClipCells, -1);
    if (!clip.header)
        return copied;
    CQVX2Doc &doc = m_loader.Document();
    CCellEdits edits(doc);
    clip.header->m_strScenarioFolder = doc.m_header.m_strScenarioFolder;
    clip.header->m_strDataFolder = m_loader.DataFolder();
    clip.header->m_nAspect = doc.m_header.m_nAspect;
    if (int(clip.cells->size()) < kMaxClipCells)
        clip.cells->resize(kMaxClipCells);
    int n = 0;
    int removed = 0; // rows removed on the way move the later selected rows up
    for (const int selected : rows) {
        if (n >= kMaxClipCells) {
            AppServices::WarningBoxId(MessageId::kTooManyToCopy);
            break;
        }
        const int row = selected - removed;
        CCellRecord &record = (*clip.cells)[n];
        record = CCellRecord();
        edits.ReadCellRecord(record, row);
        if (dropMissing && !record.m_strFile.isEmpty() && !m_loader.CellFilesPresent(record)) {
            AppServices::ReportDataLossOnce(MessageId::kDataLoss);
            edits.DeleteRowAt(row);
            ++removed;
            doc.SetModifiedFlag(true);
            continue;
        }
        copied[n++] = row;
    }
    *clip.count = n;
    return copied;
}

void CCellClipboard::DeleteCopiedRows(const Ref &clip, const QList<int> &copied, bool record)
{
    const int n = clip.count ? qMin<int>(*clip.count, copied.size()) : 0;
    if (n > 0)
        CCellEdits(m_loader.Document()).DeleteRows(copied.mid(0, n), record);
}

int CCellClipboard::PasteCells(const Ref &clip, int row, bool undoable)
{
    const int n = clip.count ? qMin<int>(*clip.count, clip.cells->size()) : 0;
    if (n <= 0)
        return 0;
    CCellListModel &cells = m_loader.Cells();
    if (cells.rowCount() + n > CCellListModel::kMaxRows) {
        AppServices::WarningBoxId(MessageId::kFullList);
        return 0;
    }
    const QString sourceFolder = clip.header->m_strDataFolder;
    // The records are taken now: a message box below may let another window change the
    // clipboard.
    const std::vector<CCellRecord> records(clip.cells->begin(), clip.cells->begin() + n);
    if (row < 0 || row > cells.rowCount())
        row = cells.rowCount();
    const int first = row;
    int inserted = 0;
    bool reportedMissing = false;
    bool reportedAspect = false;
    bool presentationInserted = false;
    // An animation cell's slide and shapes are laid out for its scenario's output size; in
    // a scenario of the other aspect it would play stretched.
    const int sourceAspect = clip.header->m_nAspect;
    const int targetAspect = m_loader.Document().m_header.m_nAspect;
    const bool otherAspect = (sourceAspect == 0 || sourceAspect == 1) && (targetAspect == 0 || targetAspect == 1)
                             && sourceAspect != targetAspect;
    for (CCellRecord record : records) {
        if (!m_import.CanInsertCell()) {
            AppServices::WarningBoxId(MessageId::kFullList);
            break;
        }
        const bool animation = MediaKindOf(record.m_strFile) == MediaKind::Animation;
        int at = -1;
        if (animation && otherAspect) {
            if (!reportedAspect)
                AppServices::WarningBoxId(MessageId::kAnimationOtherAspect);
            reportedAspect = true;
            continue;
        }
        if (animation) {
            at = m_import.InsertAnimationCopy(row, sourceFolder, CScenarioUtil::GetField(record.m_strFile, u'=', 1));
        } else {
            // A source that has gone (its scenario closed and purged, its drive pulled) is
            // reported once and leaves nothing behind.
            const QString path = CScenarioUtil::FindInFolder(sourceFolder, record.m_strFile);
            if (path.isEmpty() || !QFileInfo(path).isFile()) {
                if (!reportedMissing)
                    AppServices::WarningBoxId(MessageId::kPasteFailed);
                reportedMissing = true;
                continue;
            }
            if (MediaKindOf(path) == MediaKind::Presentation) {
                // Its slides become several rows; the transfer that follows a presentation
                // runs once, after the whole paste.
                const int rows = m_import.InsertPresentation(path, row);
                if (rows < 0)
                    break;
                inserted += rows;
                row += rows;
                presentationInserted = presentationInserted || rows > 0;
                continue;
            }
            at = m_import.InsertFileAsCell(row, path, undoable);
        }
        if (at < 0)
            continue;
        cells.SetText(at, CCellListModel::ColShown, record.m_strShown);
        if (!animation) {
            cells.SetText(at, CCellListModel::ColMode, record.m_strMode);
            cells.SetText(at, CCellListModel::ColTime, record.m_strTime);
            record.JoinAnimation();
            cells.SetText(at, CCellListModel::ColCode, record.m_strCode);
        }
        ++inserted;
        row = at + 1;
    }
    // Nothing pasted leaves the previous edit's record as it was, so its Undo still works.
    if (undoable)
        CCellEdits(m_loader.Document()).RecordInsertion(first, inserted);
    if (presentationInserted)
        emit m_import.presentationInserted();
    return inserted;
}
