// The link-safe folder walk: links are removed or skipped, never followed.
#include "linksafefs.h"
#include "testutils.h"

#include <QFile>
#include <QtTest>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Each test builds its files in a sandbox of its own and keeps a file outside the walked folder,
// or on another volume, as the witness that nothing beyond the folder was touched.
class TestLinkSafeFs : public QObject
{
    Q_OBJECT

private slots:
    void deleteTreeNeverFollowsLinks();
    void linkedFolderIsNoRealFolder_data();
    void linkedFolderIsNoRealFolder();
    void createFileBelowNeverLeavesTheRoot_data();
    void createFileBelowNeverLeavesTheRoot();
    void mountPointsAreNotEntered();
};

namespace {

// A tmpfs mounted in a mount namespace of this test's own; false when not permitted.
bool mountScratch(const QString &where)
{
    // Evaluated once per process. The private remount keeps later mounts from spreading to the
    // system's namespace, and it is tried only after unshare has succeeded, so the system's own
    // mounts are never changed.
    static const bool isolated = ::unshare(CLONE_NEWNS) == 0
                                 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return isolated && ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, "size=1m") == 0;
}

} // namespace

void TestLinkSafeFs::deleteTreeNeverFollowsLinks()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    const QString keep = box.write(QStringLiteral("outside/KEEP.JPG"), "keep");
    box.write(QStringLiteral("tree/SUBD0001/SHAPE001.JPG"), "x");
    // A link to a folder deep in the tree and a link to a file at its top: both must go, while
    // their targets stay.
    QVERIFY(QFile::link(box.filePath(QStringLiteral("outside")), box.filePath(QStringLiteral("tree/SUBD0001/LINK"))));
    QVERIFY(QFile::link(keep, box.filePath(QStringLiteral("tree/FILELINK"))));

    QVERIFY(LinkSafeFs::DeleteTree(box.filePath(QStringLiteral("tree")), 5));
    QVERIFY(!QFileInfo::exists(box.filePath(QStringLiteral("tree"))));
    // The tree is gone, links included, yet the file that both links led to keeps its contents.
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
    // Without this, an entry missing from the listing would pass, since the comparison in the loop
    // would never run.
    QVERIFY(found);
}

void TestLinkSafeFs::createFileBelowNeverLeavesTheRoot_data()
{
    QTest::addColumn<QString>("relative");
    // The expected errno, with 0 for success.
    QTest::addColumn<int>("error");
    // S1 exists already, but SUBD0001 does not and has to be created.
    QTest::newRow("plain, folders made on the way") << "S1/SUBD0001/SHAPE001.JPG" << 0;
    QTest::newRow("a folder on the way is a link") << "S1/LINKED/SHAPE001.JPG" << ELOOP;
    QTest::newRow("the file is a link") << "S1/FILELINK.JPG" << ELOOP;
    QTest::newRow("a file where a folder is wanted") << "S1/DCSD0000.JPG/X.JPG" << ENOTDIR;
    // From stick/S1 two steps up is the sandbox itself, so this path would reach the existing
    // outside/KEEP.JPG.
    QTest::newRow("climbing out") << "S1/../../outside/KEEP.JPG" << EINVAL;
}

// A drive that holds links: a copy onto it lands on the drive or nowhere.
void TestLinkSafeFs::createFileBelowNeverLeavesTheRoot()
{
    QFETCH(QString, relative);
    QFETCH(int, error);
    testutils::Sandbox box;
    const QString keep = box.write(QStringLiteral("outside/KEEP.JPG"), "keep");
    const QString root = box.mkdir(QStringLiteral("stick"));
    box.write(QStringLiteral("stick/S1/DCSD0000.JPG"), "x");
    QVERIFY(QFile::link(box.filePath(QStringLiteral("outside")), box.filePath(QStringLiteral("stick/S1/LINKED"))));
    QVERIFY(QFile::link(keep, box.filePath(QStringLiteral("stick/S1/FILELINK.JPG"))));

    // Returns an open descriptor, which the caller must close, or a negated errno.
    const int fd = LinkSafeFs::CreateFileBelow(root, relative);
    if (fd >= 0) {
        QCOMPARE(::write(fd, "new", 3), ssize_t(3));
        ::close(fd);
    }
    // Maps both outcomes to the column's form: any descriptor becomes 0, and -ELOOP becomes ELOOP.
    QCOMPARE(fd >= 0 ? 0 : -fd, error);
    if (error == 0)
        QCOMPARE(box.read(QStringLiteral("stick/") + relative), QByteArray("new"));
    QCOMPARE(box.read(QStringLiteral("outside/KEEP.JPG")), QByteArray("keep"));
    // Following LINKED would have left a new SHAPE001.JPG here, which the unchanged contents of
    // KEEP.JPG would not reveal.
    QCOMPARE(QDir(box.filePath(QStringLiteral("outside"))).entryList(QDir::Files), QStringList{QStringLiteral("KEEP.JPG")});
}

// Another volume mounted inside a folder is not the folder's: a walk neither deletes there
// nor writes there.
void TestLinkSafeFs::mountPointsAreNotEntered()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("tree/DCSD0001.JPG"), "x");
    const QString mounted = box.mkdir(QStringLiteral("tree/SUBD0001"));
    // Mounted before the next file is written, so that SHAPE001.JPG lands on the scratch volume
    // and not in the folder beneath it.
    if (!mountScratch(mounted))
        QSKIP("mounting a scratch volume is not permitted here");
    box.write(QStringLiteral("tree/SUBD0001/SHAPE001.JPG"), "other volume");

    QVERIFY(LinkSafeFs::IsMountPoint(mounted));
    // The mount point is a true directory and no link, but it still does not count as a folder to
    // enter.
    QVERIFY(!LinkSafeFs::IsRealFolder(QFileInfo(mounted)));
    QVERIFY(!LinkSafeFs::SameMount(mounted, box.filePath(QStringLiteral("tree"))));
    // EXDEV is the errno for crossing from one file system to another.
    QCOMPARE(LinkSafeFs::CreateFileBelow(box.filePath(QStringLiteral("tree")), QStringLiteral("SUBD0001/NEW.JPG")), -EXDEV);
    // The return value is not checked; what counts is that the other volume's file survives.
    LinkSafeFs::DeleteTree(box.filePath(QStringLiteral("tree")), 5);
    QCOMPARE(box.read(QStringLiteral("tree/SUBD0001/SHAPE001.JPG")), QByteArray("other volume"));
    QVERIFY(!QFile::exists(box.filePath(QStringLiteral("tree/SUBD0001/NEW.JPG"))));
    ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
}

QVX_TEST_MAIN(TestLinkSafeFs)
#include "tst_linksafefs.moc"
