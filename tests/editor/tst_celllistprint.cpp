// Printing the cell list: the page layout on devices of different sizes, the page header, and
// whole jobs printed to PDF and read back with poppler's pdftotext and pdftoppm.

#include "celllistprinter.h"
#include "cellrowdelegate.h"
#include "tst_cellsupport.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using celltest::OpenScenario;
using celltest::writePicture;

namespace {

// Pages are rendered at this resolution and the strip test measures in the same pixels, so three
// inches on paper must come out as 300 pixels.
constexpr int kRenderDpi = 100;

// Rows count from 0 and file numbers from 1: row 0 gives DCSD0001.JPG, row 998 gives DCSD0999.JPG.
// The PDF test builds its expected names with this function too, so both sides change together.
QString fileName(int row)
{
    return QStringLiteral("DCSD%1.JPG").arg(row + 1, 4, 10, QLatin1Char('0'));
}

// A new XGA scenario titled PRINTTEST with `rows` picture rows (no files on disk).
void fillRows(OpenScenario &scenario, const QString &parent, int rows)
{
    scenario.makeNew(parent, QStringLiteral("PRINTTEST"), 0);
    scenario.doc->SetTitle(QStringLiteral("PRINTTEST"));
    for (int row = 0; row < rows; ++row) {
        CCellRecord record;
        record.SetFile(fileName(row));
        scenario.view->Model()->InsertRow(row, record, -1);
    }
}

// A PDF printer with symmetric margins, so that a centred strip is centred on the paper.
void setUpPdf(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // QMarginsF takes left, top, right, bottom. The strip test compares the strip with the centre
    // of the whole page, so unequal side margins would break it: 12 left and 20 right would move
    // the strip 4 mm to the left.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(12, 15, 12, 15), QPageLayout::Millimeter));
}

// findExecutable searches PATH and gives an empty string when the tool is absent; the tests that
// need the tool then skip instead of failing.
bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The text of each page, as pdftotext lays it out.
QStringList pdfPages(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the tool could not be started. The empty list then
    // fails the caller's page count, because even an empty cell list is expected to print one
    // page.
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one blank. Only that one piece is dropped, so a final page that really came out blank is
    // still counted.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Renders one page, counted from 1, to a PNG beside the PDF. A failed run gives a null image,
// which the caller has to check before reading pixels.
QImage renderPage(const QString &pdf, int page, const QString &prefix)
{
    QProcess tool;
    const QString n = QString::number(page);
    // Equal -f and -l values limit the run to one page. With -singlefile the tool adds no page
    // number to the name, so the file is exactly the prefix plus .png, the path loaded below.
    tool.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-f"), n,
                                            QStringLiteral("-l"), n, QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), pdf, prefix});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

// Compares each channel by itself, limits included, and ignores alpha. With the default tolerance
// a green of 160 matches anything from 136 to 184.
bool near(QRgb pixel, const QColor &color, int tolerance = 24)
{
    return qAbs(qRed(pixel) - color.red()) <= tolerance && qAbs(qGreen(pixel) - color.green()) <= tolerance
           && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

} // namespace

// The layout and header tests need no external tool. The PDF tests print through the view and use
// a second CCellListPrinter on the same source to learn the layout they should find on paper.
class TestCellListPrint : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void pageHeader_data();
    void pageHeader();
    void pagesAndRowsInPdf_data();
    void pagesAndRowsInPdf();
    void stripOnRenderedPage();
    void unwritableFileIsReported();
};

// The print width is three inches at the device's resolution, 3 * 300 = 900. The scale is that
// width as a percentage of the printed row, rounded down: 900 * 100 / 380 = 236.
void TestCellListPrint::layout_data()
{
    QTest::addColumn<QSize>("device");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("thumbWidth");
    QTest::addColumn<int>("fileWidth");
    QTest::addColumn<int>("printWidth");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("scale");

    // Row width 48 + 92 + 2400 on screen, printed as 48 + 92 + 240 = 380.
    QTest::newRow("wide page, XGA: three inches") << QSize(2400, 3200) << 300 << 80 << 2400 << 900 << 8.0 << 236;
    // A 96-pixel thumbnail needs a column of 108, so the row is 48 + 108 + 240 = 396 and the scale
    // 90000 / 396 = 227.
    QTest::newRow("WXGA thumbnails widen the row") << QSize(2400, 3200) << 300 << 96 << 2400 << 900 << 8.0 << 227;
    // A file column of 100 is below the limit of 240 and keeps its width: 48 + 92 + 100 = 240,
    // which gives 90000 / 240 = 375.
    QTest::newRow("narrow file column prints as on screen") << QSize(2400, 3200) << 300 << 80 << 100 << 900 << 8.0 << 375;
    // Three inches would be 900, more than the 805 available. The expected 640 comes from dividing
    // first, 805 / 10 * 8; multiplying first would give 644. The scale is then 64000 / 380 = 168.
    QTest::newRow("device under three inches: eight tenths") << QSize(805, 3200) << 300 << 80 << 2400 << 640 << 4.8 << 168;
}

void TestCellListPrint::layout()
{
    QFETCH(QSize, device);
    QFETCH(int, dpi);
    QFETCH(int, thumbWidth);
    QFETCH(int, fileWidth);
    QFETCH(int, printWidth);
    QFETCH(double, points);
    QFETCH(int, scale);

    QImage page(device, QImage::Format_RGB32);
    // The image stands in for the paper and carries its resolution in dots per metre: 300 / 0.0254
    // rounds to 11811. Without these two calls the dpi of the data row would never reach the
    // printer.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    CellPrintSource source;
    // The thumbnail column is 12 wider than the thumbnail, and the row size below has to stay the
    // sum of these three columns.
    source.columnWidths = {48, 12 + thumbWidth, fileWidth};
    source.rowSize = QSize(48 + 12 + thumbWidth + fileWidth, 64);
    source.thumbSize = QSize(thumbWidth, 60);
    source.rows.resize(100);
    CCellListPrinter printer(source);
    const int pages = printer.BeginPrinting(&page);
    const PrintLayout &l = printer.Layout();

    QCOMPARE(l.nPrintWidth, printWidth);
    QCOMPARE(printer.PrintFont().pointSizeF(), points);
    QCOMPARE(l.nLeftMargin, (device.width() - printWidth) / 2);
    QCOMPARE(l.nScaleX, scale);
    QCOMPARE(l.nScaleY, scale);
    // Integer division again: at scale 236 a row of 64 prints 64 * 236 / 100 = 151 units high.
    QCOMPARE(l.nRowHeight, 64 * scale / 100);
    QCOMPARE(printer.PrintedColumnWidths()[2], qMin(fileWidth, 240));
    // A full page of rows ends on the page; one more would not fit the usable height.
    QVERIFY(l.nRowsPerPage >= 1);
    // The first row starts below three text lines, the column headings and one more unit. The
    // strip test uses the same sum to find its rows.
    const int rowsTop = 3 * l.nLineHeight + l.nHeadingHeight + 1;
    QVERIFY(rowsTop + l.nRowsPerPage * l.nRowHeight <= device.height());
    QVERIFY((l.nRowsPerPage + 1) * l.nRowHeight > device.height() - 6 * l.nTextHeight - l.nHeadingHeight);
    // Rounds up, so that a partly filled last page counts: 19 rows to a page would give (100 + 18)
    // / 19 = 6 pages.
    QCOMPARE(pages, (100 + l.nRowsPerPage - 1) / l.nRowsPerPage);
}

// A short title is followed by more blanks than a long one. The 20-character title gets none and
// runs straight into the page number, but is not cut.
void TestCellListPrint::pageHeader_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("header");
    QTest::newRow("twelve characters: two blanks") << QStringLiteral("SCENARIO.SIT") << 1
                                                   << QStringLiteral("SCENARIO.SIT  Page 1");
    QTest::newRow("short title padded") << QStringLiteral("A.SIT") << 12 << QStringLiteral("A.SIT        Page 12");
    QTest::newRow("long title: no blank") << QStringLiteral("A_VERY_LONG_NAME.SIT") << 3
                                          << QStringLiteral("A_VERY_LONG_NAME.SITPage 3");
}

void TestCellListPrint::pageHeader()
{
    QFETCH(QString, title);
    QFETCH(int, page);
    QFETCH(QString, header);
    QCOMPARE(CCellListPrinter::PageHeaderText(title, page), header);
}

void TestCellListPrint::pagesAndRowsInPdf_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("empty list: the header alone") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("40 rows") << 40;
    QTest::newRow("999 rows") << 999;
}

void TestCellListPrint::pagesAndRowsInPdf()
{
    QFETCH(int, rows);
    if (!haveTool("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is not installed; scripts/install-deps installs it");
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    OpenScenario scenario;
    fillRows(scenario, box.path(), rows);

    const QString pdf = box.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    // The probe is prepared on the same printer, so its rows per page hold for the real job. It
    // only works out the layout; PrintDocument does the printing.
    CCellListPrinter probe(scenario.view->PrintSource());
    const int expectedPages = probe.BeginPrinting(&printer);
    const int perPage = probe.Layout().nRowsPerPage;
    QVERIFY(scenario.view->PrintDocument(&printer));
    QVERIFY(boxes.shown.isEmpty());

    const QStringList pages = pdfPages(pdf);
    // Rounding up gives 0 pages for 0 rows, yet an empty list still prints a page with its header,
    // hence the separate case.
    QCOMPARE(pages.size(), rows == 0 ? 1 : (rows + perPage - 1) / perPage);
    QCOMPARE(pages.size(), expectedPages);
    // A line counts as a row only if it holds nothing but a number and a file name, which leaves
    // out the page header and the column headings.
    static const QRegularExpression rowLine(QStringLiteral("^\\s*(\\d+)\\s+(DCSD\\d{4}\\.JPG)\\s*$"));
    // Runs on across the pages, so a row lost, repeated or out of order at a page break fails at
    // once.
    int next = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &text = pages.at(p);
        QVERIFY2(text.contains(QStringLiteral("PRINTTEST")), qPrintable(text.left(200)));
        QVERIFY2(text.contains(QStringLiteral("Page %1").arg(p + 1)), qPrintable(text.left(200)));
        QCOMPARE(text.contains(QStringLiteral("No.")), rows > 0);
        int onPage = 0;
        for (const QString &line : text.split(u'\n')) {
            const QRegularExpressionMatch match = rowLine.match(line);
            if (!match.hasMatch())
                continue;
            QCOMPARE(match.captured(1).toInt(), next + 1);
            QCOMPARE(match.captured(2), fileName(next));
            ++next;
            ++onPage;
        }
        // Each page but the last must be full; the last holds the remainder. With 40 rows and 19
        // to a page that would be 19, 19 and 40 - 2 * 19 = 2.
        QCOMPARE(onPage, p + 1 < pages.size() ? perPage : rows - p * perPage);
    }
    QCOMPARE(next, rows);
}

void TestCellListPrint::stripOnRenderedPage()
{
    if (!haveTool("pdftoppm"))
        QSKIP("pdftoppm (poppler-utils) is not installed; scripts/install-deps installs it");
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    OpenScenario scenario;
    // No rows yet: this call only opens the titled scenario, since the rows below need their own
    // pictures and flags.
    fillRows(scenario, box.path(), 0);
    const QString data = scenario.dataFolder();
    CCellListModel *model = scenario.view->Model();
    auto addRow = [&](const QString &file, const QString &shown, int slot) {
        CCellRecord record;
        record.SetFile(file);
        record.m_strShown = shown;
        model->InsertRow(model->rowCount(), record, slot);
    };
    // A shown green picture, a hidden blue one, a cell whose picture is gone but whose list
    // thumbnail (magenta) is still shown, an animation cell (its cyan .JPS) and a movie.
    writePicture(QDir(data).filePath(QStringLiteral("DCSD0001.JPG")), QSize(1024, 768), QColor(0, 160, 0), "JPG");
    writePicture(QDir(data).filePath(QStringLiteral("DCSD0002.JPG")), QSize(1024, 768), QColor(0, 0, 200), "JPG");
    QImage icon(80, 60, QImage::Format_RGB32);
    icon.fill(QColor(200, 0, 200));
    addRow(QStringLiteral("DCSD0001.JPG"), QStringLiteral("1"), -1);
    addRow(QStringLiteral("DCSD0002.JPG"), QStringLiteral("0"), -1);
    // No file is written for DCSD0003.JPG; its colour can only come from the list thumbnail whose
    // slot is passed here.
    addRow(QStringLiteral("DCSD0003.JPG"), QStringLiteral("1"), scenario.view->AddThumbnailImage(icon));
    writePicture(QDir(data).filePath(QStringLiteral("SUBD0001.JPS")), QSize(160, 120), QColor(0, 200, 200), "JPG");
    addRow(QStringLiteral("*ANIMATION=SUBD0001"), QStringLiteral("1"), -1);
    addRow(QStringLiteral("DCSD0004.MPG"), QStringLiteral("1"), -1);

    const QString pdf = box.filePath(QStringLiteral("strip.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    CCellListPrinter probe(scenario.view->PrintSource());
    probe.BeginPrinting(&printer);
    const PrintLayout l = probe.Layout();
    QVERIFY(scenario.view->PrintDocument(&printer));
    const QImage page = renderPage(pdf, 1, box.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());

    // Device units to rendered pixels: the printable area starts at the margins.
    const QPoint origin = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
    // Converts printer units to image pixels; at 1200 units to the inch it is 1 / 12. The origin
    // is added before scaling because layout positions count from the printable area, while the
    // image shows the whole paper.
    const double k = double(kRenderDpi) / printer.resolution();
    auto at = [&](int x, int y) { return page.pixel(qRound((origin.x() + x) * k), qRound((origin.y() + y) * k)); };
    const int rowTop = 3 * l.nLineHeight + l.nHeadingHeight + 1;

    // The band of the first row, measured across the middle of its file-name column.
    const int y = qRound((origin.y() + rowTop + l.nRowHeight / 4) * k);
    int left = -1;
    int right = -1;
    // Only the first and last matching pixels are kept, so the thumbnail and text that interrupt
    // the band do not matter.
    for (int x = 0; x < page.width(); ++x) {
        if (near(page.pixel(x, y), CCellRowDelegate::NormalBand(), 12)) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    QVERIFY(left >= 0);
    const int width = right - left + 1;
    QVERIFY2(qAbs(width - 3 * kRenderDpi) <= 2, qPrintable(QString::number(width)));
    // left + right + 1 is twice the centre of the strip. On a page 827 wide, a strip from 263 to
    // 562 gives 826, one off and within the tolerance.
    QVERIFY2(qAbs((left + right + 1) - page.width()) <= 3,
             qPrintable(QStringLiteral("strip %1..%2 on a page %3 wide").arg(left).arg(right).arg(page.width())));

    // The middle of each row's thumbnail shows its own picture; the hidden one wears the mark.
    const int sx = l.nScaleX;
    // Follows the row's layout at print scale: past the 48-wide number column, then an inset of
    // 6.5 screen units, written as 65 / 1000 to stay in integers. The extra units keep the samples
    // inside the picture's edge.
    const int thumbX = l.nLeftMargin + 48 * sx / 100 + 65 * sx / 1000 + 4;
    const int thumbY = 26 * sx / 1000 + 2;
    const int thumbW = 80 * sx / 100 - 2;
    const int thumbH = 60 * sx / 100 - 2;
    const QColor expected[] = {QColor(0, 160, 0), QColor(0, 0, 200), QColor(200, 0, 200), QColor(0, 200, 200),
                               QColor(80, 80, 96)};
    for (int row = 0; row < 5; ++row) {
        const int top = rowTop + row * l.nRowHeight + thumbY;
        // The colour is sampled an eighth of the way in, left of the middle half where the red
        // mark is searched for, so the hidden picture can still be recognised as blue.
        QVERIFY2(near(at(thumbX + thumbW / 8, top + thumbH / 2), expected[row]), qPrintable(QString::number(row)));
        bool red = false;
        for (int dx = thumbW / 4; dx < thumbW * 3 / 4 && !red; dx += 4)
            red = near(at(thumbX + dx, top + thumbH * 2 / 5), QColor(255, 0, 0), 60);
        // Fails both ways: when the hidden row has no mark, and when any other row has one.
        QVERIFY2(red == (row == 1), qPrintable(QString::number(row)));
    }
}

// The folder in the path is never created, so the job cannot open its file. PrintDocument must
// return false and show exactly one message box.
void TestCellListPrint::unwritableFileIsReported()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    OpenScenario scenario;
    fillRows(scenario, box.path(), 3);
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, box.filePath(QStringLiteral("no such folder/list.pdf")));
    QVERIFY(!scenario.view->PrintDocument(&printer));
    QCOMPARE(boxes.ids(), QList<int>{61702});
}

QTEST_MAIN(TestCellListPrint)
#include "tst_celllistprint.moc"
