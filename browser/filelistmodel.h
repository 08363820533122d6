#pragma once

#include "listctrlextrainfo.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <memory>

class CFileIconCache;

// The rows of the file browser's list: the sub-folders, volumes and usable media files of one
// folder, filtered by type and sorted by column.
class CFileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName = 0, ColSize, ColType, ColModified, ColumnCount };
    // Sort keys beyond the shown columns: 4 the path, 5 the order after each refill
    // (volumes, then folders, then files by type text, each by name).
    static constexpr int kSortByPath = 4;
    static constexpr int kSortAfterFill = 5;

    explicit CFileListModel(CFileIconCache *icons, QObject *parent = nullptr);
    ~CFileListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces the rows by the entries of `folder` that pass `filter` (CMediaFileTypes),
    // in the order after a refill. False when the folder cannot be read: the list is then
    // empty.
    bool Fill(const QString &folder, int filter);
    void DeleteAllRows();

    const CListCtrlExtraInfo *Row(int row) const;
    QString GetRowPath(int row) const;

    // Sorts by one key (0..5); descending reverses every comparison.
    void SortBy(int column, bool descending);
    // A click on a column header: the first sorts ascending, the next descending, and so on.
    void OnColumnClick(int column);

    // "1KB" below 1000 bytes, otherwise size / 1000 "KB".
    static QString SizeText(quint64 size);
    // -1, 0 or 1 for two rows under one sort key (ascending).
    static int Compare(const CListCtrlExtraInfo &a, const CListCtrlExtraInfo &b, int column);

    // Told when an icon fetch begins (true) and ends (false), so the bar counts as busy.
    std::function<void(bool)> iconFetchHook;

private:
    QList<std::shared_ptr<CListCtrlExtraInfo>> m_rows;
    CFileIconCache *m_icons;
    // Per sort key: whether the next header click sorts ascending.
    bool m_bAscending[kSortByPath + 1] = {true, true, true, true, true};
};
