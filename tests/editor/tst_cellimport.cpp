// Turning outside files into cell media: kinds, free names, the letterboxed output picture,
// thumbnails and list thumbnails, and what damaged or mislabelled files do.

#include "cellimporter.h"
#include "kitbitmap.h"
#include "tst_cellsupport.h"

#include <QDirIterator>
#include <QImageReader>
#include <QtTest>

using celltest::writeBytes;
using celltest::writePicture;

namespace {

// Colour distance good enough for JPEG round trips of flat areas.
bool near(QRgb a, const QColor &b, int tolerance = 24)
{
    // Each colour channel is compared by itself and the tolerance is inclusive, so with the
    // default 24 a red of 231 still passes for 255 while 230 does not. Alpha is ignored.
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// A file that cannot be decoded gives a null image of size 0x0, so the size checks on the result
// also prove that the written file can be read back.
QImage readImage(const QString &path)
{
    QImageReader reader(path);
    return reader.read();
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. Each test that touches files makes its own Sandbox, so no test relies on files
// left by another or on the order of the slots.
class TestCellImport : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void mediaNames();
    void outputPictureGeometry();
    void outputCopiedOnlyWhenJpeg_data();
    void outputCopiedOnlyWhenJpeg();
    void thumbnails_data();
    void thumbnails();
    void wxgaListIconCropsCanvasBorder();
    void damagedAndForeignFiles_data();
    void damagedAndForeignFiles();
    void bmpSuite_data();
    void bmpSuite();
    void hugePhotographReadScaled();
    void movieCheck_data();
    void movieCheck();
};

// The kinds are plain numbers: 0 picture, 1 movie, 2 JPEG, 3 animation cell, 4 presentation. JPEG
// has a number apart from other pictures, and a name with no extension falls back to 0. Upper and
// lower case must give the same kind.
void TestCellImport::classify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("movie .MPEG") << "CLIP.MPEG" << 1;
    QTest::newRow("movie lower case") << "clip.mpg" << 1;
    QTest::newRow("JPEG .JPEG") << "A.JPEG" << 2;
    QTest::newRow("BMP is a picture") << "X.BMP" << 0;
    QTest::newRow("presentation") << "DECK.PPTX" << 4;
    QTest::newRow("no point") << "NOPOINT" << 0;
    // This name has no extension at all; its kind has to come from the text at its start.
    QTest::newRow("animation cell") << "*ANIMATION=SUBD0001" << 3;
    // The only point belongs to the folder, so the file itself has no extension and gets the
    // fallback kind 0.
    QTest::newRow("folder point, file without") << "my.dir/file" << 0;
}

void TestCellImport::classify()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(CCellImporter::ClassifyCellFile(name), kind);
}

// MakeUniqueMediaName returns just the four digits, without prefix or extension, and gives the
// lowest number not yet taken. The files are added step by step, so each expected number depends
// on those written before it. Their content is a single byte because only the names matter here.
void TestCellImport::mediaNames()
{
    testutils::Sandbox box;
    const QString d = box.mkdir(QStringLiteral("D"));
    box.write(QStringLiteral("D/DCSD0000.JPG"), "x");
    box.write(QStringLiteral("D/DCSD0001.MPG"), "x");
    // A picture and a movie never share a number.
    QCOMPARE(CCellImporter::MakeUniqueMediaName(QStringLiteral("DCSD"), d, QStringLiteral(".JPG")),
             QStringLiteral("0002"));
    // With this file 0000 to 0002 are taken by a mix of pictures and movies, so a movie has to
    // move on to 0003 although no movie bears the number 0002.
    box.write(QStringLiteral("D/DCSD0002.JPG"), "x");
    QCOMPARE(CCellImporter::MakeUniqueMediaName(QStringLiteral("DCSD"), d, QStringLiteral(".MPG")),
             QStringLiteral("0003"));
    // A folder copied from a FAT drive may spell the names in lower case: still taken.
    box.write(QStringLiteral("D/dcsd0003.jpg"), "x");
    // The only file with number 0003 is the lower-case one. On a file system that tells case
    // apart, a plain test for DCSD0003.JPG would miss it and return 0003 again.
    QCOMPARE(CCellImporter::MakeUniqueMediaName(QStringLiteral("DCSD"), d, QStringLiteral(".JPG")),
             QStringLiteral("0004"));
    // Other extensions test only their own name.
    QCOMPARE(CCellImporter::MakeUniqueMediaName(QStringLiteral("SUBD"), d, QStringLiteral(".RVX")),
             QStringLiteral("0000"));
}

// The height limits the fit: 800 / 600 gives a factor of 1.333, so the width becomes 1067 and the
// bars share the remaining 213 columns. The picture covers x = 106 to 1172.
void TestCellImport::outputPictureGeometry()
{
    // 800x600 into WXGA on blue: fitted to 1067x800 at x = 106.
    testutils::Sandbox box;
    const QString source = writePicture(box.filePath(QStringLiteral("in.png")), QSize(800, 600), Qt::red);
    // The first argument picks the screen shape: 1 for WXGA, 0 for XGA. The second picks the
    // background colour, where 12 gives the blue expected in the bars.
    const CCellImporter importer(1, 12, 4);
    const QString target = box.filePath(QStringLiteral("DCSD0000.JPG"));
    QCOMPARE(importer.ConvertToOutputJpeg(source, target, QSize(1280, 800)), 0);
    const QImage out = readImage(target);
    QCOMPARE(out.size(), QSize(1280, 800));
    // The samples stand at least six pixels away from the edges at 106 and 1172, because scaling
    // and JPEG coding blur the border between red and blue.
    QVERIFY(near(out.pixel(50, 400), QColor(0, 0, 255)));
    QVERIFY(near(out.pixel(100, 400), QColor(0, 0, 255)));
    QVERIFY(near(out.pixel(112, 400), QColor(255, 0, 0)));
    QVERIFY(near(out.pixel(1166, 400), QColor(255, 0, 0)));
    QVERIFY(near(out.pixel(1180, 400), QColor(0, 0, 255)));

    // The combined import gives the same picture.
    const QString picture = box.filePath(QStringLiteral("DCSD0001.JPG"));
    const QString thumb = box.filePath(QStringLiteral("DCSD0001.JPS"));
    QImage icon;
    // No output size is passed to this call, unlike the one above. The importer has to derive
    // 1280x800 from its own screen shape, while the last size applies to the list icon alone.
    QCOMPARE(importer.MakePictureFiles(source, QString(), picture, thumb, QSize(96, 60), &icon),
             CCellImporter::PictureOk);
    const QImage combined = readImage(picture);
    QCOMPARE(combined.size(), QSize(1280, 800));
    QVERIFY(near(combined.pixel(100, 400), QColor(0, 0, 255)));
    QVERIFY(near(combined.pixel(112, 400), QColor(255, 0, 0)));
    // The thumbnail file is 160x120 for WXGA too; the wide shape shows only in how the picture
    // lies on that canvas.
    QCOMPARE(readImage(thumb).size(), QSize(160, 120));
    QCOMPARE(icon.size(), QSize(96, 60));
}

void TestCellImport::outputCopiedOnlyWhenJpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("copied");
    QTest::newRow("JPEG of the output size: copied") << "in.jpg" << QByteArray("JPG") << true;
    QTest::newRow("BMP of the output size: encoded") << "in.bmp" << QByteArray("BMP") << false;
    QTest::newRow("PNG of the output size: encoded, not copied under .JPG") << "in.png" << QByteArray("PNG") << false;
    // Extension and content disagree here, and the content has to decide: copying this file would
    // leave PNG data under a .JPG name.
    QTest::newRow("PNG named .jpg: encoded") << "fake.jpg" << QByteArray("PNG") << false;
}

void TestCellImport::outputCopiedOnlyWhenJpeg()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(bool, copied);
    testutils::Sandbox box;
    // 1024x768 is exactly the output size for XGA, so no scaling is needed and the file format
    // alone decides between copying and encoding.
    const QString source = writePicture(box.filePath(name), QSize(1024, 768), Qt::green, format.constData());
    const CCellImporter importer(0, 0, 20);
    const QString picture = box.filePath(QStringLiteral("DCSD0000.JPG"));
    QCOMPARE(importer.MakePictureFiles(source, QString(), picture, box.filePath(QStringLiteral("DCSD0000.JPS")),
                                       QSize(80, 60), nullptr),
             CCellImporter::PictureOk);
    // Equal bytes are the sign of a copy. The sandbox reads both files whole, so a picture that
    // merely looks the same does not count as copied.
    QCOMPARE(box.read(QStringLiteral("DCSD0000.JPG")) == box.read(name), copied);
    // The reader reports a format only if the data can be read as such, so PNG data under the .JPG
    // name would not pass as jpeg.
    QCOMPARE(QImageReader(picture).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(box.filePath(QStringLiteral("DCSD0000.JPS"))).format(), QByteArray("jpeg"));
}

void TestCellImport::thumbnails_data()
{
    QTest::addColumn<int>("aspect");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QRect>("content"); // where the picture lies on the 160x120 canvas
    QTest::newRow("160x120 JPEG copied (XGA)") << 0 << QSize(160, 120) << QByteArray("JPG") << true << QRect(0, 0, 160, 120);
    // A ready 160x120 JPEG is taken over as it is even for WXGA. Were it fitted like other 4:3
    // pictures, it would shrink to 133x100 as in the row further down.
    QTest::newRow("160x120 JPEG copied (WXGA)") << 1 << QSize(160, 120) << QByteArray("JPG") << true << QRect(0, 0, 160, 120);
    QTest::newRow("160x120 PNG encoded") << 0 << QSize(160, 120) << QByteArray("PNG") << false << QRect(0, 0, 160, 120);
    // WXGA uses only a 160x100 area in the middle of the canvas, starting at y = 10. 640x480 is
    // limited by the height: 100 / 480 gives a width of 133, and (160 - 133) / 2 gives x = 13.
    QTest::newRow("4:3 into WXGA: 133x100 centred") << 1 << QSize(640, 480) << QByteArray("JPG") << false << QRect(13, 10, 133, 100);
    // The width is the limit here: 160 / 800 gives a height of 60, and (120 - 60) / 2 puts the top
    // at y = 30.
    QTest::newRow("wide into XGA: 160x60 centred") << 0 << QSize(800, 300) << QByteArray("JPG") << false << QRect(0, 30, 160, 60);
}

void TestCellImport::thumbnails()
{
    QFETCH(int, aspect);
    QFETCH(QSize, source);
    QFETCH(QByteArray, format);
    QFETCH(bool, copied);
    QFETCH(QRect, content);
    testutils::Sandbox box;
    // The extension follows the format, giving in.jpg or in.png, so extension and content agree in
    // these rows.
    const QString in = writePicture(box.filePath(QStringLiteral("in.") + QString::fromLatin1(format).toLower()),
                                    source, Qt::red, format.constData());
    const CCellImporter importer(aspect, 12, 20);
    const QString target = box.filePath(QStringLiteral("T.JPS"));
    QCOMPARE(importer.MakeThumbnailFile(in, target), 0);
    QCOMPARE(box.read(QStringLiteral("T.JPS")) == box.read(QFileInfo(in).fileName()), copied);
    const QImage thumb = readImage(target);
    QCOMPARE(thumb.size(), QSize(160, 120));
    const QPoint inside = content.center();
    QVERIFY(near(thumb.pixel(inside), QColor(255, 0, 0)));
    // A bar is sampled only where one is expected, four pixels outside the picture to keep clear
    // of JPEG blur. For content at (13, 10) the points are (80, 6) and (9, 60). Rows that fill the
    // canvas skip both checks, whose coordinates would be negative.
    if (content.top() > 4)
        QVERIFY(near(thumb.pixel(80, content.top() - 4), QColor(0, 0, 255)));
    if (content.left() > 4)
        QVERIFY(near(thumb.pixel(content.left() - 4, 60), QColor(0, 0, 255)));
}

void TestCellImport::wxgaListIconCropsCanvasBorder()
{
    // A WXGA thumbnail holds its 160x100 picture on a 160x120 canvas; the list shows the
    // picture only, fitted into 96x60.
    QImage canvas(160, 120, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so the canvas is no longer being
    // painted on when the importer reads it.
    QPainter(&canvas).fillRect(QRect(0, 10, 160, 100), Qt::red);
    const CCellImporter importer(1, 12, 20);
    const QImage icon = importer.ListIconFromImage(canvas, true, QSize(96, 60));
    QCOMPARE(icon.size(), QSize(96, 60));
    // 160x100 and 96x60 have the same shape, so the cropped picture fills the icon up to its
    // corners. If the blue strips were kept, the corners would not be red. The tolerance of 40
    // allows for some blue mixed in at the edges by scaling.
    for (const QPoint &p : {QPoint(0, 0), QPoint(95, 0), QPoint(48, 30), QPoint(0, 59), QPoint(95, 59)})
        QVERIFY2(near(icon.pixel(p), QColor(255, 0, 0), 40), qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
}

void TestCellImport::damagedAndForeignFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        image.save(&buffer, "JPG");
    }
    // Half a JPEG must count as unreadable; a picture decoded only in part is not accepted as a
    // cell.
    QTest::newRow("truncated JPEG") << "cut.jpg" << jpeg.left(jpeg.size() / 2);
    QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray("just some words\n");
    QTest::newRow("empty .bmp") << "empty.bmp" << QByteArray();
    // The length is given because the data contains zero bytes, at the first of which a plain
    // string would end. The whole file has 54 bytes, far too few for the claimed size, so the
    // import has to fail without relying on the header.
    QTest::newRow("BMP header claiming 60000x60000") << "forged.bmp"
        << QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x60\xEA\x00\x00\x60\xEA\x00\x00\x01\x00\x18\x00", 30)
               + QByteArray(24, '\0');
}

void TestCellImport::damagedAndForeignFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    testutils::Sandbox box;
    const QString source = writeBytes(box.filePath(name), bytes);
    // The output goes to a folder of its own, so that the source file does not appear in the check
    // that nothing was left behind.
    const QString out = box.mkdir(QStringLiteral("out"));
    const CCellImporter importer(0, 0, 20);
    QCOMPARE(importer.MakePictureFiles(source, QString(), QDir(out).filePath(QStringLiteral("DCSD0000.JPG")),
                                       QDir(out).filePath(QStringLiteral("DCSD0000.JPS")), QSize(80, 60), nullptr),
             CCellImporter::PictureUnreadable);
    QCOMPARE(celltest::entries(out), QStringList());
}

void TestCellImport::bmpSuite_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mustSucceed");
    const QString root = testutils::corpusPath(QStringLiteral("bmp/bmpsuite"));
    if (root.isEmpty()) {
        // This single row lets bmpSuite run once and reach its own check for the corpus.
        QTest::newRow("no corpus") << QString() << false;
        return;
    }
    QDirIterator it(root, {QStringLiteral("*.bmp")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // The directory iterator promises no order; sorting keeps the rows the same from run to run.
    files.sort();
    for (const QString &file : files) {
        const QString group = QFileInfo(file).dir().dirName();
        // The folder name keeps rows apart when two folders hold files of the same name, and it
        // also sets the demand: only files directly in a folder named g have to import.
        QTest::newRow(qPrintable(group + u'/' + QFileInfo(file).fileName())) << file << (group == QLatin1String("g"));
    }
}

void TestCellImport::bmpSuite()
{
    QFETCH(QString, path);
    QFETCH(bool, mustSucceed);
    QVX_CORPUS_OR_SKIP(corpus, "bmp/bmpsuite");
    Q_UNUSED(corpus);
    // Good files import; questionable and bad ones either import or fail cleanly: whole
    // JPEG files or nothing.
    testutils::Sandbox box;
    const QString out = box.mkdir(QStringLiteral("out"));
    const CCellImporter importer(0, 3, 20);
    const QString picture = QDir(out).filePath(QStringLiteral("DCSD0000.JPG"));
    const QString thumb = QDir(out).filePath(QStringLiteral("DCSD0000.JPS"));
    QImage icon;
    const CCellImporter::PictureResult result =
        importer.MakePictureFiles(path, QString(), picture, thumb, QSize(80, 60), &icon);
    // The demand goes one way: a file outside g may import as well, and must then meet the same
    // size checks as a good one.
    if (mustSucceed)
        QCOMPARE(result, CCellImporter::PictureOk);
    if (result == CCellImporter::PictureOk) {
        QCOMPARE(readImage(picture).size(), QSize(1024, 768));
        QCOMPARE(readImage(thumb).size(), QSize(160, 120));
        QCOMPARE(icon.size(), QSize(80, 60));
    } else {
        // A failure must leave neither the picture nor the thumbnail, even if one of them could
        // have been made.
        QCOMPARE(celltest::entries(out), QStringList());
    }
}

void TestCellImport::hugePhotographReadScaled()
{
    // Decoded whole this picture would pass the allocation limit; a cell needs it small.
    testutils::Sandbox box;
    // At one byte per pixel the source takes 72 million bytes while it is built; at four bytes per
    // pixel it would take 288 million.
    QImage grey(12000, 6000, QImage::Format_Grayscale8);
    grey.fill(100);
    // Draws a white block 2000 wide and 1000 high around the centre. One byte is one pixel in this
    // format, so memset can count in pixels.
    for (int y = 2500; y < 3500; ++y)
        memset(grey.scanLine(y) + 5000, 255, 2000);
    const QString source = box.filePath(QStringLiteral("big.jpg"));
    QVERIFY(grey.save(source, "JPG", 60));
    // Frees the large source image before the import starts, so that both do not occupy memory
    // together.
    grey = QImage();
    const CCellImporter importer(1, 0, 20);
    QImage icon;
    QCOMPARE(importer.MakePictureFiles(source, QString(), box.filePath(QStringLiteral("P.JPG")),
                                       box.filePath(QStringLiteral("P.JPS")), QSize(96, 60), &icon),
             CCellImporter::PictureOk);
    const QImage out = readImage(box.filePath(QStringLiteral("P.JPG")));
    QCOMPARE(out.size(), QSize(1280, 800));
    // The factor 1280 / 12000 turns the white block into about x = 533 to 747 and y = 347 to 453,
    // so the centre has to be white.
    QVERIFY(near(out.pixel(640, 400), QColor(255, 255, 255)));
    // The bars above and below are (800 - 640) / 2 = 80 rows high. Background colour 0 makes them
    // black, which tells them from the grey picture.
    QVERIFY(near(out.pixel(640, 40), QColor(0, 0, 0))); // 12000x6000 fits as 1280x640
    // Row 200 lies below the top bar and above the white block, so it shows the plain grey of the
    // photograph.
    QVERIFY(near(out.pixel(640, 200), QColor(100, 100, 100)));
}

void TestCellImport::movieCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("movie");
    QTest::newRow("program stream") << celltest::movieBytes() << true;
    // The explicit length is needed because the data starts with zero bytes; without it the array
    // would be empty.
    QTest::newRow("video elementary stream") << QByteArray("\x00\x00\x01\xB3\x16\x00\xF0\x13", 8) << true;
    // A transport stream consists of packets of 188 bytes, each starting with the sync byte 0x47.
    // Three packets put it at 0, 188 and 376; the filler is a different value, so the regular
    // spacing is all there is to recognise.
    QByteArray ts(188 * 3, '\xFF');
    ts[0] = ts[188] = ts[376] = 0x47;
    QTest::newRow("transport stream") << ts << true;
    QTest::newRow("text") << QByteArray("not a movie at all") << false;
    QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0", 4) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCellImport::movieCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, movie);
    testutils::Sandbox box;
    // Every row is written under the same .mpg name, so the answer can come only from the content.
    QCOMPARE(CCellImporter::LooksLikeMovie(box.write(QStringLiteral("m.mpg"), bytes)), movie);
}

QVX_TEST_MAIN(TestCellImport)
#include "tst_cellimport.moc"
