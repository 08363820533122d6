/*
 * Checks how a CommandTable passes commands to targets and how menu text becomes entries and
 * menus. The table asks its router for the list of targets; the first one that answers for an id
 * sets the action's state and runs the command. Target plays both parts from one map of states and
 * notes what it ran. The menu tests parse short texts, then load the program's own menu resources
 * and build them into an empty table.
 */
#include "commandtable.h"
#include "menuresource.h"
#include "testutils.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace {

// Claims the commands it was given, each with a fixed state, and records what it ran.
class Target : public CommandTarget
{
public:
    // The ids this target answers for. A state lists enabled, checked, text and status tip, in
    // that order.
    QHash<int, CommandState> states;
    QList<int> ran;
    bool onCommand(int id) override
    {
        if (!states.contains(id))
            return false;
        // Runs the command even if its state says disabled, so an empty `ran` proves that the
        // table held it back.
        ran << id;
        return true;
    }
    bool onUpdateCommand(int id, CommandState &state) override
    {
        if (!states.contains(id))
            return false;
        state = states.value(id);
        return true;
    }
};

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT
private slots:
    void firstTargetDecides();
    void disabledCommandDoesNotRun();
    void parseMenu_data();
    void parseMenu();
    void menusOfTheProgram_data();
    void menusOfTheProgram();
};

void TestCommandTable::firstTargetDecides()
{
    Target view, frame;
    view.states.insert(1, {true, true, QStringLiteral("表示"), QStringLiteral("セルを表示")});
    // Contradicts the view's state for command 1, so the checks below fail if the frame is asked
    // first or overwrites the answer. Command 2 is known to the frame alone, and command 3 to
    // nobody.
    frame.states.insert(1, {false, false, {}, {}});
    frame.states.insert(2, {true, false, {}, {}});
    CommandTable table;
    // QAction ignores setChecked unless it is checkable, so without this the checked state could
    // not show.
    for (int id : {1, 2, 3})
        table.define(id, QStringLiteral("cmd"))->setCheckable(true);
    // The order of the list is the order of asking. The lambda refers to the local targets, which
    // outlive the table because they are declared before it.
    table.setRouter([&] { return QList<CommandTarget *>{&view, &frame}; });
    table.refresh();
    QVERIFY(table.action(1)->isEnabled());
    QVERIFY(table.action(1)->isChecked());
    QCOMPARE(table.action(1)->text(), QStringLiteral("表示"));
    QCOMPARE(table.action(1)->statusTip(), QStringLiteral("セルを表示"));
    QVERIFY(table.action(2)->isEnabled());
    QVERIFY2(!table.action(3)->isEnabled(), "a command nobody answers is greyed");

    table.action(1)->trigger();
    table.action(2)->trigger();
    QCOMPARE(view.ran, QList<int>{1});
    // Command 1 is absent here although the frame has a state for it: a command runs in one target
    // only.
    QCOMPARE(frame.ran, QList<int>{2});
}

void TestCommandTable::disabledCommandDoesNotRun()
{
    Target target;
    target.states.insert(5, {false, false, {}, {}});
    CommandTable table;
    table.define(5, QStringLiteral("x"));
    table.setRouter([&] { return QList<CommandTarget *>{&target}; });
    // The action is still enabled from before; the state at the time of running counts.
    QVERIFY(!table.execute(5));
    QVERIFY(target.ran.isEmpty());
}

void TestCommandTable::parseMenu_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("topLevel");
    // Real tabs separate the fields, so a tab within a caption is written as a backslash and a t,
    // and the parser turns it into a tab.
    QTest::newRow("nested popups")
        << QByteArray("POPUP\tA(&A)\nITEM\t1\tOne\\tCtrl+1\nPOPUP\tSub\nITEM\t2\tTwo\tCHECK\nEND\nSEPARATOR\nEND\n")
        << true << 1;
    QTest::newRow("comments and CRLF") << QByteArray("# menu\r\nPOPUP\tA\r\nITEM\t1\tOne\r\nEND\r\n") << true << 1;
    // A faulty text yields no entries at all, even when some of its lines were good; hence the 0
    // in these rows.
    QTest::newRow("popup left open") << QByteArray("POPUP\tA\nITEM\t1\tOne\n") << false << 0;
    QTest::newRow("END without POPUP") << QByteArray("END\n") << false << 0;
    QTest::newRow("item without id") << QByteArray("POPUP\tA\nITEM\tone\tOne\nEND\n") << false << 0;
    QTest::newRow("unknown keyword") << QByteArray("MENUITEM\t1\tOne\n") << false << 0;
}

void TestCommandTable::parseMenu()
{
    QFETCH(QByteArray, text);
    QList<MenuResource::Entry> entries;
    QString error;
    QTEST(MenuResource::parseMenu(text, entries, &error), "ok");
    QTEST(int(entries.size()), "topLevel");
    // The error text must be set exactly when there are no entries.
    QCOMPARE(error.isEmpty(), entries.size() > 0);
    if (QTest::currentDataTag() == QByteArray("nested popups")) {
        // The popup follows item One, so it is the second child. A failed check above has already
        // left the function, so the indexes exist here.
        const MenuResource::Entry &sub = entries[0].children[1];
        QCOMPARE(entries[0].children[0].text, QStringLiteral("One\tCtrl+1"));
        QCOMPARE(sub.kind, MenuResource::Entry::Popup);
        QVERIFY(sub.children[0].checkable);
    }
}

void TestCommandTable::menusOfTheProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("menus");
    QTest::addColumn<int>("items");
    // Both menus carry the 52 substitute transitions; menu 128 is the short one.
    QTest::newRow("menu 128") << ":/menus/menu128.txt" << 4 << 72;
    QTest::newRow("menu 129") << ":/menus/menu129.txt" << 6 << 89;
}

void TestCommandTable::menusOfTheProgram()
{
    QFETCH(QString, path);
    QString error;
    const QList<MenuResource::Entry> entries = MenuResource::loadMenu(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTEST(int(entries.size()), "menus");
    CommandTable table;
    QWidget owner;
    const QList<QMenu *> menus = MenuResource::buildMenus(entries, table, &owner);
    // The table starts empty, so its ids are the commands that buildMenus defined.
    QTEST(int(table.ids().size()), "items");
    QVERIFY(table.action(32821) && table.action(32881)->isCheckable());
    // These two resources do not depend on the data row and are checked again with each menu.
    QVERIFY(!MenuResource::loadAccelerators(QStringLiteral(":/menus/accel128.txt"), &error).isEmpty());
    QVERIFY(!MenuResource::loadToolBar(QStringLiteral(":/menus/toolbar128.txt"), &error).isEmpty());
}

QVX_TEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
