// The rows of the file browser's list: which entries are listed, their sizes and order, and
// folders that cannot or should not be followed.

#include "fileiconcache.h"
#include "filelistmodel.h"
#include "mediafiletypes.h"
#include "testutils.h"

#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Tests that need a folder write a few files into a sandbox, fill a model from it and look at its
// rows. The model accepts a null icon cache, which is what the tests other than filterAndOrder
// pass.
class TestFileList : public QObject
{
    Q_OBJECT
private slots:
    void extensions_data();
    void extensions();
    void filterAndOrder_data();
    void filterAndOrder();
    void sizeText_data();
    void sizeText();
    void sizeAbove4GiB();
    void sortByColumn_data();
    void sortByColumn();
    void columnClickAlternates();
    void linksAreNotFollowedIntoFolders();
    void nameThatIsNotUtf8();
    void folderThatCannotBeListed();
    void folderWithoutReadRights();

private:
    static QStringList names(const CFileListModel &model);
};

QStringList TestFileList::names(const CFileListModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.Row(row)->m_strText;
    return result;
}

void TestFileList::extensions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    // The indexes equal the character offsets in the joined list bmp;jpg;jpeg;mpg;mpeg;ppt;pptx:
    // jpg starts at 4, jpeg at 8 and mpg at 13. The type is a group number, in which jpg and jpeg
    // are both 1.
    QTest::newRow("bmp") << "/a/x.bmp" << 0 << 0;
    QTest::newRow("JPG upper case") << "/a/X.JPG" << 4 << 1;
    QTest::newRow("jpeg") << "/a/x.jpeg" << 8 << 1;
    QTest::newRow("mpg") << "/a/x.mpg" << 13 << 2;
    QTest::newRow("mpeg") << "/a/x.Mpeg" << 17 << 2;
    QTest::newRow("ppt") << "/a/x.ppt" << 22 << 3;
    QTest::newRow("pptx") << "/a/x.pptx" << 26 << 3;
    // A plain search of such a list would find jp at 4, pt at 23 and peg at 9. Only a complete
    // entry may match, so these give -1.
    QTest::newRow("part of an entry: jp") << "/a/x.jp" << -1 << -1;
    QTest::newRow("part of an entry: pt") << "/a/x.pt" << -1 << -1;
    QTest::newRow("part of an entry: peg") << "/a/x.peg" << -1 << -1;
    QTest::newRow("name ending in a dot") << "/a/x." << -1 << -1;
    QTest::newRow("no dot") << "/a/jpg" << -1 << -1;
    QTest::newRow("dot only in the folder") << "/a.jpg/x" << -1 << -1;
    QTest::newRow("two entries joined") << "/a/x.jpg;bmp" << -1 << -1;
    QTest::newRow("full-width letters") << "/a/x.ＪＰＧ" << -1 << -1;
}

void TestFileList::extensions()
{
    QFETCH(QString, path);
    QFETCH(int, index);
    QFETCH(int, type);
    QCOMPARE(CMediaFileTypes::GetExtensionIndex(path), index);
    QCOMPARE(CMediaFileTypes::GetFileType(path), type);
}

void TestFileList::filterAndOrder_data()
{
    // Filter n above 0 lists the files of type n - 1, so 4 takes type 3, the presentations, and 5
    // finds none. The folder stays listed in all six rows.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("expected");
    // Folders first, then files by type text (BMP, JPEG, MPEG, PPT), each by name.
    QTest::newRow("0 all supported") << 0
        << QStringList{"sub", "e.bmp", ".x.jpg", "A.JPG", "b.mpeg", "d.pptx"};
    QTest::newRow("1 bitmaps") << 1 << QStringList{"sub", "e.bmp"};
    QTest::newRow("2 JPEG, hidden file included") << 2 << QStringList{"sub", ".x.jpg", "A.JPG"};
    QTest::newRow("3 MPEG") << 3 << QStringList{"sub", "b.mpeg"};
    QTest::newRow("4 presentations") << 4 << QStringList{"sub", "d.pptx"};
    QTest::newRow("out of range lists no files") << 5 << QStringList{"sub"};
}

void TestFileList::filterAndOrder()
{
    QFETCH(int, filter);
    QFETCH(QStringList, expected);
    testutils::Sandbox box;
    for (const char *name : {"A.JPG", "b.mpeg", "c.txt", "d.pptx", "e.bmp", ".x.jpg", "x.jp", "x.pt", "x.peg", "y."})
        box.write(QString::fromLatin1(name), "data");
    box.mkdir(QStringLiteral("sub"));
    // Hidden folders are left out, although the hidden file .x.jpg is listed.
    box.mkdir(QStringLiteral(".hidden"));

    CFileIconCache icons;
    CFileListModel model(&icons);
    QVERIFY(model.Fill(box.path(), filter));
    QCOMPARE(names(model), expected);
    const CListCtrlExtraInfo *folder = model.Row(0);
    QCOMPARE(folder->GetKind(), CListCtrlExtraInfo::Folder);
    // The leading space sorts before letters, which puts folders ahead of BMP when rows are
    // ordered by type text.
    QVERIFY(folder->GetTypeText().startsWith(u' '));
    QCOMPARE(folder->GetPath(), box.filePath(QStringLiteral("sub")));
}

void TestFileList::sizeText_data()
{
    QTest::addColumn<quint64>("size");
    QTest::addColumn<QString>("text");
    // Sizes are divided by 1000, not 1024, and the fraction is dropped: 2500 gives 2. A result of
    // 0 is raised to 1, so 999 bytes and an empty file both read 1KB.
    QTest::newRow("empty file") << quint64(0) << "1KB";
    QTest::newRow("999 bytes") << quint64(999) << "1KB";
    QTest::newRow("1000 bytes") << quint64(1000) << "1KB";
    QTest::newRow("1999 bytes") << quint64(1999) << "1KB";
    QTest::newRow("2000 bytes") << quint64(2000) << "2KB";
    QTest::newRow("2500 bytes") << quint64(2500) << "2KB";
    // From here on the size needs more than 32 bits. Cut to 32 bits, 4294967296 would be 0 and
    // read 1KB, and 5000000000 would be 705032704 and read 705032KB.
    QTest::newRow("4 GiB exactly") << quint64(4294967296ULL) << "4294967KB";
    QTest::newRow("5 GB") << quint64(5000000000ULL) << "5000000KB";
}

void TestFileList::sizeText()
{
    QFETCH(quint64, size);
    QFETCH(QString, text);
    QCOMPARE(CFileListModel::SizeText(size), text);
}

void TestFileList::sizeAbove4GiB()
{
    testutils::Sandbox box;
    QFile big(box.filePath(QStringLiteral("big.mpg")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sparse: no space is used for the hole.
    if (!big.resize(5368709120LL))
        QSKIP("the file system cannot hold a 5 GiB sparse file");
    big.close();
    box.write(QStringLiteral("small.mpg"), QByteArray(3000, 'x'));

    CFileListModel model(nullptr);
    QVERIFY(model.Fill(box.path(), 0));
    model.SortBy(CFileListModel::ColSize, false);
    QCOMPARE(names(model), QStringList({"small.mpg", "big.mpg"}));
    QCOMPARE(model.Row(1)->GetSize(), quint64(5368709120ULL));
    // This is 5368709120 / 1000 with the fraction dropped. The low 32 bits alone would be
    // 1073741824, shown as 1073741KB.
    QCOMPARE(model.data(model.index(1, CFileListModel::ColSize)).toString(), QStringLiteral("5368709KB"));
}

void TestFileList::sortByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name, letter case ignored") << 0 << false << QStringList{"a.mpg", "B.bmp", "c.jpg", "dir"};
    QTest::newRow("name descending") << 0 << true << QStringList{"dir", "c.jpg", "B.bmp", "a.mpg"};
    // The folder takes part in the order like any file: first by size, last by size descending,
    // and between a.mpg and B.bmp by date.
    QTest::newRow("size") << 1 << false << QStringList{"dir", "c.jpg", "a.mpg", "B.bmp"};
    QTest::newRow("size descending") << 1 << true << QStringList{"B.bmp", "a.mpg", "c.jpg", "dir"};
    QTest::newRow("type text") << 2 << false << QStringList{"dir", "B.bmp", "c.jpg", "a.mpg"};
    QTest::newRow("modified") << 3 << false << QStringList{"c.jpg", "a.mpg", "dir", "B.bmp"};
    QTest::newRow("modified descending") << 3 << true << QStringList{"B.bmp", "dir", "a.mpg", "c.jpg"};
    // The paths share the same folder, so the names decide. By character code B (66) comes before
    // a (97), while the name column ignores case and puts a.mpg first.
    QTest::newRow("path, letter case counts") << 4 << false << QStringList{"B.bmp", "a.mpg", "c.jpg", "dir"};
}

void TestFileList::sortByColumn()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    testutils::Sandbox box;
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    struct Entry
    {
        const char *name;
        int size;
        int day;
    };
    for (const Entry &e : {Entry{"a.mpg", 5000, 2}, Entry{"B.bmp", 9000, 5}, Entry{"c.jpg", 100, 1}}) {
        const QString path = box.write(QString::fromLatin1(e.name), QByteArray(e.size, 'x'));
        // The data is written before the time is set, as a later write would move it again.
        // setFileTime needs an open file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(base.addDays(e.day), QFileDevice::FileModificationTime));
    }
    // QFile cannot open a folder for this, so its time is set with the system call, which takes
    // the path in bytes. Nothing may be created in dir afterwards, as that would change its time.
    const QByteArray dir = QFile::encodeName(box.mkdir(QStringLiteral("dir")));
    const struct timespec times[2] = {{base.addDays(3).toSecsSinceEpoch(), 0},
                                      {base.addDays(3).toSecsSinceEpoch(), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, dir.constData(), times, 0), 0);

    CFileListModel model(nullptr);
    QVERIFY(model.Fill(box.path(), 0));
    model.SortBy(column, descending);
    QCOMPARE(names(model), expected);
}

void TestFileList::columnClickAlternates()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("a.jpg"), QByteArray(10, 'x'));
    box.write(QStringLiteral("b.jpg"), QByteArray(5000, 'x'));
    CFileListModel model(nullptr);
    QVERIFY(model.Fill(box.path(), 0));
    // The first click sorts ascending and each further one reverses. Name order is a, b as well,
    // so the second click is the first to move a row.
    model.OnColumnClick(CFileListModel::ColSize);
    QCOMPARE(names(model), QStringList({"a.jpg", "b.jpg"}));
    model.OnColumnClick(CFileListModel::ColSize);
    QCOMPARE(names(model), QStringList({"b.jpg", "a.jpg"}));
    model.OnColumnClick(CFileListModel::ColSize);
    QCOMPARE(names(model), QStringList({"a.jpg", "b.jpg"}));
}

void TestFileList::linksAreNotFollowedIntoFolders()
{
    testutils::Sandbox box;
    const QString pictures = box.mkdir(QStringLiteral("pictures"));
    box.write(QStringLiteral("pictures/p.jpg"), "x");
    // A link back to its own folder: followed, it would nest without end.
    QVERIFY(QFile::link(pictures, box.filePath(QStringLiteral("pictures/loop"))));
    QVERIFY(QFile::link(box.filePath(QStringLiteral("pictures/p.jpg")),
                        box.filePath(QStringLiteral("pictures/linked.jpg"))));
    QVERIFY(QFile::link(box.filePath(QStringLiteral("nowhere")), box.filePath(QStringLiteral("pictures/dangling.jpg"))));

    CFileListModel model(nullptr);
    QVERIFY(model.Fill(pictures, 0));
    QCOMPARE(names(model), QStringList({"linked.jpg", "p.jpg"}));
}

void TestFileList::nameThatIsNotUtf8()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("plain.jpg"), "x");
    // "caf\xe9.jpg" in Latin-1 bytes: not UTF-8, so no QString spells it back.
    const QByteArray raw = QFile::encodeName(box.path()) + "/caf\xe9.jpg";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    CFileListModel model(nullptr);
    QVERIFY(model.Fill(box.path(), 0));
    QCOMPARE(names(model), QStringList({"plain.jpg"}));
    // Each listed row must lead back to a real file; a name damaged in conversion would give a
    // path that does not exist.
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(QFile::exists(model.GetRowPath(row)));
}

void TestFileList::folderThatCannotBeListed()
{
    testutils::Sandbox box;
    const QString folder = box.mkdir(QStringLiteral("gone"));
    box.write(QStringLiteral("gone/a.jpg"), "x");
    CFileListModel model(nullptr);
    QVERIFY(model.Fill(folder, 0));
    QCOMPARE(model.rowCount(), 1);

    // The folder disappears while its rows are shown; the next listing fails and leaves no
    // row pointing into it.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!model.Fill(folder, 0));
    QCOMPARE(model.rowCount(), 0);
    // With no rows, row 0 is out of range: Row gives null and GetRowPath an empty text, so a
    // caller holding an old row number gets a result it can test.
    QVERIFY(model.Row(0) == nullptr);
    QVERIFY(model.GetRowPath(0).isEmpty());
}

void TestFileList::folderWithoutReadRights()
{
    if (::geteuid() == 0)
        QSKIP("running as root, which reads every folder whatever its mode");
    testutils::Sandbox box;
    const QString folder = box.mkdir(QStringLiteral("locked"));
    box.write(QStringLiteral("locked/a.jpg"), "x");
    // An empty permission set removes every right, so the folder exists but cannot be read. It
    // holds a.jpg, so 0 rows cannot be taken for a correct listing.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
    CFileListModel model(nullptr);
    const bool listed = model.Fill(folder, 0);
    // The rights are given back before the checks, because a failing QVERIFY returns at once and
    // would leave a folder that the sandbox may be unable to remove. This is why the result of
    // Fill is kept in listed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!listed);
    QCOMPARE(model.rowCount(), 0);
}

QVX_TEST_MAIN(TestFileList)
#include "tst_filelist.moc"
