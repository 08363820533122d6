/*
 * Produces the input data for the benches on disk: a drawn JPEG, and a scenario folder built
 * around one picture. The path returned by MakeSyntheticPhotograph can serve as the photo for
 * MakeBigScenario, which runs the importer once, duplicates its two files and then writes the .SIT
 * text that lists them. Both functions return an empty string on failure, so a caller has to test
 * the path before going on.
 */
#pragma once

// A scenario of `cells` picture cells for the benches, made from one photograph: its output
// picture and thumbnail are made once and copied under every cell's name.

#include "cellimporter.h"
#include "sizes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// A photograph-like JPEG (gradients, shapes and grain) for machines without wallpapers: a
// picture of flat colour would decode faster than any photograph.
inline QString MakeSyntheticPhotograph(const QString &work)
{
    QImage image(2048, 1536, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(0.6, QColor(200, 190, 150));
    sky.setColorAt(1, QColor(60, 90, 40));
    painter.fillRect(image.rect(), sky);
    // The fixed seed draws the same picture on every run, which keeps timings comparable.
    QRandomGenerator random(28);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 80 + random.bounded(150), 60 + random.bounded(190)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(image.width()), random.bounded(image.height())),
                            10 + random.bounded(120), 10 + random.bounded(90));
    }
    // Painting has to be finished before the pixels are changed directly through scanLine.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The grain runs from -12 to 11 and is the same for all three channels, so it changes
            // brightness only. The clamp matters because qRgb keeps just the low eight bits: 250 +
            // 11 = 261 would wrap to 5 instead of stopping at 255.
            const int grain = int(random.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                           qBound(0, qBlue(c) + grain, 255));
        }
    }
    const QString path = QDir(work).filePath(QStringLiteral("photograph.jpg"));
    // Saving an image does not create missing folders.
    QDir().mkpath(work);
    return image.save(path, "JPEG", 90) ? path : QString();
}

// The scenario file's path, or "" when the photograph could not be imported.
inline QString MakeBigScenario(const QString &photo, const QString &work, int cells)
{
    const QString folder = QDir(work).filePath(QStringLiteral("BIG"));
    const QString data = QDir(folder).filePath(QStringLiteral("BIG"));
    QDir().mkpath(data);
    const CCellImporter importer(0, 0, 20);
    const QString picture = QDir(data).filePath(QStringLiteral("DCSD0000.JPG"));
    const QString thumb = QDir(data).filePath(QStringLiteral("DCSD0000.JPS"));
    if (importer.MakePictureFiles(photo, QString(), picture, thumb, g_sizeListIcon[0], nullptr)
        != CCellImporter::PictureOk)
        return QString();
    QStringList lines{"[Project]", "BIG", "VERSION=02.00", "BG_COLOR=000000", "PLAY_MODE=MAIN", "BG_MUSIC=OFF",
                      "[/Project]", "[Data]"};
    for (int i = 0; i < cells; ++i) {
        // The number is padded to four digits, so cell 7 becomes DCSD0007.
        const QString name = QStringLiteral("DCSD%1").arg(i, 4, 10, QLatin1Char('0'));
        // Cell 0 uses the imported files themselves. QFile::copy does not overwrite, so copies
        // left in a reused work folder would stay as they are.
        if (i > 0) {
            QFile::copy(picture, QDir(data).filePath(name + ".JPG"));
            QFile::copy(thumb, QDir(data).filePath(name + ".JPS"));
        }
        lines << name + ".JPG," + name + ".JPS,1,AUTO,0030,NONE     ";
    }
    lines << "[/Data]";
    QFile sit(QDir(folder).filePath(QStringLiteral("BIG.SIT")));
    if (!sit.open(QIODevice::WriteOnly))
        return QString();
    sit.write(lines.join('\n').toLatin1() + '\n');
    sit.close();
    QFile grade(QDir(folder).filePath(QStringLiteral("JPEGGRADE.DAT")));
    if (grade.open(QIODevice::WriteOnly))
        grade.write("20\r\n");
    return sit.fileName();
}
