// Prints a cell list of 999 picture cells to a PDF file, and draws the same pages into an
// image of the page's size, each in a process of its own so that the peak memory of each
// is its own. Prints the time, the peak resident memory and the PDF's size.
//
// Usage: bench_print [dpi] [work folder]   (default 300 dpi, the system's temporary folder)

#include "celllistprinter.h"
#include "sizes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Measures list printing by running its own executable as a child. main writes the pictures into a
// temporary folder, then starts itself once per mode with --run, and runOne does the drawing and
// prints four numbers that main turns into a table row. The argument order and the printed line
// are thus an agreement between the two halves and have to change together. The picture names are
// another: makeScenario in the parent and makeSource in the child both take them from cellName.
constexpr int kRows = 999;
constexpr int kDistinctPictures = 24;

// Rows count from 0 and names from 1, padded to four digits: row 0 is DCSD0001.JPG and row 998 is
// DCSD0999.JPG.
QString cellName(int row)
{
    return QStringLiteral("DCSD%1.JPG").arg(row + 1, 4, 10, QLatin1Char('0'));
}

// Photograph-like pictures (gradients with detail, so that JPEG has work to do), shared by
// hard links: every row has a file of its own name, as in a real scenario.
bool makeScenario(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    for (int i = 0; i < kDistinctPictures; ++i) {
        QImage image(1024, 768, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // The terms with i make the pictures differ from each other, and the mask wraps each
            // channel into 0 to 255. For x = 512, y = 384, i = 1, red is 127 + 37 = 164, green 127
            // + 11 = 138, and blue (896 + 5) & 255 = 133.
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 255 / 1024 + i * 37) & 255, (y * 255 / 768 + i * 11) & 255,
                               ((x ^ y) + i * 5) & 255);
        }
        if (!image.save(QDir(dataFolder).filePath(cellName(i)), "JPEG", 85))
            return false;
    }
    // The remaining 975 names point back at the first 24 files: row 24 links to row 0, row 998 to
    // row 14. The loop above has to finish first, because a link needs an existing file.
    for (int row = kDistinctPictures; row < kRows; ++row) {
        const QByteArray from = QFile::encodeName(QDir(dataFolder).filePath(cellName(row % kDistinctPictures)));
        const QByteArray to = QFile::encodeName(QDir(dataFolder).filePath(cellName(row)));
        // link() fails if the new name already exists or the file system has no hard links, so the
        // data folder must start out empty. main ensures that with a new temporary folder.
        if (::link(from.constData(), to.constData()) != 0)
            return false;
    }
    return true;
}

CellPrintSource makeSource(const QString &dataFolder)
{
    CellPrintSource source;
    source.title = QStringLiteral("BENCH.SIT");
    const QSize thumb = AspectSize(g_sizeListIcon, 0);
    source.columnWidths = {48, 12 + thumb.width(), 2400};
    // The row width is the sum of the three column widths above; change them together. With an
    // 80x60 thumbnail the columns are 48, 92 and 2400, and the row is 2540x64.
    source.rowSize = QSize(48 + 12 + thumb.width() + 2400, thumb.height() + 4);
    source.thumbSize = thumb;
    source.dataFolder = dataFolder;
    for (int row = 0; row < kRows; ++row) {
        CellPrintRow cell;
        cell.file = cellName(row);
        // Every tenth row is marked "0", rows 9, 19 and so on up to 989, which makes 99 of the
        // 999.
        cell.shown = row % 10 == 9 ? QStringLiteral("0") : QStringLiteral("1");
        source.rows.append(cell);
    }
    return source;
}

// Reads the kernel's high-water mark of resident memory, in kB. A line such as "VmHWM:   204800
// kB" loses its 6-character label, is trimmed, and gives 204800. Without such a line, or if the
// file cannot be opened, the result is -1.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// One run in this process: "pdf" or "image". Prints "pages ms peak-kB bytes".
int runOne(const QString &mode, int dpi, const QString &dataFolder, const QString &pdf)
{
    // The printer is configured in both modes, because the image run takes its page size in pixels
    // from it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CCellListPrinter job(makeSource(dataFolder));

    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    qint64 bytes = 0;
    if (mode == QLatin1String("pdf")) {
        // BeginPrinting comes before any PrintPage and tells how many pages there are. The printer
        // already starts on a page, so newPage() is called just between pages: twice for three
        // pages.
        pages = job.BeginPrinting(&printer);
        QPainter painter(&printer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                printer.newPage();
            job.PrintPage(painter, page);
        }
        // Ending the painter completes the PDF; read any earlier, the file size would fall short.
        painter.end();
        bytes = QFileInfo(pdf).size();
    } else {
        QImage image(printer.width(), printer.height(), QImage::Format_RGB32);
        // Converts dots per inch to dots per metre, at 0.0254 m to the inch: 300 dpi gives 11811.
        // This makes the image report the resolution asked for.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        pages = job.BeginPrinting(&image);
        for (int page = 1; page <= pages; ++page) {
            // One image serves all pages, so the memory is that of a single page, and it must be
            // wiped before the next one is drawn. The byte count below is likewise one page and
            // not the total.
            image.fill(Qt::white);
            QPainter painter(&image);
            job.PrintPage(painter, page);
        }
        bytes = image.sizeInBytes();
    }
    job.EndPrinting();
    std::printf("%d %lld %ld %lld\n", pages, timer.elapsed(), peakKb(), bytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. The child
    // processes inherit the variable, so they need no display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--run"))
        return runOne(args.at(2), args.at(3).toInt(), args.at(4), args.at(5));

    // Text that is not a number converts to 0 and is caught by the dpi check below, which prints
    // the usage.
    const int dpi = args.size() > 1 ? args.at(1).toInt() : 300;
    QTemporaryDir work(args.size() > 2 ? QDir(args.at(2)).filePath(QStringLiteral("bench_print-XXXXXX"))
                                       : QDir::temp().filePath(QStringLiteral("bench_print-XXXXXX")));
    if (!work.isValid() || dpi <= 0) {
        std::fprintf(stderr, "usage: bench_print [dpi] [work folder]\n");
        return 2;
    }
    const QString data = work.filePath(QStringLiteral("DATA"));
    if (!makeScenario(data)) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", qPrintable(data));
        return 1;
    }
    std::printf("%d rows of 1024x768 pictures, A4 at %d dpi\n", kRows, dpi);
    std::printf("%-24s %6s %10s %14s %14s\n", "", "pages", "time (ms)", "peak RSS (MB)", "output (MB)");
    for (const QString &mode : {QStringLiteral("image"), QStringLiteral("pdf")}) {
        QProcess child;
        child.start(app.applicationFilePath(), {QStringLiteral("--run"), mode, QString::number(dpi), data,
                                                work.filePath(QStringLiteral("list.pdf"))});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        // The count is checked before the fields are used by index. Anything but four fields, or a
        // non-zero exit code, ends the benchmark with the child's error output.
        if (child.exitCode() != 0 || f.size() != 4) {
            std::fprintf(stderr, "%s run failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
            return 1;
        }
        // The child reports memory in kB and output in bytes, hence the two divisors: 204800 kB
        // prints as 200.0 MB, and 1048576 bytes as 1.0 MB.
        std::printf("%-24s %6s %10s %14.1f %14.1f\n",
                    mode == QLatin1String("pdf") ? "print to PDF" : "draw into a page image",
                    f[0].constData(), f[1].constData(), f[2].toDouble() / 1024, f[3].toDouble() / 1048576);
    }
    return 0;
}
