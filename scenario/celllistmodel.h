#pragma once

#include "cellrecord.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QList>
#include <QString>

// The cells of an open scenario as list rows: the only copy of the cells while the scenario
// is open, owned by the document; the cell list and every other view observe it through the
// usual model signals and read it through data roles. Each row carries the six fields of a
// scenario data line as column texts (file, thumbnail, shown, mode, time, animation code)
// and the slot of its thumbnail in the model's image list.
//
// The image list grows to kImageSlots pictures and then reuses the slots of deleted rows;
// a row whose thumbnail is still being made holds its slot with an empty picture.
class CCellListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColNumber = 0,
        ColThumbnail,
        ColFile,
        ColThumbName,
        ColShown,
        ColMode,
        ColTime,
        ColCode,
        ColEmpty,
        ColumnCount
    };
    static constexpr int kMaxRows = 999;
    static constexpr int kImageSlots = 1100;
    static constexpr int kSlotFree = -2;
    static constexpr int kSlotUnused = -1;
    // Data roles beside the display text (column 0 and 2: the file text) and the thumbnail
    // (Qt::DecorationRole of column 1, a QImage).
    enum Role {
        ShownRole = Qt::UserRole + 1, // the shown flag, "1" or "0"
        RecordRole,                   // the whole CCellRecord
    };

    explicit CCellListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // --- Rows -----------------------------------------------------------------------------
    // Inserts a row holding `fields` (columns 2 to 7, taken as they are) and the image slot
    // `image` (-1: none) at `row` (clamped to the end) and returns the row. The limit of
    // kMaxRows is the inserting commands' to check: a scenario file that already holds more
    // rows opens with all of them, so that saving loses none.
    int InsertRow(int row, const CCellRecord &fields, int image);
    // The same for a run of rows (`images` one slot per record), inserted in one go so that
    // the views hear of them once; returns the first row.
    int InsertRows(int row, const QList<CCellRecord> &fields, const QList<int> &images);
    void RemoveRowAt(int row);
    // Removes `count` rows from `first` on (clamped to the rows that exist).
    void RemoveRows(int first, int count);
    // Moves `count` rows from `first` so that they stand before the row that is now at
    // `destination` (rowCount(): to the end). False when the move is not possible.
    bool MoveRows(int first, int count, int destination);
    void Clear();
    // Every row's fields, top to bottom: what the scenario file is to hold.
    QList<CCellRecord> Records() const;

    QString Text(int row, int column) const;
    void SetText(int row, int column, const QString &text);
    // Columns 2 to 7 as a record (the code column goes to m_strCode unchanged).
    CCellRecord Fields(int row) const;
    void SetFields(int row, const CCellRecord &fields);

    int ImageOf(int row) const;
    void SetImageOf(int row, int slot);
    // A key that follows the row through insertions and deletions of other rows.
    quint64 KeyOf(int row) const;
    int RowOfKey(quint64 key) const;

    // --- Image list -----------------------------------------------------------------------
    // Every slot back to "unused"; the pictures stay until they are replaced.
    void ResetImageSlots();
    // Puts `image` into the list: a new slot while fewer than kImageSlots exist, else the
    // first freed slot. -1 when none is available.
    int AddThumbnailImage(const QImage &image);
    int FindFreeImageSlot() const;
    // Marks the slot of the row's image as free.
    void FreeImageSlot(int row);
    void SetImageSlotRow(int slot, int row);
    int ImageSlotState(int slot) const;
    int ImageCount() const { return int(m_images.size()); }
    QImage ImageAt(int slot) const;
    // Replaces the picture of a slot (a thumbnail that finished loading) and repaints the
    // rows that show it.
    void SetImage(int slot, const QImage &image);

private:
    struct Row
    {
        CCellRecord fields;
        int image = -1;
        quint64 key = 0;
    };

    bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }

    QList<Row> m_rows;
    QList<QImage> m_images;
    QList<int> m_anImageSlots;
    quint64 m_nextKey = 1;
};

Q_DECLARE_METATYPE(CCellRecord)
