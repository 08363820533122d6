/*
 * Starts the application object inside a private sandbox and checks what start-up does: the
 * instance lock, the delay read from the profile, the command line, the working root, the splash
 * and the first command. Most tests go through startApp(), which runs InitInstance();
 * RunFirstCommand() is a separate step, so a test can place fake dialogs, clocks or capture
 * libraries between the two. Message boxes are recorded and compared by id. The tests of two
 * running copies use the same lock name and folder for both, and let the later copy wait in a
 * thread of its own.
 */
#include "appservices.h"
#include "capturecalls.h"
#include "childframe.h"
#include "commandids.h"
#include "editorfixture.h"
#include "mainframe.h"
#include "messagependingdelay.h"
#include "qvx2app.h"
#include "qvx2view.h"
#include "scenariopropdlg.h"
#include "singleinstance.h"
#include "splashwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLockFile>
#include <QSignalSpy>
#include <QToolBar>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

// Qt Test runs init() before and cleanup() after each test and each data row, so these members are
// made anew every time. Process-wide values outlive them, and a test that reads one has to set it
// first.
class TestAppStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void secondCopyHandsOver();
    void lockOfACrashedCopyIsTakenOver();
    void secondStartShowsNothing();
    void secondStartRestoresTheFirstWindow();
    void profileDelay_data();
    void profileDelay();
    void commandLine_data();
    void commandLine();
    void workingRootIsMadeAndCurrent();
    void firstCommand_data();
    void firstCommand();
    void splashGoesAtTheFirstClick();
    void presentationOnTheCommandLine();

private:
    // The default arguments hold -Automation, which keeps the splash away; a test of the splash
    // passes its own list.
    std::unique_ptr<CQVX2App> startApp(const QStringList &arguments = {QStringLiteral("prog"), QStringLiteral("-Automation")});

    std::unique_ptr<testutils::Sandbox> m_sandbox;
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
    QString m_startFolder;
};

void TestAppStartup::init()
{
    // Has to be read before a start, because start-up makes the working root the current folder.
    m_startFolder = QDir::currentPath();
    m_sandbox = std::make_unique<testutils::Sandbox>();
    editortest::useHome(m_sandbox->filePath(QStringLiteral("home")));
    m_boxes = std::make_unique<testutils::RecordingMessageBoxes>();
}

void TestAppStartup::cleanup()
{
    // Goes back before the sandbox is let go; otherwise the process would stay in the sandbox's
    // working root, and the next init() would record that as its start folder.
    QDir::setCurrent(m_startFolder);
    m_boxes.reset();
    m_sandbox.reset();
}

std::unique_ptr<CQVX2App> TestAppStartup::startApp(const QStringList &arguments)
{
    // The lock folder "run" and the profile QVX2.INI both lie in the sandbox, so files a test
    // writes there before this call are the ones start-up meets.
    auto app = std::make_unique<CQVX2App>(editortest::sandboxOptions(*m_sandbox));
    // A refused start destroys the object at once and gives null, which is why callers verify the
    // pointer before they use it.
    if (!app->InitInstance(arguments))
        return nullptr;
    return app;
}

void TestAppStartup::secondCopyHandsOver()
{
    const QString folder = m_sandbox->mkdir(QStringLiteral("run"));
    SingleInstance first(QStringLiteral("UniqueNameQVX2"), folder);
    QCOMPARE(first.acquire(), SingleInstance::Result::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The later copy is another process in real life; a thread of its own stands in for it.
    std::atomic<int> secondResult{-1};
    // acquire() blocks the thread that calls it, while QTRY_COMPARE below keeps handling the
    // events of this thread, where the first copy lives. Both calls in one thread would leave the
    // request unanswered.
    std::thread second([&] {
        SingleInstance later(QStringLiteral("UniqueNameQVX2"), folder);
        secondResult = int(later.acquire(5000));
    });
    QTRY_COMPARE(asked.size(), 1);
    // The signal can arrive before acquire() has returned in the other thread, so the result may
    // be read only after the join.
    second.join();
    QCOMPARE(secondResult.load(), int(SingleInstance::Result::AnotherRuns));

    // Releasing is enough to free the name: `first` still exists when the next object becomes the
    // first copy.
    first.release();
    SingleInstance next(QStringLiteral("UniqueNameQVX2"), folder);
    QCOMPARE(next.acquire(), SingleInstance::Result::First);
}

void TestAppStartup::lockOfACrashedCopyIsTakenOver()
{
    const QString folder = m_sandbox->mkdir(QStringLiteral("run"));
    SingleInstance probe(QStringLiteral("UniqueNameQVX2"), folder);
    // A lock file naming a process that no longer runs, as a crash leaves it.
    QFile lock(probe.lockPath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The three lines are process id, program name and host name, as QLockFile writes them. The
    // host name must be this machine's, since a process id says nothing about another host.
    lock.write("2147483000\nQuoviaShowWeaver2\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // A second leftover under the name of the server path, so acquire() has to get past both the
    // old lock and the old server file.
    m_sandbox->write(QStringLiteral("run/") + QFileInfo(probe.serverPath()).fileName(), "stale");
    QCOMPARE(probe.acquire(), SingleInstance::Result::First);
}

void TestAppStartup::secondStartShowsNothing()
{
    auto first = startApp();
    QVERIFY(first);
    // Counted after the first start, so a window made by the second start would show as a
    // difference.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    CQVX2App::Options options;
    // The shared lock folder is what lets the two objects find each other; the second start has to
    // return false because of it.
    options.instanceFolder = m_sandbox->filePath(QStringLiteral("run"));
    CQVX2App second(options);
    // Without -Automation the command line would allow a splash, so the unchanged window count
    // shows that the refusal comes before it.
    QVERIFY(!second.InitInstance({QStringLiteral("prog")}));
    QCOMPARE(second.mainFrame(), nullptr);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
    QVERIFY(m_boxes->shown.isEmpty());
}

void TestAppStartup::secondStartRestoresTheFirstWindow()
{
    auto app = startApp();
    QVERIFY(app);
    app->mainFrame()->showMinimized();
    QTRY_VERIFY(app->mainFrame()->isMinimized());
    const QString folder = m_sandbox->filePath(QStringLiteral("run"));
    // The thread gets its own copy of the path and touches no widget; the window is restored in
    // this thread while QTRY_VERIFY handles events.
    std::thread second([folder] {
        SingleInstance later(QStringLiteral("UniqueNameQVX2"), folder);
        later.acquire(5000);
    });
    QTRY_VERIFY(!app->mainFrame()->isMinimized());
    second.join();
    QVERIFY(app->mainFrame()->isVisible());
}

void TestAppStartup::profileDelay_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("delay");
    // A null array means that no profile is written at all, unlike an empty file; profileDelay()
    // tells them apart with isNull().
    QTest::newRow("no profile") << QByteArray() << 5000;
    QTest::newRow("no SETTING section") << QByteArray("[OTHER]\nTIME=10\n") << 5000;
    QTest::newRow("no TIME key") << QByteArray("[SETTING]\nSPEED=10\n") << 5000;
    // With carriage returns the value must still be read as the number 1500 and not fall back to
    // 5000.
    QTest::newRow("TIME set") << QByteArray("[SETTING]\r\nTIME=1500\r\n") << 1500;
    QTest::newRow("TIME not a number") << QByteArray("[SETTING]\nTIME=soon\n") << 5000;
    QTest::newRow("names in lower case") << QByteArray("[setting]\ntime=1200\n") << 1200;
}

void TestAppStartup::profileDelay()
{
    QFETCH(QByteArray, profile);
    if (!profile.isNull())
        m_sandbox->write(QStringLiteral("QVX2.INI"), profile);
    // The delay is shared by the whole process, so the previous row's value would still stand. No
    // row expects -1, so a match proves that this start set it.
    MessagePendingDelay::set(-1);
    auto app = startApp();
    QVERIFY(app);
    QTEST(MessagePendingDelay::value(), "delay");
}

void TestAppStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("splash");
    QTest::newRow("nothing") << QStringList{"prog"} << "" << true;
    QTest::newRow("a scenario path") << QStringList{"prog", "/data/A.SIT"} << "/data/A.SIT" << true;
    QTest::newRow("automation") << QStringList{"prog", "-Automation"} << "" << false;
    // Two dashes work as one does above, and the file after the switch is still taken.
    QTest::newRow("embedding with a file") << QStringList{"prog", "--embedding", "b.ppt"} << "b.ppt" << false;
    QTest::newRow("first file only") << QStringList{"prog", "a.SIT", "b.SIT"} << "a.SIT" << true;
}

void TestAppStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    // Parsing needs no application object. The first argument is skipped as the program's name, so
    // "prog" alone gives an empty file.
    const CQVX2App::CommandLine parsed = CQVX2App::ParseCommandLine(arguments);
    QTEST(parsed.file, "file");
    QTEST(parsed.showSplash, "splash");
}

void TestAppStartup::workingRootIsMadeAndCurrent()
{
    auto app = startApp();
    QVERIFY(app);
    const QString root = AppServices::GetWorkingRoot();
    QVERIFY(root.startsWith(m_sandbox->filePath(QStringLiteral("home"))));
    QVERIFY(QFileInfo(root).isDir());
    // The current folder is reported with symbolic links resolved, so the root is resolved as well
    // before comparing.
    QCOMPARE(QDir::currentPath(), QDir(root).canonicalPath());
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.31"));
}

void TestAppStartup::firstCommand_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("waitedMs");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("no file: new scenario after 2 s") << "" << 2000 << 1 << 0 << QList<int>{};
    // A folder is passed over quietly: no dialog, no window and no message, unlike the missing
    // file below.
    QTest::newRow("a folder opens nothing") << "work" << 0 << 0 << 0 << QList<int>{};
    QTest::newRow("a scenario file opens") << "work/DEMO/DEMO.SIT" << 0 << 0 << 1 << QList<int>{};
    QTest::newRow("a missing file is reported") << "work/NONE.SIT" << 0 << 0 << 0 << QList<int>{1034};
}

void TestAppStartup::firstCommand()
{
    QFETCH(QString, argument);
    editortest::writeScenario(m_sandbox->mkdir(QStringLiteral("work")), QStringLiteral("DEMO"));
    QStringList arguments{QStringLiteral("prog"), QStringLiteral("-Automation")};
    // The rows hold paths relative to the sandbox, because the data function runs before init()
    // has made one.
    if (!argument.isEmpty())
        arguments << m_sandbox->filePath(argument);
    auto app = startApp(arguments);
    QVERIFY(app);
    // Made after the start, so the total covers the wait of the first command: 2000 ms without a
    // file, 0 with one.
    testutils::FakeClock clock;
    int dialogs = 0;
    app->mainFrame()->runScenarioDialog = [&dialogs](CScenarioPropDlg &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    app->RunFirstCommand();
    QTEST(int(clock.totalWaited()), "waitedMs");
    QTEST(dialogs, "dialogs");
    QTEST(int(app->mainFrame()->childFrames().size()), "windows");
    QTEST(m_boxes->ids(), "messages");
    // Cancelling the first dialog leaves the empty frame with its menu.
    QCOMPARE(app->mainFrame()->showsScenarioMenu(), !app->mainFrame()->childFrames().isEmpty());
    QCOMPARE(AppServices::instance().m_bOpenCmdLineFile, 0);
}

void TestAppStartup::splashGoesAtTheFirstClick()
{
    auto app = startApp({QStringLiteral("prog")});
    QVERIFY(app);
    CSplashWindow *splash = CSplashWindow::current();
    QVERIFY(splash);
    // A second show while it is up makes no second splash.
    CSplashWindow::ShowSplashScreen(app->mainFrame());
    QCOMPARE(CSplashWindow::current(), splash);

    int dialogs = 0;
    app->mainFrame()->runScenarioDialog = [&dialogs](CScenarioPropDlg &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    QAction *newScenario = app->mainFrame()->commands()->action(CommandId::NewScenario);
    // A real click on the button is needed here; triggering the action directly would bypass the
    // splash.
    QWidget *button = app->mainFrame()->toolBar()->widgetForAction(newScenario);
    QVERIFY(button && button->isEnabled());
    // The click that takes the splash away does nothing else.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!CSplashWindow::current());
    QCOMPARE(dialogs, 0);
    // The second click proves that the button works, so the zero before it came from the splash
    // taking the click.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs, 1);
}

// Started with a presentation: while it converts, the splash is gone and the new scenario's
// window stands with its name and only the list's own column headings.
void TestAppStartup::presentationOnTheCommandLine()
{
    const QString deck = m_sandbox->write(QStringLiteral("deck.ppt"), "deck");
    // Begins as true, so the test also fails if the capture is never called.
    bool splashShown = true;
    QString title;
    QStringList headings;
    CCaptureCalls::Library library;
    library.capture = [&](const QString &, const QString &, const QString &, quint32, int, const QString &, int *,
                          const QSize *, const QSize *) {
        // The library's first dialog would come up now.
        splashShown = CSplashWindow::current() && CSplashWindow::current()->isVisible();
        CMainFrame *frame = CQVX2App::instance()->mainFrame();
        CChildFrame *child = frame->childFrames().value(0);
        if (child) {
            title = child->windowTitle();
            const QHeaderView *header = child->GetCellView()->horizontalHeader();
            for (int section = 0; section < header->count(); ++section) {
                if (!header->isSectionHidden(section))
                    headings << child->GetCellView()->model()->headerData(section, Qt::Horizontal).toString();
            }
        }
        return 109; // an error the library has reported itself
    };
    CCaptureCalls::Backend backend;
    backend.newer = library;
    backend.older = library;
    backend.versionText = [] { return QStringLiteral("12.0"); };
    // The library refers to local variables of this test, so the previous backend is put back as
    // soon as the first command is done.
    const CCaptureCalls::Backend previous = CCaptureCalls::Install(backend);
    testutils::FakeClock clock;

    auto app = startApp({QStringLiteral("prog"), deck});
    QVERIFY(app);
    // The splash is still up after the start, so its absence during the capture is the work of the
    // first command.
    QVERIFY(CSplashWindow::current());
    app->RunFirstCommand();
    CCaptureCalls::Install(previous);

    QVERIFY(!splashShown);
    QVERIFY2(title.startsWith(QStringLiteral("SCN")), qPrintable(title));
    QCOMPARE(headings.size(), 3);
    // An empty string equals QString(), so a blank heading fails here too.
    QVERIFY(!headings.contains(QString()));
}

QVX_TEST_MAIN(TestAppStartup)
#include "tst_appstartup.moc"
