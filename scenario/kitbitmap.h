#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

class QPainter;

// Results of the imaging calls. 1 is success; every other value is a failure, so callers
// test "result == KitSuccess" (or "> 0" after a load, "< 1" after a save).
enum KitResult : int {
    KitSuccess = 1,
    KitErrFailure = -1,          // the decoder or encoder failed for a reason it did not say
    KitErrNoMemory = -2,         // the picture would exceed the allocation limit
    KitErrInvalidParameter = -3, // a size, depth, format, rectangle or context that cannot be
    KitErrNoBitmap = -4,         // the call needs picture data and the picture has none
    KitErrBitmapInUse = -5,      // a drawing context is still open on the picture
    KitErrFileNotFound = -6,
    KitErrFileRead = -7,         // the file exists but cannot be opened or read
    KitErrFileFormat = -8,       // not a picture format that can be read
    KitErrFileDamaged = -9,      // truncated, or its data contradicts its own header
    KitErrFileWrite = -10,       // the file could not be written completely
};

enum KitColorOrder : int { KitOrderRgb = 0, KitOrderBgr = 1 };
enum KitMemoryKind : int { KitMemoryConventional = 1 };
enum KitViewPerspective : int { KitTopLeft = 0, KitBottomLeft = 1 };
enum KitFileFormat : int { KitFileJpeg = 10 };
enum KitRasterOp : int { KitSrcCopy = 0 };

// Pictures above this size are refused instead of decoded or allocated: a 48-megapixel
// photograph still fits, a forged header asking for gigabytes does not.
inline constexpr int kKitAllocationLimitMb = 256;

// What a load learns about the file itself: the format, the size as the picture is shown
// (top-down BMPs counted positive, EXIF rotation applied) and the file's own colour depth.
struct CKitFileInfo
{
    QByteArray format;  // "bmp", "jpeg", ...
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    qint64 sizeDisk = 0;
};

// The picture behind a CKitBitmap. Code that works on pixels directly (the crop below, the
// capture's frame conversion) receives it through CKitBitmap::GetHandle.
struct KitBitmapHandle
{
    bool allocated = false;
    int width = 1;
    int height = 1;
    int bitsPerPixel = 1;
    KitColorOrder order = KitOrderRgb;
    QImage image;
    QPainter *dc = nullptr; // the one open drawing context, owned by the picture
};

// One picture held by the imaging layer, with one call per imaging operation. Decoding is
// defensive: a file whose data is cut short or contradicts its header is refused rather than
// shown grey or garbled, and nothing larger than the allocation limit is ever allocated.
class CKitBitmap
{
public:
    CKitBitmap();
    ~CKitBitmap();
    CKitBitmap(const CKitBitmap &) = delete;
    CKitBitmap &operator=(const CKitBitmap &) = delete;

    int Width() const { return m_handle.width; }
    int Height() const { return m_handle.height; }
    int BitsPerPixel() const { return m_handle.bitsPerPixel; }
    bool IsAllocated() const { return m_handle.allocated; }

    // Sets size and depth without allocating data (1, 4, 8, 16, 24 or 32 bits per pixel).
    int Init(int width, int height, int bitsPerPixel);

    // Allocates a picture of 8 (with a palette of at most 256 colours, else grey), 24 or 32
    // bits per pixel. `data`, when given, holds the rows padded to four bytes, in
    // `perspective` order, each pixel's bytes in `order`; without data the picture is black.
    int Create(KitMemoryKind memory, int width, int height, int bitsPerPixel,
               KitColorOrder order, const QList<QRgb> *palette, KitViewPerspective perspective,
               const uchar *data, qsizetype dataSize);

    // Replaces the picture by the file's. `bitsPerPixel` 0 keeps the file's depth, 24 makes
    // an opaque picture (transparent parts laid over white), 32 keeps transparency. With a
    // valid `fitInto` a picture larger than that box is decoded directly at the size that
    // fits it (CScenarioUtil::FitSize), where the format can decode scaled; `info` receives
    // what the file itself says.
    int Load(const QString &file, int bitsPerPixel, KitColorOrder order,
             CKitFileInfo *info = nullptr, const QSize &fitInto = QSize());

    // Writes the picture as a baseline 3-component JPEG (`bitsPerPixel` 24). `qualityFactor`
    // is on the scale where smaller is better (4, 20, 100); see KitJpegQuality and
    // KitJpegFullColor. The file is
    // replaced only once the new one is complete.
    int Save(const QString &file, KitFileFormat format, int bitsPerPixel, int qualityFactor);

    // Resamples (smoothly, not by repeating pixels) to exactly that size.
    int Resize(int width, int height);
    int Fill(QRgb color);

    // A painter that draws into the picture, owned by the picture; one at a time. Calls that
    // replace the picture data fail with KitErrBitmapInUse until it is released.
    QPainter *CreateDC();
    int DeleteDC(QPainter *dc);

    // Paints the part `source` (whole picture when null) restricted to `sourceClip` into
    // `dest` (scaled), drawing only inside `destClip`. Transparent parts let the destination
    // show through.
    int Paint(QPainter *dc, const QRect *source, const QRect *sourceClip, const QRect *dest,
              const QRect *destClip, KitRasterOp rop) const;

    // Releases the picture data (and an open painter); the object is ready for a new load.
    int Free();

    KitBitmapHandle *GetHandle() { return &m_handle; }

private:
    bool InUse() const { return m_handle.dc != nullptr; }

    KitBitmapHandle m_handle;
};

// Cuts the rectangle out of the picture; the part of it that lies outside is dropped.
int KitCrop(KitBitmapHandle *handle, int left, int top, int width, int height);

// Format, shown size and depth of a picture file without decoding its pixels. Refuses the
// same damaged files a load refuses.
int KitFileInfo(const QString &file, CKitFileInfo *info);

// libjpeg quality (1..100) used for a quality factor on the smaller-is-better scale.
int KitJpegQuality(int qualityFactor);
// Whether a quality factor keeps the colour at full resolution (the best grade) rather than
// halving it both ways.
bool KitJpegFullColor(int qualityFactor);
