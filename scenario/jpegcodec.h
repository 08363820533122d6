#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// JPEG through libjpeg-turbo's own interface: decoding straight into the pixels the program
// works on, at the smallest of the decoder's scales that still covers the size asked for, and
// encoding with full colour resolution where the best quality is asked. Checks of the file's
// soundness are the caller's (CKitBitmap); this only codes.
class CJpegCodec
{
public:
    enum ColorKind { ColorUnknown, ColorRgb, ColorGray, ColorCmyk };

    struct Header
    {
        int width = 0;  // as stored, before any EXIF turn
        int height = 0;
        ColorKind color = ColorUnknown;
    };

    // False when the data does not start with a readable JPEG header.
    static bool ReadHeader(const QByteArray &bytes, Header *header);

    // The size a decode that must cover `atLeast` (stored orientation) produces; the whole
    // size when `atLeast` is empty or larger than the picture.
    static QSize ScaledSize(const Header &header, const QSize &atLeast);

    // Decodes at ScaledSize into Format_RGB32, or Format_Grayscale8 when `gray` is set (only
    // for a grey file). Null on a fatal decoder error or when the pixels cannot be allocated
    // (`*outOfMemory` then set). Warnings (stray bytes between segments and the like, common
    // in camera files) do not fail the decode.
    static QImage Decode(const QByteArray &bytes, const Header &header, const QSize &atLeast,
                         bool gray, bool *outOfMemory = nullptr);

    // A baseline JFIF of an opaque RGB32 picture at libjpeg `quality` (1..100), its colour at
    // full resolution when `fullColor` is set and halved both ways (4:2:0) otherwise. Empty on
    // failure.
    static QByteArray Encode(const QImage &rgb32, int quality, bool fullColor);
};
