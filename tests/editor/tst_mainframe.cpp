/*
 * Starts the application object in a sandbox for each test, drives its main window through
 * commands, menus and direct calls, and checks what the user would see or find on disk. Tests
 * create scenarios with makeScenario() or a request of their own, or open files that
 * editortest::writeScenario() made; two hooks on the main window stand in for its dialogs. Message
 * boxes are recorded by id, and their answers have to be queued before the action that asks.
 * Command states are read after updateMenus(), which brings them up to date. cleanup() discards
 * open scenarios before the application goes.
 */
#include "childframe.h"
#include "commandids.h"
#include "documentmanager.h"
#include "editorfixture.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "scenariopropdlg.h"
#include "substituteanimation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include <memory>

class TestMainFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowPlacement();
    void menusFollowOpenScenarios();
    void windowMenuListsTheScenarios();
    void commandEnabling_data();
    void commandEnabling();
    void keysReachTheirCommands_data();
    void keysReachTheirCommands();
    void toolTips_data();
    void toolTips();
    void substituteTransition_data();
    void substituteTransition();
    void newScenario_data();
    void newScenario();
    void failedSetUpLeavesNothingOpen_data();
    void failedSetUpLeavesNothingOpen();
    void openCommand_data();
    void openCommand();
    void newScenarioOfAnOpenOneActivatesIt();
    void closingTheSourceEmptiesTheClipboard();
    void discardedChangesLeaveNoFiles_data();
    void discardedChangesLeaveNoFiles();
    void fileBrowserBar();
    void helpWithoutHelpFile();

private:
    // Needs a live m_app; substituteTransition() drops it and works on a main window of its own.
    CMainFrame *frame() const { return m_app->mainFrame(); }
    CChildFrame *makeScenario(const QString &name, const QString &music = QString());

    std::unique_ptr<testutils::Sandbox> m_sandbox;
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
    std::unique_ptr<CQVX2App> m_app;
};

void TestMainFrame::init()
{
    m_sandbox = std::make_unique<testutils::Sandbox>();
    editortest::useHome(m_sandbox->filePath(QStringLiteral("home")));
    m_boxes = std::make_unique<testutils::RecordingMessageBoxes>();
    m_app = std::make_unique<CQVX2App>(editortest::sandboxOptions(*m_sandbox));
    // The first entry takes the place of the program name, as in a real argument list.
    QVERIFY(m_app->InitInstance({QStringLiteral("prog"), QStringLiteral("-Automation")}));
    QVERIFY(frame());
}

void TestMainFrame::cleanup()
{
    // m_app is null after substituteTransition(), and the main window may be missing if init()
    // failed.
    if (m_app && frame()) {
        // Whatever a test left modified is thrown away, not asked about.
        for (CChildFrame *child : frame()->childFrames())
            child->closeDiscarded();
    }
    m_app.reset();
    m_boxes.reset();
    m_sandbox.reset();
}

// Creates a scenario without the dialog. The folders are made here because the request describes a
// state in which they exist: DEMO gives work/DEMO for the scenario and work/DEMO/DEMO for its
// data. The result counts as modified, so a plain close() asks about saving and needs a queued
// answer.
CChildFrame *TestMainFrame::makeScenario(const QString &name, const QString &music)
{
    NewScenarioRequest request;
    request.name = name;
    request.folder = m_sandbox->mkdir(QStringLiteral("work"));
    request.music = music;
    QDir().mkpath(QDir(request.folder).filePath(name + u'/' + name));
    return frame()->CreateNewScenario(request);
}

// The expected size is 1024 by 768, cut to the available area: 1920 by 1040 leaves it as it is,
// 800 by 600 gives 800 by 600.
void TestMainFrame::windowPlacement()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = frame()->geometry();
    QCOMPARE(placed.width(), qMin(1024, area.width()));
    QCOMPARE(placed.height(), qMin(768, area.height()));
    QCOMPARE(placed.center(), area.center());
    QCOMPARE(frame()->minimumSize(), QSize(400, 480));
}

void TestMainFrame::menusFollowOpenScenarios()
{
    // Reads the menu bar anew on each call, since its menus change as scenarios open and close.
    auto titles = [this] {
        QStringList result;
        for (QAction *a : frame()->menuBar()->actions())
            result << a->text();
        return result;
    };
    const QStringList empty{"ﾌｧｲﾙ(&F)", "表示(&V)", "シナリオ操作(&S)", "ﾍﾙﾌﾟ(&H)"};
    QCOMPARE(titles(), empty);
    CChildFrame *child = makeScenario(QStringLiteral("DEMO"));
    QVERIFY(child);
    QCOMPARE(titles(), QStringList({"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "ｳｨﾝﾄﾞｳ(&W)", "シナリオ操作(&S)", "ﾍﾙﾌﾟ(&H)"}));
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Quovia Show Weaver2 - DEMO  XGA(4:3)"));
    m_boxes->answers << QMessageBox::No;
    QVERIFY(child->close());
    // The closed window may leave only when the event loop runs, so the menus are given time to
    // shrink back.
    QTRY_COMPARE(titles(), empty);
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Quovia Show Weaver2"));
}

void TestMainFrame::windowMenuListsTheScenarios()
{
    // The key presses further down need a window that is really on the screen and active.
    frame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame()));
    CChildFrame *first = makeScenario(QStringLiteral("FIRST"));
    CChildFrame *second = makeScenario(QStringLiteral("SECOND"));
    QVERIFY(first && second);
    QMenu *window = nullptr;
    for (QMenu *menu : frame()->currentMenus()) {
        if (menu->title() == QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"))
            window = menu;
    }
    QVERIFY(window);
    // Only the scenario entries of this menu are checkable, which sets them apart from its
    // commands. A star marks the ticked one, the active scenario.
    auto listed = [window] {
        QStringList items;
        for (QAction *a : window->actions()) {
            if (a->isCheckable())
                items << (a->isChecked() ? QStringLiteral("* ") : QStringLiteral("  ")) + a->text();
        }
        return items;
    };
    // The list is brought up to date when the menu is about to show; the signal is sent by hand
    // because the menu is never opened here.
    emit window->aboutToShow();
    QCOMPARE(listed(), QStringList({"  &1 FIRST  XGA(4:3)", "* &2 SECOND  XGA(4:3)"}));
    // Three commands and this separator take positions 0 to 3, so position 4, triggered below, is
    // the first scenario.
    QCOMPARE(window->actions().at(3)->isSeparator(), true);

    // Choosing a window from the list activates it.
    window->actions().at(4)->trigger();
    QCOMPARE(frame()->activeChildFrame(), first);
    emit window->aboutToShow();
    QCOMPARE(listed(), QStringList({"* &1 FIRST  XGA(4:3)", "  &2 SECOND  XGA(4:3)"}));

    // Ctrl+F6 and Ctrl+Shift+F6 step through the windows.
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    QTest::keyClick(frame(), Qt::Key_F6, Qt::ControlModifier);
    QCOMPARE(frame()->activeChildFrame(), second);
    QTest::keyClick(frame(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(frame()->activeChildFrame(), first);

    // A maximised window's title stands once, in brackets, in the main window's title.
    first->showMaximized();
    QTRY_COMPARE(frame()->windowTitle(), QStringLiteral("Quovia Show Weaver2 - [FIRST  XGA(4:3)]"));
    // QMdiArea's own title handling can also add a maximised window's title to the main window.
    // The second look after a pause catches a late change that would put the brackets in twice.
    QTest::qWait(50);
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Quovia Show Weaver2 - [FIRST  XGA(4:3)]"));
    first->showNormal();
    QTRY_COMPARE(frame()->windowTitle(), QStringLiteral("Quovia Show Weaver2 - FIRST  XGA(4:3)"));

    // A closed window leaves the list.
    second->closeDiscarded();
    // The comma expression sends the signal before every retry; without it the retries would read
    // the same old list again.
    QTRY_COMPARE((window->aboutToShow(), listed()), QStringList({"* &1 FIRST  XGA(4:3)"}));
}

// "withoutScenario" is the plain enabled state. In "withScenario", 1 means enabled and 0 means
// greyed.
void TestMainFrame::commandEnabling_data()
{
    // With a scenario open, -1 leaves the state to the scenario's cell list.
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("withoutScenario");
    QTest::addColumn<int>("withScenario");
    QTest::newRow("new scenario (File menu, open scenario)") << 32777 << true << 1;
    QTest::newRow("new scenario (empty frame, Ctrl+N)") << 32778 << true << 1;
    QTest::newRow("open") << 57601 << true << 1;
    QTest::newRow("close") << 57602 << false << 1;
    QTest::newRow("printer set-up") << 57606 << true << 1;
    QTest::newRow("exit") << 57665 << true << 1;
    QTest::newRow("about") << 57664 << true << 1;
    QTest::newRow("help") << 32786 << true << 1;
    QTest::newRow("toolbar switch") << 59392 << true << 1;
    QTest::newRow("cascade") << 57650 << false << 1;
    QTest::newRow("next pane") << 57680 << false << 1;
    QTest::newRow("scenario delete") << 32771 << true << 1;
    QTest::newRow("autorun edit") << 32772 << true << 1;
    QTest::newRow("substitute: cut") << 32821 << true << 1;
    QTest::newRow("substitute: random") << 32881 << true << 1;
    // Stays greyed with a scenario open as well: makeScenario() creates one that was never saved,
    // and such a scenario does not enter the recent-file list.
    QTest::newRow("empty recent-file list") << 57616 << false << 0;
    // Scenario commands have nobody to answer them while no scenario is open.
    QTest::newRow("save") << 57603 << false << -1;
    QTest::newRow("paste") << 32792 << false << -1;
    QTest::newRow("undo") << 57643 << false << -1;
    QTest::newRow("transfer") << 32773 << false << -1;
    QTest::newRow("preview") << 32783 << false << -1;
}

void TestMainFrame::commandEnabling()
{
    QFETCH(int, id);
    QFETCH(int, withScenario);
    QAction *action = frame()->commands()->action(id);
    QVERIFY2(action, "every command of the menus and the toolbar has an action");
    // Enabled states are not followed live, so they are refreshed before each reading.
    frame()->updateMenus();
    QTEST(action->isEnabled(), "withoutScenario");
    QVERIFY(makeScenario(QStringLiteral("DEMO")));
    frame()->updateMenus();
    if (withScenario >= 0)
        QCOMPARE(action->isEnabled(), withScenario == 1);
}

void TestMainFrame::keysReachTheirCommands_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("id");
    QTest::newRow("new") << "Ctrl+N" << 32778;
    QTest::newRow("open") << "Ctrl+O" << 57601;
    QTest::newRow("copy") << "Ctrl+C" << 32791;
    QTest::newRow("copy, old style") << "Ctrl+Ins" << 32791;
    QTest::newRow("cut, old style") << "Shift+Del" << 32790;
    QTest::newRow("undo, old style") << "Alt+Backspace" << 57643;
    QTest::newRow("clear") << "Del" << 32779;
    QTest::newRow("help") << "F1" << 32786;
    QTest::newRow("previous pane") << "Shift+F6" << 57681;
}

// Looks at the key assignments instead of pressing keys, so it does not depend on which window has
// the focus.
void TestMainFrame::keysReachTheirCommands()
{
    QFETCH(QString, keys);
    QFETCH(int, id);
    QAction *action = frame()->commands()->action(id);
    QVERIFY(action);
    // One action can carry several keys: 32791 answers to both Ctrl+C and Ctrl+Ins.
    QVERIFY(action->shortcuts().contains(QKeySequence(keys)));
    // Qt reacts to an action's shortcut only if the action has been added to a widget; one that is
    // merely known to the command table would stay silent.
    QVERIFY(frame()->actions().contains(action));
}

void TestMainFrame::toolTips_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("tip");
    QTest::newRow("key hint dropped") << 32777 << "新規作成";
    QTest::newRow("dots dropped") << 32773 << "シナリオ転送";
    QTest::newRow("help") << 32786 << "Quovia Show Weaver2のヘルプ";
    QTest::newRow("half-width kana") << 57607 << "印刷";
    QTest::newRow("prompt of the string table") << 32821 << "なし";
}

void TestMainFrame::toolTips()
{
    QFETCH(int, id);
    QTEST(frame()->commands()->action(id)->toolTip(), "tip");
}

// An invalid "stored" means that the setting is absent. "checked" is the command expected to be
// ticked, 0 for none. A missing or unreadable setting is replaced by 257, while a readable number
// without a menu item, such as 0, is kept and ticks nothing.
void TestMainFrame::substituteTransition_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("checked");
    QTest::addColumn<quint32>("storedAfter");
    QTest::newRow("first start: cut, written") << QVariant() << 32821 << 257u;
    QTest::newRow("random kept") << QVariant(513u) << 32881 << 513u;
    QTest::newRow("slide in down-right (menu order differs)") << QVariant(3333u) << 32831 << 3333u;
    QTest::newRow("no choice of the menu") << QVariant(0u) << 0 << 0u;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 32821 << 257u;
}

void TestMainFrame::substituteTransition()
{
    QFETCH(QVariant, stored);
    QFETCH(int, checked);
    // The main window from init() started with the old setting. It is dropped before the setting
    // changes, and a fresh one is loaded afterwards to pick up the new value.
    m_app.reset();
    QSettings().remove(QStringLiteral("CapSettings/SubstituteAnimation"));
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("CapSettings/SubstituteAnimation"), stored);

    CMainFrame main;
    QVERIFY(main.LoadFrame());
    main.updateMenus();
    // Goes through the whole table, so a second ticked item fails as surely as a missing tick.
    for (const SubstituteAnimation::Choice &choice : SubstituteAnimation::choices()) {
        QAction *action = main.commands()->action(choice.command);
        QVERIFY(action && action->isCheckable() && action->isEnabled());
        QCOMPARE(action->isChecked(), choice.command == checked);
    }
    QTEST(QSettings().value(QStringLiteral("CapSettings/SubstituteAnimation")).value<quint32>(), "storedAfter");

    // Choosing an item stores its own number, also where menu and command order differ.
    QVERIFY(main.commands()->execute(32862));
    // The number cannot be worked out from the command id by a fixed offset: from 32831 to 32862
    // the ids grow by 31, but the stored numbers go from 3333 to 3342, by 9.
    QCOMPARE(QSettings().value(QStringLiteral("CapSettings/SubstituteAnimation")).toUInt(), 3342u);
    main.updateMenus();
    QVERIFY(main.commands()->action(32862)->isChecked());
}

void TestMainFrame::newScenario_data()
{
    QTest::addColumn<bool>("withMusic");
    QTest::newRow("with music") << true;
    QTest::newRow("without music") << false;
}

// Creating a scenario prepares its folder, grade file and music at once, but leaves the document
// modified, with its .SIT path already set.
void TestMainFrame::newScenario()
{
    QFETCH(bool, withMusic);
    const QString music = withMusic ? m_sandbox->write(QStringLiteral("song.wav"), "RIFF....WAVEfmt ") : QString();
    // Occupies media number 0, so the copied music has to become DCSD0001.WAV and the older file
    // is not overwritten.
    m_sandbox->write(QStringLiteral("work/DEMO/DEMO/DCSD0000.WAV"), "older music");
    CChildFrame *child = makeScenario(QStringLiteral("DEMO"), music);
    QVERIFY(child);
    CQVX2Doc *doc = child->GetDocument();
    const QString scenario = m_sandbox->filePath(QStringLiteral("work/DEMO"));
    QCOMPARE(doc->m_header.m_strScenarioFolder, scenario);
    QCOMPARE(doc->m_header.m_strDataFolder, scenario + QStringLiteral("/DEMO"));
    QCOMPARE(doc->GetPathName(), scenario + QStringLiteral("/DEMO.SIT"));
    QVERIFY(doc->IsModified());
    QCOMPARE(m_sandbox->read(QStringLiteral("work/DEMO/JPEGGRADE.DAT")), QByteArray("20\r\n"));
    // The music takes the first free media number.
    QCOMPARE(doc->m_header.m_strMusic, withMusic ? QStringLiteral("DCSD0001.WAV") : QString());
    QCOMPARE(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("work/DEMO/DEMO/DCSD0001.WAV"))), withMusic);
    QCOMPARE(child->windowTitle(), QStringLiteral("DEMO  XGA(4:3)"));
    QVERIFY(m_boxes->shown.isEmpty());
    // The path is set but nothing has been saved under it yet, so it must not be offered as a
    // recent file.
    QVERIFY(!frame()->documents()->recentFiles().entries().contains(doc->GetPathName()));
}

void TestMainFrame::failedSetUpLeavesNothingOpen_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("message");
    QTest::newRow("no free media number") << "numbers" << 1004;
    QTest::newRow("grade file cannot be written") << "grade" << 1006;
}

// Creation has to undo itself on failure, but only as far as it may: folders the request marks as
// made for this scenario can go, folders that were there before stay with their contents.
void TestMainFrame::failedSetUpLeavesNothingOpen()
{
    QFETCH(QString, cause);
    const QString work = m_sandbox->mkdir(QStringLiteral("work"));
    NewScenarioRequest request;
    request.name = QStringLiteral("DEMO");
    request.folder = work;
    if (cause == u"numbers") {
        // Folders that were there before the dialog: they and their files must stay.
        const QString data = m_sandbox->mkdir(QStringLiteral("work/DEMO/DEMO"));
        // Takes DCSD0000 to DCSD9998, each number padded to four digits, so 7 gives DCSD0007.WAV.
        // DCSD9999 stays free and creation is still expected to fail, so 9998 is the last usable
        // number. The request names no music, and the lack of a free number stops it all the same.
        for (int n = 0; n < 9999; ++n) {
            QFile f(QDir(data).filePath(QStringLiteral("DCSD%1.WAV").arg(n, 4, 10, QChar(u'0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    } else {
        // Folders the dialog made; a folder where the grade file belongs blocks the write.
        m_sandbox->mkdir(QStringLiteral("work/DEMO/DEMO"));
        m_sandbox->write(QStringLiteral("work/DEMO/JPEGGRADE.DAT/keep"), "x");
        // These flags permit the removal of the folders. Without them the data folder would have
        // to survive, as it does in the other case.
        request.madeScenarioFolder = true;
        request.madeDataFolder = true;
    }
    QCOMPARE(frame()->CreateNewScenario(request), nullptr);
    // value(0) gives 0 when no box was shown, which fails the comparison instead of reading past
    // the end of the list.
    QTEST(m_boxes->ids().value(0), "message");
    QTRY_VERIFY(frame()->childFrames().isEmpty());
    QVERIFY(!frame()->showsScenarioMenu());
    if (cause == u"numbers") {
        QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("work/DEMO/DEMO/DCSD9998.WAV"))));
    } else {
        // The empty data folder is gone, but the file below JPEGGRADE.DAT is not part of the
        // scenario, so it and the folders above it remain.
        QVERIFY(!QFileInfo::exists(m_sandbox->filePath(QStringLiteral("work/DEMO/DEMO"))));
        QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("work/DEMO/JPEGGRADE.DAT/keep"))));
    }
}

void TestMainFrame::openCommand_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("scenario file") << "DEMO/DEMO.SIT" << true << QList<int>{};
    QTest::newRow("extension in lower case") << "LOW/LOW.sit" << true << QList<int>{};
    QTest::newRow("not a scenario file") << "DEMO/DEMO.SITX" << false << QList<int>{1010};
    QTest::newRow("broken scenario file") << "BAD/BAD.SIT" << false << QList<int>{1061};
}

// Every row runs with the same files on disk, so the outcome depends on the chosen path alone.
void TestMainFrame::openCommand()
{
    QFETCH(QString, chosen);
    QFETCH(bool, opens);
    const QString work = m_sandbox->mkdir(QStringLiteral("work"));
    editortest::writeScenario(work, QStringLiteral("DEMO"));
    const QString low = editortest::writeScenario(work, QStringLiteral("LOW"));
    QVERIFY(QFile::rename(low, QDir(work).filePath(QStringLiteral("LOW/LOW.sit"))));
    // The file exists, so its refusal comes from the extension and not from a failed read. BAD.SIT
    // below has the right extension but only a section heading inside.
    m_sandbox->write(QStringLiteral("work/DEMO/DEMO.SITX"), "x");
    m_sandbox->write(QStringLiteral("work/BAD/BAD.SIT"), "[PROJECT]\n");
    const QString path = QDir(work).filePath(chosen);
    // Takes the place of the file dialog. The path is captured by value because the main window
    // keeps the function and calls it again for the second open.
    frame()->askOpenPath = [path] { return path; };

    // True means that the command was answered, not that a scenario opened; the rows with refused
    // files expect it too.
    QVERIFY(frame()->commands()->execute(CommandId::FileOpen));
    QTEST(m_boxes->ids(), "messages");
    QCOMPARE(frame()->childFrames().size(), opens ? 1 : 0);
    // Works in both directions: an opened file must head the recent-file list, a refused one must
    // not.
    QCOMPARE(frame()->documents()->recentFiles().entries().value(0) == path, opens);
    if (opens) {
        // The same scenario again comes to the front instead of opening twice.
        QVERIFY(frame()->commands()->execute(CommandId::FileOpen));
        QCOMPARE(frame()->childFrames().size(), 1);
        frame()->updateMenus();
        QCOMPARE(frame()->commands()->action(CommandId::FileMruFirst)->text(), QStringLiteral("&1 ") + path);
    }
}

// A new scenario may not take the name of one that is open. The attempt brings the open one to the
// front and leaves its file alone; OTHER is created first so that DEMO is not already in front.
void TestMainFrame::newScenarioOfAnOpenOneActivatesIt()
{
    const QString work = m_sandbox->mkdir(QStringLiteral("work"));
    const QString sit = editortest::writeScenario(work, QStringLiteral("DEMO"));
    CChildFrame *demo = frame()->OpenDocumentFile(sit);
    QVERIFY(demo);
    CChildFrame *other = makeScenario(QStringLiteral("OTHER"));
    QVERIFY(other);
    QCOMPARE(frame()->activeChildFrame(), other);

    bool closed = false;
    QString nameAfterOk;
    // Stands in for running the dialog: it fills the fields, presses OK and returns the result.
    // The captured references stay valid because OnNewScenario() calls it while these locals still
    // exist.
    frame()->runScenarioDialog = [work, &closed, &nameAfterOk](CScenarioPropDlg &dialog) {
        // Fires only if OK really ends the dialog, so "closed" stays false when the name is
        // refused.
        QObject::connect(&dialog, &QDialog::finished, [&closed] { closed = true; });
        dialog.m_strFolder = work + u'/';
        // Called by hand because the dialog is never run here; the folder is set before it.
        dialog.OnInitDialog();
        // Typed in lower case on purpose: the name becomes DEMO, the form in which the open
        // scenario is found.
        dialog.nameEdit()->setText(QStringLiteral("demo"));
        dialog.okButton()->click();
        nameAfterOk = dialog.nameEdit()->text();
        return dialog.result();
    };
    frame()->OnNewScenario();
    // The user is told, and the dialog stays with what was typed for another try.
    QCOMPARE(m_boxes->ids(), QList<int>{1013});
    QVERIFY(!closed);
    QCOMPARE(nameAfterOk, QStringLiteral("DEMO"));
    QCOMPARE(frame()->childFrames().size(), 2);
    QCOMPARE(frame()->activeChildFrame(), demo);
    QVERIFY(QFileInfo::exists(sit));
}

// The clipboard remembers the header of the scenario its cells came from. When that scenario
// closes, the count has to fall to 0.
void TestMainFrame::closingTheSourceEmptiesTheClipboard()
{
    CChildFrame *child = makeScenario(QStringLiteral("DEMO"));
    QVERIFY(child);
    frame()->m_hdrClip = child->GetDocument()->m_header;
    // Stands for copied cells; the number only has to differ from 0.
    frame()->m_nClipCount = 3;
    m_boxes->answers << QMessageBox::No;
    QVERIFY(child->close());
    QCOMPARE(m_boxes->ids(), QList<int>{61699});
    QCOMPARE(frame()->m_nClipCount, 0);
}

void TestMainFrame::discardedChangesLeaveNoFiles_data()
{
    QTest::addColumn<QString>("start");  // "new": folders the dialog made; "reused": folders
                                         // that were there; "opened": a saved scenario
    QTest::addColumn<int>("answer");     // to the question on closing
    QTest::addColumn<QStringList>("left"); // what is in work/ afterwards, below DEMO
    const QStringList saved{"DEMO/DEMO", "DEMO/DEMO.SIT", "DEMO/DEMO/DCSD0000.JPG", "DEMO/DEMO/DCSD0000.JPS",
                            "DEMO/JPEGGRADE.DAT"};
    QTest::newRow("new scenario, No") << "new" << int(QMessageBox::No) << QStringList();
    QTest::newRow("new scenario in folders that were there, No")
        << "reused" << int(QMessageBox::No) << QStringList{"DEMO/DEMO", "DEMO/DEMO/MINE.TXT"};
    QTest::newRow("saved scenario, No") << "opened" << int(QMessageBox::No) << saved;
    QTest::newRow("saved scenario, Yes")
        << "opened" << int(QMessageBox::Yes)
        << (QStringList(saved) << "DEMO/DEMO/DCSD0001.JPG" << "DEMO/DEMO/DCSD0001.JPS");
}

// Inserting a picture writes files into the data folder before anything is saved. Answering No has
// to remove those files, and for a new scenario also what its creation wrote, without touching
// files that were there before.
void TestMainFrame::discardedChangesLeaveNoFiles()
{
    QFETCH(QString, start);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    const QString work = m_sandbox->mkdir(QStringLiteral("work"));
    const QString picture = m_sandbox->filePath(QStringLiteral("photo.jpg"));
    // A real picture, since the insertion has to succeed and InsertFileAsCell() makes both a .JPG
    // and a .JPS from it.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture, "JPG"));
    CChildFrame *child = nullptr;
    if (start == u"opened") {
        // The row names two files, which are written next so that they exist when the scenario is
        // opened. They also hold number 0, so the inserted picture becomes DCSD0001.
        const QString sit = editortest::writeScenario(work, QStringLiteral("DEMO"), {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,COVR_LE  ")});
        QVERIFY(image.save(QDir(work).filePath(QStringLiteral("DEMO/DEMO/DCSD0000.JPG")), "JPG"));
        QVERIFY(image.save(QDir(work).filePath(QStringLiteral("DEMO/DEMO/DCSD0000.JPS")), "JPG"));
        child = frame()->OpenDocumentFile(sit);
    } else {
        NewScenarioRequest request;
        request.name = QStringLiteral("DEMO");
        request.folder = work;
        QDir().mkpath(QDir(work).filePath(QStringLiteral("DEMO/DEMO")));
        // Both flags get the result of the comparison: true for "new", false for "reused".
        request.madeScenarioFolder = request.madeDataFolder = start == u"new";
        if (start == u"reused")
            m_sandbox->write(QStringLiteral("work/DEMO/DEMO/MINE.TXT"), "mine");
        child = frame()->CreateNewScenario(request);
    }
    QVERIFY(child);
    QVERIFY(child->GetCellView()->InsertFileAsCell(-1, picture, true) >= 0);
    QVERIFY(!m_boxes->ids().contains(1070));
    m_boxes->answers << QMessageBox::StandardButton(answer);
    QVERIFY(child->close());
    // The folder is listed only after the window has gone, so that work done while it closes is
    // included.
    QTRY_VERIFY(frame()->childFrames().isEmpty());

    QStringList found;
    // Lists folders and hidden files as well, so that a stray leftover of either kind shows up.
    QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(work).relativeFilePath(it.next());
    // The expected lists name only what lies below the scenario folder, so the entry for the
    // folder itself is taken out.
    found.removeAll(QStringLiteral("DEMO"));
    // The iterator promises no order, so both lists are sorted before they are compared.
    found.sort();
    left.sort();
    QCOMPARE(found, left);
}

namespace {
// A file browser bar that answers its list styles and refresh, and can be busy.
class FakeBrowser : public QWidget, public CommandTarget
{
public:
    int style = 0;
    // Read through the function given to setFileBrowser(), so a test can change it at any moment.
    bool busy = false;
    // Accepts the commands without acting on them; "style" does not change here.
    bool onCommand(int id) override { return id == 32788 || (id >= 59408 && id <= 59411); }
    bool onUpdateCommand(int id, CommandState &state) override
    {
        // Pairs each command with its list style. The ids do not follow the styles: 59408 stands
        // for 2 and 59409 for 0.
        static const QHash<int, int> styles{{59409, 0}, {59408, 2}, {59410, 3}, {59411, 1}};
        if (id != 32788 && !styles.contains(id))
            return false;
        state.enabled = true;
        // The refresh command 32788 has no style and yields -1, so with style 0 it is enabled but
        // not ticked.
        state.checked = styles.value(id, -1) == style;
        return true;
    }
};
} // namespace

// The main window passes on commands it does not know to the bar, but only while the bar is shown,
// and asks it before closing.
void TestMainFrame::fileBrowserBar()
{
    auto *browser = new FakeBrowser;
    frame()->setFileBrowser(browser, [browser] { return browser->busy; });
    frame()->updateMenus();
    CommandTable *commands = frame()->commands();
    QVERIFY(commands->action(32774)->isEnabled() && commands->action(32774)->isChecked());
    // Ticked because the fake starts with style 0, which belongs to 59409.
    QVERIFY(commands->action(59409)->isEnabled() && commands->action(59409)->isChecked());
    QVERIFY(commands->action(32788)->isEnabled());

    // Hidden from the View menu, the bar's commands grey out; shown again they come back.
    QVERIFY(commands->execute(32774));
    frame()->updateMenus();
    QVERIFY(!commands->action(32774)->isChecked());
    // The fake would still report these commands as enabled, so the greying has to come from the
    // main window noticing that the bar is hidden.
    QVERIFY(!commands->action(59409)->isEnabled() && !commands->action(32788)->isEnabled());
    QVERIFY(commands->execute(32774));
    frame()->updateMenus();
    QVERIFY(commands->action(59409)->isEnabled() && commands->action(59409)->isChecked());

    // While the bar fills its list the window does not close.
    browser->busy = true;
    QVERIFY(!frame()->close());
    QVERIFY(frame()->isVisible());
    // Set back so that cleanup() does not meet a bar that is still busy.
    browser->busy = false;
}

// The help file is looked for under the name of the running program, here the test itself, and no
// such file exists. The command still counts as answered and shows a message instead.
void TestMainFrame::helpWithoutHelpFile()
{
    QVERIFY(!QFileInfo::exists(CMainFrame::helpFilePath()));
    QVERIFY(CMainFrame::helpFilePath().endsWith(QStringLiteral("/tst_mainframe.chm")));
    QVERIFY(frame()->commands()->execute(CommandId::Help));
    QCOMPARE(m_boxes->ids(), QList<int>{61703});
}

QVX_TEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
