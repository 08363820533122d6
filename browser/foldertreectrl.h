#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <functional>

class QFileSystemWatcher;
class QTimer;

// The folder tree of the file browser: the user's home and the mounted volumes at the top,
// folders only below them. A folder's children are listed each time it is expanded, links
// to folders are not followed (a link that loops back cannot grow the tree), and the bar
// hears about a new selection only once it has stayed put for 500 ms.
class CFolderTreeCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    struct Root
    {
        QString path;
        QString text;
        bool volume = false;
        bool operator==(const Root &) const = default;
    };
    static constexpr int kSelectDelayMs = 500;
    // How long the tree lets a folder settle after it changed before listing it again.
    static constexpr int kFolderSettleMs = 200;

    explicit CFolderTreeCtrl(QWidget *parent = nullptr);

    // The home folder and the volumes a user can browse (not the system's virtual ones).
    static QList<Root> DefaultRoots();
    // Reads the desktop's icon theme on another thread while the program builds its main
    // window; the tree's first folder icon waits for it. Called once, on the window's thread,
    // by a program that shows the tree at start: until the first tree item is made nothing
    // else of that program may look up theme icons.
    static void PrefetchIcons();
    // Empties the tree, builds it from the roots (the home folder and the volumes mounted
    // now, or the fixed `roots`), selects and expands the first root.
    void FillFromDesktop();
    void FillFromDesktop(const QList<Root> &roots);
    // Where the roots come from; DefaultRoots unless replaced.
    void SetRootsSource(std::function<QList<Root>()> source);
    // Reads the roots again and lists the expanded folders again, keeping what is expanded
    // and selected where it still exists.
    void Refresh();
    // A volume came or went: its root is added or removed, the rest of the tree stays. A
    // selection on a volume that went moves to the first root.
    void OnVolumesChanged();
    // Lists the selected folder's children again, then expands and selects the child named
    // exactly `name`; false when there is none.
    bool SelectChildByName(const QString &name);

    QString GetItemPath(const QTreeWidgetItem *item) const;
    bool IsVolumeItem(const QTreeWidgetItem *item) const;
    QString SelectedPath() const { return GetItemPath(currentItem()); }
    bool SelectedIsVolume() const { return IsVolumeItem(currentItem()); }
    QTreeWidgetItem *FindItemByPath(const QString &path) const;

    void KillSelectTimer();
    // The selection timer's tick (500 ms): reports a selection that has settled.
    void OnSelectTimer();
    bool IsSelectPending() const { return m_bSelectPending; }

    // Asked before a selection is noted or reported; the bar answers its busy flag.
    std::function<bool()> isBusy;

signals:
    void folderSelected();

private:
    void onItemExpanded(QTreeWidgetItem *item);
    void onItemCollapsed(QTreeWidgetItem *item);
    void onCurrentItemChanged();
    QTreeWidgetItem *makeItem(const QString &path, const QString &text, bool volume);
    // The folder and drive icons, looked up in the icon theme once for every item.
    const QIcon &itemIcon(bool volume);
    void listChildren(QTreeWidgetItem *item);
    void resetChildren(QTreeWidgetItem *item);
    void restoreExpanded(QTreeWidgetItem *item, const QStringList &expanded);
    QStringList expandedPaths(QTreeWidgetItem *below = nullptr) const;
    // Selects `path`, or the nearest folder above it in the tree, or the first root. A
    // selection that stays on the same folder is not reported again.
    void selectNearest(const QString &path);
    // The expanded folders are watched, so that folders made or removed in them show at once.
    void updateWatches();
    void onFolderChanged(const QString &path);
    void relistChangedFolders();
    bool busy() const { return isBusy && isBusy(); }

    std::function<QList<Root>()> m_rootsSource;
    QList<Root> m_roots;
    QIcon m_folderIcon;
    QIcon m_driveIcon;
    QFileSystemWatcher *m_folderWatcher = nullptr;
    QTimer *m_folderSettle = nullptr;
    QStringList m_changedFolders;
    bool m_bFirstFill = true;
    QTimer *m_selectTimer = nullptr;
    qint64 m_selectTick = 0;
    bool m_bSelectPending = false;
};
