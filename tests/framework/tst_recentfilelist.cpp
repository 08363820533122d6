/*
 * Checks the list of recent files: its order, its limit of four, how it treats two spellings of
 * one path, and that it survives a new start. The native user settings are first pointed into a
 * sandbox, and init() empties them before each test, so entries of one test do not show up in the
 * next. The last test runs DocumentManager::sameLocation over a table of path pairs placed inside
 * a fresh sandbox.
 */
#include "documentmanager.h"
#include "recentfilelist.h"
#include "testutils.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

class TestRecentFileList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keepsFourNewestFirst();
    void sameFileOnceHoweverSpelled();
    void sameLocation_data();
    void sameLocation();

private:
    // A member rather than a local, because the settings path set in initTestCase() must stay
    // valid through all the tests.
    testutils::Sandbox m_settings;
};

void TestRecentFileList::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TestRecentFileList::init()
{
    // The default QSettings constructor takes its place from these two names, so they are set
    // before clear() runs.
    QCoreApplication::setOrganizationName(QStringLiteral("Talur"));
    QCoreApplication::setApplicationName(QStringLiteral("QVX ShowWeaver2 test"));
    QSettings().clear();
}

void TestRecentFileList::keepsFourNewestFirst()
{
    const QString group = QStringLiteral("Title/Recent File List");
    // Five files go in below and four stay: /a/A.SIT, the oldest, drops out.
    const QStringList expected{"/e/E.SIT", "/d/D.SIT", "/c/C.SIT", "/b/B.SIT"};
    {
        RecentFileList list(group);
        for (const char *p : {"/a/A.SIT", "/b/B.SIT", "/c/C.SIT", "/d/D.SIT", "/e/E.SIT"})
            list.add(QString::fromLatin1(p));
        QCOMPARE(list.entries(), expected);
        // Indexes count from 0 and the menu's numbers from 1.
        QCOMPARE(list.menuText(0), QStringLiteral("&1 /e/E.SIT"));
    }

    // Another start reads the same list; removing the newest entry is kept too, written a
    // moment later while the list is still in use.
    RecentFileList again(group);
    QCOMPARE(again.entries(), expected);
    again.remove(0);
    // Three entries are left by now, so index 7 lies past the end and must change nothing.
    again.remove(7);
    // Each try builds a new list from the settings, until the delayed write has arrived there.
    QTRY_COMPARE(RecentFileList(group).entries(), expected.mid(1));
}

void TestRecentFileList::sameFileOnceHoweverSpelled()
{
    testutils::Sandbox sandbox;
    const QString file = sandbox.write(QStringLiteral("D/D.SIT"), "x");
    RecentFileList list(QStringLiteral("Title/Recent File List"));
    list.add(file);
    list.add(sandbox.filePath(QStringLiteral("other")));
    // This is the first file again: it moves to the front and pushes "other" to index 1, and the
    // size stays 2.
    list.add(sandbox.filePath(QStringLiteral("D/../D/./D.SIT")));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.menuText(1), QStringLiteral("&2 ") + sandbox.filePath(QStringLiteral("other")));
}

void TestRecentFileList::sameLocation_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("same folder, other spelling") << "S" << "S/../S/" << true;
    QTest::newRow("folder and a link to it") << "S" << "link" << true;
    QTest::newRow("case differs") << "S" << "s" << false;
    QTest::newRow("neither exists, same text") << "gone/X" << "gone/./X" << true;
    QTest::newRow("one exists") << "S" << "gone" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestRecentFileList::sameLocation()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    testutils::Sandbox sandbox;
    sandbox.mkdir(QStringLiteral("S"));
    QFile::link(sandbox.filePath(QStringLiteral("S")), sandbox.filePath(QStringLiteral("link")));
    // An empty path stays empty; joined to the sandbox it would name the sandbox folder itself.
    auto full = [&](const QString &p) { return p.isEmpty() ? p : sandbox.filePath(p); };
    QTEST(DocumentManager::sameLocation(full(a), full(b)), "same");
}

QVX_TEST_MAIN(TestRecentFileList)
#include "tst_recentfilelist.moc"
