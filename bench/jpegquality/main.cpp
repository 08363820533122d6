// Prints how large a 1024x768 photograph becomes at each libjpeg quality and at the grades
// of the quality-factor scale, and how long loading and saving take.
//
//   bench_jpegquality [photo or folder ...]
//
// Without arguments it uses the photographs among the Debian wallpapers (the largest file of
// each). Every picture is scaled to cover 1024x768 and cropped to it, as an imported photo
// becomes a cell picture.

#include "kitbitmap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Brings each photograph to one common size and measures it along two routes. cellPicture turns a
// file into a cropped picture or a null image, which main skips, and the surviving pictures stay
// in memory for both tables. The first table encodes them into memory buffers with Qt's writer;
// the second sends them through files in a temporary folder with CKitBitmap. Each table row is
// condensed by stats, which needs at least one value, so main stops before the tables when no
// picture could be read.
const QSize kCell(1024, 768);

QStringList defaultPhotos()
{
    // Wallpapers that are photographs (the others are drawings or renderings, which
    // compress far better and would skew the table).
    static const char *const names[] = {"BytheWater", "ColdRipple", "ColorfulCups",
                                        "DarkestHour", "EveningGlow", "FallenLeaf",
                                        "Grey", "Kite", "OneStandsOut", "Path",
                                        "Volna", "summer_1am"};
    QStringList files;
    for (const char *name : names) {
        const QDir dir(QStringLiteral("/usr/share/wallpapers/%1/contents/images").arg(name));
        // QDir::Size sorts the largest file first, so first() is the highest-weight version. A
        // wallpaper that is not installed gives an empty list and is passed over without a
        // message.
        const QFileInfoList found = dir.entryInfoList({"*.jpg"}, QDir::Files, QDir::Size);
        if (!found.isEmpty())
            files << found.first().filePath();
    }
    return files;
}

QStringList photosFrom(const QStringList &args)
{
    QStringList files;
    for (const QString &arg : args) {
        const QFileInfo info(arg);
        // A folder gives the matching files directly inside it, in name order, without descending
        // into subfolders. Any other argument is taken unchecked, so a mistyped name surfaces
        // later in main as "skipped (unreadable)".
        if (info.isDir()) {
            for (const QFileInfo &f : QDir(arg).entryInfoList({"*.jpg", "*.jpeg", "*.JPG"},
                                                             QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << arg;
        }
    }
    return files;
}

QImage cellPicture(const QString &file)
{
    QImageReader reader(file);
    // Must be set before read(): it applies the orientation stored in the photo, so an upright
    // portrait is cropped upright and not on its side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Expanding makes the picture cover the cell, with one side fitting exactly and the other
    // overhanging. A 3000x2000 photo becomes 1152x768, and the crop below then starts at x = (1152
    // - 1024) / 2 = 64, y = 0, cutting 64 pixels from each side.
    image = image.scaled(kCell, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image.copy((image.width() - kCell.width()) / 2, (image.height() - kCell.height()) / 2,
                      kCell.width(), kCell.height())
        .convertToFormat(QImage::Format_RGB32);
}

struct Stats { double median, mean, min, max; };

// The list is taken by value, so sorting it leaves the caller's order alone. It must not be empty,
// because the median, the mean and the first and last values all need an element.
Stats stats(QList<double> values)
{
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    const qsizetype n = values.size();
    // An odd count takes the middle value, an even one the average of the two around the middle:
    // 10, 20, 30, 40 gives (values[1] + values[2]) / 2 = 25.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, sum / n, values.first(), values.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList files = photosFrom(app.arguments().mid(1));
    if (files.isEmpty())
        files = defaultPhotos();
    QList<QImage> photos;
    for (const QString &file : files) {
        const QImage image = cellPicture(file);
        if (image.isNull()) {
            std::fprintf(stderr, "skipped (unreadable): %s\n", qPrintable(file));
            continue;
        }
        photos << image;
        std::printf("photo: %s\n", qPrintable(file));
    }
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no photographs found; pass files or folders\n");
        return 1;
    }

    std::printf("\n%d photographs at %dx%d, Qt's baseline encoder\n", int(photos.size()),
                kCell.width(), kCell.height());
    std::printf("libjpeg  median KB    mean KB     min KB     max KB   ms/encode\n");
    for (int quality = 70; quality <= 100; ++quality) {
        QList<double> sizes;
        QElapsedTimer timer;
        timer.start();
        for (const QImage &photo : photos) {
            // A new byte array for each photo makes its size the weight of one encoded picture,
            // and writing to memory keeps the disk out of the time.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            writer.write(photo);
            sizes << bytes.size() / 1024.0;
        }
        // The timer spans the whole round, so this is an average: 120,000,000 ns for 6 photos is
        // 120 ms, or 20 ms per encode.
        const double ms = double(timer.nsecsElapsed()) / 1e6 / photos.size();
        const Stats s = stats(sizes);
        std::printf("%7d %10.1f %10.1f %10.1f %10.1f %11.2f\n", quality, s.median, s.mean, s.min,
                    s.max, ms);
    }

    // The same through the imaging wrapper: what a cell picture of each grade weighs.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("\nfactor  libjpeg  median KB    mean KB     max KB   ms/load  ms/save\n");
    for (const int factor : {1, 4, 10, 20, 50, 100, 200, 255}) {
        QList<double> sizes;
        qint64 loadNs = 0, saveNs = 0;
        for (int i = 0; i < photos.size(); ++i) {
            const QString source = dir.filePath(QStringLiteral("source%1.bmp").arg(i));
            // The bitmaps are written during the first factor and reused by the later ones. This
            // happens before the timer starts, so making the source is never counted as loading.
            if (!QFileInfo::exists(source))
                photos[i].save(source, "BMP");
            const QString target = dir.filePath(QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            CKitBitmap bitmap;
            QElapsedTimer timer;
            timer.start();
            if (bitmap.Load(source, 24, KitOrderRgb) != KitSuccess)
                return 1;
            loadNs += timer.nsecsElapsed();
            // Restarting here separates saving from loading. The target name is the same for each
            // factor, so a file is overwritten by the next round and its size has to be read
            // within this one.
            timer.restart();
            if (bitmap.Save(target, KitFileJpeg, 24, factor) != KitSuccess)
                return 1;
            saveNs += timer.nsecsElapsed();
            sizes << QFileInfo(target).size() / 1024.0;
        }
        const Stats s = stats(sizes);
        std::printf("%6d %8d %10.1f %10.1f %10.1f %9.2f %8.2f\n", factor, KitJpegQuality(factor),
                    s.median, s.mean, s.max, double(loadNs) / 1e6 / photos.size(),
                    double(saveNs) / 1e6 / photos.size());
    }
    return 0;
}
