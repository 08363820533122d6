// The link-safe folder walk: links are removed or skipped, never followed.
#include "linksafefs.h"
#include "testutils.h"

#include <QFile>
#include <QtTest>

class TestLinkSafeFs : public QObject
{
    Q_OBJECT

private slots:
    void deleteTreeNeverFollowsLinks();
    void linkedFolderIsNoRealFolder_data();
    void linkedFolderIsNoRealFolder();
};

void TestLinkSafeFs::deleteTreeNeverFollowsLinks()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    const QString keep = box.write(QStringLiteral("outside/KEEP.JPG"), "keep");
    box.write(QStringLiteral("tree/SUBD0001/SHAPE001.JPG"), "x");
    QVERIFY(QFile::link(box.filePath(QStringLiteral("outside")), box.filePath(QStringLiteral("tree/SUBD0001/LINK"))));
    QVERIFY(QFile::link(keep, box.filePath(QStringLiteral("tree/FILELINK"))));

    QVERIFY(LinkSafeFs::DeleteTree(box.filePath(QStringLiteral("tree")), 5));
    QVERIFY(!QFileInfo::exists(box.filePath(QStringLiteral("tree"))));
    QCOMPARE(box.read(QStringLiteral("outside/KEEP.JPG")), QByteArray("keep"));
    // A link given as the tree itself is refused, and what it points at stays.
    QVERIFY(QFile::link(box.filePath(QStringLiteral("outside")), box.filePath(QStringLiteral("alias"))));
    QVERIFY(!LinkSafeFs::DeleteTree(box.filePath(QStringLiteral("alias")), 5));
    QVERIFY(QFileInfo::exists(keep));
}

void TestLinkSafeFs::linkedFolderIsNoRealFolder_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("real");
    QTest::newRow("folder") << "dir" << true;
    QTest::newRow("link to a folder") << "dirlink" << false;
    QTest::newRow("file") << "file" << false;
}

void TestLinkSafeFs::linkedFolderIsNoRealFolder()
{
    QFETCH(QString, entry);
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("dir"));
    box.write(QStringLiteral("file"), "x");
    QVERIFY(QFile::link(box.filePath(QStringLiteral("dir")), box.filePath(QStringLiteral("dirlink"))));
    bool found = false;
    for (const QFileInfo &info : LinkSafeFs::Entries(box.path())) {
        if (info.fileName() == entry) {
            found = true;
            QTEST(LinkSafeFs::IsRealFolder(info), "real");
        }
    }
    QVERIFY(found);
}

QVX_TEST_MAIN(TestLinkSafeFs)
#include "tst_linksafefs.moc"
