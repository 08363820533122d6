/*
 * Makes the picture files of a cell: a JPEG of the output size, a small thumbnail and an icon for
 * the list. A source is decoded close to the size needed, scaled to fit, centred on a canvas in
 * the background colour and encoded; a JPEG that already has the right size is copied instead,
 * which avoids a second loss of quality. Free names and file kinds are worked out by static
 * helpers that need no settings. Aspect, background and JPEG grade are fixed at construction and
 * the picture methods are const, so calls share no changing state.
 */
#include "cellimporter.h"

#include "kitbitmap.h"
#include "mediakind.h"
#include "palette.h"
#include "scenarioheader.h"
#include "scenarioutil.h"
#include "sizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

bool isJpegOfSize(const CKitFileInfo &info, const QSize &size)
{
    // Only a JPEG may be taken over byte for byte: anything else under a .JPG or .JPS name
    // would be a file the projector cannot show.
    return info.format == "jpeg" && QSize(info.width, info.height) == size;
}

// An invalid size or a lack of memory gives a null image, on which fill does nothing. letterbox
// passes that null on, and its callers test for it.
QImage rgbCanvas(const QSize &size, QRgb bg)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(QColor(qRed(bg), qGreen(bg), qBlue(bg)));
    return canvas;
}

} // namespace

// An aspect other than 1 counts as 0, so the size tables are asked for just these two. The palette
// index is turned into a colour once, here.
CCellImporter::CCellImporter(int aspect, int bgColor, int jpegGrade)
    : m_nAspect(aspect == 1 ? 1 : 0)
    , m_bg(BgDrawColor(bgColor))
    , m_nJpegGrade(jpegGrade)
{
}

// Goes by the name alone, without opening the file. A name of no known kind counts as a picture,
// so a file that is none is found out later, when decoding fails.
int CCellImporter::ClassifyCellFile(const QString &name)
{
    switch (MediaKindOf(name)) {
    case MediaKind::Animation:
        return KindAnimation;
    case MediaKind::Movie:
        return KindMovie;
    case MediaKind::Jpeg:
        return KindJpeg;
    case MediaKind::Presentation:
        return KindPresentation;
    default:
        return KindPicture;
    }
}

// Pictures and movies are searched together: with DCSD0000.JPG and DCSD0001.MPG in the folder, the
// next file of either type gets 0002. Another extension is checked only against its own kind.
QString CCellImporter::MakeUniqueMediaName(const QString &prefix, const QString &folder,
                                           const QString &extension)
{
    const QString ext = CScenarioUtil::AsciiUpper(extension);
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".MPG"))
        return CScenarioUtil::NextFreeNumber(prefix, folder, {QStringLiteral(".JPG"), QStringLiteral(".MPG")});
    return CScenarioUtil::NextFreeNumber(prefix, folder, {extension});
}

// The name is not reserved. Until a file is written under it, a second call gives the same name
// again.
QString CCellImporter::FreeMediaFileName(const QString &folder, const QString &extension)
{
    const QString prefix = CScenarioHeader::GetMediaPrefix();
    const QString number = MakeUniqueMediaName(prefix, folder, extension);
    return number.isEmpty() ? QString() : prefix + number + extension;
}

bool CCellImporter::LooksLikeMovie(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A transport stream consists of 188-byte packets that start with 0x47. Three in a row, at 0,
    // 188 and 376, are asked for because a single such byte could be chance; this takes at least
    // 377 bytes.
    const QByteArray head = file.read(512);
    if (head.size() > 376 && uchar(head[0]) == 0x47 && uchar(head[188]) == 0x47
        && uchar(head[376]) == 0x47)
        return true; // transport stream
    // An MPEG start code is 00 00 01 and a code byte, and further zeros may precede it. For 00 00
    // 01 BA, zeros ends at 2, head[2] is 1 and the code is head[3].
    qsizetype zeros = 0;
    while (zeros < head.size() && head[zeros] == 0)
        ++zeros;
    // The length is tested before head[zeros] is read: in a block of 512 zeros the count reaches
    // 512, and the read would be past the end.
    if (zeros < 2 || zeros + 1 >= head.size() || head[zeros] != 1)
        return false;
    const uchar code = uchar(head[zeros + 1]);
    return code == 0xBA || code == 0xB3; // program stream pack, video sequence header
}

// DCSD0007.JPG becomes DCSD0007.JPS. Only the last character changes, so the extension keeps its
// length.
QString CCellImporter::SmallCopyName(const QString &name)
{
    return name.isEmpty() ? QString() : name.left(name.size() - 1) + u'S';
}

// The image is redrawn into a 24-bit bitmap because the encoder belongs to that class. A failed
// save may leave part of a file behind, so the callers remove the target when this returns false.
bool CCellImporter::saveJpeg(const QImage &image, const QString &target) const
{
    CKitBitmap bitmap;
    if (bitmap.Create(KitMemoryConventional, image.width(), image.height(), 24, KitOrderRgb,
                      nullptr, KitTopLeft, nullptr, 0) != KitSuccess)
        return false;
    QPainter *dc = bitmap.CreateDC();
    if (!dc)
        return false;
    dc->drawImage(0, 0, image);
    bitmap.DeleteDC(dc);
    return bitmap.Save(target, KitFileJpeg, 24, m_nJpegGrade) == KitSuccess;
}

// The fit is expected to have the right proportions already, hence the scaling that ignores the
// ratio. The rest is split evenly: a 160x90 fit on a 160x120 canvas is drawn at (0, 15), with 15
// lines of background above and below.
QImage CCellImporter::letterbox(const QImage &picture, const QSize &fit, const QSize &canvasSize) const
{
    QImage canvas = rgbCanvas(canvasSize, m_bg);
    if (canvas.isNull())
        return canvas;
    const QImage fitted = picture.size() == fit
                              ? picture
                              : picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((canvasSize.width() - fit.width()) / 2,
                      (canvasSize.height() - fit.height()) / 2, fitted);
    return canvas;
}

int CCellImporter::ConvertToOutputJpeg(const QString &source, const QString &target,
                                       const QSize &size) const
{
    CKitFileInfo info;
    if (KitFileInfo(source, &info) != KitSuccess || info.width <= 0 || info.height <= 0)
        return -1;
    // A source named .BMP is encoded anew even if its content is a JPEG of the right size.
    if (!CScenarioUtil::AsciiUpper(source).endsWith(QLatin1String(".BMP")) && isJpegOfSize(info, size))
        return CScenarioUtil::CopyFile(target, source) == 0 ? 0 : -1;
    CKitBitmap picture;
    if (picture.Load(source, 24, KitOrderRgb, nullptr, size) != KitSuccess)
        return -1;
    // The fit comes from the size stored in the file, not from the decoded image, which may
    // already have been reduced and rounded.
    const QSize fit = CScenarioUtil::FitSize(QSize(info.width, info.height), size);
    const QImage canvas = letterbox(picture.GetHandle()->image, fit, size);
    if (canvas.isNull() || !saveJpeg(canvas, target)) {
        QFile::remove(target);
        return -1;
    }
    return 0;
}

// Two sizes are at work: the picture is fitted into the inner thumbnail box, then centred on the
// larger or equal canvas. A source size that leaves nothing to draw gives a null image.
QImage CCellImporter::ThumbnailCanvas(const QImage &picture, const QSize &sourceSize) const
{
    const QSize fit = CScenarioUtil::FitSize(sourceSize, AspectSize(g_sizeThumbImage, m_nAspect));
    if (fit.isEmpty())
        return QImage();
    return letterbox(picture, fit, AspectSize(g_sizeThumbCanvas, m_nAspect));
}

int CCellImporter::MakeThumbnailFile(const QString &source, const QString &target) const
{
    CKitBitmap picture;
    CKitFileInfo info;
    const QSize box = AspectSize(g_sizeThumbImage, m_nAspect);
    // Decoding comes before the copy below, so a JPEG with a fitting size but unreadable content
    // is refused.
    if (picture.Load(source, 24, KitOrderRgb, &info, box) != KitSuccess)
        return -1;
    if (isJpegOfSize(info, AspectSize(g_sizeThumbCanvas, m_nAspect)))
        return CScenarioUtil::CopyFile(target, source) == 0 ? 0 : -1;
    const QImage canvas = ThumbnailCanvas(picture.GetHandle()->image, QSize(info.width, info.height));
    if (canvas.isNull() || !saveJpeg(canvas, target)) {
        QFile::remove(target);
        return -1;
    }
    return 0;
}

// Gives back the imaging library's own codes instead of -1, so that the caller can report the
// cause. The canvas is set only on success; otherwise it keeps its former content.
int CCellImporter::RebuildThumbnailFile(const QString &source, const QString &target,
                                        QImage *canvas) const
{
    CKitBitmap picture;
    CKitFileInfo info;
    const int loaded = picture.Load(source, 24, KitOrderRgb, &info, AspectSize(g_sizeThumbImage, m_nAspect));
    if (loaded != KitSuccess)
        return loaded;
    const QImage made = ThumbnailCanvas(picture.GetHandle()->image, QSize(info.width, info.height));
    if (made.isNull())
        return KitErrNoMemory;
    if (!saveJpeg(made, target)) {
        QFile::remove(target);
        return KitErrFileWrite;
    }
    if (canvas)
        *canvas = made;
    return KitSuccess;
}

// Both files are made or neither is kept. The picture is written first, and a thumbnail failure
// removes it again, so a caller may register the two names as soon as the result is PictureOk.
CCellImporter::PictureResult CCellImporter::MakePictureFiles(const QString &source,
                                                             const QString &thumbSource,
                                                             const QString &pictureTarget,
                                                             const QString &thumbTarget,
                                                             const QSize &iconSize,
                                                             QImage *listIcon) const
{
    const QSize outSize = AspectSize(g_sizeOutput, m_nAspect);
    const QSize thumbSize = AspectSize(g_sizeThumbCanvas, m_nAspect);

    // One decode serves the output picture and, unless a thumbnail lies beside the source,
    // the thumbnail: a large photograph is decoded straight at the output size.
    CKitBitmap picture;
    CKitFileInfo info;
    if (picture.Load(source, 24, KitOrderRgb, &info, outSize) != KitSuccess || info.width <= 0
        || info.height <= 0)
        return PictureUnreadable;
    const QImage decoded = picture.GetHandle()->image;
    const QSize sourceSize(info.width, info.height);

    if (!CScenarioUtil::AsciiUpper(source).endsWith(QLatin1String(".BMP")) && isJpegOfSize(info, outSize)) {
        if (CScenarioUtil::CopyFile(pictureTarget, source) != 0)
            return PictureOutputFailed;
    } else {
        const QImage canvas = letterbox(decoded, CScenarioUtil::FitSize(sourceSize, outSize), outSize);
        if (canvas.isNull() || !saveJpeg(canvas, pictureTarget)) {
            QFile::remove(pictureTarget);
            return PictureOutputFailed;
        }
    }

    QImage thumbPicture = decoded;
    CKitFileInfo thumbInfo = info;
    QString thumbFrom = source;
    if (!thumbSource.isEmpty()) {
        CKitBitmap beside;
        CKitFileInfo besideInfo;
        // A damaged thumbnail beside the picture is no reason to refuse the picture.
        if (beside.Load(thumbSource, 24, KitOrderRgb, &besideInfo, AspectSize(g_sizeThumbImage, m_nAspect))
            == KitSuccess) {
            // Image, size and path must change together: the size decides below between copying
            // and encoding, and the copy is taken from this path.
            thumbPicture = beside.GetHandle()->image;
            thumbInfo = besideInfo;
            thumbFrom = thumbSource;
        }
    }
    QImage thumbCanvas;
    bool thumbOk = false;
    if (isJpegOfSize(thumbInfo, thumbSize)) {
        thumbOk = CScenarioUtil::CopyFile(thumbTarget, thumbFrom) == 0;
        thumbCanvas = thumbPicture;
    } else {
        thumbCanvas = ThumbnailCanvas(thumbPicture, QSize(thumbInfo.width, thumbInfo.height));
        thumbOk = !thumbCanvas.isNull() && saveJpeg(thumbCanvas, thumbTarget);
        if (!thumbOk)
            QFile::remove(thumbTarget);
    }
    if (!thumbOk) {
        QFile::remove(pictureTarget);
        return PictureThumbnailFailed;
    }
    // The icon is cut from the thumbnail canvas, so it is passed as a small copy to lose the
    // border. It can come out null although both files were written; the caller has to test it.
    if (listIcon)
        *listIcon = ListIconFromImage(thumbCanvas, true, iconSize);
    return PictureOk;
}

// A width of -1 makes target and fit equal to the picture, so it is drawn unscaled and without a
// border. Otherwise a small copy loses its border first: with an inner box of 160x90, a 160x120
// canvas is cut from (0, 15). An image smaller than the inner box is left whole.
QImage CCellImporter::ListIconFromImage(const QImage &picture, bool isSmallCopy, const QSize &size) const
{
    if (picture.isNull())
        return QImage();
    QImage source = picture;
    QSize target = size;
    QSize fit = source.size();
    if (size.width() == -1) {
        target = source.size();
    } else {
        const QSize inner = AspectSize(g_sizeThumbImage, m_nAspect);
        // The border of a WXGA thumbnail's canvas is not part of the picture.
        if (isSmallCopy && source.size() != inner && source.width() >= inner.width()
            && source.height() >= inner.height())
            source = source.copy((source.width() - inner.width()) / 2,
                                 (source.height() - inner.height()) / 2, inner.width(), inner.height());
        fit = CScenarioUtil::FitSize(source.size(), size);
    }
    if (target.isEmpty() || fit.isEmpty())
        return QImage();
    return letterbox(source, fit, target);
}

QImage CCellImporter::MakeListIcon(const QString &path, const QSize &size, int *result) const
{
    // The last letter marks a thumbnail, as SmallCopyName makes it. Such a file is loaded without
    // a size limit, because a reduced image could fall below the inner box and would then keep its
    // border.
    const bool isSmallCopy = path.endsWith(u'S') || path.endsWith(u's');
    CKitBitmap picture;
    // A picture (not a thumbnail file) is decoded no larger than the icon needs.
    const QSize decodeBox = isSmallCopy || size.width() <= 0 ? QSize() : size;
    const int r = picture.Load(path, 24, KitOrderBgr, nullptr, decodeBox);
    if (result)
        *result = r;
    if (r != KitSuccess)
        return QImage();
    return ListIconFromImage(picture.GetHandle()->image, isSmallCopy, size);
}

QImage CCellImporter::MovieListBitmap(int aspect)
{
    return MovieBitmap(AspectSize(g_sizeListIcon, aspect));
}

QImage CCellImporter::MovieBitmap(const QSize &size)
{
    // A strip of film with a play mark: the picture of every movie cell.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 48));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    // Holes are 6 wide with gaps of 4, starting at x = 3; a width of 60 takes six, the last at 53.
    // They are 5 high, and the lower row ends 3 pixels above the edge, matching the upper margin.
    const int hole = 6;
    for (int x = 3; x + hole <= size.width(); x += hole + 4) {
        p.drawRect(x, 3, hole, hole - 1);
        p.drawRect(x, size.height() - hole - 2, hole, hole - 1);
    }
    p.setBrush(QColor(80, 80, 96));
    p.drawRect(2, hole + 5, size.width() - 4, size.height() - 2 * hole - 10);
    p.setBrush(QColor(255, 255, 255));
    // The play mark is 16x18 pixels whatever the size of the image, so it fills more of a small
    // box than of a large one.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const QPointF triangle[3] = {c + QPointF(-7, -9), c + QPointF(-7, 9), c + QPointF(9, 0)};
    p.drawPolygon(triangle, 3);
    return image;
}
