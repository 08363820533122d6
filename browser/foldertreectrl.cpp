#include "foldertreectrl.h"

#include "clock.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

namespace {

enum Roles { PathRole = Qt::UserRole + 1, VolumeRole };

const QDir::Filters kFolderFilter = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

bool hasSubFolders(const QString &path)
{
    QDirIterator it(path, kFolderFilter);
    return it.hasNext();
}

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
    for (const char *prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"}) {
        const QString p = QLatin1String(prefix);
        if (root == p || root.startsWith(p + u'/'))
            return !root.startsWith(QStringLiteral("/run/media/"));
    }
    return false;
}

} // namespace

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
}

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
        const QString name = volume.name().isEmpty() ? QDir(root).dirName() : volume.name();
        roots.append({root, name.isEmpty() ? root : name + QStringLiteral(" (") + root + u')', true});
    }
    return roots;
}

QTreeWidgetItem *CFolderTreeCtrl::makeItem(const QString &path, const QString &text, bool volume)
{
    static QFileIconProvider icons;
    auto *item = new QTreeWidgetItem(QStringList(text));
    item->setData(0, PathRole, path);
    item->setData(0, VolumeRole, volume);
    item->setToolTip(0, path);
    item->setIcon(0, icons.icon(volume ? QAbstractFileIconProvider::Drive : QAbstractFileIconProvider::Folder));
    if (hasSubFolders(path))
        item->addChild(new QTreeWidgetItem(QStringList(QString())));
    return item;
}

void CFolderTreeCtrl::FillFromDesktop(const QList<Root> &roots)
{
    m_roots = roots;
    {
        const QSignalBlocker blocker(this);
        clear();
    }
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
}

void CFolderTreeCtrl::listChildren(QTreeWidgetItem *item)
{
    const QSignalBlocker blocker(this);
    qDeleteAll(item->takeChildren());
    const QString path = GetItemPath(item);
    QFileInfoList folders = QDir(path).entryInfoList(kFolderFilter, QDir::NoSort);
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
}

void CFolderTreeCtrl::onItemCollapsed(QTreeWidgetItem *item)
{
    // A collapsed folder is listed anew when it opens again, picking up new folders.
    QTreeWidgetItem *current = currentItem();
    bool currentInside = false;
    for (QTreeWidgetItem *p = current ? current->parent() : nullptr; p; p = p->parent())
        currentInside = currentInside || p == item;
    if (currentInside)
        setCurrentItem(item);
    const QSignalBlocker blocker(this);
    qDeleteAll(item->takeChildren());
    item->addChild(new QTreeWidgetItem(QStringList(QString())));
}

bool CFolderTreeCtrl::SelectChildByName(const QString &name)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return false;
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

void CFolderTreeCtrl::restoreExpanded(QTreeWidgetItem *item, const QStringList &expanded)
{
    if (isPlaceholder(item) || !expanded.contains(GetItemPath(item)))
        return;
    item->setExpanded(true);
    listChildren(item);
    for (int i = 0; i < item->childCount(); ++i)
        restoreExpanded(item->child(i), expanded);
}

void CFolderTreeCtrl::Refresh()
{
    QStringList expanded;
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < topLevelItemCount(); ++i)
        pending << topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        if (isPlaceholder(item) || !item->isExpanded())
            continue;
        expanded << GetItemPath(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    const QString current = SelectedPath();

    const QSignalBlocker blocker(this);
    clear();
    QList<QTreeWidgetItem *> items;
    for (const Root &root : m_roots)
        items << makeItem(root.path, root.text, root.volume);
    addTopLevelItems(items);
    for (QTreeWidgetItem *item : items)
        restoreExpanded(item, expanded);
    // The selection stays on the folder, or on the nearest folder above it that still exists.
    QString path = current;
    QTreeWidgetItem *select = nullptr;
    while (!path.isEmpty() && !(select = FindItemByPath(path))) {
        const int slash = path.lastIndexOf(u'/');
        path = slash > 0 ? path.left(slash) : QString();
    }
    setCurrentItem(select ? select : topLevelItem(0));
}

void CFolderTreeCtrl::onCurrentItemChanged()
{
    if (busy())
        return;
    m_selectTick = Clock::instance()->nowMs();
    m_bSelectPending = true;
}

void CFolderTreeCtrl::OnSelectTimer()
{
    if (!m_bSelectPending || busy())
        return;
    if (Clock::instance()->nowMs() - m_selectTick <= kSelectDelayMs)
        return;
    m_bSelectPending = false;
    emit folderSelected();
}

void CFolderTreeCtrl::KillSelectTimer()
{
    m_selectTimer->stop();
    m_bSelectPending = false;
}
