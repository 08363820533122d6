#pragma once

#include <QStackedWidget>

class CFileListModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

// The file browser's list in one of four styles: large icons, details (columns with
// sortable headers), small icons and list. The styles share one model and one selection.
// Gestures are handed to the bar as signals; the bar decides.
class CFileListCtrl : public QStackedWidget
{
    Q_OBJECT
public:
    enum Style { LargeIcons = 0, Details = 1, SmallIcons = 2, List = 3 };
    explicit CFileListCtrl(CFileListModel *model, QWidget *parent = nullptr);

    CFileListModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const;
    QAbstractItemView *currentView() const;
    QTreeView *detailView();
    QListView *iconView() const { return m_icons; }

    int style() const { return m_style; }
    void setStyle(int style);

    // Selected rows in list order.
    QList<int> selectedRows() const;
    // The row that keyboard and mouse last marked (-1 for none).
    int selectionMark() const;
    void selectRow(int row, bool add = false);

signals:
    void beginDrag(int row);
    void rowDoubleClicked(int row);
    void contextMenuRequested(const QPoint &globalPos, int row);

private:
    void prepare(QAbstractItemView *view);
    void wire(QAbstractItemView *view);

    CFileListModel *m_model;
    QListView *m_icons;
    QTreeView *m_details = nullptr;
    int m_style = LargeIcons;
};
