#pragma once

#include <QList>
#include <QString>

class CommandTable;
class QMenu;
class QToolBar;
class QWidget;

// Menus, accelerator tables and toolbars described in the program's resources, turned into
// Qt menus over the actions of a command table.
//
// A menu file has one entry a line, fields separated by tabs ("\t" in a text is a tab, so
// "Open\tCtrl+O" shows the key on the right of the item):
//   POPUP <text>            opens a submenu, closed by END
//   ITEM <id> <text> [CHECK] a command; CHECK makes it a check item
//   SEPARATOR
// An accelerator file has "<key sequence><tab><id>" lines; a toolbar file has one id or
// SEPARATOR a line. Empty lines and lines starting with "#" are ignored.
namespace MenuResource {

// The resource path of `relative` (for example "menus/menu128.txt"): the override resource
// file's copy when it brings one, else the program's own.
QString resolve(const QString &relative);

struct Entry
{
    enum Kind { Popup, Item, Separator } kind = Item;
    int id = 0;
    QString text;
    bool checkable = false;
    QList<Entry> children;
};

// Parses a menu file; false with `error` set on a malformed line.
bool parseMenu(const QByteArray &utf8, QList<Entry> &top, QString *error = nullptr);
// Reads and parses a menu resource.
QList<Entry> loadMenu(const QString &path, QString *error = nullptr);

// Makes the top-level menus of `entries` (owned by `parent`), defining their actions in
// `table`. A window that changes menus puts these lists into its menu bar in turn.
QList<QMenu *> buildMenus(const QList<Entry> &entries, CommandTable &table, QWidget *parent);
void populate(QMenu *menu, const QList<Entry> &entries, CommandTable &table);
// The first pop-up of `entries` as a context menu. Its items keep their own texts (the main
// menu's actions carry the key hints) but run, and are enabled, named and prompted, as the
// commands of `table` are at the time of the call. Null when there is no pop-up.
QMenu *buildContextMenu(const QList<Entry> &entries, CommandTable &table, QWidget *parent);

struct Accelerator
{
    QString keys;
    int id = 0;
};
QList<Accelerator> loadAccelerators(const QString &path, QString *error = nullptr);
// Gives each command its keys; `window` receives the actions so that their keys work
// whichever menu is shown.
void applyAccelerators(const QList<Accelerator> &accelerators, CommandTable &table, QWidget *window);

// The ids of a toolbar file, 0 standing for a separator.
QList<int> loadToolBar(const QString &path, QString *error = nullptr);

} // namespace MenuResource
