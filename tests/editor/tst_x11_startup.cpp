#include "appservices.h"
#include "childframe.h"
#include "editorfixture.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "scenariopropdlg.h"
#include "splashwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QDeadlineTimer>
#include <QTimer>

// One start of the program on a real display, up to the first scenario window.
class TestX11Startup : public QObject
{
    Q_OBJECT
private slots:
    void japaneseTextsHaveAFont();
    void startToNewScenario();
};

void TestX11Startup::japaneseTextsHaveAFont()
{
    QVERIFY2(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
             "without a Japanese font every menu shows boxes");
}

void TestX11Startup::startToNewScenario()
{
    testutils::Sandbox sandbox;
    editortest::useHome(sandbox.filePath(QStringLiteral("home")));
    const QString startFolder = QDir::currentPath();
    CQVX2App app(editortest::sandboxOptions(sandbox));
    QVERIFY(app.InitInstance({QStringLiteral("prog")}));
    // The splash is up as the start-up returns; it goes by itself after a short while of real
    // time, which a slow start can use up while the main window waits to be shown.
    QVERIFY(CSplashWindow::current());
    CMainFrame *frame = app.mainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    testutils::FakeClock clock;
    bool dialogSeen = false;
    QString folderShown;
    // Fills the new-scenario dialog in as a user would, once it runs. A dialog that never
    // becomes usable ends the wait after a while, so that the test fails instead of hanging.
    const QDeadlineTimer giveUp(30000);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<CScenarioPropDlg *>(QApplication::activeModalWidget());
        // The splash takes the first key or click for itself; a user types once it is gone.
        if (!dialog || CSplashWindow::current()) {
            if (!giveUp.hasExpired())
                return;
            poll.stop();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        poll.stop();
        dialogSeen = true;
        folderShown = dialog->folderEdit()->text();
        dialog->nameEdit()->setFocus();
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("demo-1"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    poll.start();
    app.RunFirstCommand();
    QDir::setCurrent(startFolder);

    QVERIFY(dialogSeen);
    QCOMPARE(clock.totalWaited(), 2000);
    const QString root = AppServices::GetWorkingRoot();
    QCOMPARE(folderShown, root);
    const QString scenario = QDir(root).filePath(QStringLiteral("DEMO1"));
    QVERIFY(QFileInfo(QDir(scenario).filePath(QStringLiteral("DEMO1"))).isDir());
    QCOMPARE(QFileInfo(QDir(scenario).filePath(QStringLiteral("JPEGGRADE.DAT"))).size(), 4);
    QCOMPARE(frame->childFrames().size(), 1);
    CChildFrame *child = frame->childFrames().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(child));
    QCOMPARE(child->GetDocument()->m_header.m_strScenarioFolder, scenario);
    QVERIFY(frame->showsScenarioMenu());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quovia Show Weaver2 - DEMO1  XGA(4:3)"));
    child->closeDiscarded();
}

QVX_TEST_MAIN(TestX11Startup)
#include "tst_x11_startup.moc"
