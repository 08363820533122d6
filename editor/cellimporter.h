#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

// The picture work of turning outside files into cell media, without any window: kinds of
// files, free media names, the output picture letterboxed in the background colour, the
// 160x120 thumbnail file and the small list thumbnail. Safe to use from a worker thread;
// messages are left to the caller.
class CCellImporter
{
public:
    enum Kind { KindPicture = 0, KindMovie = 1, KindJpeg = 2, KindAnimation = 3, KindPresentation = 4 };

    // Outcome of MakePictureFiles.
    enum PictureResult {
        PictureOk = 0,
        PictureOutputFailed = -1,    // the output picture could not be written
        PictureThumbnailFailed = -2, // the output picture was made and has been removed again
        PictureUnreadable = -3,      // the source is not a picture that can be read
    };

    // `aspect` 0 XGA / 1 WXGA, `bgColor` palette index, `jpegGrade` on the 4/20/100 scale.
    CCellImporter(int aspect, int bgColor, int jpegGrade);

    int Aspect() const { return m_nAspect; }
    QRgb Background() const { return m_bg; }
    int JpegGrade() const { return m_nJpegGrade; }

    static int ClassifyCellFile(const QString &name);
    // Four digits of the first DCSD (or other prefix) number free in `folder`, or "" when
    // 0000..9998 are all taken. Names on disk count in any letter case; pictures and movies
    // never share a number.
    static QString MakeUniqueMediaName(const QString &prefix, const QString &folder,
                                       const QString &extension);
    // The whole name of the first free media file, "DCSD" + number + `extension`, or "".
    static QString FreeMediaFileName(const QString &folder, const QString &extension);
    // True when the file starts like an MPEG program, transport or video stream.
    static bool LooksLikeMovie(const QString &path);
    // Where a thumbnail made beside a picture would be: the name's last character made "S".
    static QString SmallCopyName(const QString &name);

    // The output picture at `target`: `size` with the source fitted and centred on the
    // background colour. A JPEG that already has the size is copied as it is. 0 or -1.
    int ConvertToOutputJpeg(const QString &source, const QString &target, const QSize &size) const;
    // The 160x120 thumbnail file of a picture. 0 or -1.
    int MakeThumbnailFile(const QString &source, const QString &target) const;
    // A thumbnail file made again from its picture, always encoded (never a copy, so that no
    // message can come from a worker thread); `canvas` receives what was written. A KitResult.
    int RebuildThumbnailFile(const QString &picture, const QString &target, QImage *canvas) const;

    // Both files of a picture cell from one decode of the source: the output picture of the
    // aspect's size and its thumbnail (from `thumbSource` instead when given and readable).
    // `listIcon`, when given, receives the list thumbnail of `iconSize`.
    PictureResult MakePictureFiles(const QString &source, const QString &thumbSource,
                                   const QString &pictureTarget, const QString &thumbTarget,
                                   const QSize &iconSize, QImage *listIcon) const;

    // The list (or side view) thumbnail of a picture file: fitted and centred on the
    // background colour in `size`; a .JPS is first cut to the aspect's thumbnail picture so
    // that the border of a WXGA thumbnail does not show. A width of -1 keeps the picture's
    // own size. `result` receives the imaging result (1 = success); null on failure.
    QImage MakeListIcon(const QString &path, const QSize &size, int *result = nullptr) const;
    // The same from a picture in memory.
    QImage ListIconFromImage(const QImage &picture, bool isSmallCopy, const QSize &size) const;
    // The 160x120 thumbnail canvas of a picture in memory whose file was `sourceSize`.
    QImage ThumbnailCanvas(const QImage &picture, const QSize &sourceSize) const;

    // The list picture of a movie cell (drawn, one per aspect).
    static QImage MovieListBitmap(int aspect);
    // The same picture at any size (the side view's box).
    static QImage MovieBitmap(const QSize &size);

private:
    QImage letterbox(const QImage &picture, const QSize &fit, const QSize &canvas) const;
    bool saveJpeg(const QImage &image, const QString &target) const;

    int m_nAspect;
    QRgb m_bg;
    int m_nJpegGrade;
};
