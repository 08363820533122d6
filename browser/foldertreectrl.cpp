/*
 * Shows folders as a tree that reads the disk lazily: an item with sub-folders starts with one
 * empty placeholder child, gets its real children when expanded and loses them when collapsed.
 * Relisting deletes items, so state is carried across it as paths, which are saved first and
 * looked up again afterwards. Rebuilding runs with signals blocked so that it does not pass for a
 * user's selection. A real change of selection is only stamped with the time; a repeating timer,
 * started by FillFromDesktop, emits folderSelected later.
 */
#include "foldertreectrl.h"

#include "clock.h"
#include "mountwatcher.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QFuture>
#include <QIcon>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

enum Roles { PathRole = Qt::UserRole + 1, VolumeRole };

const QDir::Filters kFolderFilter = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

bool hasSubFolders(const QString &path)
{
    QDirIterator it(path, kFolderFilter);
    return it.hasNext();
}

// A placeholder is recognised by having no path at all, so every real item must have PathRole set,
// as makeItem does. Null gives false.
bool isPlaceholder(const QTreeWidgetItem *item)
{
    return item && !item->data(0, PathRole).isValid();
}

bool isSystemVolume(const QStorageInfo &volume)
{
    static const QStringList skippedTypes = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup",
                                             "cgroup2", "securityfs", "debugfs", "tracefs", "mqueue",
                                             "pstore", "bpf", "configfs", "fusectl", "hugetlbfs",
                                             "autofs", "binfmt_misc", "squashfs", "nsfs", "efivarfs"};
    if (skippedTypes.contains(QString::fromLatin1(volume.fileSystemType())))
        return true;
    const QString root = volume.rootPath();
    // The prefix must be the whole path or be followed by a slash, so "/devices" is not taken for
    // "/dev". "/run/media/u/usb" matches "/run" yet gives false, because removable drives are
    // mounted there and belong in the tree.
    for (const char *prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"}) {
        const QString p = QLatin1String(prefix);
        if (root == p || root.startsWith(p + u'/'))
            return !root.startsWith(QStringLiteral("/run/media/"));
    }
    return false;
}

// The icon theme's index is read once per process, on the first theme icon: tens of
// milliseconds of parsing that need not stand between the start and the first picture.
QFuture<void> s_iconPrefetch;

// Clearing the future after the wait makes later calls return at once. Without the wait, this
// thread could look up theme icons while the other one still reads the theme.
void waitForIconPrefetch()
{
    if (s_iconPrefetch.isValid()) {
        s_iconPrefetch.waitForFinished();
        s_iconPrefetch = QFuture<void>();
    }
}

} // namespace

void CFolderTreeCtrl::PrefetchIcons()
{
    if (s_iconPrefetch.isValid())
        return;
    // The theme's name is settled here, on the window's thread; the other thread only reads
    // the theme and leaves the icons it looked up in Qt's cache.
    if (QIcon::themeName().isEmpty())
        return;
    s_iconPrefetch = QtConcurrent::run([] {
        QIcon::fromTheme(QStringLiteral("folder"));
        QIcon::fromTheme(QStringLiteral("drive-harddisk"));
    });
}

CFolderTreeCtrl::CFolderTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &CFolderTreeCtrl::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CFolderTreeCtrl::onItemCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this, &CFolderTreeCtrl::onCurrentItemChanged);
    m_selectTimer = new QTimer(this);
    m_selectTimer->setInterval(kSelectDelayMs);
    connect(m_selectTimer, &QTimer::timeout, this, &CFolderTreeCtrl::OnSelectTimer);

    m_rootsSource = &CFolderTreeCtrl::DefaultRoots;
    // Drives are plugged in and pulled out while the program runs; the tree follows.
    auto *mounts = new CMountWatcher(this);
    connect(mounts, &CMountWatcher::mountsChanged, this, &CFolderTreeCtrl::OnVolumesChanged);
    m_folderWatcher = new QFileSystemWatcher(this);
    connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, &CFolderTreeCtrl::onFolderChanged);
    m_folderSettle = new QTimer(this);
    m_folderSettle->setSingleShot(true);
    m_folderSettle->setInterval(kFolderSettleMs);
    connect(m_folderSettle, &QTimer::timeout, this, &CFolderTreeCtrl::relistChangedFolders);
}

void CFolderTreeCtrl::SetRootsSource(std::function<QList<Root>()> source)
{
    m_rootsSource = source ? std::move(source) : &CFolderTreeCtrl::DefaultRoots;
}

// Home comes first, which makes it the root that FillFromDesktop selects and selectNearest falls
// back to. The volumes are sorted by path so that the same mounts give equal lists, which
// OnVolumesChanged needs to see that nothing changed.
QList<CFolderTreeCtrl::Root> CFolderTreeCtrl::DefaultRoots()
{
    QList<Root> roots;
    const QString home = QDir::homePath();
    roots.append({home, QDir(home).dirName().isEmpty() ? home : QDir(home).dirName(), false});
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid() || !volume.isReady() || isSystemVolume(volume))
            continue;
        const QString root = volume.rootPath();
        // A volume named "Data" at "/mnt/d" shows as "Data (/mnt/d)". Without a name the last part
        // of the path stands in, and for "/", where that is empty too, the path alone.
        const QString name = volume.name().isEmpty() ? QDir(root).dirName() : volume.name();
        roots.append({root, name.isEmpty() ? root : name + QStringLiteral(" (") + root + u')', true});
    }
    return roots;
}

const QIcon &CFolderTreeCtrl::itemIcon(bool volume)
{
    QIcon &icon = volume ? m_driveIcon : m_folderIcon;
    if (icon.isNull()) {
        waitForIconPrefetch();
        icon = QFileIconProvider().icon(volume ? QAbstractFileIconProvider::Drive : QAbstractFileIconProvider::Folder);
    }
    return icon;
}

QTreeWidgetItem *CFolderTreeCtrl::makeItem(const QString &path, const QString &text, bool volume)
{
    auto *item = new QTreeWidgetItem(QStringList(text));
    item->setData(0, PathRole, path);
    item->setData(0, VolumeRole, volume);
    item->setToolTip(0, path);
    item->setIcon(0, itemIcon(volume));
    // The empty child brings up the expand button without listing the folder; listChildren
    // replaces it.
    if (hasSubFolders(path))
        item->addChild(new QTreeWidgetItem(QStringList(QString())));
    return item;
}

void CFolderTreeCtrl::FillFromDesktop(const QList<Root> &roots)
{
    // The fixed list stays the source, so a later Refresh uses it too and OnVolumesChanged finds
    // it unchanged.
    SetRootsSource([roots] { return roots; });
    FillFromDesktop();
}

void CFolderTreeCtrl::FillFromDesktop()
{
    m_roots = m_rootsSource();
    const QList<Root> &roots = m_roots;
    {
        const QSignalBlocker blocker(this);
        clear();
    }
    // While this is set, onItemExpanded ignores top-level items. It is cleared before the first
    // root is expanded below, because that expansion has to list the children.
    m_bFirstFill = true;
    QList<QTreeWidgetItem *> items;
    for (const Root &root : roots)
        items << makeItem(root.path, root.text, root.volume);
    addTopLevelItems(items);
    if (!m_selectTimer->isActive())
        m_selectTimer->start();
    m_bSelectPending = false;
    m_bFirstFill = false;
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first);
        first->setExpanded(true);
    }
    updateWatches();
}

// Replaces the children by the folders on disk now. Pointers to the old items are dead afterwards
// and the new items are collapsed, so callers that restore state must read the expanded and
// selected paths beforehand.
void CFolderTreeCtrl::listChildren(QTreeWidgetItem *item)
{
    const QSignalBlocker blocker(this);
    qDeleteAll(item->takeChildren());
    const QString path = GetItemPath(item);
    QFileInfoList folders = QDir(path).entryInfoList(kFolderFilter, QDir::NoSort);
    // Names that differ only in case fall back to an exact comparison, so their order does not
    // depend on the unsorted directory listing.
    std::sort(folders.begin(), folders.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const int folded = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.fileName() < b.fileName();
    });
    QList<QTreeWidgetItem *> children;
    for (const QFileInfo &folder : folders)
        children << makeItem(folder.filePath(), folder.fileName(), false);
    item->addChildren(children);
    // A folder without sub-folders keeps no button.
    item->setChildIndicatorPolicy(children.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Puts an item back into its unread state. Signals are blocked, or the collapse would run
// onItemCollapsed, which could move the selection.
void CFolderTreeCtrl::resetChildren(QTreeWidgetItem *item)
{
    const QSignalBlocker blocker(this);
    item->setExpanded(false);
    qDeleteAll(item->takeChildren());
    item->addChild(new QTreeWidgetItem(QStringList(QString())));
}

void CFolderTreeCtrl::onItemExpanded(QTreeWidgetItem *item)
{
    if (m_bFirstFill && !item->parent())
        return;
    QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    listChildren(item);
    if (app)
        QApplication::restoreOverrideCursor();
    updateWatches();
}

void CFolderTreeCtrl::onItemCollapsed(QTreeWidgetItem *item)
{
    // A collapsed folder is listed anew when it opens again, picking up new folders.
    QTreeWidgetItem *current = currentItem();
    bool currentInside = false;
    // Looks for the collapsed item among the ancestors of the current one. If found, the selection
    // moves to it before the children are deleted, with signals on, so the move counts as a new
    // selection.
    for (QTreeWidgetItem *p = current ? current->parent() : nullptr; p; p = p->parent())
        currentInside = currentInside || p == item;
    if (currentInside)
        setCurrentItem(item);
    {
        const QSignalBlocker blocker(this);
        qDeleteAll(item->takeChildren());
        item->addChild(new QTreeWidgetItem(QStringList(QString())));
    }
    updateWatches();
}

bool CFolderTreeCtrl::SelectChildByName(const QString &name)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return false;
    // Collapsing first makes the following setExpanded a real change. listChildren is still called
    // directly, as onItemExpanded may skip a top-level item.
    resetChildren(item);
    item->setExpanded(true);
    listChildren(item);
    QTreeWidgetItem *child = nullptr;
    for (int i = 0; i < item->childCount() && !child; ++i) {
        if (item->child(i)->text(0) == name)
            child = item->child(i);
    }
    if (!child)
        return false;
    resetChildren(child);
    child->setExpanded(true);
    listChildren(child);
    setCurrentItem(child);
    scrollToItem(child);
    updateWatches();
    return true;
}

QString CFolderTreeCtrl::GetItemPath(const QTreeWidgetItem *item) const
{
    return item ? item->data(0, PathRole).toString() : QString();
}

bool CFolderTreeCtrl::IsVolumeItem(const QTreeWidgetItem *item) const
{
    return item && item->data(0, VolumeRole).toBool();
}

// Searches breadth-first through the items that exist now and lists nothing itself: a folder whose
// parent has not been expanded gives null even if it is on disk.
QTreeWidgetItem *CFolderTreeCtrl::FindItemByPath(const QString &path) const
{
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < topLevelItemCount(); ++i)
        pending << topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        if (isPlaceholder(item))
            continue;
        if (GetItemPath(item) == path)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return nullptr;
}

// Follows the saved paths downwards and ends a branch at the first folder that was not expanded.
// It lists the children itself because its callers block signals, so setExpanded does not reach
// onItemExpanded.
void CFolderTreeCtrl::restoreExpanded(QTreeWidgetItem *item, const QStringList &expanded)
{
    if (isPlaceholder(item) || !expanded.contains(GetItemPath(item)))
        return;
    item->setExpanded(true);
    listChildren(item);
    for (int i = 0; i < item->childCount(); ++i)
        restoreExpanded(item->child(i), expanded);
}

// Collects the expanded items under `below`, which is itself left out, or in the whole tree when
// it is null. Nothing under a collapsed item is searched, so a path is in the result only if the
// folders between are expanded too.
QStringList CFolderTreeCtrl::expandedPaths(QTreeWidgetItem *below) const
{
    QStringList expanded;
    QList<QTreeWidgetItem *> pending;
    if (below) {
        for (int i = 0; i < below->childCount(); ++i)
            pending << below->child(i);
    } else {
        for (int i = 0; i < topLevelItemCount(); ++i)
            pending << topLevelItem(i);
    }
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        if (isPlaceholder(item) || !item->isExpanded())
            continue;
        expanded << GetItemPath(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return expanded;
}

void CFolderTreeCtrl::selectNearest(const QString &current)
{
    // The selection stays on the folder, or on the nearest folder above it that still exists.
    QString path = current;
    QTreeWidgetItem *select = nullptr;
    // Cuts off one part at a time: "/media/x/a/b" is followed by "/media/x/a", then "/media/x",
    // until one has an item.
    while (!path.isEmpty() && !(select = FindItemByPath(path))) {
        const int slash = path.lastIndexOf(u'/');
        path = slash > 0 ? path.left(slash) : QString();
    }
    if (!select)
        select = topLevelItem(0);
    // The same folder again is no new selection; another one is, and the list follows it.
    const QSignalBlocker blocker(path == current ? this : nullptr);
    setCurrentItem(select);
}

void CFolderTreeCtrl::Refresh()
{
    // Both must be read before clear() deletes the items they come from.
    const QStringList expanded = expandedPaths();
    const QString current = SelectedPath();
    m_roots = m_rootsSource();

    const QSignalBlocker blocker(this);
    clear();
    QList<QTreeWidgetItem *> items;
    for (const Root &root : m_roots)
        items << makeItem(root.path, root.text, root.volume);
    addTopLevelItems(items);
    for (QTreeWidgetItem *item : items)
        restoreExpanded(item, expanded);
    // Nothing is reported: the bar lists the selected folder itself after a refresh.
    selectNearest(current);
    updateWatches();
}

void CFolderTreeCtrl::OnVolumesChanged()
{
    const QList<Root> roots = m_rootsSource();
    if (roots == m_roots)
        return;
    const QString current = SelectedPath();
    m_roots = roots;
    {
        const QSignalBlocker blocker(this);
        QStringList paths;
        for (const Root &root : roots)
            paths << root.path;
        for (int i = topLevelItemCount() - 1; i >= 0; --i) {
            if (!paths.contains(GetItemPath(topLevelItem(i))))
                delete takeTopLevelItem(i);
        }
        // What stays keeps its order; a new volume takes its place among them.
        for (int i = 0; i < roots.size(); ++i) {
            // With roots home, A, B and a tree of home, B, index 1 holds B, so A is inserted
            // there; B moves to index 2 and matches on the next pass.
            QTreeWidgetItem *item = topLevelItem(i);
            if (!item || GetItemPath(item) != roots[i].path)
                insertTopLevelItem(i, makeItem(roots[i].path, roots[i].text, roots[i].volume));
        }
    }
    // Runs after the blocked scope, so that losing the selected volume is noted as a new
    // selection.
    selectNearest(current);
    updateWatches();
}

// Applies only the differences between watched and expanded folders. It must run after each change
// to what is expanded, or newly opened folders go unwatched.
void CFolderTreeCtrl::updateWatches()
{
    const QStringList wanted = expandedPaths();
    const QStringList watched = m_folderWatcher->directories();
    QStringList gone;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_folderWatcher->removePaths(gone);
    QStringList added;
    for (const QString &path : wanted) {
        if (!watched.contains(path))
            added << path;
    }
    if (!added.isEmpty())
        m_folderWatcher->addPaths(added);
}

void CFolderTreeCtrl::onFolderChanged(const QString &path)
{
    if (!m_changedFolders.contains(path))
        m_changedFolders << path;
    // Starting again restarts the 200 ms, so a burst of changes ends in one relisting after the
    // last of them.
    m_folderSettle->start();
}

void CFolderTreeCtrl::relistChangedFolders()
{
    const QStringList changed = std::exchange(m_changedFolders, {});
    const QString current = SelectedPath();
    bool relisted = false;
    for (const QString &path : changed) {
        // Looked up anew for each path, because relisting an earlier one may have deleted the
        // item. A collapsed folder can be skipped, since it is read again when it opens.
        QTreeWidgetItem *item = FindItemByPath(path);
        if (!item || !item->isExpanded())
            continue;
        const QStringList expanded = expandedPaths(item);
        listChildren(item);
        const QSignalBlocker blocker(this);
        for (int i = 0; i < item->childCount(); ++i)
            restoreExpanded(item->child(i), expanded);
        relisted = true;
    }
    if (!relisted)
        return;
    selectNearest(current);
    updateWatches();
}

void CFolderTreeCtrl::onCurrentItemChanged()
{
    if (busy())
        return;
    // Each further change overwrites the time, so only the last of several quick selections is
    // reported.
    m_selectTick = Clock::instance()->nowMs();
    m_bSelectPending = true;
}

void CFolderTreeCtrl::OnSelectTimer()
{
    if (!m_bSelectPending || busy())
        return;
    // With ticks at 1500 and 2000, a selection made at 1200 is 300 ms old at the first and waits,
    // then 800 at the second and is reported. Exactly 500 still waits.
    if (Clock::instance()->nowMs() - m_selectTick <= kSelectDelayMs)
        return;
    // Cleared before the signal, so that a selection noted by a connected slot is kept.
    m_bSelectPending = false;
    emit folderSelected();
}

// Later selections are still noted, but not reported until FillFromDesktop starts the timer again.
void CFolderTreeCtrl::KillSelectTimer()
{
    m_selectTimer->stop();
    m_bSelectPending = false;
}
