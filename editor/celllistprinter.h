#pragma once

#include "cellimporter.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class CFolderIndex;
class QPaintDevice;
class QPainter;

// One row of the cell list as it is printed.
struct CellPrintRow
{
    QString file;        // the file-name column ("*ANIMATION=..." for an animation cell)
    QString shown;       // the shown flag; empty counts as shown
    QImage listIcon;     // the list's thumbnail: printed when the picture itself cannot be read
    bool highlighted = false;
    bool focused = false;
};

// What the printout is made from: the list as it stands when printing begins.
struct CellPrintSource
{
    QString title;                     // the document's title, for the page header
    QStringList headings;              // headings of columns 0 to 2
    std::array<int, 3> columnWidths{}; // on-screen widths of columns 0 to 2
    QSize rowSize;                     // on-screen bounds of the first row; empty without rows
    QSize thumbSize;                   // the list's thumbnail size
    QString dataFolder;                // where the cells' pictures are
    CCellImporter importer{0, 0, 20};  // the scenario's aspect and background colour
    QList<CellPrintRow> rows;
};

// The page layout, in device units of the printer or preview; scales in percent.
struct PrintLayout
{
    int nLeftMargin = 0;
    int nPrintWidth = 0;
    int nLineHeight = 0;
    int nTextHeight = 0;
    int nRowsPerPage = 0;
    int nRowCount = 0;
    int nRowHeight = 0;
    int nHeadingHeight = 0;
    int nScaleX = 100;
    int nScaleY = 100;
};

// Prints the cell list as a narrow strip centred on the page: about three inches wide, a
// header with the title and page number, the column headings, then one row per cell with
// its number, thumbnail and file name, everything scaled from the list's geometry on the
// screen. Works on any paint device, so a page can be drawn into an image as well as onto a
// printer or a preview.
class CCellListPrinter
{
public:
    // Widest file-name column that is printed, in screen pixels.
    static constexpr int kMaxFileWidth = 240;
    // Pictures are decoded at the device's resolution up to this many dots per inch: finer
    // detail does not show on a thumbnail this small and only swells the job.
    static constexpr int kMaxPictureDpi = 300;

    explicit CCellListPrinter(CellPrintSource source);
    ~CCellListPrinter();
    CCellListPrinter(const CCellListPrinter &) = delete;
    CCellListPrinter &operator=(const CCellListPrinter &) = delete;

    // Computes the layout for `device` and makes the print font; returns the page count.
    int BeginPrinting(QPaintDevice *device);
    void EndPrinting();
    const PrintLayout &Layout() const { return m_layout; }
    const QFont &PrintFont() const { return m_fontPrint; }
    int PageCount() const;

    // Draws page `page` (1-based) with a painter open on the device given to BeginPrinting.
    void PrintPage(QPainter &painter, int page);
    void PrintPageHeader(QPainter &painter, int page);
    void PrintPageRows(QPainter &painter, int page);
    void PrintColumnHeadings(QPainter &painter, const QRect &band, int sx, int sy);
    // Draws row `row` into `rect`, screen pixels enlarged by `sx` and `sy` percent.
    void PrintCellRow(QPainter &painter, const QRect &rect, int row, int sx, int sy);

    // The title padded with blanks so that it and the page text make 20 characters.
    static QString PageHeaderText(const QString &title, int page);
    // The column widths that are printed, before scaling.
    std::array<int, 3> PrintedColumnWidths() const;

private:
    // Columns 0 to 2 side by side from the left of `band`, as high as it.
    std::array<QRect, 3> columnRects(const QRect &band, int sx) const;
    QImage printedPicture(int row, const QSize &size);

    CellPrintSource m_source;
    PrintLayout m_layout;
    QFont m_fontPrint;
    int m_nDeviceDpi = 0;
    std::unique_ptr<CFolderIndex> m_pFolderIndex;
};
