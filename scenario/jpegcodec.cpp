/*
 * Reads, decodes and encodes JPEG pictures in memory through TurboJPEG. ReadHeader comes first,
 * since its size and colour kind decide the scale and pixel format Decode uses for the same bytes.
 * The codec handles belong to the calling thread, so calls on different threads share no codec
 * state.
 */
#include "jpegcodec.h"

#include <turbojpeg.h>

#include <climits>

namespace {

// A decoder and an encoder per thread, made once: thumbnails are decoded on the pool, and a
// handle costs an allocation of its own on every picture otherwise.
class Handles
{
public:
    ~Handles()
    {
        if (m_decoder)
            tjDestroy(m_decoder);
        if (m_encoder)
            tjDestroy(m_encoder);
    }
    // A failed init leaves the handle null, so the next call tries again; callers have to check
    // for null.
    tjhandle decoder() { return m_decoder ? m_decoder : (m_decoder = tjInitDecompress()); }
    tjhandle encoder() { return m_encoder ? m_encoder : (m_encoder = tjInitCompress()); }

private:
    tjhandle m_decoder = nullptr;
    tjhandle m_encoder = nullptr;
};

Handles &handles()
{
    thread_local Handles perThread;
    return perThread;
}

bool fitsDecoder(const QByteArray &bytes)
{
    // unsigned long has only 32 bits on some platforms, and the size is cast to it for the
    // decoder.
    return !bytes.isEmpty() && quint64(bytes.size()) <= ULONG_MAX;
}

} // namespace

bool CJpegCodec::ReadHeader(const QByteArray &bytes, Header *header)
{
    tjhandle decoder = handles().decoder();
    if (!decoder || !fitsDecoder(bytes))
        return false;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char *>(bytes.constData()),
                            static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace)
        != 0)
        return false;
    // The header is written only after success; on failure the caller's values stay as they were.
    header->width = width;
    header->height = height;
    header->color = colorspace == TJCS_GRAY                              ? ColorGray
                    : colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? ColorCmyk
                                                                         : ColorRgb;
    return true;
}

QSize CJpegCodec::ScaledSize(const Header &header, const QSize &atLeast)
{
    const QSize whole(header.width, header.height);
    // If either side asks for the stored size or more, no reduction can satisfy it.
    if (atLeast.isEmpty() || atLeast.width() >= whole.width() || atLeast.height() >= whole.height())
        return whole;
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    QSize best = whole;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num >= f.denom)
            continue; // never larger than stored
        const QSize scaled(TJSCALED(whole.width(), f), TJSCALED(whole.height(), f));
        // Picks the smallest scale that still covers both sides. For 4000 x 3000 and at least 500
        // x 300, 1/8 gives 500 x 375 and fits. Comparing widths is enough, as each factor applies
        // to both sides.
        if (scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height()
            && scaled.width() < best.width())
            best = scaled;
    }
    return best;
}

QImage CJpegCodec::Decode(const QByteArray &bytes, const Header &header, const QSize &atLeast,
                          bool gray, bool *outOfMemory)
{
    // Cleared first, so that true means only that the image could not be allocated; other failures
    // return a null image with false.
    if (outOfMemory)
        *outOfMemory = false;
    tjhandle decoder = handles().decoder();
    if (!decoder || !fitsDecoder(bytes) || header.width <= 0 || header.height <= 0)
        return QImage();
    const QSize size = ScaledSize(header, atLeast);
    // Gray output needs a gray original as well; a colour picture is decoded to RGB32 even when
    // gray is asked for.
    const bool asGray = gray && header.color == ColorGray;
    QImage image(size, asGray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) {
        if (outOfMemory)
            *outOfMemory = true;
        return image;
    }
    // QImage's RGB32 is 0xffRRGGBB in native order, which on a little-endian machine is the
    // bytes B, G, R, X; the decoder sets X to 0xff.
    const int format = asGray ? TJPF_GRAY
                              : (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB);
    const int result = tjDecompress2(decoder, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                     static_cast<unsigned long>(bytes.size()), image.bits(),
                                     size.width(), int(image.bytesPerLine()), size.height(), format, 0);
    // A warning, for example about data that ends early, still leaves a picture in the image, so
    // only harder errors discard it.
    if (result != 0 && tjGetErrorCode(decoder) != TJERR_WARNING)
        return QImage();
    return image;
}

QByteArray CJpegCodec::Encode(const QImage &rgb32, int quality, bool fullColor)
{
    tjhandle encoder = handles().encoder();
    // The encoder is told a fixed four-byte pixel layout, so any other image format is refused
    // here.
    if (!encoder || rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return QByteArray();
    // A null buffer makes TurboJPEG allocate the output itself. It is copied into the byte array
    // and then released with tjFree, also after a failed run.
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    const int result = tjCompress2(encoder, rgb32.constBits(), rgb32.width(), int(rgb32.bytesPerLine()),
                                   rgb32.height(), format, &out, &outSize,
                                   fullColor ? TJSAMP_444 : TJSAMP_420, quality, 0);
    QByteArray bytes;
    if (result == 0 && out && outSize > 0 && outSize <= quint64(INT_MAX))
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize));
    tjFree(out);
    return bytes;
}
