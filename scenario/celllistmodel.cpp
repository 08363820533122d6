/*
 * Keeps the cells as rows and their thumbnails as a separate picture list, joined only by the slot
 * number in each row. Changes to rows are bracketed by the model's begin and end calls or followed
 * by dataChanged, which is how attached views stay in step. A second table holds a state for each
 * slot: a row number, free, or unused. Removing rows does not touch that table, so a caller that
 * wants a slot reused calls FreeImageSlot before the row goes.
 */
#include "celllistmodel.h"

#include "messageids.h"
#include "stringtable.h"

#include <algorithm>

CCellListModel::CCellListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_anImageSlots(kImageSlots, kSlotUnused)
{
}

int CCellListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CCellListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CCellListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DecorationRole && index.column() == ColThumbnail)
        return ImageAt(row.image);
    // This role and the next ignore the column, so any index of the row will do.
    if (role == ShownRole)
        return row.fields.m_strShown;
    if (role == RecordRole)
        return QVariant::fromValue(row.fields);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Column 0 carries the file name as its item text; the number is drawn, not stored.
    return index.column() == ColNumber ? row.fields.m_strFile : Text(index.row(), index.column());
}

QVariant CCellListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Columns 0 to 2 take consecutive string ids; the later columns get an empty heading.
    if (section >= ColNumber && section <= ColFile)
        return StringTable::text(MessageId::kFirstCellHeading + section);
    return QString();
}

Qt::ItemFlags CCellListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

namespace {

// A cell without a shown flag is shown, and is written so.
CCellRecord withShownFlag(CCellRecord fields)
{
    if (fields.m_strShown.isEmpty())
        fields.m_strShown = QStringLiteral("1");
    return fields;
}

} // namespace

int CCellListModel::InsertRow(int row, const CCellRecord &fields, int image)
{
    // Negative rows also go to the end: with 5 rows, both -1 and 9 become 5.
    if (row < 0 || row > m_rows.size())
        row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    // Keys start at 1 and only count up, so a removed row's key is not given out again and 0
    // belongs to no row.
    m_rows.insert(row, Row{withShownFlag(fields), image, m_nextKey++});
    endInsertRows();
    return row;
}

int CCellListModel::InsertRows(int row, const QList<CCellRecord> &fields, const QList<int> &images)
{
    if (row < 0 || row > m_rows.size())
        row = int(m_rows.size());
    // beginInsertRows takes an inclusive range, which no records cannot form. Three records at row
    // 5 announce rows 5 to 7.
    if (fields.isEmpty())
        return row;
    beginInsertRows(QModelIndex(), row, row + int(fields.size()) - 1);
    QList<Row> inserted;
    inserted.reserve(fields.size());
    // A slot list shorter than the records leaves the remaining rows at -1, without a picture.
    for (qsizetype i = 0; i < fields.size(); ++i)
        inserted.append(Row{withShownFlag(fields[i]), images.value(i, -1), m_nextKey++});
    // Opens the whole gap with blank rows and then fills it, so the rows behind it shift once and
    // not once per record.
    m_rows.insert(row, inserted.size(), Row());
    std::move(inserted.begin(), inserted.end(), m_rows.begin() + row);
    endInsertRows();
    return row;
}

void CCellListModel::RemoveRowAt(int row)
{
    if (!validRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void CCellListModel::RemoveRows(int first, int count)
{
    first = qMax(first, 0);
    // With 10 rows, first 8 and count 5 give last = min(13, 10) - 1 = 9, so rows 8 and 9 go.
    const int last = qMin(first + count, int(m_rows.size())) - 1;
    if (last < first)
        return;
    beginRemoveRows(QModelIndex(), first, last);
    m_rows.remove(first, last - first + 1);
    endRemoveRows();
}

bool CCellListModel::MoveRows(int first, int count, int destination)
{
    const int size = int(m_rows.size());
    // Destinations from first to first + count would leave the rows where they are, and
    // beginMoveRows refuses such a move.
    if (count <= 0 || first < 0 || first + count > size || destination < 0 || destination > size
        || (destination >= first && destination <= first + count))
        return false;
    beginMoveRows(QModelIndex(), first, first + count - 1, QModelIndex(), destination);
    const QList<Row> moving = m_rows.mid(first, count);
    m_rows.remove(first, count);
    // The destination counts rows as they stood before the move. Moving 2 rows from row 1 to
    // before row 5 inserts at 3, because taking them out pulled row 5 up by two.
    const int at = destination > first ? destination - count : destination;
    for (int i = 0; i < count; ++i)
        m_rows.insert(at + i, moving.at(i));
    endMoveRows();
    return true;
}

QList<CCellRecord> CCellListModel::Records() const
{
    QList<CCellRecord> records;
    records.reserve(m_rows.size());
    for (const Row &row : m_rows)
        records.append(row.fields);
    return records;
}

void CCellListModel::Clear()
{
    // Pictures, slot states and the key counter stay, so keys from before the reset match none of
    // the rows added later.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString CCellListModel::Text(int row, int column) const
{
    if (!validRow(row))
        return {};
    const CCellRecord &f = m_rows.at(row).fields;
    switch (column) {
    case ColNumber:
    case ColFile:
        return f.m_strFile;
    case ColThumbName:
        return f.m_strThumb;
    case ColShown:
        return f.m_strShown;
    case ColMode:
        return f.m_strMode;
    case ColTime:
        return f.m_strTime;
    case ColCode:
        return f.m_strCode;
    default:
        return {};
    }
}

void CCellListModel::SetText(int row, int column, const QString &text)
{
    if (!validRow(row))
        return;
    CCellRecord &f = m_rows[row].fields;
    switch (column) {
    case ColNumber:
    case ColFile:
        f.m_strFile = text;
        break;
    case ColThumbName:
        f.m_strThumb = text;
        break;
    case ColShown:
        // Keeps the rule of withShownFlag on this path too: a stored flag is not empty.
        f.m_strShown = text.isEmpty() ? QStringLiteral("1") : text;
        break;
    case ColMode:
        f.m_strMode = text;
        break;
    case ColTime:
        f.m_strTime = text;
        break;
    case ColCode:
        f.m_strCode = text;
        break;
    default:
        return;
    }
    // The whole row is announced because the file text appears in two columns and the record role
    // can be read through any of them.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

CCellRecord CCellListModel::Fields(int row) const
{
    return validRow(row) ? m_rows.at(row).fields : CCellRecord();
}

void CCellListModel::SetFields(int row, const CCellRecord &fields)
{
    if (!validRow(row))
        return;
    // The row's key and image slot are kept; only the fields change.
    m_rows[row].fields = withShownFlag(fields);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int CCellListModel::ImageOf(int row) const
{
    return validRow(row) ? m_rows.at(row).image : -1;
}

void CCellListModel::SetImageOf(int row, int slot)
{
    if (!validRow(row))
        return;
    // Only the row's reference changes; the state of the former slot and of the new one is left to
    // the caller.
    m_rows[row].image = slot;
    emit dataChanged(index(row, ColThumbnail), index(row, ColThumbnail));
}

quint64 CCellListModel::KeyOf(int row) const
{
    return validRow(row) ? m_rows.at(row).key : 0;
}

int CCellListModel::RowOfKey(quint64 key) const
{
    // Keys are not in row order once rows have been moved or inserted in between, so every row may
    // have to be looked at.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

void CCellListModel::ResetImageSlots()
{
    m_anImageSlots.fill(kSlotUnused);
}

int CCellListModel::AddThumbnailImage(const QImage &image)
{
    // The list grows to its full size first, even if slots have been freed by then.
    if (m_images.size() < kImageSlots) {
        m_images.append(image);
        return int(m_images.size()) - 1;
    }
    const int slot = FindFreeImageSlot();
    if (slot >= 0) {
        m_images[slot] = image;
        // Without this the slot would still count as free, and the next call would overwrite the
        // picture just stored.
        m_anImageSlots[slot] = kSlotUnused;
    }
    return slot;
}

int CCellListModel::FindFreeImageSlot() const
{
    // Gives the lowest free slot; indexOf's -1 for no match is also this method's answer for none.
    return int(m_anImageSlots.indexOf(kSlotFree));
}

void CCellListModel::FreeImageSlot(int row)
{
    // The slot is found through the row, so this has to run while the row still exists.
    const int slot = ImageOf(row);
    if (slot >= 0 && slot < kImageSlots)
        m_anImageSlots[slot] = kSlotFree;
}

void CCellListModel::SetImageSlotRow(int slot, int row)
{
    if (slot >= 0 && slot < kImageSlots)
        m_anImageSlots[slot] = row;
}

int CCellListModel::ImageSlotState(int slot) const
{
    return slot >= 0 && slot < kImageSlots ? m_anImageSlots.at(slot) : kSlotUnused;
}

QImage CCellListModel::ImageAt(int slot) const
{
    return slot >= 0 && slot < m_images.size() ? m_images.at(slot) : QImage();
}

void CCellListModel::SetImage(int slot, const QImage &image)
{
    // Only a slot that already has an entry can be replaced; this does not extend the list.
    if (slot < 0 || slot >= m_images.size())
        return;
    m_images[slot] = image;
    // Rows do not own their slot exclusively, so the search goes on after the first match.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).image == slot)
            emit dataChanged(index(i, ColThumbnail), index(i, ColThumbnail));
    }
}
