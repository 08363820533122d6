/*
 * Checks how CKitBitmap and the Kit functions load, measure, scale, crop, paint and save pictures,
 * and which result code they give for input they refuse. Fixtures are mostly encoded in memory by
 * Qt, then cut short or given false headers byte by byte, and written to a sandbox for the kit to
 * read; some BMP tests read a corpus instead. Results are judged through the handle's image,
 * through Qt's own reader or by parsing the saved JPEG header. Two rules run through the tests: a
 * refused load leaves no bitmap, and a failed save or resize leaves what was there before.
 */
#include "filesizelimit.h"
#include "kitbitmap.h"
#include "palette.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "testutils.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

namespace {

// Encodes in memory, so that a test can alter the bytes before they reach a file. A failure here
// ends the program, since a broken fixture would otherwise look like a fault of the kit.
QByteArray encode(const QImage &image, const char *format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode the fixture");
    return bytes;
}

// A picture with detail everywhere, so that JPEG sizes react to the quality.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same picture for the same size on every call, so file sizes and cut
    // positions can be repeated. The arithmetic is unsigned and may wrap.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The top five bits, so 0 to 31. In the last column of a 64 wide picture red is 251
            // plus up to 31, at most 282, which the mask brings back to 26. Green needs no mask,
            // as an exclusive or with five bits stays below 256.
            const int noise = int(seed >> 27);
            image.setPixel(x, y, qRgb((x * 255 / width + noise) & 255, (y * 255 / height) ^ noise,
                                      ((x + y) * 3 + noise) & 255));
        }
    }
    return image;
}

QImage halves(int width, int height, QRgb left, QRgb right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(left);
    // Taking the right half as width minus the left half covers the middle column of an odd width.
    // The unnamed painter ends with this statement, before the image is returned.
    QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, QColor(right));
    return image;
}

// Position of the frame header (SOF0..SOF2) payload of a JPEG, or -1.
qsizetype frameHeader(const QByteArray &jpeg)
{
    // The search starts after the two-byte start marker and takes the first match. The returned
    // offset skips the marker and the two length bytes. The loop bound also guarantees that
    // payload bytes 0 to 5 exist, which the size and component readers below rely on.
    for (qsizetype p = 2; p + 9 < jpeg.size(); ++p) {
        if (uchar(jpeg[p]) == 0xFF && uchar(jpeg[p + 1]) >= 0xC0 && uchar(jpeg[p + 1]) <= 0xC2)
            return p + 4;
    }
    return -1;
}

// `jpeg` with its frame header claiming another size; the data stays that of the small
// picture, as in a forged file.
QByteArray declaring(QByteArray jpeg, int width, int height)
{
    // The array is taken by value, so the caller's fixture stays as it was and can be given
    // several sizes.
    const qsizetype at = frameHeader(jpeg);
    if (at < 0)
        qFatal("no frame header in the fixture");
    // Payload byte 0 is the sample precision; height comes next and then width, high byte first.
    // 20000 is stored as 4E 20.
    jpeg[at + 1] = char(height >> 8);
    jpeg[at + 2] = char(height & 0xFF);
    jpeg[at + 3] = char(width >> 8);
    jpeg[at + 4] = char(width & 0xFF);
    return jpeg;
}

QByteArray progressiveJpeg(const QImage &image)
{
    // Kept apart from encode() because the writer has to be told to write several scans. Its frame
    // header is an SOF2, which frameHeader() also finds.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot encode the fixture");
    return bytes;
}

// The peak resident size of this process, which the kernel can be asked to restart from the
// current size. -1 where /proc does not offer it.
qint64 statusKb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "VmHWM:   1234 kB". Matching the key together with its colon keeps out
    // longer keys with the same start; what follows is trimmed and its first word, 1234, is the
    // number of kilobytes.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool restartPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes the kernel set the peak back to the current resident size. QFile buffers
    // writes, so without the flush a refusal by the kernel would go unseen and the old peak would
    // be measured.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

// Builds a BMP up to the end of its palette; the caller appends the pixel data. Sizes are written
// as given, however absurd, which is what the overflow tests need.
QByteArray bmpHeader(qint32 width, qint32 height, quint16 bitCount, quint32 compression,
                     int paletteColours)
{
    QByteArray bmp("BM", 2);
    // Writes the low byte first: 40 in four bytes becomes 28 00 00 00.
    const auto le = [&bmp](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp += char((v >> (8 * i)) & 0xFF);
    };
    // Pixel data starts after the file header, the info header and four bytes for each palette
    // entry: 54 with no palette, 1078 with 256 colours.
    const quint32 offset = 14 + 40 + 4 * paletteColours;
    le(0, 4); le(0, 4); le(offset, 4);                         // file size, reserved, offset
    // The cast keeps the bit pattern of a negative height, which is how a BMP says that its rows
    // run from the top down.
    le(40, 4); le(quint32(width), 4); le(quint32(height), 4);  // info header
    le(1, 2); le(bitCount, 2); le(compression, 4);
    le(0, 4); le(2835, 4); le(2835, 4); le(paletteColours, 4); le(0, 4);
    bmp += QByteArray(4 * paletteColours, '\x40');
    return bmp;
}

int jpegComponents(const QByteArray &jpeg)
{
    // The component count follows the two sizes: 1 for a grey JPEG, 3 for the usual colour one.
    const qsizetype at = frameHeader(jpeg);
    return at < 0 ? -1 : uchar(jpeg[at + 5]);
}

// The sampling factors of the first component (0x11: colour kept at full resolution, 0x22:
// colour halved both ways), or -1.
int lumaSampling(const QByteArray &jpeg)
{
    const qsizetype at = frameHeader(jpeg);
    // This byte needs its own length check, since frameHeader() promises nothing past payload byte
    // 5. Byte 6 is the first component's id and byte 7 its two sampling factors, one in each half.
    return at < 0 || at + 7 >= jpeg.size() ? -1 : uchar(jpeg[at + 7]);
}

// Four quadrants of different colours, so that every turn and mirror puts them elsewhere.
QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    // The right and lower parts take what the halves leave over, so that odd sizes are covered
    // too.
    p.fillRect(0, 0, width / 2, height / 2, QColor(255, 0, 0));
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(0, 200, 0));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(0, 0, 255));
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(255, 255, 255));
    return image;
}

// Inserts an EXIF block with the given orientation right after the start-of-image marker.
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // The lengths are spelled out because the literals contain zero bytes, at which a plain string
    // would end. The orientation is a two-byte value at the start of a four-byte field, so 6
    // becomes 06 00 00 00; a value must fit in one byte here.
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8)       // little-endian, IFD at 8
                            + QByteArray("\x01\0", 2)              // one entry
                            + QByteArray("\x12\x01\x03\0\x01\0\0\0", 8) // Orientation, SHORT, 1
                            + char(orientation) + QByteArray("\0\0\0", 3)
                            + QByteArray("\0\0\0\0", 4);           // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker. The payload is 6 + 26 = 32
    // bytes, giving 34, stored as 00 22: high byte first, unlike the TIFF block inside.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    return jpeg.left(2) + app1 + payload + jpeg.mid(2);
}

QRgb pixelOfFile(const QString &path, int x, int y)
{
    // Reads through Qt and not through the kit, so that a saved file is judged independently of
    // the kit's loader.
    return QImage(path).pixel(x, y);
}

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    // JPEG changes colours a little, so each channel may be off by the tolerance on its own. Alpha
    // is not compared.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once for each row. The
// tests make their own bitmaps and sandboxes and do not depend on their order.
class TestKitBitmap : public QObject
{
    Q_OBJECT
private slots:
    void loadsBmpSuite_data();
    void loadsBmpSuite();
    void storageVariantsGiveTheSamePicture_data();
    void storageVariantsGiveTheSamePicture();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void exifTurnIsApplied();
    void everyExifOrientationShowsAsQtShowsIt_data();
    void everyExifOrientationShowsAsQtShowsIt();
    void decodesScaledIntoTheBox_data();
    void decodesScaledIntoTheBox();
    void refusesHugePictures();
    void refusesWhatTheDecoderCannotHold_data();
    void refusesWhatTheDecoderCannotHold();
    void headerSizesDoNotOverflow_data();
    void headerSizesDoNotOverflow();
    void savesThreeComponentJpeg_data();
    void savesThreeComponentJpeg();
    void saveFailuresKeepTheOldFile();
    void qualityFactorOrdersFileSizes();
    void bestGradeKeepsFullColour_data();
    void bestGradeKeepsFullColour();
    void letterboxesOnACanvas();
    void cropsTheCentreOfAThumbnail();
    void paintHonoursClipRectangles();
    void openContextBlocksReplacingThePicture();
    void createsFromBottomUpBgrRows();
};

// ---------------------------------------------------------------------------------------

void TestKitBitmap::loadsBmpSuite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<QSize>("size");

    // The size of most pictures in the suite. Rows that expect a refusal pass an empty size, which
    // the test does not look at.
    const QSize std(127, 64);
    QTest::newRow("BMP: 1 bit") << "g/pal1.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: 4-bit RLE") << "g/pal4rle.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: 8 bit") << "g/pal8.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: 8-bit RLE") << "g/pal8rle.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: core header") << "g/pal8os2.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: top-down (negative height)") << "g/pal8topdown.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: row padding") << "g/pal8w125.bmp" << int(KitSuccess) << QSize(125, 62);
    QTest::newRow("BMP: 16-bit 5-6-5") << "g/rgb16-565.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: 24 bit") << "g/rgb24.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: 32-bit bit fields") << "g/rgb32bf.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: RLE deltas leave pixels undefined")
        << "q/pal4rletrns.bmp" << int(KitSuccess) << std;
    QTest::newRow("BMP: alpha channel") << "q/rgba32.bmp" << int(KitSuccess) << std;
    // The refusals are told apart: a kind of BMP the kit does not take is a format error,
    // contradictory or missing data is damage, and a size beyond what may be allocated is a memory
    // error.
    QTest::newRow("BMP: embedded JPEG") << "q/rgb24jpeg.bmp" << int(KitErrFileFormat) << QSize();
    QTest::newRow("BMP: absurd bit count") << "b/badbitcount.bmp" << int(KitErrFileDamaged) << QSize();
    QTest::newRow("BMP: absurd palette size")
        << "b/badpalettesize.bmp" << int(KitErrFileDamaged) << QSize();
    QTest::newRow("BMP: RLE runs past the picture")
        << "b/badrle.bmp" << int(KitErrFileDamaged) << QSize();
    QTest::newRow("BMP: index past the palette")
        << "b/pal8badindex.bmp" << int(KitErrFileDamaged) << QSize();
    QTest::newRow("BMP: absurd dimensions") << "b/reallybig.bmp" << int(KitErrNoMemory) << QSize();
    QTest::newRow("BMP: top-down RLE") << "b/rletopdown.bmp" << int(KitErrFileDamaged) << QSize();
    QTest::newRow("BMP: cut short") << "b/shortfile.bmp" << int(KitErrFileDamaged) << QSize();
}

void TestKitBitmap::loadsBmpSuite()
{
    QFETCH(QString, file);
    QFETCH(int, result);
    QFETCH(QSize, size);
    // The macro declares `path`, which the rest of the test uses.
    QVX_CORPUS_OR_SKIP(path, "bmp/bmpsuite/" + file);

    // Depth 0 keeps the picture as it is stored and 24 converts it. The result code and the size
    // must not depend on which was asked for.
    for (const int depth : {0, 24}) {
        CKitBitmap bitmap;
        CKitFileInfo info;
        QCOMPARE(bitmap.Load(path, depth, KitOrderBgr, &info), result);
        if (result != KitSuccess) {
            QVERIFY(!bitmap.IsAllocated());
            continue;
        }
        QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), size);
        QCOMPARE(bitmap.GetHandle()->image.size(), size);
        QCOMPARE(QSize(info.width, info.height), size);
    }
    // The size question has to give the same code as a load, for the refused files as well. A
    // fresh structure is used so that nothing left by the loads can pass for an answer.
    CKitFileInfo info;
    QCOMPARE(KitFileInfo(path, &info), result);
    if (result == KitSuccess)
        QCOMPARE(QSize(info.width, info.height), size);
}

void TestKitBitmap::storageVariantsGiveTheSamePicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("top-down rows") << "g/pal8topdown.bmp";
    QTest::newRow("8-bit RLE") << "g/pal8rle.bmp";
    QTest::newRow("core header") << "g/pal8os2.bmp";
}

void TestKitBitmap::storageVariantsGiveTheSamePicture()
{
    QFETCH(QString, file);
    QVX_CORPUS_OR_SKIP(reference, "bmp/bmpsuite/g/pal8.bmp");
    QVX_CORPUS_OR_SKIP(path, "bmp/bmpsuite/" + file);
    CKitBitmap a, b;
    QCOMPARE(a.Load(reference, 24, KitOrderRgb), int(KitSuccess));
    QCOMPARE(b.Load(path, 24, KitOrderRgb), int(KitSuccess));
    // Both are loaded at 24 bits, so the comparison is of pixels and not of how palettes or rows
    // were stored.
    QCOMPARE(b.GetHandle()->image, a.GetHandle()->image);
}

// ---------------------------------------------------------------------------------------

void TestKitBitmap::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");

    const QByteArray jpeg = encode(photoLike(64, 48), "jpeg");
    const QByteArray bmp = encode(photoLike(64, 48), "bmp");
    QByteArray progressive;
    {
        // The inner block ends the writer and closes the buffer before the bytes are used in the
        // rows below.
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.write(photoLike(64, 48));
    }
    QTest::newRow("JPEG: complete") << jpeg << int(KitSuccess);
    QTest::newRow("JPEG: bytes after the end marker") << jpeg + "trailing" << int(KitSuccess);
    QTest::newRow("JPEG: cut in the picture data") << jpeg.left(jpeg.size() * 2 / 3)
                                                   << int(KitErrFileDamaged);
    // The last two bytes are the end marker, so here all of the picture data is present and only
    // the marker is gone.
    QTest::newRow("JPEG: end marker missing") << jpeg.chopped(2) << int(KitErrFileDamaged);
    QTest::newRow("JPEG: cut in the header") << jpeg.left(40) << int(KitErrFileDamaged);
    QTest::newRow("JPEG: progressive, complete") << progressive << int(KitSuccess);
    // Cuts where the last scan begins. The earlier scans are whole and could be shown as a coarser
    // picture, but the file must still count as damaged.
    QTest::newRow("JPEG: progressive, cut between scans")
        << progressive.left(progressive.lastIndexOf("\xFF\xDA")) << int(KitErrFileDamaged);
    QTest::newRow("BMP: complete") << bmp << int(KitSuccess);
    // A row is 64 x 3 = 192 bytes, already a multiple of four and so without padding; exactly one
    // row is missing.
    QTest::newRow("BMP: last row missing") << bmp.chopped(64 * 3) << int(KitErrFileDamaged);
    QTest::newRow("text named as a picture") << QByteArray("not a picture\n")
                                              << int(KitErrFileFormat);
    QTest::newRow("empty file") << QByteArray() << int(KitErrFileFormat);
}

void TestKitBitmap::refusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    testutils::Sandbox sandbox;
    // BMP data and plain text go under the same .JPG name, so the kit has to tell the type from
    // the content.
    const QString path = sandbox.write("PICTURE.JPG", bytes);

    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), result);
    // The caller may pass no structure and ask for the verdict alone. It must match that of the
    // load, so a file cut in its picture data is noticed here too.
    QCOMPARE(KitFileInfo(path, nullptr), result);
    if (result == KitSuccess)
        QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(64, 48));
    else
        QVERIFY(!bitmap.IsAllocated());
}

// ---------------------------------------------------------------------------------------

void TestKitBitmap::exifTurnIsApplied()
{
    // Stored 40x20, red left and blue right; orientation 6 shows it turned clockwise, so the
    // red half is on top of a 20x40 picture.
    testutils::Sandbox sandbox;
    // The quality of 95 keeps the halves close to pure red and blue, and the points tested lie
    // well away from the edge between them.
    const QString path = sandbox.write(
        "TURNED.JPG", withExifOrientation(encode(halves(40, 20, qRgb(255, 0, 0), qRgb(0, 0, 255)),
                                                 "jpeg", 95), 6));
    CKitFileInfo info;
    QCOMPARE(KitFileInfo(path, &info), int(KitSuccess));
    QCOMPARE(QSize(info.width, info.height), QSize(20, 40));

    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), int(KitSuccess));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(20, 40));
    QVERIFY(near(bitmap.GetHandle()->image.pixel(10, 5), qRgb(255, 0, 0)));
    QVERIFY(near(bitmap.GetHandle()->image.pixel(10, 35), qRgb(0, 0, 255)));

    // Decoding scaled must fit the turned picture, not the stored one.
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb, &info, QSize(10, 10)), int(KitSuccess));
    // 20x40 fitted into 10x10 is 5x10. Fitting the stored 40x20 would have given 10x5. The info
    // goes on reporting the whole turned picture.
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(5, 10));
    QCOMPARE(QSize(info.width, info.height), QSize(20, 40));
    QVERIFY(near(bitmap.GetHandle()->image.pixel(2, 1), qRgb(255, 0, 0), 40));
}

void TestKitBitmap::decodesScaledIntoTheBox_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("loaded");

    QTest::newRow("photo into an XGA cell") << QSize(2000, 1500) << QSize(1024, 768) << QSize(1024, 768);
    QTest::newRow("wide photo into a WXGA cell") << QSize(2000, 1000) << QSize(1280, 800) << QSize(1280, 640);
    // 2000 x 100 / 1500 is 133.3, so the width becomes 133. Fitting 133x100 into the box again
    // gives 133x100, which is what the last check of the test asks for.
    QTest::newRow("photo into a thumbnail") << QSize(2000, 1500) << QSize(160, 100) << QSize(133, 100);
    // A box only ever reduces: a picture that already fits is not enlarged to fill it.
    QTest::newRow("smaller than the box: own size") << QSize(800, 600) << QSize(1280, 800) << QSize(800, 600);
    QTest::newRow("no box: own size") << QSize(2000, 1500) << QSize() << QSize(2000, 1500);
}

void TestKitBitmap::decodesScaledIntoTheBox()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, loaded);
    testutils::Sandbox sandbox;
    const QString path = sandbox.write("BIG.JPG", encode(photoLike(picture.width(), picture.height()), "jpeg"));

    CKitBitmap bitmap;
    CKitFileInfo info;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb, &info, box), int(KitSuccess));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), loaded);
    // The info holds the size of the picture in the file, not the reduced size that was loaded.
    QCOMPARE(QSize(info.width, info.height), picture);
    // The caller fits the loaded picture again; that must not move it by a pixel.
    if (box.isValid())
        QCOMPARE(CScenarioUtil::FitSize(loaded, box), CScenarioUtil::FitSize(picture, box));
}

void TestKitBitmap::refusesHugePictures()
{
    // A small JPEG whose frame header claims 30000x30000: the header alone must stop it.
    QByteArray jpeg = encode(photoLike(16, 16), "jpeg");
    const qsizetype at = frameHeader(jpeg);
    QVERIFY(at > 0);
    // Both fields are two bytes, high byte first; 30000 becomes 75 30.
    for (const qsizetype p : {at + 1, at + 3}) { // height, width
        jpeg[p] = char(30000 >> 8);
        jpeg[p + 1] = char(30000 & 0xFF);
    }
    testutils::Sandbox sandbox;
    const QString path = sandbox.write("HUGE.JPG", jpeg);
    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), int(KitErrNoMemory));
    QVERIFY(!bitmap.IsAllocated());
    // Asking for the size allocates nothing, so it answers.
    CKitFileInfo info;
    QCOMPARE(KitFileInfo(path, &info), int(KitSuccess));
    QCOMPARE(QSize(info.width, info.height), QSize(30000, 30000));

    // At three bytes a pixel this would be about 4.8 GB. The same limit has to hold for a new
    // bitmap, a resize and a load.
    QCOMPARE(bitmap.Create(KitMemoryConventional, 40000, 40000, 24, KitOrderRgb, nullptr,
                           KitTopLeft, nullptr, 0),
             int(KitErrNoMemory));
    QCOMPARE(bitmap.Create(KitMemoryConventional, 64, 64, 24, KitOrderRgb, nullptr, KitTopLeft,
                           nullptr, 0),
             int(KitSuccess));
    // The refused resize must leave the 64x64 picture in place, so the old one may not be given up
    // before the new size is accepted.
    QCOMPARE(bitmap.Resize(40000, 40000), int(KitErrNoMemory));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(64, 64));
}

// A progressive JPEG is decoded into buffers as large as its declared size, whatever size
// is asked for: a few hundred bytes claiming 20000x20000 must not cost gigabytes.
void TestKitBitmap::refusesWhatTheDecoderCannotHold_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("infoResult"); // what the size question says

    const QImage picture = photoLike(32, 24);
    const QByteArray progressive = progressiveJpeg(picture);
    const QByteArray baseline = encode(picture, "jpeg");
    const QSize cell(1024, 768);
    // The size question is refused as well, unlike the baseline file claiming 30000x30000 in the
    // test before: for a progressive file the decoder's own buffers count against it.
    QTest::newRow("progressive 20000x20000 into a cell")
        << declaring(progressive, 20000, 20000) << cell << int(KitErrNoMemory) << int(KitErrNoMemory);
    QTest::newRow("progressive 30000x30000 into a cell")
        << declaring(progressive, 30000, 30000) << cell << int(KitErrNoMemory) << int(KitErrNoMemory);
    QTest::newRow("progressive 65500x16384 into a cell")
        << declaring(progressive, 65500, 16384) << cell << int(KitErrNoMemory) << int(KitErrNoMemory);
    // The buffers alone would fit; with the decoded picture beside them they do not.
    QTest::newRow("progressive 8192x8192 at full size")
        << declaring(progressive, 8192, 8192) << QSize() << int(KitErrNoMemory) << int(KitSuccess);
    // Loads although the data covers only 32x24 of the claimed picture; data that ends early is
    // not damage here, as the end marker is still in place.
    QTest::newRow("progressive 4000x3000 into a cell")
        << declaring(progressive, 4000, 3000) << cell << int(KitSuccess) << int(KitSuccess);
    // A baseline JPEG is decoded a few rows at a time, so with a box its declared size does not
    // have to fit in memory at once.
    QTest::newRow("baseline 8192x8192 into a cell")
        << declaring(baseline, 8192, 8192) << cell << int(KitSuccess) << int(KitSuccess);
}

void TestKitBitmap::refusesWhatTheDecoderCannotHold()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, box);
    QFETCH(int, result);
    QFETCH(int, infoResult);
    testutils::Sandbox sandbox;
    const QString path = sandbox.write("CLAIMS.JPG", jpeg);

    // The peak is restarted first and the resident size read next, both ahead of the load, so that
    // the difference taken afterwards belongs to this load and not to an earlier test.
    const bool measured = restartPeakMemory();
    const qint64 before = statusKb("VmRSS");
    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb, nullptr, box), result);
    // Where /proc offers no figures the memory check is left out, and the result codes are still
    // compared.
    if (measured && before > 0) {
        const qint64 grownKb = statusKb("VmHWM") - before;
        // The kit's limit is in megabytes and /proc counts kilobytes, hence the factor. The 64 MB
        // on top leave room for what the process uses besides the picture.
        QVERIFY2(grownKb < (kKitAllocationLimitMb + 64) * 1024,
                 qPrintable(QStringLiteral("one load took %1 MB").arg(grownKb / 1024)));
    }
    if (result == KitErrNoMemory)
        QVERIFY(!bitmap.IsAllocated());
    else
        QVERIFY(bitmap.Width() <= box.width() && bitmap.Height() <= box.height());
    CKitFileInfo info;
    QCOMPARE(KitFileInfo(path, &info), infoResult);
}

// Sizes from a header are multiplied without wrapping round: a BMP claiming 2^31-1 pixels
// each way is too big, not damaged, and is never reported as a picture of that size.
void TestKitBitmap::headerSizesDoNotOverflow_data()
{
    QTest::addColumn<QByteArray>("bmp");
    // 8 bits with compression 1 is RLE, whose data may be far shorter than the picture, so the
    // file's length alone cannot disprove the size.
    QTest::newRow("RLE8, 0x7FFFFFFF x 0x7FFFFFFF")
        << bmpHeader(0x7FFFFFFF, 0x7FFFFFFF, 8, 1, 256) + QByteArray("\0\1", 2);
    // The height has no positive counterpart in 32 bits, so turning its sign needs a wider type.
    // Width times height is close to 2^62 and four bytes a pixel bring it close to 2^64, beyond a
    // signed 64-bit number.
    QTest::newRow("32 bit, 0x7FFFFFFF x -0x80000000 (top-down)")
        << bmpHeader(0x7FFFFFFF, qint32(0x80000000u), 32, 0, 0) + QByteArray(16, '\0');
}

void TestKitBitmap::headerSizesDoNotOverflow()
{
    QFETCH(QByteArray, bmp);
    testutils::Sandbox sandbox;
    const QString path = sandbox.write("WIDE.BMP", bmp);
    CKitFileInfo info;
    QCOMPARE(KitFileInfo(path, &info), int(KitErrNoMemory));
    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), int(KitErrNoMemory));
    // Asking for a small result does not excuse the declared size.
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb, nullptr, QSize(1024, 768)), int(KitErrNoMemory));
}

// ---------------------------------------------------------------------------------------

void TestKitBitmap::everyExifOrientationShowsAsQtShowsIt_data()
{
    QTest::addColumn<int>("orientation");
    // EXIF defines the values 1 to 8: unchanged, the turns, the mirrors and their combinations.
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

void TestKitBitmap::everyExifOrientationShowsAsQtShowsIt()
{
    // Qt's own reader is the reference for what each EXIF orientation means; whole size and
    // scaled into a box must both agree with it.
    QFETCH(int, orientation);
    testutils::Sandbox sandbox;
    const QString path = sandbox.write("TURNED.JPG",
                                       withExifOrientation(encode(quadrants(64, 32), "jpeg", 95),
                                                           quint16(orientation)));
    QImageReader reader(path);
    // Qt's reader leaves the orientation aside unless it is told to apply it.
    reader.setAutoTransform(true);
    const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());

    for (const QSize &box : {QSize(), QSize(16, 16)}) {
        CKitBitmap bitmap;
        QCOMPARE(bitmap.Load(path, 24, KitOrderRgb, nullptr, box), int(KitSuccess));
        const QImage &got = bitmap.GetHandle()->image;
        // With a box the reference is scaled to the size the kit gave, so that pass tests where
        // the colours lie. The pass without a box also tests the size, which for orientations 5 to
        // 8 is 32x64.
        const QImage reference = box.isValid() ? expected.scaled(got.size()) : expected;
        QCOMPARE(got.size(), reference.size());
        // The centres of the four quadrants, as fractions so that they suit turned and reduced
        // sizes: in 64x32 the first is (16, 8), in 32x64 it is (8, 16). They are far from the
        // edges, where colours mix.
        for (const QPointF &at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75),
                                  QPointF(0.75, 0.75)}) {
            const int x = int(at.x() * got.width()), y = int(at.y() * got.height());
            QVERIFY2(near(got.pixel(x, y), reference.pixel(x, y), 40),
                     qPrintable(QString("at %1,%2 in a %3 box").arg(x).arg(y).arg(box.width())));
        }
    }
}

void TestKitBitmap::savesThreeComponentJpeg_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QRgb>("expected"); // colour of pixel (2, 2) after the round trip

    // A grey source has one component, so writing it out in its own form would fail the test for
    // three.
    QImage grey(32, 32, QImage::Format_Grayscale8);
    grey.fill(128);
    QTest::newRow("grey JPEG") << encode(grey, "jpeg", 100) << qRgb(128, 128, 128);

    QImage palette(32, 32, QImage::Format_Indexed8);
    // The colour lies in the table and the pixels hold index 0. A save that took indexes for grey
    // values would give black instead of green.
    palette.setColorTable({qRgb(0, 160, 0), qRgb(255, 255, 255)});
    palette.fill(0);
    QTest::newRow("palette BMP") << encode(palette, "bmp") << qRgb(0, 160, 0);

    QImage mono(32, 32, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    QTest::newRow("1-bit BMP") << encode(mono, "bmp") << qRgb(0, 0, 0);

    QImage clear(32, 32, QImage::Format_ARGB32);
    // A fully transparent pixel has zero in its colour channels too, so dropping the alpha would
    // give black; it has to be laid over white.
    clear.fill(Qt::transparent);
    QTest::newRow("transparent PNG lands on white") << encode(clear, "png") << qRgb(255, 255, 255);
}

void TestKitBitmap::savesThreeComponentJpeg()
{
    QFETCH(QByteArray, source);
    QFETCH(QRgb, expected);
    testutils::Sandbox sandbox;
    const QString in = sandbox.write("SOURCE", source);
    const QString out = sandbox.filePath("DCSD0000.JPG");

    for (const int depth : {0, 24}) { // kept as it is, or made opaque by the load
        CKitBitmap bitmap;
        QCOMPARE(bitmap.Load(in, depth, KitOrderRgb), int(KitSuccess));
        // The second pass writes to the same name, so a save must also replace an existing file.
        QCOMPARE(bitmap.Save(out, KitFileJpeg, 24, 4), int(KitSuccess));
        QCOMPARE(jpegComponents(sandbox.read("DCSD0000.JPG")), 3);
        QVERIFY2(near(pixelOfFile(out, 2, 2), expected, 6),
                 qPrintable(QString::number(pixelOfFile(out, 2, 2), 16)));
    }
}

void TestKitBitmap::saveFailuresKeepTheOldFile()
{
    testutils::Sandbox sandbox;
    const QString target = sandbox.write("DCSD0000.JPG", "old content");
    CKitBitmap empty;
    // Only a result below 1 is asked for here, not a particular code. The file on disk must not
    // have been opened for writing by then.
    QVERIFY(empty.Save(target, KitFileJpeg, 24, 4) < 1);
    QCOMPARE(sandbox.read("DCSD0000.JPG"), QByteArray("old content"));

    CKitBitmap bitmap;
    QCOMPARE(bitmap.Create(KitMemoryConventional, 8, 8, 24, KitOrderRgb, nullptr, KitTopLeft,
                           nullptr, 0),
             int(KitSuccess));
    QCOMPARE(bitmap.Save(sandbox.filePath("missing/DCSD0000.JPG"), KitFileJpeg, 24, 4),
             int(KitErrFileWrite));
    // A JPEG of 8 bits is refused as a wrong argument, with a target that could have been written,
    // and the old content has to survive that as well.
    QCOMPARE(bitmap.Save(target, KitFileJpeg, 8, 4), int(KitErrInvalidParameter));
    QCOMPARE(sandbox.read("DCSD0000.JPG"), QByteArray("old content"));

    // A thumbnail-sized picture on a disk that fills up while it is written.
    int saved = KitSuccess;
    {
        // The limit lasts for this block. An 8x8 JPEG passes 200 bytes with its tables alone, so
        // the write fails part way. The result is kept outside and compared once the limit is
        // gone, so that reporting and reading back are not hampered by it.
        FileSizeLimit full(200);
        saved = bitmap.Save(target, KitFileJpeg, 24, 4);
    }
    QCOMPARE(saved, int(KitErrFileWrite));
    QCOMPARE(sandbox.read("DCSD0000.JPG"), QByteArray("old content"));
}

void TestKitBitmap::qualityFactorOrdersFileSizes()
{
    // A larger factor means a lower or equal quality. Neighbours may share a value, as factors
    // from 1 to 300 have fewer quality steps to fall on.
    for (int factor = 2; factor <= 300; ++factor)
        QVERIFY2(KitJpegQuality(factor) <= KitJpegQuality(factor - 1), qPrintable(QString::number(factor)));

    testutils::Sandbox sandbox;
    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(sandbox.write("P.JPG", encode(photoLike(320, 240), "jpeg", 100)), 24,
                         KitOrderRgb),
             int(KitSuccess));
    qint64 previous = 0;
    // From the coarsest grade to the finest, so each file must be larger than the one before.
    // Starting from 0 also demands that the first is not empty.
    for (const int grade : {100, 20, 4}) {
        const QString out = sandbox.filePath(QString("G%1.JPG").arg(grade));
        QCOMPARE(bitmap.Save(out, KitFileJpeg, 24, grade), int(KitSuccess));
        const qint64 size = QFileInfo(out).size();
        QVERIFY2(size > previous, qPrintable(QString("grade %1: %2 bytes").arg(grade).arg(size)));
        previous = size;
    }
}

// ---------------------------------------------------------------------------------------

void TestKitBitmap::bestGradeKeepsFullColour_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<int>("sampling");
    // 0x11 is one sample each way for the first component, the same as for colour; 0x22 gives it
    // two each way to one of colour.
    QTest::newRow("best (4)") << 4 << 0x11;
    QTest::newRow("high (20)") << 20 << 0x22;
    QTest::newRow("standard (100)") << 100 << 0x22;
}

void TestKitBitmap::bestGradeKeepsFullColour()
{
    // The best grade keeps every pixel's colour (about 700 KB a photograph); the others halve
    // the colour resolution, as every player decodes.
    QFETCH(int, grade);
    QFETCH(int, sampling);
    testutils::Sandbox sandbox;
    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(sandbox.write("P.JPG", encode(photoLike(64, 48), "jpeg", 100)), 24, KitOrderRgb),
             int(KitSuccess));
    const QString out = sandbox.filePath("DCSD0000.JPG");
    QCOMPARE(bitmap.Save(out, KitFileJpeg, 24, grade), int(KitSuccess));
    // The sampling is read from the file's header, because in the decoded pixels of a noisy
    // picture it would be hard to tell from ordinary JPEG loss.
    QCOMPARE(lumaSampling(sandbox.read("DCSD0000.JPG")), sampling);
    QCOMPARE(jpegComponents(sandbox.read("DCSD0000.JPG")), 3);
}

void TestKitBitmap::letterboxesOnACanvas()
{
    // An 800x600 picture in a WXGA cell: fitted to 1067x800, placed at x = 106 on a
    // 1280x800 canvas of the background colour.
    testutils::Sandbox sandbox;
    const QRgb green = qRgb(0, 200, 0);
    QImage source(800, 600, QImage::Format_RGB32);
    source.fill(green);
    const QString in = sandbox.write("IN.BMP", encode(source, "bmp"));
    const QSize box = g_sizeOutput[1];
    const QRgb background = g_crBgColors[4];

    CKitBitmap picture, canvas;
    // The picture is smaller than the box, so the load leaves it at 800x600 and the enlargement is
    // done by Resize further down.
    QCOMPARE(picture.Load(in, 24, KitOrderRgb, nullptr, box), int(KitSuccess));
    const QSize fit = CScenarioUtil::FitSize(QSize(picture.Width(), picture.Height()), box);
    // 800 x 800 / 600 is 1066.7, rounded to 1067.
    QCOMPARE(fit, QSize(1067, 800));
    QCOMPARE(picture.Resize(fit.width(), fit.height()), int(KitSuccess));
    QCOMPARE(canvas.Create(KitMemoryConventional, box.width(), box.height(), 24, KitOrderRgb,
                           nullptr, KitTopLeft, nullptr, 0),
             int(KitSuccess));
    QCOMPARE(canvas.Fill(background), int(KitSuccess));
    QPainter *dc = canvas.CreateDC();
    QVERIFY(dc);
    // (1280 - 1067) / 2 is 106 in whole numbers, so the picture covers columns 106 to 1172 and the
    // right border is one column wider than the left.
    const QRect dest((box.width() - fit.width()) / 2, (box.height() - fit.height()) / 2,
                     fit.width(), fit.height());
    QCOMPARE(dest.topLeft(), QPoint(106, 0));
    QCOMPARE(picture.Paint(dc, nullptr, nullptr, &dest, &dest, KitSrcCopy), int(KitSuccess));
    // The context is given back before the canvas is read, so that all drawing has reached the
    // image.
    QCOMPARE(canvas.DeleteDC(dc), int(KitSuccess));

    const QImage &out = canvas.GetHandle()->image;
    QCOMPARE(out.pixel(105, 400), background);
    QCOMPARE(out.pixel(106, 400), green);
    QCOMPARE(out.pixel(1172, 400), green);
    QCOMPARE(out.pixel(1173, 400), background);
}

void TestKitBitmap::cropsTheCentreOfAThumbnail()
{
    // A WXGA thumbnail: 160x100 picture centred on a 160x120 canvas. The list crops the
    // border away again.
    CKitBitmap thumb;
    QCOMPARE(thumb.Create(KitMemoryConventional, 160, 120, 24, KitOrderRgb, nullptr, KitTopLeft,
                          nullptr, 0),
             int(KitSuccess));
    QCOMPARE(thumb.Fill(qRgb(255, 0, 0)), int(KitSuccess));
    QPainter *dc = thumb.CreateDC();
    // Blue covers rows 10 to 109 and red is left above and below. A crop off by one row would
    // bring red into a corner, which is why the first and last pixels are tested.
    dc->fillRect(QRect(0, 10, 160, 100), Qt::blue);
    thumb.DeleteDC(dc);

    const QSize inner = g_sizeThumbImage[1];
    QCOMPARE(KitCrop(thumb.GetHandle(), (160 - inner.width()) / 2, (120 - inner.height()) / 2,
                     inner.width(), inner.height()),
             int(KitSuccess));
    QCOMPARE(QSize(thumb.Width(), thumb.Height()), inner);
    QCOMPARE(thumb.GetHandle()->image.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(thumb.GetHandle()->image.pixel(159, 99), qRgb(0, 0, 255));

    // A picture smaller than the rectangle keeps what overlaps; no overlap is an error.
    QCOMPARE(KitCrop(thumb.GetHandle(), -10, -10, 100, 50), int(KitSuccess));
    // The rectangle runs from -10 to 90 across and from -10 to 40 down. What lies inside the
    // 160x100 picture is 90x40, starting at its corner.
    QCOMPARE(QSize(thumb.Width(), thumb.Height()), QSize(90, 40));
    // By now the picture is 90 wide, so a rectangle starting at 200 has nothing in common with it.
    QCOMPARE(KitCrop(thumb.GetHandle(), 200, 0, 10, 10), int(KitErrInvalidParameter));
    CKitBitmap empty;
    QCOMPARE(KitCrop(empty.GetHandle(), 0, 0, 1, 1), int(KitErrNoBitmap));
}

void TestKitBitmap::paintHonoursClipRectangles()
{
    CKitBitmap picture;
    QCOMPARE(picture.Create(KitMemoryConventional, 20, 10, 24, KitOrderRgb, nullptr, KitTopLeft,
                            nullptr, 0),
             int(KitSuccess));
    QPainter *p = picture.CreateDC();
    p->fillRect(0, 0, 10, 10, Qt::red);
    p->fillRect(10, 0, 10, 10, Qt::blue);
    picture.DeleteDC(p);

    QImage screen(40, 20, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter dc(&screen);
    // The 20x10 picture is stretched to twice its size.
    const QRect dest(0, 0, 40, 20);
    const QRect sourceClip(10, 0, 10, 10); // only the blue half...
    const QRect destClip(0, 0, 30, 20);    // ...and nothing right of x = 30
    // The source clip's columns 10 to 19 land on 20 to 39, and the destination clip cuts that to
    // 20 to 29. Both clips only hide parts: the scale still comes from the whole picture and
    // `dest`.
    QCOMPARE(picture.Paint(&dc, nullptr, &sourceClip, &dest, &destClip, KitSrcCopy),
             int(KitSuccess));
    dc.end();
    QCOMPARE(screen.pixel(5, 10), qRgb(255, 255, 255)); // red half not painted
    QCOMPARE(screen.pixel(25, 10), qRgb(0, 0, 255));    // blue half, scaled x2
    QCOMPARE(screen.pixel(35, 10), qRgb(255, 255, 255)); // outside the clip

    // A source rectangle reaching past the picture keeps its scale; only the picture's
    // part is drawn, where it falls.
    screen.fill(Qt::white);
    dc.begin(&screen);
    // Forty source columns on forty screen columns keep the width, while the height doubles. The
    // picture starts 20 columns in, so red falls on 20 to 29 and blue on 30 to 39. Cutting the
    // rectangle to the picture first would have stretched it over all forty.
    const QRect overhanging(-20, 0, 40, 10);
    QCOMPARE(picture.Paint(&dc, &overhanging, nullptr, &dest, nullptr, KitSrcCopy),
             int(KitSuccess));
    dc.end();
    QCOMPARE(screen.pixel(10, 10), qRgb(255, 255, 255));
    QCOMPARE(screen.pixel(24, 10), qRgb(255, 0, 0));
    QCOMPARE(screen.pixel(35, 10), qRgb(0, 0, 255));

    // A painter that was never begun has nothing to draw on, and that is reported as a wrong
    // argument.
    QPainter inactive;
    QCOMPARE(picture.Paint(&inactive, nullptr, nullptr, &dest, nullptr, KitSrcCopy),
             int(KitErrInvalidParameter));
}

void TestKitBitmap::openContextBlocksReplacingThePicture()
{
    QVX_CORPUS_OR_SKIP(path, "bmp/bmpsuite/g/rgb24.bmp");
    CKitBitmap bitmap;
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), int(KitSuccess));
    QPainter *dc = bitmap.CreateDC();
    QVERIFY(dc);
    // A bitmap has one context at a time; a second request gives null and leaves the first usable.
    QVERIFY(!bitmap.CreateDC());
    // While a context is open its painter points into the image, so whatever would replace that
    // image has to be turned down: loading, resizing and cropping alike.
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), int(KitErrBitmapInUse));
    QCOMPARE(bitmap.Resize(10, 10), int(KitErrBitmapInUse));
    QCOMPARE(KitCrop(bitmap.GetHandle(), 0, 0, 5, 5), int(KitErrBitmapInUse));
    dc->fillRect(0, 0, 4, 4, Qt::red); // still draws into a live picture
    QCOMPARE(bitmap.GetHandle()->image.pixel(1, 1), qRgb(255, 0, 0));

    // Freeing with the context open releases it; the stale pointer is then refused.
    QCOMPARE(bitmap.Free(), int(KitSuccess));
    QVERIFY(!bitmap.IsAllocated());
    QCOMPARE(bitmap.DeleteDC(dc), int(KitErrInvalidParameter));
    // Once freed, the bitmap is no longer in use and can be loaded again.
    QCOMPARE(bitmap.Load(path, 24, KitOrderRgb), int(KitSuccess));
}

void TestKitBitmap::createsFromBottomUpBgrRows()
{
    // 3x2 picture, 24 bits, rows padded to 12 bytes, bottom row first, blue-green-red bytes:
    // the layout of a captured screen frame.
    const uchar rows[] = {
        0, 0, 255,  0, 255, 0,  255, 0, 0,  0, 0, 0,             // bottom: red green blue
        255, 255, 255,  0, 0, 0,  128, 128, 128,  0, 0, 0,       // top: white black grey
    };
    CKitBitmap bitmap;
    // A row is 9 bytes of pixels padded to 12, so two rows need 24. One byte less must be refused,
    // or the last row would be read past the end of the buffer.
    QCOMPARE(bitmap.Create(KitMemoryConventional, 3, 2, 24, KitOrderBgr, nullptr, KitBottomLeft,
                           rows, sizeof(rows) - 1),
             int(KitErrInvalidParameter));
    QCOMPARE(bitmap.Create(KitMemoryConventional, 3, 2, 24, KitOrderBgr, nullptr, KitBottomLeft,
                           rows, sizeof(rows)),
             int(KitSuccess));
    const QImage &image = bitmap.GetHandle()->image;
    // The first row of the image comes from the second row in memory. Below it, the bytes 0, 0,
    // 255 in blue-green-red order are red; with the order mixed up, red and blue would trade
    // places at the two ends.
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(2, 0), qRgb(128, 128, 128));
    QCOMPARE(image.pixel(0, 1), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(2, 1), qRgb(0, 0, 255));
}

QVX_TEST_MAIN(TestKitBitmap)
#include "tst_kitbitmap.moc"
