/*
 * Reads one folder from disk into rows and serves them to the views as a table. Filling builds the
 * rows aside, swaps them in within a model reset and then sorts them by type and name; a header
 * click sorts the same rows again. Texts for display and sorting are prepared while listing,
 * whereas icons wait until a view asks for them. Rows are held by shared pointers, so sorting
 * moves the pointers and leaves the row objects where they are.
 */
#include "filelistmodel.h"

#include "fileiconcache.h"
#include "mediafiletypes.h"
#include "messageids.h"
#include "scenarioutil.h"
#include "stringtable.h"

#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace {

const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

QDateTime modifiedTime(const struct stat &st)
{
    return QDateTime::fromSecsSinceEpoch(qint64(st.st_mtim.tv_sec));
}

int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Names that differ only in case fall through to an exact comparison, so "A.txt" comes before
// "a.txt" whatever order the folder was read in. Zero is left for identical names.
int compareNames(const CListCtrlExtraInfo &a, const CListCtrlExtraInfo &b)
{
    const int folded = a.m_strText.compare(b.m_strText, Qt::CaseInsensitive);
    return sign(folded != 0 ? folded : a.m_strText.compare(b.m_strText));
}

} // namespace

CFileListModel::CFileListModel(CFileIconCache *icons, QObject *parent)
    : QAbstractTableModel(parent), m_icons(icons)
{
}

CFileListModel::~CFileListModel() = default;

int CFileListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent must report none, or a tree view would see the
    // whole list again under each row.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The row is changed from a const method: the shared pointer gives access to a mutable object,
    // which is how the icon fetched below is stored.
    CListCtrlExtraInfo &row = *m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColName:
            return row.m_strText;
        case ColSize:
            return row.m_strSizeText;
        case ColType:
            return row.m_strTypeName;
        case ColModified:
            return row.m_strDateText;
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == ColSize)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::DecorationRole && index.column() == ColName) {
        // Icons are asked for the first time a row is drawn, not while listing.
        if (!row.m_bIconFetched && m_icons) {
            // The hook is told before and after the lookup, and only when a lookup really happens.
            if (iconFetchHook)
                iconFetchHook(true);
            row.m_icon = m_icons->Icon(CFileIconCache::EntryKind(row.m_nKind), row.m_strPath);
            // Set even when the icon came back null, so a failed lookup is not repeated at each
            // repaint.
            row.m_bIconFetched = true;
            if (iconFetchHook)
                iconFetchHook(false);
        }
        return row.m_icon;
    }
    if (role == Qt::ToolTipRole && index.column() == ColName)
        return row.m_strPath;
    return {};
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return StringTable::text(MessageId::kFirstFileListHeading + section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == ColSize ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CFileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Folders and drives can be selected but do not start a drag.
    if (const CListCtrlExtraInfo *row = Row(index.row()); row && row->m_nKind == CListCtrlExtraInfo::File)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

// Counts in thousands, not 1024s, and rounds down, but never shows less than 1KB: 0 and 1999 both
// give "1KB", 2000 gives "2KB".
QString CFileListModel::SizeText(quint64 size)
{
    if (size < 1000)
        return QStringLiteral("1KB");
    return QString::number(size / 1000) + QStringLiteral("KB");
}

void CFileListModel::DeleteAllRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// Returns false when the folder cannot be opened, and the list then stays empty. Single entries
// that cannot be examined are skipped without failing the whole listing.
bool CFileListModel::Fill(const QString &folder, int filter)
{
    // The old rows go first, so nothing can point into a folder that is no longer listed.
    DeleteAllRows();

    const QByteArray encodedFolder = QFile::encodeName(folder);
    DIR *dir = ::opendir(encodedFolder.constData());
    if (!dir)
        return false;
    struct stat folderStat {};
    const bool haveFolderStat = ::fstat(::dirfd(dir), &folderStat) == 0;

    QList<std::shared_ptr<CListCtrlExtraInfo>> rows;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QString name = QFile::decodeName(raw);
        // A name the program cannot spell back would open some other file, or none.
        if (QFile::encodeName(name) != raw)
            continue;
        const QString path = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
        // The system calls get the raw bytes of the name, while the rows keep the decoded path.
        const QByteArray encodedPath = encodedFolder + (encodedFolder.endsWith('/') ? "" : "/") + raw;

        struct stat st {};
        // lstat describes the link itself, which is what lets links be told apart from the files
        // and folders they lead to.
        if (::lstat(encodedPath.constData(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            // A link to a file is that file; links to folders are not followed.
            struct stat target {};
            if (::stat(encodedPath.constData(), &target) != 0 || !S_ISREG(target.st_mode))
                continue;
            // Size and time now come from the target, while name, path and filter still go by the
            // link's own name.
            st = target;
        }

        auto row = std::make_shared<CListCtrlExtraInfo>();
        row->m_strText = name;
        row->m_strPath = path;
        row->m_time = modifiedTime(st);
        if (S_ISDIR(st.st_mode)) {
            // A folder on another device than its parent is a mount point and is listed as a
            // drive, even if its name starts with a dot. Without the parent's data, no entry
            // counts as a drive.
            const bool volume = haveFolderStat && st.st_dev != folderStat.st_dev;
            if (!volume && name.startsWith(u'.'))
                continue; // hidden folders are not listed
            if (volume) {
                row->m_nKind = CListCtrlExtraInfo::Drive;
                row->m_strTypeName = m_icons ? m_icons->TypeName(CFileIconCache::DriveEntry, path) : QString();
            } else {
                row->m_nKind = CListCtrlExtraInfo::Folder;
                row->m_strTypeName = m_icons ? m_icons->TypeName(CFileIconCache::FolderEntry, path) : QString();
                // The leading space sorts folders ahead of type texts that begin with a letter.
                // Drives leave this text empty and so come before folders.
                row->m_strTypeText = u' ' + row->m_strTypeName;
                row->m_strDateText = row->m_time.toString(kDateFormat);
            }
        } else if (S_ISREG(st.st_mode)) {
            if (!CMediaFileTypes::PassesFilter(name, filter))
                continue;
            row->m_nKind = CListCtrlExtraInfo::File;
            row->m_nSize = quint64(st.st_size);
            row->m_strSizeText = SizeText(row->m_nSize);
            row->m_strTypeName = m_icons ? m_icons->TypeName(CFileIconCache::FileEntry, path) : QString();
            row->m_strTypeText = CMediaFileTypes::GetTypeText(name);
            row->m_strDateText = row->m_time.toString(kDateFormat);
        } else {
            continue;
        }
        rows << row;
    }
    ::closedir(dir);

    beginResetModel();
    m_rows = rows;
    endResetModel();
    // The reset shows the rows in reading order; this puts them in type order, then by name.
    SortBy(kSortAfterFill, false);
    return true;
}

const CListCtrlExtraInfo *CFileListModel::Row(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).get() : nullptr;
}

QString CFileListModel::GetRowPath(int row) const
{
    const CListCtrlExtraInfo *info = Row(row);
    return info ? info->m_strPath : QString();
}

int CFileListModel::Compare(const CListCtrlExtraInfo &a, const CListCtrlExtraInfo &b, int column)
{
    switch (column) {
    case ColName:
        return compareNames(a, b);
    case ColSize:
        return a.m_nSize < b.m_nSize ? -1 : (a.m_nSize > b.m_nSize ? 1 : 0);
    case ColType:
        return sign(a.m_strTypeText.compare(b.m_strTypeText));
    case ColModified:
        return a.m_time < b.m_time ? -1 : (b.m_time < a.m_time ? 1 : 0);
    case kSortByPath:
        return sign(a.m_strPath.compare(b.m_strPath));
    case kSortAfterFill: {
        const int byType = sign(a.m_strTypeText.compare(b.m_strTypeText));
        return byType != 0 ? byType : compareNames(a, b);
    }
    default:
        return 0;
    }
}

// Reorders the rows while selections and other persistent indexes stay with their entries. The row
// objects behind the indexes are noted before the sort, and each index is then pointed at its
// object's new position.
void CFileListModel::SortBy(int column, bool descending)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<const CListCtrlExtraInfo *> keys;
    for (const QModelIndex &index : before)
        keys << Row(index.row());
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, descending](const auto &a, const auto &b) {
        const int result = Compare(*a, *b, column);
        // Descending tests for greater rather than negating less: equal rows must compare false
        // both ways for the sort to be valid, and they keep their previous order in both
        // directions.
        return descending ? result > 0 : result < 0;
    });
    QHash<const CListCtrlExtraInfo *, int> rowOf;
    for (int r = 0; r < m_rows.size(); ++r)
        rowOf.insert(m_rows.at(r).get(), r);
    for (int i = 0; i < before.size(); ++i) {
        const int row = rowOf.value(keys.at(i), -1);
        changePersistentIndex(before.at(i), row < 0 ? QModelIndex() : index(row, before.at(i).column()));
    }
    emit layoutChanged();
}

// Each column remembers its own direction, so clicking another column in between does not reset
// it. With the flag true, this click sorts ascending and leaves it false, and the next one sorts
// descending.
void CFileListModel::OnColumnClick(int column)
{
    if (column < 0 || column > kSortByPath)
        return;
    // The flag holds the direction of the next click.
    const bool ascending = m_bAscending[column];
    SortBy(column, !ascending);
    m_bAscending[column] = !ascending;
}
