/*
 * Prints the cell list as pages of numbered rows with thumbnails and file names. BeginPrinting
 * must come first: it measures the device, sets the font, the scale and the rows per page, and
 * opens the index through which pictures are found. PrintPage then draws any page from that
 * layout, and EndPrinting lets go of font and index. Sizes taken from the screen list are
 * multiplied by a percentage held in the layout, so the printed row keeps the proportions of the
 * one on screen.
 */
#include "celllistprinter.h"

#include "cellrowdelegate.h"
#include "folderindex.h"
#include "listviewex.h"
#include "mediakind.h"
#include "messageids.h"
#include "scenarioutil.h"
#include "stringtable.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr int kHeaderChars = 20;
constexpr qreal kFontPoints = 8.0;
constexpr qreal kSmallFontPoints = 4.8;

const QColor kHeadingFill(240, 240, 240);
const QColor kHiddenMark(255, 0, 0);

// A filled box whose one-pixel outline lies inside `rect`, as the rows are drawn on screen.
void drawBox(QPainter &painter, const QRect &rect, const QColor &fill)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.fillRect(rect, fill);
    // drawRect with a one-pixel pen covers one pixel more than the width and height given, hence
    // the reduction by one.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

CCellListPrinter::CCellListPrinter(CellPrintSource source)
    : m_source(std::move(source))
{
    // Only missing headings are added. The size is read again in each pass, so a source with one
    // heading gets the texts at offsets 1 and 2.
    while (m_source.headings.size() < 3)
        m_source.headings << StringTable::text(MessageId::kFirstCellHeading + m_source.headings.size());
}

CCellListPrinter::~CCellListPrinter() = default;

std::array<int, 3> CCellListPrinter::PrintedColumnWidths() const
{
    std::array<int, 3> widths = m_source.columnWidths;
    widths[2] = qMin(widths[2], kMaxFileWidth);
    return widths;
}

// Each column starts where the previous one ends, so rounding leaves no gaps. At 250 percent a
// width of 65 becomes 162 and the next column begins 162 further on; the last is not stretched to
// the band's edge.
std::array<QRect, 3> CCellListPrinter::columnRects(const QRect &band, int sx) const
{
    const auto printed = PrintedColumnWidths();
    std::array<QRect, 3> rects;
    int x = band.left();
    for (int i = 0; i < 3; ++i) {
        rects[i] = QRect(x, band.top(), printed[i] * sx / 100, band.height());
        x += rects[i].width();
    }
    return rects;
}

int CCellListPrinter::BeginPrinting(QPaintDevice *device)
{
    const auto printed = PrintedColumnWidths();
    const int rowWidthCap = printed[0] + printed[1] + kMaxFileWidth;
    // Without rows the size is the invalid QSize(), whose width is -1; the scale then falls back
    // to 100 percent and nothing is divided by zero.
    QSize row = m_source.rows.isEmpty() ? QSize() : m_source.rowSize;
    if (row.width() > rowWidthCap)
        row.setWidth(rowWidthCap);

    m_layout = PrintLayout();
    m_layout.nRowCount = int(m_source.rows.size());
    const int deviceWidth = device->width();
    const int deviceHeight = device->height();
    m_nDeviceDpi = device->logicalDpiX();

    qreal points = kFontPoints;
    // The list is three inches wide, 1800 pixels at 600 dpi. A narrower device gets about eight
    // tenths of its width and the smaller font: 600 pixels give 480.
    m_layout.nPrintWidth = 3 * m_nDeviceDpi;
    if (m_layout.nPrintWidth > deviceWidth) {
        m_layout.nPrintWidth = (deviceWidth / 10) * 8;
        points = kSmallFontPoints;
    }
    QFont font(StringTable::text(MessageId::kPrintFace));
    font.setPointSizeF(points);
    // Font and metrics are bound to the device, so the heights below are in its pixels and not in
    // those of the screen.
    m_fontPrint = QFont(font, device);

    const QFontMetrics metrics(m_fontPrint, device);
    m_layout.nTextHeight = metrics.height();
    m_layout.nLineHeight = metrics.height() + qMax(0, metrics.leading());
    m_layout.nHeadingHeight = 2 * m_layout.nLineHeight;
    const int usableHeight = deviceHeight - 6 * m_layout.nTextHeight - m_layout.nHeadingHeight;

    // A whole percentage used for both directions: 1800 pixels for a row 360 wide give 500, and a
    // row 50 high prints 250 high.
    const int scale = row.width() > 0 ? m_layout.nPrintWidth * 100 / row.width() : 100;
    m_layout.nScaleX = m_layout.nScaleY = scale;
    m_layout.nRowHeight = row.height() * scale / 100;
    m_layout.nLeftMargin = (deviceWidth - m_layout.nPrintWidth) / 2;
    if (m_layout.nRowCount > 0) {
        m_layout.nRowsPerPage = m_layout.nRowHeight > 0 ? usableHeight / m_layout.nRowHeight : 0;
        // A page too short for one row still gets one per page, cut off at the page's edge,
        // rather than none at all.
        m_layout.nRowsPerPage = qMax(1, m_layout.nRowsPerPage);
    }
    m_pFolderIndex = std::make_unique<CFolderIndex>(m_source.dataFolder);
    return PageCount();
}

void CCellListPrinter::EndPrinting()
{
    m_fontPrint = QFont();
    m_pFolderIndex.reset();
}

// Rounds up: 50 rows at 24 a page are (50 + 23) / 24 = 3 pages. An empty list still counts as one
// page, which carries just the header.
int CCellListPrinter::PageCount() const
{
    if (m_layout.nRowCount <= 0 || m_layout.nRowsPerPage <= 0)
        return 1;
    return (m_layout.nRowCount + m_layout.nRowsPerPage - 1) / m_layout.nRowsPerPage;
}

void CCellListPrinter::PrintPage(QPainter &painter, int page)
{
    PrintPageHeader(painter, page);
    PrintPageRows(painter, page);
}

// Blanks push the page text towards a total of 20 characters: a title of 11 and a page text of 6
// get 3 between them. The width is counted in characters, not measured.
QString CCellListPrinter::PageHeaderText(const QString &title, int page)
{
    QString pageText = StringTable::text(MessageId::kPageText);
    pageText.replace(QLatin1String("%d"), QString::number(page));
    const qsizetype blanks = qMax<qsizetype>(0, kHeaderChars - title.size() - pageText.size());
    return title + QString(blanks, u' ') + pageText;
}

void CCellListPrinter::PrintPageHeader(QPainter &painter, int page)
{
    const PrintLayout &l = m_layout;
    painter.save();
    painter.setFont(m_fontPrint);
    // A pen of width 0 is one pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    const QRect line(l.nLeftMargin, 2 * l.nLineHeight, l.nPrintWidth, l.nLineHeight);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     PageHeaderText(m_source.title, page));
    const int y = 2 * l.nLineHeight + (3 * l.nLineHeight) / 2;
    painter.drawLine(l.nLeftMargin, y, l.nLeftMargin + l.nPrintWidth, y);
    painter.restore();
}

void CCellListPrinter::PrintPageRows(QPainter &painter, int page)
{
    const PrintLayout &l = m_layout;
    if (l.nRowCount <= 0 || l.nRowsPerPage <= 0)
        return;
    // Pages count from 1 and rows from 0. With 50 rows at 24 a page, page 3 runs from 48 to 49,
    // the end being held at the last row.
    const int first = (page - 1) * l.nRowsPerPage;
    const int last = qMin(l.nRowCount - 1, first + l.nRowsPerPage - 1);
    painter.save();
    painter.setFont(m_fontPrint);
    const QRect band(l.nLeftMargin, 3 * l.nLineHeight + 1, l.nPrintWidth, l.nHeadingHeight);
    PrintColumnHeadings(painter, band, l.nScaleX, l.nScaleY);
    for (int i = first; i <= last; ++i) {
        // Uses the same offset of one pixel as the heading band, so the first row starts directly
        // below it.
        const QRect rect(l.nLeftMargin, 3 * l.nLineHeight + l.nHeadingHeight + (i - first) * l.nRowHeight + 1,
                         l.nPrintWidth, l.nRowHeight);
        PrintCellRow(painter, rect, i, l.nScaleX, l.nScaleY);
    }
    painter.restore();
}

void CCellListPrinter::PrintColumnHeadings(QPainter &painter, const QRect &band, int sx, int sy)
{
    Q_UNUSED(sy);
    const auto boxes = columnRects(band, sx);
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    // The whole band is drawn first and the outer columns over it; their outlines also serve as
    // the sides of the middle column. PrintCellRow draws its boxes in the same way.
    drawBox(painter, band, kHeadingFill);
    drawBox(painter, boxes[0], kHeadingFill);
    drawBox(painter, boxes[2], kHeadingFill);
    for (int i = 0; i < 3; ++i)
        painter.drawText(boxes[i], Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_source.headings.value(i));
    painter.restore();
}

// Expects the print font to be set on the painter, as PrintPageRows does, because the file name is
// shortened by the painter's own metrics.
void CCellListPrinter::PrintCellRow(QPainter &painter, const QRect &rect, int row, int sx, int sy)
{
    if (row < 0 || row >= m_source.rows.size())
        return;
    const CellPrintRow &cell = m_source.rows.at(row);
    const auto columns = columnRects(rect, sx);

    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    const QColor band = cell.highlighted ? CCellRowDelegate::SelectedBand() : CCellRowDelegate::NormalBand();
    drawBox(painter, rect, band);
    drawBox(painter, columns[0], band);
    drawBox(painter, columns[2], band);

    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(columns[0], Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QString::number(row + 1));
    const QString name = MediaKindOf(cell.file) == MediaKind::Animation
                             ? CCellRowDelegate::DisplayName(cell.file)
                             : CListViewEx::ShortenToFit(painter.fontMetrics(), cell.file,
                                                         columns[2].width() - 4, 0);
    painter.drawText(columns[2].adjusted(16, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     QStringLiteral("  ") + name);

    const QSize thumb = m_source.thumbSize;
    if (!thumb.isEmpty()) {
        // The scale is a percentage, so dividing by 1000 allows tenths: 65 stands for 6.5 screen
        // pixels. At 500 percent the left offset is 32 + 4 = 36, where the 4 is in device pixels
        // and does not grow.
        const QRect area(columns[1].left() + 65 * sx / 1000 + 4, columns[1].top() + 26 * sx / 1000 + 2,
                         thumb.width() * sx / 100 - 2, thumb.height() * sy / 100 - 2);
        const QImage picture = printedPicture(row, area.size());
        if (!picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(area, picture);
        }
    }

    // An empty text or "1" leaves the row unmarked; any other value, such as "0", draws the ring.
    if (!cell.shown.isEmpty() && cell.shown != QLatin1String("1")) {
        const QRect box(columns[1].left() + 26 * sx / 100 + 65 * sx / 1000, columns[1].top() + 18 * sy / 100,
                        30 * sx / 100, 30 * sy / 100);
        painter.setPen(QPen(kHiddenMark, 5 * sx / 100));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box);
        const int w = box.width();
        const int h = box.height();
        const int right = box.left() + w;
        const int bottom = box.top() + h;
        // Runs from upper right to lower left inside the ring: in a box of 150x150 from (112, 37)
        // to (38, 113).
        painter.drawLine(box.left() + w * 3 / 4, box.top() + h / 4, right - w * 3 / 4, bottom - h / 4);
    }

    // Drawn last, so that the fills and the picture do not cover the dotted frame.
    if (cell.focused) {
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

QImage CCellListPrinter::printedPicture(int row, const QSize &size)
{
    if (size.isEmpty())
        return QImage();
    // Above the resolution cap the picture is made smaller and PrintCellRow stretches it over the
    // area, which saves memory and time. At twice the cap an area of 398x298 is made at 199x149.
    // Neither side drops below 1, since an empty size would give no picture.
    QSize pixels = size;
    if (m_nDeviceDpi > kMaxPictureDpi)
        pixels = QSize(qMax(1, size.width() * kMaxPictureDpi / m_nDeviceDpi),
                       qMax(1, size.height() * kMaxPictureDpi / m_nDeviceDpi));

    const CellPrintRow &cell = m_source.rows.at(row);
    const CCellImporter &importer = m_source.importer;
    QImage picture;
    const MediaKind kind = MediaKindOf(cell.file);
    if (kind == MediaKind::Movie) {
        picture = CCellImporter::MovieListBitmap(importer.Aspect());
    } else {
        QString name = cell.file;
        // An animation is shown by its thumbnail file: "*ANIMATION=SUBD0012.RVX" gives SUBD0012
        // and then SUBD0012.JPS. The ending is cut in any letter case and may be absent.
        if (kind == MediaKind::Animation) {
            QString stem = CScenarioUtil::GetField(name, u'=', 1);
            if (stem.endsWith(QLatin1String(".RVX"), Qt::CaseInsensitive))
                stem.chop(4);
            name = stem + QStringLiteral(".JPS");
        }
        const QString path = m_pFolderIndex ? m_pFolderIndex->Find(name) : QString();
        if (!path.isEmpty())
            picture = importer.MakeListIcon(path, pixels);
        // A picture gone from the disk prints as the list still shows it.
        if (picture.isNull())
            picture = cell.listIcon;
    }
    if (picture.isNull() || picture.size() == pixels)
        return picture;
    // Reached by movie pictures and list icons, since MakeListIcon already returns the size asked
    // for. Proportions are ignored so that the area is filled exactly.
    return picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
