/*
 * Draws a side pane beside the cell list: one still picture or movie bitmap for an ordinary cell,
 * or a horizontal strip of shapes for an animation cell. ShowRow picks the mode from the row's
 * file text, and painting, selection, menu and commands then branch on m_nMode. Shape pictures
 * load lazily during painting, with failures queued for a later report. Shape edits run through
 * rewriteShapes, which backs up, changes and writes the list, while commands on ordinary cells are
 * handed to m_pCellView. Geometry is kept in unscrolled coordinates and shifted by scrollOffset at
 * the viewport's edge.
 */
#include "myview.h"

#include "appservices.h"
#include "messageids.h"
#include "celledits.h"
#include "cellimporter.h"
#include "celllistmodel.h"
#include "cellpropertiesdlg.h"
#include "commandids.h"
#include "mainframe.h"
#include "mediakind.h"
#include "menuresource.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "scenarioutil.h"
#include "sizes.h"
#include "stringtable.h"

#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <utility>

namespace {

// The scenario commands the side pane answers by handing them to the cell list.
bool isForwardedToCellView(int id)
{
    // onCommand and onUpdateCommand both consult this list in their default branch, so an id added
    // here is both run and enabled by the cell list.
    switch (id) {
    case CommandId::FileSave:
    case CommandId::FileSaveAs:
    case CommandId::ScenarioTransfer:
    case CommandId::ScenarioPreview:
    case CommandId::ScenarioProperties:
    case CommandId::FilePrint:
    case CommandId::FilePrintDirect:
    case CommandId::FilePrintPreview:
        return true;
    default:
        return false;
    }
}

// showCellMenu puts this number into the resource name, giving menus/menu135.txt.
constexpr int kCellMenuId = 135;
// Imaging result reported when a picture of the pane cannot be made.
constexpr int kPictureFailed = -10;

bool isMovieName(const QString &path)
{
    return MediaKindOf(path) == MediaKind::Movie;
}

bool isShapeStep(const QString &fileName)
{
    // The comparison is case-sensitive. The answer decides whether the properties dialog gets
    // m_bShapeEffects.
    return fileName.startsWith(QLatin1String("SHAPE"));
}

// Turns typed seconds into the four-digit form stored in a shape: " 12 " becomes "0012", "-3"
// becomes "0000" and "12345" becomes "9999". Empty text, or text that is no integer, gives "0000".
QString fourDigits(const QString &seconds)
{
    bool ok = false;
    const int value = qBound(0, seconds.trimmed().toInt(&ok), 9999);
    return QStringLiteral("%1").arg(ok ? value : 0, 4, 10, QLatin1Char('0'));
}

} // namespace

CmyView::CmyView(CQVX2Doc *document, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
    // The viewport fills itself with the window colour before painting, so paintEvent draws only
    // pictures and frames. DrawShape relies on the same colour to make an unselected frame
    // invisible.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    SetPictureSize();
}

CmyView::~CmyView()
{
    m_shapes.ClearShapeList();
}

void CmyView::OnInitialUpdate()
{
    // A provisional scroll size, replaced as soon as a picture or strip is shown.
    setExtent(QSize(300, 160));
}

// ---------------------------------------------------------------------------------------
// Following the cell list

void CmyView::SetPictureSize()
{
    // Aspect 1 is passed on as it is and every other value as 0; without a document the pane also
    // uses 0.
    const int aspect = m_document ? m_document->m_header.m_nAspect : 0;
    const QSize size = AspectSize(g_sizeSideView, aspect == 1 ? 1 : 0);
    // The aspect can change between rows, so this is called for each shown row, but the movie
    // bitmap is made again only when the size differs or no bitmap exists yet.
    if (size == m_sizePicture && !m_movieBitmap.isNull())
        return;
    m_sizePicture = size;
    m_movieBitmap = CCellImporter::MovieBitmap(size);
}

void CmyView::ShowRow(int row)
{
    CCellListModel *cells = m_document ? m_document->Cells() : nullptr;
    // A row outside the list, or no list at all, empties the pane. A valid row with no file text
    // returns further down and leaves the pane showing what it had.
    if (!cells || row < 0 || row >= cells->rowCount()) {
        ClearPicture();
        return;
    }
    const QString text = cells->Text(row, CCellListModel::ColFile);
    if (text.isEmpty())
        return;
    SetPictureSize();
    // The kind is tested before any path is built: an animation is named by a field between '='
    // signs, not by the whole text. A movie's text is passed on without a folder search, because
    // LoadPicture looks only at its kind and never opens it.
    if (MediaKindOf(text) == MediaKind::Animation)
        ShowShapes(CScenarioUtil::GetField(text, u'=', 1));
    else if (isMovieName(text))
        ShowPicture(text);
    else
        ShowPicture(CScenarioUtil::FindInFolder(m_document->m_header.m_strDataFolder, text));
}

// Leaves shape mode completely: the shape list goes and so do the failure marks, which are indices
// into that list. The extent is the picture box with its margins on both sides, even if loading
// fails.
void CmyView::ShowPicture(const QString &path)
{
    m_nMode = ModePicture;
    m_shapes.ClearShapeList();
    forgetShapeFailures();
    LoadPicture(path);
    setExtent(QSize(m_sizePicture.width() + 2 * kMargin, m_sizePicture.height() + 2 * kTop));
    viewport()->update();
}

void CmyView::ClearPicture()
{
    m_nMode = ModeNothing;
    m_shapes.ClearShapeList();
    forgetShapeFailures();
    m_nSelShape = -1;
    m_nAnchor = -1;
    viewport()->update();
}

// Loads the shape list but none of its pictures; DrawShapeStrip fetches those when their boxes are
// exposed. The edit flag starts at 0, so Undo stays disabled until an edit is made in this strip.
// Returns the number LoadShapes gives, or 0 without a document.
int CmyView::ShowShapes(const QString &cellName)
{
    m_nMode = ModeShapes;
    m_nSelShape = -1;
    m_nAnchor = -1;
    m_bShapesModified = 0;
    // Shapes are drawn only over a still picture; what was loaded for mode 0 is not needed.
    m_nPictureKind = 0;
    m_pPicture = QImage();
    // LoadShapes takes the name without its extension, so "INTRO.rvx" is cut to "INTRO". The test
    // ignores case, but the part that is kept has its case unchanged.
    const QString base = CScenarioUtil::AsciiUpper(cellName).endsWith(QLatin1String(".RVX"))
                             ? cellName.left(cellName.size() - 4)
                             : cellName;
    const int count = m_document ? m_shapes.LoadShapes(m_document->m_header.m_strDataFolder, base) : 0;
    forgetShapeFailures();
    setExtent(m_shapes.StripExtent(m_sizePicture));
    viewport()->update();
    return count;
}

void CmyView::LoadPicture(const QString &path)
{
    // Kind 1 makes DrawPicture use the shared movie bitmap, so nothing is decoded here.
    if (isMovieName(path)) {
        m_nPictureKind = 1;
        return;
    }
    m_nPictureKind = 0;
    m_pPicture = QImage();
    // The old picture is already dropped at this point, so a failure leaves the box blank instead
    // of showing the previous cell's picture. Failures in this mode are reported at once, unlike
    // those of shapes, which arise during painting.
    if (!m_document || path.isEmpty()) {
        AppServices::CheckImageResult(kPictureFailed);
        return;
    }
    // Decoded no larger than the box, so that walking through a long list stays quick.
    const CScenarioHeader &header = m_document->m_header;
    const CCellImporter importer(header.m_nAspect, header.m_nBgColor, header.m_nJpegGrade);
    m_pPicture = importer.MakeListIcon(path, m_sizePicture);
    if (m_pPicture.isNull())
        AppServices::CheckImageResult(kPictureFailed);
}

// Returns 1 on success, otherwise the result code to report. On success the shape keeps both the
// picture and its box, so later paints do not load it again.
int CmyView::LoadShapePicture(CShapeRecord &shape, const QRect &box)
{
    const QString path = m_shapes.GetPicturePath(shape);
    // QImageReader supplies the size without decoding the whole image. An empty path or unreadable
    // file gives an invalid size, which is rejected before FitSize has to scale it.
    const QSize natural = path.isEmpty() ? QSize() : QImageReader(path).size();
    if (!natural.isValid() || natural.isEmpty())
        return kPictureFailed;
    const QSize fitted = CScenarioUtil::FitSize(natural, m_sizePicture);
    const CScenarioHeader &header = m_document->m_header;
    const CCellImporter importer(header.m_nAspect, header.m_nBgColor, header.m_nJpegGrade);
    int result = 0;
    const QImage picture = importer.MakeListIcon(path, fitted, &result);
    // A null picture must not be returned with result 1, because DrawShapeStrip would take that as
    // success and not note the failure.
    if (picture.isNull())
        return result == 1 ? kPictureFailed : result;
    shape.SetPicture(picture);
    // The full box is stored, not the fitted size; DrawShape centres a smaller picture inside it.
    shape.SetRect(box);
    return 1;
}

// Called from within painting, so it only records the failure. Reporting may open a message box,
// whose event loop must not run inside a paint event.
void CmyView::noteShapeFailure(int index, int result)
{
    // Marks the index so that later paints do not try the same file again and report it each time.
    m_failedShapes.insert(index);
    const CShapeRecord *shape = m_shapes.ShapeAt(index);
    QString path = shape ? m_shapes.GetPicturePath(*shape) : QString();
    if (path.isEmpty() && shape)
        path = shape->GetFileName();
    // Only the first failure of a batch queues a report; the others join the list before it runs.
    // The test must therefore come before the append.
    if (m_unreportedFailures.isEmpty())
        QMetaObject::invokeMethod(this, &CmyView::reportShapeFailures, Qt::QueuedConnection);
    m_unreportedFailures.append({path, result});
}

void CmyView::reportShapeFailures()
{
    // Taken first: the box's own event loop paints the strip again.
    const QList<QPair<QString, int>> failures = std::exchange(m_unreportedFailures, {});
    for (const auto &failure : failures)
        AppServices::CheckImageResult(failure.second, failure.first);
}

void CmyView::forgetShapeFailures()
{
    // Shown again, the strip tries its pictures again; what was noted is still told.
    m_failedShapes.clear();
}

// ---------------------------------------------------------------------------------------
// Geometry and drawing

QRect CmyView::pictureBox() const
{
    return QRect(QPoint(kMargin, kTop), m_sizePicture);
}

// Boxes follow each other at one picture width plus one gap: shape 0 starts at the margin, shape 2
// two such steps further right. Painting, hit testing and repainting share this formula.
QRect CmyView::ShapeBox(int index) const
{
    return QRect(QPoint(index * (m_sizePicture.width() + kGap) + kMargin, kTop), m_sizePicture);
}

QPoint CmyView::scrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Remembers the content size and derives the scroll ranges from it. Content 300 wide in a viewport
// 200 wide scrolls from 0 to 100; content that fits gets the range 0 to 0.
void CmyView::setExtent(const QSize &extent)
{
    m_extent = extent;
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setRange(0, qMax(0, extent.width() - page.width()));
    verticalScrollBar()->setRange(0, qMax(0, extent.height() - page.height()));
}

void CmyView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are worked out again from the remembered
    // extent.
    setExtent(m_extent);
}

void CmyView::updateLogical(const QRect &rect)
{
    // The rectangle is in content coordinates, while the viewport expects its own, so the scroll
    // offset is taken off.
    viewport()->update(rect.translated(-scrollOffset()));
}

void CmyView::updateShape(int index)
{
    // The box with both frames around it.
    updateLogical(ShapeBox(index).adjusted(-3, -3, 3, 3));
}

void CmyView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.translate(-scrollOffset());
    // The painter draws in content coordinates, so the exposed area is moved there too before it
    // is compared with shape boxes.
    const QRect exposed = event->rect().translated(scrollOffset());
    if (m_nMode == ModePicture)
        DrawPicture(painter);
    else if (m_nMode == ModeShapes)
        DrawShapeStrip(painter, exposed);
}

void CmyView::DrawPicture(QPainter &painter)
{
    const QRect box = pictureBox();
    if (m_nPictureKind == 1) {
        painter.drawImage(box.topLeft(), m_movieBitmap);
    } else if (m_nPictureKind == 0 && !m_pPicture.isNull()) {
        painter.drawImage(box, m_pPicture);
    } else {
        return;
    }
    painter.setPen(m_crFrame);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height.
    // For a box covering pixels 10 to 109, this draws the frame at 9 and 110, just outside the
    // picture.
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
}

void CmyView::DrawShapeStrip(QPainter &painter, const QRect &exposed)
{
    for (int i = 0; i < m_shapes.ShapeCount(); ++i) {
        const QRect box = ShapeBox(i);
        // Only the boxes that need drawing load their picture, so a long strip opens at once.
        if (!exposed.intersects(box.adjusted(-3, -3, 3, 3)))
            continue;
        CShapeRecord *shape = m_shapes.ShapeAt(i);
        // A shape is loaded once, on its first exposure. One that failed stays without a picture
        // until forgetShapeFailures clears its mark.
        if (shape->GetPicture().isNull() && !m_failedShapes.contains(i)) {
            const int result = LoadShapePicture(*shape, box);
            if (result != 1)
                noteShapeFailure(i, result);
        }
        DrawShape(painter, *shape);
    }
}

void CmyView::DrawShape(QPainter &painter, const CShapeRecord &shape)
{
    const QImage &picture = shape.GetPicture();
    // A shape whose picture is missing draws nothing, not even its frames.
    if (m_nPictureKind != 0 || picture.width() == 0 || picture.height() == 0)
        return;
    const QRect box = shape.GetRect();
    // The fitted picture may be smaller than its box, so half the spare space goes on each side: a
    // picture 60 wide in a box 80 wide starts 10 pixels in.
    const QPoint offset((box.width() - picture.width()) / 2, (box.height() - picture.height()) / 2);
    painter.drawImage(box.topLeft() + offset, picture);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_crFrame);
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
    // The outer frame lies one pixel beyond the inner one and shows the selection: black when
    // selected, background colour when not.
    painter.setPen(shape.IsSelected() ? QColor(Qt::black) : palette().color(QPalette::Window));
    painter.drawRect(box.adjusted(-2, -2, 1, 1));
}

// ---------------------------------------------------------------------------------------
// Selection

int CmyView::HitTestShape(const QPoint &viewportPoint) const
{
    // Mouse positions are relative to the viewport; adding the scroll offset makes them comparable
    // with the boxes. A point in a gap or margin gives -1.
    const QPoint logical = viewportPoint + scrollOffset();
    for (int i = 0; i < m_shapes.ShapeCount(); ++i) {
        const CShapeRecord *shape = m_shapes.ShapeAt(i);
        // A shape not drawn yet has no rectangle; its box is where it will be drawn.
        const QRect rect = shape->GetRect().isNull() ? ShapeBox(i) : shape->GetRect();
        if (rect.contains(logical))
            return i;
    }
    return -1;
}

void CmyView::OnSelectShape(int index, int keys)
{
    // Set even when the index is -1, which disables the properties command. m_nSelShape is the
    // shape last clicked, while the selected flags, changed by SelectShape, can cover several
    // shapes.
    m_nSelShape = index;
    SelectShape(index, keys);
}

void CmyView::SelectShape(int index, int keys)
{
    if (!m_shapes.ShapeAt(index))
        return;
    // The old flags are kept so that only shapes whose state really changed are repainted at the
    // end.
    QList<bool> before;
    for (int i = 0; i < m_shapes.ShapeCount(); ++i)
        before.append(m_shapes.ShapeAt(i)->IsSelected());
    // Control is tested first, so it wins over Shift. It toggles one shape, leaves the others
    // alone and does not move the anchor.
    if (keys & kKeyControl) {
        CShapeRecord *shape = m_shapes.ShapeAt(index);
        shape->SetSelected(!shape->IsSelected());
    } else {
        for (int i = 0; i < m_shapes.ShapeCount(); ++i)
            m_shapes.ShapeAt(i)->SetSelected(false);
        if (keys & kKeyShift) {
            // The anchor stays put through a series of Shift clicks: with anchor 2, clicking 5
            // selects 2 to 5, and then clicking 0 selects 0 to 2. Without an anchor the clicked
            // shape becomes one.
            if (m_nAnchor == -1)
                m_nAnchor = index;
            for (int i = qMin(m_nAnchor, index); i <= qMax(m_nAnchor, index); ++i) {
                if (CShapeRecord *shape = m_shapes.ShapeAt(i))
                    shape->SetSelected(true);
            }
        } else {
            m_shapes.ShapeAt(index)->SetSelected(true);
            m_nAnchor = index;
        }
    }
    for (int i = 0; i < m_shapes.ShapeCount(); ++i) {
        if (m_shapes.ShapeAt(i)->IsSelected() != before.at(i))
            updateShape(i);
    }
}

QList<int> CmyView::SelectedShapes() const
{
    QList<int> selected;
    for (int i = 0; i < m_shapes.ShapeCount(); ++i) {
        if (m_shapes.ShapeAt(i)->IsSelected())
            selected.append(i);
    }
    return selected;
}

void CmyView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || m_nMode != ModeShapes) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    int keys = 0;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= kKeyControl;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= kKeyShift;
    OnSelectShape(HitTestShape(event->position().toPoint()), keys);
    // The enabled state of the commands depends on the selection, so the main window is asked to
    // refresh them.
    if (CMainFrame *frame = m_pCellView ? m_pCellView->mainFrame() : nullptr)
        frame->requestUpdate();
}

void CmyView::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click on a selected shape keeps a multiple selection, so the menu applies to all of
    // it. A click elsewhere selects as a plain click does, and a menu opened from the keyboard
    // leaves the selection as it is.
    if (m_nMode == ModeShapes && event->reason() == QContextMenuEvent::Mouse) {
        const int index = HitTestShape(event->pos());
        const CShapeRecord *shape = m_shapes.ShapeAt(index);
        if (!shape || !shape->IsSelected())
            OnSelectShape(index, 0);
    }
    showCellMenu(event->globalPos());
    event->accept();
}

void CmyView::showCellMenu(const QPoint &globalPos)
{
    QString error;
    const QList<MenuResource::Entry> entries = MenuResource::loadMenu(
        MenuResource::resolve(QStringLiteral("menus/menu%1.txt").arg(kCellMenuId)), &error);
    // The table lives only as long as this call and routes to this pane alone, which passes on
    // what belongs to the cell list. The menu is declared after it and so is destroyed first. A
    // popupMenu replacement must be done with the menu when it returns.
    CommandTable table;
    table.setRouter([this] { return QList<CommandTarget *>{this}; });
    if (CMainFrame *frame = m_pCellView ? m_pCellView->mainFrame() : nullptr)
        connect(&table, &CommandTable::executed, frame, &CMainFrame::requestUpdate);
    std::unique_ptr<QMenu> menu(MenuResource::buildContextMenu(entries, table, this));
    if (!menu)
        return;
    if (popupMenu)
        popupMenu(menu.get(), globalPos);
    else
        menu->exec(globalPos);
}

// ---------------------------------------------------------------------------------------
// Shape edits

int CmyView::runDialog(CCellPropertiesDlg &dialog)
{
    return runCellDialog ? runCellDialog(dialog) : dialog.DoModal();
}

// Runs one edit as a unit: backup, change in memory, write, then flags. Returns true only when the
// file was written. If apply answers false, nothing is written and no flag is set.
bool CmyView::rewriteShapes(const std::function<bool()> &apply)
{
    // Without a backup the edit could not be undone: it is not made (the copy has reported).
    if (m_shapes.BackupCurrentShapeList() != 0)
        return false;
    if (!apply())
        return false;
    if (m_shapes.WriteShapeList() != 0) {
        // The rewrite left the file whole; the strip goes back to what it holds.
        m_shapes.ReadShapeList(m_shapes.GetRvxPath());
        // The list has been read again, so indices into the old one are dropped.
        m_nSelShape = -1;
        m_nAnchor = -1;
        viewport()->update();
        return false;
    }
    // Enables Undo for the strip; the document is marked too, so that closing it takes the edit
    // into account.
    m_bShapesModified = 1;
    if (m_document)
        m_document->SetModifiedFlag(true);
    return true;
}

void CmyView::EditShapeProperties()
{
    CShapeRecord *shape = m_shapes.ShapeAt(m_nSelShape);
    if (!shape)
        return;
    CCellPropertiesDlg dialog(this);
    dialog.m_bMultiple = 0;
    dialog.m_cell.m_strFile = shape->GetFileName();
    dialog.m_cell.m_strThumb = shape->GetThumbnailName();
    dialog.m_cell.m_strShown = shape->m_cell.m_strShown;
    dialog.m_cell.m_strMode = shape->m_cell.m_strMode;
    dialog.m_cell.m_strTime = shape->m_cell.m_strTime;
    dialog.m_cell.SplitAnimation(shape->GetAnimationCode());
    dialog.m_cell.JoinAnimation();
    dialog.m_bShapeEffects = isShapeStep(shape->GetFileName()) ? 1 : 0;
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The index is copied and the shape looked up again after the dialog, so the edit does not
    // rely on a pointer obtained before the dialog's event loop ran.
    const int index = m_nSelShape;
    rewriteShapes([&] {
        CShapeRecord *target = m_shapes.ShapeAt(index);
        if (!target)
            return false;
        CCellRecord &cell = dialog.m_cell;
        // Joined again because the dialog may have changed the parts that SplitAnimation made, and
        // m_strCode is read below.
        cell.JoinAnimation();
        target->m_cell.m_strMode = cell.m_strMode;
        target->SetTime(fourDigits(cell.m_strTime));
        target->SetAnimation(cell.m_strCode);
        return true;
    });
    updateShape(index);
}

void CmyView::EditShapesProperties()
{
    const QList<int> selected = SelectedShapes();
    if (selected.isEmpty())
        return;
    CCellPropertiesDlg dialog(this);
    const CShapeRecord *first = m_shapes.ShapeAt(selected.constFirst());
    // Each flag starts at 1 and is cleared by the first shape that does not fit: times 0005, 0005
    // and 0010 give sameTiming 0. Timing means both mode and time, compared with the first
    // selected shape.
    int sameTiming = 1;
    int sameAnimation = 1;
    int allSteps = 1;
    for (const int i : selected) {
        CShapeRecord *shape = m_shapes.ShapeAt(i);
        if (shape->m_cell.m_strMode != first->m_cell.m_strMode || shape->m_cell.m_strTime != first->m_cell.m_strTime)
            sameTiming = 0;
        if (shape->GetAnimationCode() != m_shapes.ShapeAt(selected.constFirst())->GetAnimationCode())
            sameAnimation = 0;
        if (!isShapeStep(shape->GetFileName()))
            allSteps = 0;
    }
    // The first selected shape supplies the values the dialog starts with; the flags tell it which
    // of them hold for the whole selection.
    dialog.m_cell = first->m_cell;
    dialog.m_cell.SplitAnimation(m_shapes.ShapeAt(selected.constFirst())->GetAnimationCode());
    dialog.m_cell.JoinAnimation();
    dialog.m_bMultiple = 1;
    dialog.m_bSameTiming = sameTiming;
    dialog.m_bSameAnimation = sameAnimation;
    dialog.m_bShapeEffects = allSteps;
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // Timing and animation are applied separately, so changing one leaves the other as it was in
    // each shape, even where the shapes differ. With neither changed, no backup or write takes
    // place.
    const bool timing = dialog.m_bTimingChanged != 0;
    const bool animation = dialog.m_bAnimationChanged != 0;
    if (!timing && !animation)
        return;
    CCellRecord &chosen = dialog.m_cell;
    chosen.JoinAnimation();
    const QString time = fourDigits(chosen.m_strTime);
    rewriteShapes([&] {
        for (const int i : selected) {
            CShapeRecord *shape = m_shapes.ShapeAt(i);
            if (!shape)
                continue;
            if (timing) {
                shape->m_cell.m_strMode = chosen.m_strMode;
                shape->SetTime(time);
            }
            if (animation)
                shape->SetAnimation(chosen.m_strCode);
        }
        return true;
    });
    for (const int i : selected)
        updateShape(i);
}

// The restored list need not match the one on screen, so failure marks, selection index and anchor
// are dropped and the scroll size is worked out again.
int CmyView::UndoShapeEdit()
{
    const int result = m_shapes.UndoShapeEdit();
    forgetShapeFailures();
    m_nSelShape = -1;
    m_nAnchor = -1;
    setExtent(m_shapes.StripExtent(m_sizePicture));
    viewport()->update();
    return result;
}

// ---------------------------------------------------------------------------------------
// Commands

bool CmyView::onCommand(int id)
{
    // An id listed here is answered true even when the mode leaves nothing to do, so it counts as
    // handled by this pane.
    switch (id) {
    case CommandId::CellProperties:
        if (m_nMode == ModePicture && m_pCellView) {
            // The pane shows m_nSideRow, which need not be the list's current row, so that row is
            // made current before its properties are edited.
            const int row = m_pCellView->m_nSideRow;
            m_pCellView->SetCurrentRow(row);
            m_pCellView->EditSingleCellProperties(row);
        } else if (m_nMode == ModeShapes && m_nSelShape != -1) {
            // The selected flags choose the dialog: two or more use the multiple form, otherwise
            // the shape last clicked is edited.
            if (SelectedShapes().size() > 1)
                EditShapesProperties();
            else
                EditShapeProperties();
        }
        return true;
    case CommandId::ToggleShown:
        if (m_nMode == ModePicture && m_pCellView)
            m_pCellView->ToggleShownAt(m_pCellView->m_nSideRow);
        return true;
    case CommandId::EditUndo:
        if (m_nMode == ModePicture && m_pCellView) {
            m_pCellView->UndoLastEdit();
        } else if (m_nMode == ModeShapes && m_bShapesModified) {
            // The animation scenario is rewritten in place: after a save that is a change
            // again, which closing asks to save (or puts back).
            UndoShapeEdit();
            if (m_document)
                m_document->SetModifiedFlag(true);
            // Undo goes back one step only: it is disabled again until the next successful
            // rewriteShapes.
            m_bShapesModified = 0;
        }
        return true;
    // The clipboard commands are claimed without doing anything, matching onUpdateCommand, which
    // disables them here.
    case CommandId::EditCut:
    case CommandId::EditCopy:
    case CommandId::EditPaste:
    case CommandId::EditClear:
        return true;
    default:
        return isForwardedToCellView(id) && m_pCellView && m_pCellView->onCommand(id);
    }
}

bool CmyView::onUpdateCommand(int id, CommandState &state)
{
    switch (id) {
    case CommandId::CellProperties:
        // An ordinary cell must be an image cell to have properties here; in a strip it is enough
        // that a shape was clicked.
        if (m_nMode == ModePicture) {
            state.enabled = m_pCellView && CCellEdits::IsImageCell(m_pCellView->GetSideRowFileName());
        } else {
            state.enabled = m_nMode == ModeShapes && m_nSelShape != -1;
        }
        return true;
    case CommandId::ToggleShown: {
        state.enabled = m_nMode == ModePicture && m_pCellView && !m_pCellView->GetSideRowFileName().isEmpty();
        // The item offers to show the cell when its flag is "0", and also when there is no cell
        // view or context row to ask; otherwise it offers to hide it.
        const bool hidden = !m_pCellView || m_pCellView->m_nContextRow == -1
                            || m_pCellView->GetSideRowShownFlag() == QLatin1String("0");
        state.text = StringTable::text(hidden ? MessageId::kShowText : MessageId::kHideText);
        return true;
    }
    case CommandId::EditUndo:
        // Each mode has its own undo state: the document's last edit for cells, and this pane's
        // m_bShapesModified for the strip. With nothing shown the command is disabled.
        if (m_nMode == ModePicture)
            state.enabled = m_document && m_document->m_nEditKind != CQVX2Doc::kNoEdit;
        else
            state.enabled = m_nMode == ModeShapes && m_bShapesModified;
        return true;
    case CommandId::EditCut:
    case CommandId::EditCopy:
    case CommandId::EditPaste:
    case CommandId::EditClear:
        state.enabled = false;
        return true;
    default:
        return isForwardedToCellView(id) && m_pCellView && m_pCellView->onUpdateCommand(id, state);
    }
}
