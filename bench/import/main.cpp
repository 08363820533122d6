// Prints how long a picture import takes against the least any import must spend (one
// libjpeg-turbo decode of the source at the output size, the letterbox, one encode of the
// output picture), and how long a scenario of 999 picture cells takes to open until its rows
// are on screen and until every thumbnail is in.
//
//   bench_import [photograph.jpg ...]     (default: the wallpapers under /usr/share)

#include "../common/bigscenario.h"
#include "cellimporter.h"
#include "kitbitmap.h"
#include "qvx2doc.h"
#include "qvx2dochost.h"
#include "qvx2view.h"
#include "scenarioutil.h"
#include "sizes.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <turbojpeg.h>

namespace {

constexpr int kPairs = 15;
constexpr int kCells = 999;

// Sorting makes the order independent of how the file system lists its entries. That matters
// because the scenario is built from the first photograph in the list. A root that does not exist
// adds nothing.
QStringList defaultPhotographs()
{
    QStringList found;
    for (const char *root : {"/usr/share/backgrounds", "/usr/share/ukui-wallpapers"}) {
        QDirIterator it(QString::fromLatin1(root), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    }
    found.sort();
    return found;
}

// The least an import has to do, through libjpeg-turbo itself in this process: decode at
// the smallest DCT scale that covers the output size, fit and letterbox, encode the output
// picture.
bool floorOnce(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    tjhandle decoder = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    if (tjDecompressHeader3(decoder, data, bytes.size(), &w, &h, &sub, &cs) != 0) {
        tjDestroy(decoder);
        return false;
    }
    // Picks the narrowest scaled size that still covers the fitted size in both directions. For a
    // 2048 x 1536 source fitted to 1024 x 768, 3/8 gives 768 x 576 and is too small, 5/8 gives
    // 1280 x 960, and 1/2 matches exactly and wins. Enlarging factors never pass the last test, so
    // a source with no suitable reduction is decoded at full size.
    const QSize box = g_sizeOutput[0];
    const QSize fit = CScenarioUtil::FitSize(QSize(w, h), box);
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    QSize scaled(w, h);
    for (int i = 0; i < count; ++i) {
        const QSize s(TJSCALED(w, factors[i]), TJSCALED(h, factors[i]));
        if (s.width() >= fit.width() && s.height() >= fit.height() && s.width() < scaled.width())
            scaled = s;
    }
    QImage picture(scaled, QImage::Format_RGB32);
    // A warning still counts as decoded, since the library delivers a picture in that case. The
    // error code has to be read before the handle is destroyed.
    const bool decoded = tjDecompress2(decoder, data, bytes.size(), picture.bits(), scaled.width(),
                                       int(picture.bytesPerLine()), scaled.height(), TJPF_BGRX, 0) == 0
                         || tjGetErrorCode(decoder) == TJERR_WARNING;
    tjDestroy(decoder);
    if (!decoded)
        return false;
    // The resampling is skipped when the decoder already hit the fitted size.
    if (scaled != fit)
        picture = picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage canvas(box, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    // The temporary painter ends with this statement, so the canvas is complete before the encoder
    // reads it. The offsets centre the picture: 1024 x 576 in a 1024 x 768 box starts at y = 96.
    QPainter(&canvas).drawImage((box.width() - fit.width()) / 2, (box.height() - fit.height()) / 2, picture);
    tjhandle encoder = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // With a null buffer and size 0 the library allocates the output itself, so it has to be
    // released with tjFree, whether or not the file could be written.
    const bool encoded = tjCompress2(encoder, canvas.constBits(), box.width(), int(canvas.bytesPerLine()),
                                     box.height(), TJPF_BGRX, &out, &outSize, TJSAMP_420,
                                     KitJpegQuality(20), 0) == 0;
    tjDestroy(encoder);
    QFile file(target);
    const bool written = encoded && file.open(QIODevice::WriteOnly)
                         && file.write(reinterpret_cast<const char *>(out), qint64(outSize)) == qint64(outSize);
    tjFree(out);
    return written;
}

// Sorts its own copy, so the caller's list keeps its order. An even count averages the two middle
// values: 1, 2, 4 and 9 give 3. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Returns the run time in milliseconds with fractions. The result is and-ed into ok, so one
// failure stays recorded over later successes; run stands first in that expression and is
// therefore executed even when ok is already false.
double msOf(const std::function<bool()> &run, bool *ok)
{
    QElapsedTimer t;
    t.start();
    *ok = run() && *ok;
    return t.nsecsElapsed() / 1e6;
}

// Floor and import alternate, so that the load of a shared machine falls on both alike; the
// ratio is the median of the pairs' ratios.
void benchImport(const QStringList &photographs, const QString &work)
{
    std::printf("Picture import, XGA, grade 20 (median of %d pairs, floor and import alternated):\n", kPairs);
    std::printf("  %-44s %10s %10s %7s\n", "photograph", "floor ms", "import ms", "ratio");
    const CCellImporter importer(0, 0, 20);
    QList<double> allRatios;
    double sumFloor = 0, sumImport = 0;
    for (const QString &photo : photographs) {
        bool floorOk = true, importOk = true;
        QList<double> floors, imports, ratios;
        // The first failure of either side ends the pairs for this photograph. The import still
        // runs in the pair whose floor failed, so both flags can be false; the message then names
        // the import.
        for (int i = 0; i < kPairs && floorOk && importOk; ++i) {
            const double f = msOf([&] { return floorOnce(photo, QDir(work).filePath("floor.jpg")); }, &floorOk);
            const double m = msOf([&] {
                QImage icon;
                return importer.MakePictureFiles(photo, QString(), QDir(work).filePath("DCSD0000.JPG"),
                                                 QDir(work).filePath("DCSD0000.JPS"), g_sizeListIcon[0], &icon)
                       == CCellImporter::PictureOk;
            }, &importOk);
            floors << f;
            imports << m;
            // Each ratio compares two neighbouring runs: 30 ms of import after a 20 ms floor gives
            // 1.5.
            ratios << m / f;
        }
        const QString name = QFileInfo(photo).fileName().left(44);
        if (!floorOk || !importOk) {
            std::printf("  %-44s %s\n", qPrintable(name), importOk ? "floor decode failed" : "refused by the import");
            continue;
        }
        std::printf("  %-44s %10.1f %10.1f %6.2fx\n", qPrintable(name), median(floors), median(imports),
                    median(ratios));
        // The last row adds up the medians of each photograph, while its ratio is the median over
        // all single pairs. It therefore need not equal the quotient of the two sums beside it.
        sumFloor += median(floors);
        sumImport += median(imports);
        allRatios << ratios;
    }
    if (!allRatios.isEmpty())
        std::printf("  %-44s %10.1f %10.1f %6.2fx  (median of all pairs; %d pairs)\n", "all", sumFloor,
                    sumImport, median(allRatios), int(allRatios.size()));
}

// The view pointer starts out null because the document is opened before its view exists.
class Host : public CQVX2DocHost
{
public:
    CQVX2View *view = nullptr;
};

// Opens the scenario in a new document and view. Both times count from the same start, so the
// thumbnail figure includes the time until the rows were visible. The declaration order matters:
// the view is destroyed first, then the document it refers to, then the host.
void timeOpen(const QString &sitPath, const char *label)
{
    Host host;
    CQVX2Doc doc;
    doc.SetHost(&host);
    QElapsedTimer t;
    t.start();
    doc.OnOpenDocument(sitPath);
    CQVX2View view(&doc);
    host.view = &view;
    view.resize(500, 700);
    view.OnInitialUpdate();
    view.show();
    // Handles the events queued by show before the first time is read.
    QCoreApplication::processEvents();
    const double visibleMs = t.nsecsElapsed() / 1e6;
    view.WaitForThumbnails();
    const double thumbsMs = t.nsecsElapsed() / 1e6;
    // Counted after both times are taken, so the check does not add to them. A row without a
    // loaded picture lowers the count.
    int withPicture = 0;
    for (int row = 0; row < view.Model()->rowCount(); ++row)
        withPicture += view.Model()->ImageAt(view.Model()->ImageOf(row)).isNull() ? 0 : 1;
    std::printf("  %s:\n", label);
    std::printf("    rows visible       %8.1f ms  (%d rows)\n", visibleMs, view.Model()->rowCount());
    std::printf("    thumbnails loaded  %8.1f ms  (%d with a picture)\n", thumbsMs, withPicture);
}

void benchOpen(const QString &photo, const QString &work)
{
    const QString sitPath = MakeBigScenario(photo, work, kCells);
    if (sitPath.isEmpty()) {
        std::printf("Open: %s could not be imported\n", qPrintable(photo));
        return;
    }
    const QString folder = QFileInfo(sitPath).absolutePath();
    const QString data = QDir(folder).filePath("BIG");
    QFile sit(sitPath);

    std::printf("\nOpening a scenario of %d picture cells (%d threads):\n", kCells, QThread::idealThreadCount());
    timeOpen(sit.fileName(), "names as written");
    // The same folder as a FAT drive may give it back: every name in lower case.
    for (const QString &entry : QDir(data).entryList(QDir::Files))
        QFile::rename(QDir(data).filePath(entry), QDir(data).filePath(entry.toLower()));
    // The folder is renamed last because the loop above still reaches the files through its
    // upper-case path. The .SIT file is left unchanged and goes on listing upper-case names, so
    // this second open has to find files whose case differs.
    QDir(folder).rename(QStringLiteral("BIG"), QStringLiteral("big"));
    timeOpen(sit.fileName(), "lower-case copy");
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList photographs;
    // QApplication has already removed the options it recognises from argc and argv, so what is
    // left is taken as photograph paths.
    for (int i = 1; i < argc; ++i)
        photographs << QString::fromLocal8Bit(argv[i]);
    if (photographs.isEmpty())
        photographs = defaultPhotographs();
    // Both benches write into this folder and a made photograph lies in it too, so it has to
    // outlive them.
    QTemporaryDir work;
    if (photographs.isEmpty()) {
        const QString made = MakeSyntheticPhotograph(QDir(work.path()).filePath(QStringLiteral("photo")));
        if (made.isEmpty()) {
            std::printf("no photographs given, none found under /usr/share and none could be made\n");
            return 1;
        }
        std::printf("no photographs given or found under /usr/share: a made one, 2048 x 1536\n");
        photographs << made;
    }
    benchImport(photographs, work.path());
    // Only the first photograph is used here, since all cells of the scenario share one picture.
    benchOpen(photographs.first(), work.path());
    return 0;
}
