// Importing outside files into an open scenario on its document alone, with no cell list:
// what the user is told about files that are no readable picture, and that nothing of them
// is left behind.

#include "cellfileimport.h"
#include "cellloader.h"
#include "qvx2doc.h"
#include "tst_cellsupport.h"

#include <QDirIterator>
#include <QtTest>

using namespace celltest;

class TestCellFileImport : public QObject
{
    Q_OBJECT
private slots:
    void unreadablePictureIsNamed_data();
    void unreadablePictureIsNamed();
    void damagedBmpSuiteFiles_data();
    void damagedBmpSuiteFiles();
};

namespace {

// A new empty scenario's document with its loader and import, as a window would hold them.
struct Scenario
{
    explicit Scenario(const QString &parent)
        : loader(doc)
        , import(loader)
    {
        const QString folder = QDir(parent).filePath(QStringLiteral("NEW"));
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("NEW")));
        doc.m_header.SetName(QStringLiteral("NEW"));
        doc.m_header.m_strScenarioFolder = folder;
        doc.m_header.m_strDataFolder = QDir(folder).filePath(QStringLiteral("NEW"));
        doc.m_header.m_nAspect = 0;
        doc.m_header.m_nJpegGrade = 20;
        doc.SetPathName(QDir(folder).filePath(QStringLiteral("NEW.SIT")), false);
    }
    QString dataFolder() const { return doc.m_header.m_strDataFolder; }

    CQVX2Doc doc;
    CCellLoader loader;
    CCellFileImport import;
};

// Inserts `path` as the browser's double-click does. When it is refused, the one message
// must be the image failure naming the file, and the scenario must be as it was.
void checkInsertion(Scenario &s, const QString &path, testutils::RecordingMessageBoxes &boxes, int *row)
{
    *row = s.import.InsertFileAsCell(-1, path, true);
    if (*row >= 0) {
        QCOMPARE(boxes.ids(), QList<int>());
        QCOMPARE(s.loader.Cells().rowCount(), 1);
        return;
    }
    QCOMPARE(boxes.ids(), QList<int>{1037});
    QVERIFY2(boxes.shown.constFirst().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(boxes.shown.constFirst().text));
    QCOMPARE(s.loader.Cells().rowCount(), 0);
    QCOMPARE(entries(s.dataFolder()), QStringList());
    QVERIFY(s.doc.CreatedFiles().isEmpty());
    QCOMPARE(s.doc.m_nEditKind, CQVX2Doc::kNoEdit);
}

} // namespace

void TestCellFileImport::unreadablePictureIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("BMP cut after its header") << "photo.bmp"
        << QByteArray("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x10\x00\x00\x00"
                      "\x10\x00\x00\x00\x01\x00\x18\x00", 30);
    QTest::newRow("empty BMP") << "empty.bmp" << QByteArray();
    QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray("just some words\n");
    QTest::newRow("a name without an extension") << "README" << QByteArray("text");
}

void TestCellFileImport::unreadablePictureIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    Scenario s(box.path());
    const QString path = box.write(name, bytes);
    int row = 0;
    checkInsertion(s, path, boxes, &row);
    QCOMPARE(row, -1);
}

void TestCellFileImport::damagedBmpSuiteFiles_data()
{
    QTest::addColumn<QString>("path");
    const QString root = testutils::corpusPath(QStringLiteral("bmp/bmpsuite/b"));
    if (root.isEmpty()) {
        QTest::newRow("no corpus") << QString();
        return;
    }
    QDirIterator it(root, {QStringLiteral("*.bmp")}, QDir::Files);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TestCellFileImport::damagedBmpSuiteFiles()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the shared corpus is not beside this checkout");
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    Scenario s(box.path());
    // A damaged file either yields a whole cell or is refused with its name; a copy of it
    // goes in, so that the name shown is the one the user picked.
    const QString copy = box.filePath(QFileInfo(path).fileName());
    QVERIFY(QFile::copy(path, copy));
    int row = -1;
    checkInsertion(s, copy, boxes, &row);
}

QVX_TEST_MAIN(TestCellFileImport)
#include "tst_cellfileimport.moc"
