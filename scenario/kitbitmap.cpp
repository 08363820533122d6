#include "kitbitmap.h"

#include "jpegcodec.h"
#include "scenarioutil.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 kLimitBytes = qint64(kKitAllocationLimitMb) * 1024 * 1024;

// Sizes come from file headers that may claim anything: every product is checked for
// overflow, and one that overflows is as much past the limit as one that does not.
bool exceedsLimit(qint64 width, qint64 height, int bytesPerPixel = 4, qint64 alsoNeeded = 0)
{
    qint64 pixels = 0, bytes = 0, total = 0;
    if (width < 0 || height < 0 || alsoNeeded < 0 || qMulOverflow(width, height, &pixels)
        || qMulOverflow(pixels, qint64(bytesPerPixel), &bytes)
        || qAddOverflow(bytes, alsoNeeded, &total))
        return true;
    return total > kLimitBytes;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

// ---------------------------------------------------------------------------------------
// BMP: Qt decodes a file whose pixel data is cut short or runs past the picture without an
// error, filling the gap with whatever the buffer held. Walk the data against the header.

struct BmpHeader
{
    qint64 width = 0;
    qint64 height = 0; // negative for top-down storage
    int bitCount = 0;
    quint32 compression = 0;
    quint32 dataOffset = 0;
    quint32 colorsUsed = 0;
};

enum BmpCompression : quint32 { BmpRgb = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitfields = 3,
                                BmpAlphaBitfields = 6 };

bool readBmpHeader(const QByteArray &b, BmpHeader *h)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    h->dataOffset = le32(b, 10);
    const quint32 infoSize = le32(b, 14);
    if (infoSize == 12) { // the old core header: 16-bit sizes, no compression
        h->width = le16(b, 18);
        h->height = qint16(le16(b, 20));
        h->bitCount = le16(b, 24);
        return true;
    }
    if (infoSize < 40 || b.size() < 14 + 40)
        return false;
    h->width = qint32(le32(b, 18));
    h->height = qint32(le32(b, 22));
    h->bitCount = le16(b, 28);
    h->compression = le32(b, 30);
    h->colorsUsed = le32(b, 46);
    return true;
}

qsizetype paletteSize(const BmpHeader &h)
{
    if (h.bitCount > 8)
        return 0;
    const qsizetype full = qsizetype(1) << h.bitCount;
    return h.colorsUsed == 0 ? full : h.colorsUsed;
}

// Compressed rows: every run must stay inside its row and every row inside the picture, and
// the data must reach the last row; an index past the palette is a damaged file too.
bool rleIsSound(const QByteArray &b, const BmpHeader &h)
{
    const bool four = h.compression == BmpRle4;
    const qsizetype colors = paletteSize(h);
    const qint64 width = h.width, height = h.height;
    qint64 x = 0, y = 0;
    qsizetype p = h.dataOffset;
    const auto indexOk = [&](uchar v) {
        return four ? (v >> 4) < colors && (v & 15) < colors : v < colors;
    };
    while (p + 1 < b.size()) {
        const uchar count = uchar(b[p]), value = uchar(b[p + 1]);
        p += 2;
        if (count > 0) {
            if (y >= height || x + count > width || !indexOk(value))
                return false;
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (p + 1 >= b.size())
                return false;
            x += uchar(b[p]);
            y += uchar(b[p + 1]);
            p += 2;
        } else {
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            if (y >= height || x + value > width || p + bytes > b.size())
                return false;
            for (qsizetype i = 0; i < bytes; ++i) {
                uchar v = uchar(b[p + i]);
                if (four && i == bytes - 1 && (value & 1))
                    v &= 0xF0; // the unused low nibble of an odd count
                if (!indexOk(v))
                    return false;
            }
            x += value;
            p += bytes + (bytes & 1);
        }
    }
    // No end-of-picture mark: acceptable only when the rows are all there.
    return y >= height - 1;
}

bool uncompressedIsSound(const QByteArray &b, const BmpHeader &h)
{
    const qint64 rows = std::abs(h.height);
    qint64 bits = 0, data = 0, end = 0;
    if (qMulOverflow(h.width, qint64(h.bitCount), &bits))
        return false;
    const qint64 stride = (bits / 32 + (bits % 32 != 0)) * 4;
    if (qMulOverflow(stride, rows, &data) || qAddOverflow(qint64(h.dataOffset), data, &end)
        || end > b.size())
        return false; // cut short
    const qsizetype colors = paletteSize(h);
    if (h.bitCount > 8 || colors == (qsizetype(1) << h.bitCount))
        return true;
    // A short palette: every index of every row must name one of its colours.
    const int perByte = 8 / h.bitCount;
    const uchar mask = uchar((1 << h.bitCount) - 1);
    for (qint64 r = 0; r < rows; ++r) {
        const char *row = b.constData() + h.dataOffset + r * stride;
        for (qint64 x = 0; x < h.width; ++x) {
            const int shift = 8 - h.bitCount * int(x % perByte + 1);
            if (((uchar(row[x / perByte]) >> shift) & mask) >= colors)
                return false;
        }
    }
    return true;
}

// KitSuccess, KitErrNoMemory for a size past the limit, KitErrFileDamaged otherwise.
int checkBmp(const QByteArray &b, BmpHeader *h)
{
    if (!readBmpHeader(b, h) || h->width <= 0 || h->height == 0)
        return KitErrFileDamaged;
    if (exceedsLimit(h->width, std::abs(h->height)))
        return KitErrNoMemory;
    if (h->dataOffset >= quint32(b.size()))
        return KitErrFileDamaged;
    if (h->bitCount <= 8 && h->colorsUsed > (quint32(1) << h->bitCount))
        return KitErrFileDamaged; // more colours than the indices can name
    switch (h->compression) {
    case BmpRle8:
    case BmpRle4:
        // Compressed rows have no top-down form.
        if (h->height < 0 || h->bitCount != (h->compression == BmpRle8 ? 8 : 4))
            return KitErrFileDamaged;
        return rleIsSound(b, *h) ? KitSuccess : KitErrFileDamaged;
    case BmpRgb:
    case BmpBitfields:
    case BmpAlphaBitfields:
        if (h->bitCount != 1 && h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 16
            && h->bitCount != 24 && h->bitCount != 32)
            return KitErrFileDamaged;
        return uncompressedIsSound(b, *h) ? KitSuccess : KitErrFileDamaged;
    default:
        return KitErrFileFormat; // embedded JPEG or PNG data: not read here
    }
}

// ---------------------------------------------------------------------------------------
// JPEG: a file cut short decodes "successfully" with the missing part grey. Walk the
// markers and the entropy-coded data to the end-of-image marker, noting what the frame
// header asks of the decoder on the way.

struct JpegLayout
{
    bool reachesEnd = false;
    bool soundFrame = true;
    // A progressive file, or one whose first scan leaves out components, is decoded into
    // coefficient buffers that hold the whole declared picture, however small the output.
    bool multiScan = false;
    qint64 coefficientBytes = 0;
};

bool isFrameMarker(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
           && marker != 0xCC;
}

bool isProgressiveFrame(uchar marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

qint64 divideRoundingUp(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

// Reads a frame header (`segment` starts at its length field) and works out the decoder's
// whole-picture coefficient buffers: per component its blocks of 8x8 values of two bytes,
// the block counts rounded up to the component's sampling factors.
bool readFrame(const uchar *segment, qsizetype length, uchar marker, JpegLayout *layout,
               int *components)
{
    if (length < 8)
        return false;
    const qint64 height = (qint64(segment[3]) << 8) | segment[4];
    const qint64 width = (qint64(segment[5]) << 8) | segment[6];
    *components = segment[7];
    if (*components < 1 || length < 8 + 3 * qsizetype(*components))
        return false;
    int maxH = 1, maxV = 1;
    for (int c = 0; c < *components; ++c) {
        const int h = segment[9 + 3 * c] >> 4, v = segment[9 + 3 * c] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return false;
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    qint64 total = 0;
    for (int c = 0; c < *components; ++c) {
        const int h = segment[9 + 3 * c] >> 4, v = segment[9 + 3 * c] & 15;
        const qint64 across = divideRoundingUp(divideRoundingUp(width * h, maxH * 8), h) * h;
        const qint64 down = divideRoundingUp(divideRoundingUp(height * v, maxV * 8), v) * v;
        total += across * down * 64 * 2; // 16-bit sizes: far from overflowing
    }
    layout->multiScan = isProgressiveFrame(marker);
    layout->coefficientBytes = total;
    return true;
}

JpegLayout scanJpeg(const QByteArray &b)
{
    JpegLayout layout;
    const auto *data = reinterpret_cast<const uchar *>(b.constData());
    const qsizetype n = b.size();
    if (n < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return layout;
    int frameComponents = 0;
    bool firstScan = true;
    qsizetype p = 2;
    while (p < n) {
        if (data[p] != 0xFF) { // stray bytes between segments, as decoders tolerate
            ++p;
            continue;
        }
        while (p < n && data[p] == 0xFF)
            ++p;
        if (p >= n)
            return layout;
        const uchar marker = data[p++];
        if (marker == 0xD9) {
            layout.reachesEnd = true;
            return layout;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00)
            continue;
        if (p + 2 > n)
            return layout;
        const qsizetype length = (qsizetype(data[p]) << 8) | data[p + 1];
        if (length < 2 || p + length > n)
            return layout;
        // The decoder takes the first frame header; a later one is an error there anyway.
        if (isFrameMarker(marker) && frameComponents == 0
            && !readFrame(data + p, length, marker, &layout, &frameComponents))
            layout.soundFrame = false;
        if (marker == 0xDA && firstScan) {
            firstScan = false;
            if (length >= 3 && data[p + 2] < frameComponents)
                layout.multiScan = true;
        }
        p += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a
        // restart.
        while (p + 1 < n) {
            if (data[p] == 0xFF) {
                const uchar next = data[p + 1];
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                    break;
            }
            ++p;
        }
        if (p + 1 >= n)
            return layout;
    }
    return layout;
}

// ---------------------------------------------------------------------------------------

struct OpenedPicture
{
    QByteArray bytes;
    CKitFileInfo info;
    QImageIOHandler::Transformations transformation; // the EXIF turn and mirroring
    bool swapsSides = false; // shown rotated by a quarter turn
    qint64 decoderBytes = 0; // what the decoder holds beside the decoded picture
};

// Reads the file and checks it; on success `picture` holds the bytes and the shown size.
int openPicture(const QString &file, OpenedPicture *picture)
{
    if (file.isEmpty())
        return KitErrInvalidParameter;
    const QFileInfo fi(file);
    if (!fi.exists())
        return KitErrFileNotFound;
    if (!fi.isFile())
        return KitErrFileRead;
    if (fi.size() > kLimitBytes)
        return KitErrNoMemory;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return KitErrFileRead;
    picture->bytes = f.readAll();
    if (picture->bytes.size() != fi.size() || f.error() != QFileDevice::NoError)
        return KitErrFileRead;

    QBuffer buffer(&picture->bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return KitErrFileFormat;
    CKitFileInfo &info = picture->info;
    info.format = reader.format();
    info.sizeDisk = fi.size();

    if (info.format == "bmp") {
        BmpHeader header;
        const int check = checkBmp(picture->bytes, &header);
        if (check != KitSuccess)
            return check;
        info.width = int(header.width);
        info.height = int(std::abs(header.height)); // the reader reports top-down as negative
        info.bitsPerPixel = header.bitCount;
        return KitSuccess;
    }
    if (info.format == "jpeg") {
        const JpegLayout layout = scanJpeg(picture->bytes);
        if (!layout.reachesEnd || !layout.soundFrame)
            return KitErrFileDamaged;
        if (layout.multiScan) {
            // Checked before anything is decoded: these buffers do not shrink with the
            // output size.
            if (layout.coefficientBytes > kLimitBytes)
                return KitErrNoMemory;
            picture->decoderBytes = layout.coefficientBytes;
        }
    }
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return KitErrFileDamaged;
    // The header gives the stored size; an EXIF quarter turn shows it the other way round.
    picture->transformation = reader.transformation();
    picture->swapsSides = picture->transformation & QImageIOHandler::TransformationRotate90;
    if (picture->swapsSides)
        size.transpose();
    info.width = size.width();
    info.height = size.height();
    const QImage::Format f0 = reader.imageFormat();
    info.bitsPerPixel = f0 == QImage::Format_Grayscale8 || f0 == QImage::Format_Indexed8 ? 8
                        : f0 == QImage::Format_Mono || f0 == QImage::Format_MonoLSB ? 1
                        : f0 == QImage::Format_ARGB32 ? 32 : 24;
    return KitSuccess;
}

// The picture as opaque 32-bit pixels (what QPainter and smooth scaling work on fastest),
// transparent parts laid over white: JPEG has no transparency and would keep them black.
QImage opaqueOverWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

int depthOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
        return 16;
    default:
        return image.hasAlphaChannel() ? 32 : 24;
    }
}

// Turns a picture decoded as stored the way its EXIF orientation shows it.
QImage oriented(const QImage &image, QImageIOHandler::Transformations how)
{
    if (how == QImageIOHandler::TransformationNone)
        return image;
    if (how == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage out = image.mirrored(how & QImageIOHandler::TransformationMirror,
                                how & QImageIOHandler::TransformationFlip);
    if (how & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

void adopt(KitBitmapHandle *handle, const QImage &image, int bitsPerPixel)
{
    handle->image = image;
    handle->allocated = true;
    handle->width = image.width();
    handle->height = image.height();
    handle->bitsPerPixel = bitsPerPixel;
}

} // namespace

// ---------------------------------------------------------------------------------------

int KitJpegQuality(int qualityFactor)
{
    // Measured with bench/jpegquality on twelve photographs of the Debian wallpaper
    // packages, each scaled and cropped to 1024x768; sizes are the median file. With the
    // colour halved (4:2:0): 100 -> 86 (about 96 KB), 20 -> 99 (about 330 KB). The best
    // grade, 4 -> 100 with the colour at full resolution (KitJpegFullColor), gives about
    // 680 KB (mean 690 KB, the busiest photograph 1.2 MB). Factors in between are
    // interpolated; past 100 the scale goes on down to 50 (about 45 KB) at 255.
    struct Point { int factor; int quality; };
    static constexpr Point table[] = {{1, 100}, {4, 100}, {20, 99}, {100, 86}, {255, 50}};
    const int f = std::clamp(qualityFactor, table[0].factor, std::end(table)[-1].factor);
    for (size_t i = 1; i < std::size(table); ++i) {
        const Point a = table[i - 1], b = table[i];
        if (f <= b.factor) {
            const double t = double(f - a.factor) / (b.factor - a.factor);
            return int(std::lround(a.quality + t * (b.quality - a.quality)));
        }
    }
    return std::end(table)[-1].quality;
}

bool KitJpegFullColor(int qualityFactor)
{
    return qualityFactor <= 4;
}

int KitFileInfo(const QString &file, CKitFileInfo *info)
{
    OpenedPicture picture;
    const int result = openPicture(file, &picture);
    if (result == KitSuccess && info)
        *info = picture.info;
    return result;
}

int KitCrop(KitBitmapHandle *handle, int left, int top, int width, int height)
{
    if (!handle || width <= 0 || height <= 0)
        return KitErrInvalidParameter;
    if (!handle->allocated)
        return KitErrNoBitmap;
    if (handle->dc)
        return KitErrBitmapInUse;
    const QRect part = QRect(left, top, width, height) & handle->image.rect();
    if (part.isEmpty())
        return KitErrInvalidParameter;
    adopt(handle, handle->image.copy(part), handle->bitsPerPixel);
    return KitSuccess;
}

// ---------------------------------------------------------------------------------------

CKitBitmap::CKitBitmap() = default;

CKitBitmap::~CKitBitmap()
{
    Free();
}

int CKitBitmap::Init(int width, int height, int bitsPerPixel)
{
    static constexpr int depths[] = {1, 4, 8, 16, 24, 32};
    if (width <= 0 || height <= 0 || std::find(std::begin(depths), std::end(depths), bitsPerPixel)
                                         == std::end(depths))
        return KitErrInvalidParameter;
    if (InUse())
        return KitErrBitmapInUse;
    m_handle.image = QImage();
    m_handle.allocated = false;
    m_handle.width = width;
    m_handle.height = height;
    m_handle.bitsPerPixel = bitsPerPixel;
    return KitSuccess;
}

int CKitBitmap::Create(KitMemoryKind memory, int width, int height, int bitsPerPixel,
                       KitColorOrder order, const QList<QRgb> *palette,
                       KitViewPerspective perspective, const uchar *data, qsizetype dataSize)
{
    if (memory != KitMemoryConventional || width <= 0 || height <= 0
        || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        || (palette && (palette->isEmpty() || palette->size() > 256)))
        return KitErrInvalidParameter;
    if (InUse())
        return KitErrBitmapInUse;
    if (exceedsLimit(width, height))
        return KitErrNoMemory;
    const qsizetype stride = ((qsizetype(width) * bitsPerPixel + 31) / 32) * 4;
    if (data && dataSize < stride * height)
        return KitErrInvalidParameter;

    QImage image(width, height,
                 bitsPerPixel == 8 ? QImage::Format_Indexed8
                 : bitsPerPixel == 24 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (image.isNull())
        return KitErrNoMemory;
    if (bitsPerPixel == 8) {
        QList<QRgb> colors;
        if (palette) {
            colors = *palette;
        } else {
            for (int i = 0; i < 256; ++i)
                colors << qRgb(i, i, i);
        }
        image.setColorTable(colors);
    }
    if (!data) {
        image.fill(bitsPerPixel == 24 ? QColor(Qt::black) : QColor(Qt::transparent));
        if (bitsPerPixel == 8)
            image.fill(0);
        adopt(&m_handle, image, bitsPerPixel);
        m_handle.order = order;
        return KitSuccess;
    }
    const int bytes = bitsPerPixel / 8;
    const bool bgr = order == KitOrderBgr;
    for (int y = 0; y < height; ++y) {
        const uchar *row = data + stride * (perspective == KitBottomLeft ? height - 1 - y : y);
        if (bitsPerPixel == 8) {
            for (int x = 0; x < width; ++x) {
                if (row[x] >= image.colorCount())
                    return KitErrInvalidParameter;
            }
            std::memcpy(image.scanLine(y), row, size_t(width));
            continue;
        }
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar *px = row + x * bytes;
            const int r = bgr ? px[2] : px[0], b = bgr ? px[0] : px[2];
            out[x] = qRgba(r, px[1], b, bytes == 4 ? px[3] : 255);
        }
    }
    adopt(&m_handle, image, bitsPerPixel);
    m_handle.order = order;
    return KitSuccess;
}

int CKitBitmap::Load(const QString &file, int bitsPerPixel, KitColorOrder order,
                     CKitFileInfo *info, const QSize &fitInto)
{
    if (bitsPerPixel != 0 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return KitErrInvalidParameter;
    if (InUse())
        return KitErrBitmapInUse;
    OpenedPicture picture;
    int result = openPicture(file, &picture);
    if (result != KitSuccess)
        return result;

    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.info.format);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kKitAllocationLimitMb);
    QSize decoded(picture.info.width, picture.info.height);
    if (fitInto.isValid() && !fitInto.isEmpty()
        && reader.supportsOption(QImageIOHandler::ScaledSize)
        && (decoded.width() > fitInto.width() || decoded.height() > fitInto.height())) {
        const QSize target = CScenarioUtil::FitSize(decoded, fitInto);
        if (!target.isEmpty()) {
            decoded = target;
            // The scaled size is that of the stored picture, before the EXIF turn.
            reader.setScaledSize(picture.swapsSides ? target.transposed() : target);
        }
    }
    // What is decoded counts, with what the decoder holds for it: a huge baseline photograph
    // read scaled into a cell is fine, a progressive one is not.
    if (exceedsLimit(decoded.width(), decoded.height(), 4, picture.decoderBytes))
        return KitErrNoMemory;
    QImage image;
    CJpegCodec::Header jpeg;
    if (picture.info.format == "jpeg" && CJpegCodec::ReadHeader(picture.bytes, &jpeg)
        && jpeg.color != CJpegCodec::ColorCmyk) {
        // Decoded at the decoder's smallest scale that covers the size, then brought to it
        // exactly, as the stored picture; the EXIF turn comes last.
        const QSize stored = picture.swapsSides ? decoded.transposed() : decoded;
        bool outOfMemory = false;
        image = CJpegCodec::Decode(picture.bytes, jpeg, stored, bitsPerPixel == 0, &outOfMemory);
        if (image.isNull())
            return outOfMemory ? KitErrNoMemory : KitErrFileDamaged;
        if (image.size() != stored)
            image = image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = oriented(image, picture.transformation);
    } else {
        image = reader.read();
        if (image.isNull()) {
            return reader.error() == QImageReader::UnsupportedFormatError ? KitErrFileFormat
                                                                           : KitErrFileDamaged;
        }
    }
    if (bitsPerPixel == 24) {
        image = opaqueOverWhite(image);
    } else if (bitsPerPixel == 32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    } else if (!image.hasAlphaChannel() && depthOf(image) > 8) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull())
        return KitErrNoMemory;
    adopt(&m_handle, image, bitsPerPixel != 0 ? bitsPerPixel : depthOf(image));
    m_handle.order = order;
    if (info)
        *info = picture.info;
    return KitSuccess;
}

int CKitBitmap::Save(const QString &file, KitFileFormat format, int bitsPerPixel,
                     int qualityFactor)
{
    if (file.isEmpty() || format != KitFileJpeg || bitsPerPixel != 24)
        return KitErrInvalidParameter;
    if (!m_handle.allocated)
        return KitErrNoBitmap;
    if (InUse())
        return KitErrBitmapInUse;
    // Grey and palette pictures would be written with one component, transparent parts as
    // black: write what the picture looks like on white instead.
    const QImage rgb = opaqueOverWhite(m_handle.image);
    if (rgb.isNull())
        return KitErrNoMemory;
    // Encoded in memory first: the atomic save notices a write that stops part-way (disk
    // full) and keeps the old file.
    const QByteArray bytes = CJpegCodec::Encode(rgb, KitJpegQuality(qualityFactor),
                                                KitJpegFullColor(qualityFactor));
    if (bytes.isEmpty())
        return KitErrFileWrite;
    return CScenarioUtil::SaveFileAtomically(file, bytes) ? KitSuccess : KitErrFileWrite;
}

int CKitBitmap::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return KitErrInvalidParameter;
    if (!m_handle.allocated)
        return KitErrNoBitmap;
    if (InUse())
        return KitErrBitmapInUse;
    if (exceedsLimit(width, height))
        return KitErrNoMemory;
    if (QSize(width, height) == m_handle.image.size())
        return KitSuccess;
    const QImage scaled = m_handle.image.scaled(width, height, Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
    if (scaled.isNull())
        return KitErrNoMemory;
    adopt(&m_handle, scaled, m_handle.bitsPerPixel <= 8 ? depthOf(scaled) : m_handle.bitsPerPixel);
    return KitSuccess;
}

int CKitBitmap::Fill(QRgb color)
{
    if (!m_handle.allocated)
        return KitErrNoBitmap;
    if (InUse())
        return KitErrBitmapInUse;
    QImage &image = m_handle.image;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB || image.format() == QImage::Format_Grayscale8) {
        // A palette cannot be relied on to hold the colour.
        image = image.convertToFormat(QImage::Format_RGB32);
        m_handle.bitsPerPixel = 24;
    }
    image.fill(QColor(qRed(color), qGreen(color), qBlue(color)));
    return KitSuccess;
}

QPainter *CKitBitmap::CreateDC()
{
    if (!m_handle.allocated || InUse())
        return nullptr;
    // Drawing in colour needs true-colour pixels.
    const QImage::Format format = m_handle.image.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono
        || format == QImage::Format_MonoLSB || format == QImage::Format_Grayscale8) {
        m_handle.image = m_handle.image.convertToFormat(QImage::Format_RGB32);
        m_handle.bitsPerPixel = 24;
    }
    auto *painter = new QPainter;
    if (!painter->begin(&m_handle.image)) {
        delete painter;
        return nullptr;
    }
    m_handle.dc = painter;
    return painter;
}

int CKitBitmap::DeleteDC(QPainter *dc)
{
    if (!dc || dc != m_handle.dc)
        return KitErrInvalidParameter;
    m_handle.dc->end();
    delete m_handle.dc;
    m_handle.dc = nullptr;
    return KitSuccess;
}

int CKitBitmap::Paint(QPainter *dc, const QRect *source, const QRect *sourceClip,
                      const QRect *dest, const QRect *destClip, KitRasterOp rop) const
{
    if (!dc || !dc->isActive() || !dest || dest->isEmpty() || rop != KitSrcCopy)
        return KitErrInvalidParameter;
    if (!m_handle.allocated)
        return KitErrNoBitmap;
    const QRect whole = m_handle.image.rect();
    const QRect src = source ? *source : whole;
    if (src.isEmpty())
        return KitErrInvalidParameter;
    QRect part = src & whole;
    if (sourceClip)
        part &= *sourceClip;
    if (part.isEmpty())
        return KitSuccess; // nothing of the picture to show
    // The part lands where it lies in the mapping of the whole source rectangle onto dest.
    const double sx = double(dest->width()) / src.width();
    const double sy = double(dest->height()) / src.height();
    const QRectF target(dest->x() + (part.x() - src.x()) * sx,
                        dest->y() + (part.y() - src.y()) * sy, part.width() * sx,
                        part.height() * sy);
    dc->save();
    if (destClip)
        dc->setClipRect(*destClip, Qt::IntersectClip);
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(target, m_handle.image, QRectF(part));
    dc->restore();
    return KitSuccess;
}

int CKitBitmap::Free()
{
    if (m_handle.dc) {
        m_handle.dc->end();
        delete m_handle.dc;
        m_handle.dc = nullptr;
    }
    m_handle = KitBitmapHandle();
    return KitSuccess;
}
