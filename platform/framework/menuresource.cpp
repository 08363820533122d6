/*
 * Turns tab-separated resource text into menus, shortcuts and toolbar ids. Reading goes through
 * readResource() and fieldLines(), after which each loader interprets the fields in its own way.
 * Menu text first becomes a tree of Entry values and only then QMenus. buildMenus() and
 * applyAccelerators() share the command table's one action per id, so they can run in either
 * order, whereas buildContextMenu() makes separate actions that hold a snapshot of the command
 * states and run their commands through the table.
 */
#include "menuresource.h"

#include "commandtable.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace MenuResource {

namespace {

// Runs after the line was cut at its real tabs, so an escaped tab can stand inside a text. A
// character other than t or n after a backslash stands for itself, so a doubled backslash gives
// one; a single backslash at the very end is kept.
QString unescape(const QString &raw)
{
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            text += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next;
        } else {
            text += raw[i];
        }
    }
    return text;
}

// Splits a resource file into its meaningful lines, each cut at its tabs.
QList<QStringList> fieldLines(const QByteArray &utf8)
{
    QList<QStringList> lines;
    for (QString line : QString::fromUtf8(utf8).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        // Empty parts are skipped, so several tabs in a row separate like one and lines may be
        // indented with tabs. A field therefore cannot be left out by writing two tabs.
        QStringList fields;
        for (const QString &f : line.split(u'\t', Qt::SkipEmptyParts))
            fields << f.trimmed();
        lines << fields;
    }
    return lines;
}

// An empty file and one that cannot be opened both give an empty array; only the second sets
// `error`.
QByteArray readResource(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return QByteArray();
    }
    return f.readAll();
}

void setError(QString *error, int lineNo, const QString &what)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(lineNo).arg(what);
}

} // namespace

static bool parseMenuEntries(const QByteArray &utf8, QList<Entry> &top, QString *error);

QString resolve(const QString &relative)
{
    const QString override = QStringLiteral(":/override/") + relative;
    return QFile::exists(override) ? override : QStringLiteral(":/") + relative;
}

bool parseMenu(const QByteArray &utf8, QList<Entry> &top, QString *error)
{
    // A malformed file gives no menu at all rather than part of one.
    const bool ok = parseMenuEntries(utf8, top, error);
    if (!ok)
        top.clear();
    return ok;
}

static bool parseMenuEntries(const QByteArray &utf8, QList<Entry> &top, QString *error)
{
    top.clear();
    // The lists being filled, the innermost open pop-up last and `top` at the bottom. The pointers
    // stay valid because a list grows only while it is the last one, when no pointer to the
    // children of its entries is left on the stack.
    QList<QList<Entry> *> stack{&top};
    int lineNo = 0;
    for (const QStringList &fields : fieldLines(utf8)) {
        ++lineNo;
        const QString keyword = fields.value(0).toUpper();
        Entry entry;
        if (keyword == u"POPUP") {
            if (fields.size() < 2) {
                setError(error, lineNo, QStringLiteral("POPUP without a text"));
                return false;
            }
            entry.kind = Entry::Popup;
            entry.text = unescape(fields[1]);
            stack.last()->append(entry);
            // append() stored a copy, so the pointer must lead to the children of that copy and
            // not to those of the local `entry`.
            stack.append(&stack.last()->last().children);
        } else if (keyword == u"END") {
            // With one list left only `top` is open, and that must not be removed.
            if (stack.size() < 2) {
                setError(error, lineNo, QStringLiteral("END without POPUP"));
                return false;
            }
            stack.removeLast();
        } else if (keyword == u"SEPARATOR") {
            entry.kind = Entry::Separator;
            stack.last()->append(entry);
        } else if (keyword == u"ITEM") {
            bool ok = false;
            // A missing field reads as an empty string, which toInt() refuses, so this also
            // catches an ITEM without an id.
            entry.id = fields.value(1).toInt(&ok);
            if (!ok || fields.size() < 3) {
                setError(error, lineNo, QStringLiteral("ITEM needs an id and a text"));
                return false;
            }
            entry.text = unescape(fields[2]);
            entry.checkable = fields.value(3).compare(u"CHECK", Qt::CaseInsensitive) == 0;
            stack.last()->append(entry);
        } else {
            setError(error, lineNo, QStringLiteral("unknown keyword %1").arg(fields.value(0)));
            return false;
        }
    }
    // One list left means that every POPUP met its END.
    if (stack.size() != 1) {
        setError(error, lineNo, QStringLiteral("POPUP without END"));
        return false;
    }
    return true;
}

QList<Entry> loadMenu(const QString &path, QString *error)
{
    QList<Entry> entries;
    // An empty file gives an empty menu without an error message, so callers that must tell the
    // two apart need to look at `error`.
    const QByteArray bytes = readResource(path, error);
    if (bytes.isEmpty() || !parseMenu(bytes, entries, error))
        return {};
    return entries;
}

void populate(QMenu *menu, const QList<Entry> &entries, CommandTable &table)
{
    for (const Entry &entry : entries) {
        switch (entry.kind) {
        case Entry::Popup:
            populate(menu->addMenu(entry.text), entry.children, table);
            break;
        case Entry::Separator:
            menu->addSeparator();
            break;
        case Entry::Item: {
            QAction *act = table.define(entry.id, entry.text);
            // The flag is only ever set here: when an id stands in several menus, one CHECK is
            // enough to make the shared action checkable.
            if (entry.checkable)
                act->setCheckable(true);
            menu->addAction(act);
            break;
        }
        }
    }
}

QMenu *buildContextMenu(const QList<Entry> &entries, CommandTable &table, QWidget *parent)
{
    for (const Entry &popup : entries) {
        if (popup.kind != Entry::Popup)
            continue;
        auto *menu = new QMenu(popup.text, parent);
        for (const Entry &entry : popup.children) {
            if (entry.kind == Entry::Separator) {
                menu->addSeparator();
                continue;
            }
            if (entry.kind != Entry::Item)
                continue;
            const CommandState state = table.stateOf(entry.id);
            QAction *act = menu->addAction(state.text.isEmpty() ? entry.text : state.text);
            act->setData(entry.id);
            act->setEnabled(state.enabled);
            if (entry.checkable) {
                act->setCheckable(true);
                act->setChecked(state.checked);
            }
            // An empty prompt means "keep the current one", which lives in the table's action;
            // that action may be null when the id was never defined.
            act->setStatusTip(state.statusTip.isEmpty() && table.action(entry.id)
                                  ? table.action(entry.id)->statusTip()
                                  : state.statusTip);
            // Copied because the handler may run after `entries` is gone. The table is the
            // connection's context, so the connection ends with it.
            const int id = entry.id;
            QObject::connect(act, &QAction::triggered, &table, [&table, id] { table.execute(id); });
        }
        return menu;
    }
    return nullptr;
}

QList<QMenu *> buildMenus(const QList<Entry> &entries, CommandTable &table, QWidget *parent)
{
    QList<QMenu *> menus;
    for (const Entry &entry : entries) {
        if (entry.kind != Entry::Popup)
            continue;
        // The returned list only points to the menus; with a null `parent` the caller must delete
        // them.
        auto *menu = new QMenu(entry.text, parent);
        populate(menu, entry.children, table);
        menus << menu;
    }
    return menus;
}

QList<Accelerator> loadAccelerators(const QString &path, QString *error)
{
    QList<Accelerator> result;
    int lineNo = 0;
    // An unreadable file yields no lines, so the result is empty and `error` is the one from
    // readResource(). A single bad line discards the whole list.
    for (const QStringList &fields : fieldLines(readResource(path, error))) {
        ++lineNo;
        bool ok = false;
        Accelerator acc{fields.value(0), fields.value(1).toInt(&ok)};
        if (!ok || QKeySequence(acc.keys).isEmpty()) {
            setError(error, lineNo, QStringLiteral("bad accelerator"));
            return {};
        }
        result << acc;
    }
    return result;
}

void applyAccelerators(const QList<Accelerator> &accelerators, CommandTable &table, QWidget *window)
{
    // Keys are gathered by id first because setShortcuts() replaces what an action had: two lines
    // with the same id, say for Ctrl+C and Ctrl+Ins, must reach it in one call. `order` keeps the
    // ids in file order, which a QHash does not.
    QHash<int, QList<QKeySequence>> keys;
    QList<int> order;
    for (const Accelerator &acc : accelerators) {
        if (!keys.contains(acc.id))
            order << acc.id;
        keys[acc.id] << QKeySequence(acc.keys);
    }
    for (int id : order) {
        // No text is passed, so a menu's text survives, and a command that stands in no menu still
        // gets an action.
        QAction *act = table.define(id);
        act->setShortcuts(keys.value(id));
        act->setShortcutContext(Qt::WindowShortcut);
        window->addAction(act);
    }
}

QList<int> loadToolBar(const QString &path, QString *error)
{
    QList<int> ids;
    int lineNo = 0;
    for (const QStringList &fields : fieldLines(readResource(path, error))) {
        ++lineNo;
        if (fields.value(0).compare(u"SEPARATOR", Qt::CaseInsensitive) == 0) {
            // 0 is the mark for a separator in the result, so a command with the id 0 could not be
            // told from one.
            ids << 0;
            continue;
        }
        bool ok = false;
        const int id = fields.value(0).toInt(&ok);
        if (!ok) {
            setError(error, lineNo, QStringLiteral("bad toolbar id"));
            return {};
        }
        ids << id;
    }
    return ids;
}

} // namespace MenuResource
