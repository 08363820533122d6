#pragma once

#include "animationscenario.h"
#include "commandtable.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QSize>

#include <functional>

class CCellPropertiesDlg;
class CQVX2Doc;
class CQVX2View;
class QMenu;

// The lower pane of a scenario window. It follows the cell list's current row: nothing, the
// row's picture (or the movie picture of a movie cell), or the strip of an animation cell's
// shapes (the slide, then one box per animation step), in which shapes are selected with
// the mouse and their timing and transition edited. Each shape edit backs the animation
// scenario up before rewriting it, so that one Undo puts it back.
//
// The pane also answers the scenario commands for the cell list while it has the focus.
class CmyView : public QAbstractScrollArea, public CommandTarget
{
    Q_OBJECT
public:
    enum Mode { ModeNothing = -1, ModePicture = 0, ModeShapes = 1 };
    // Mouse keys of a shape selection.
    static constexpr int kKeyShift = 4;
    static constexpr int kKeyControl = 8;
    static constexpr int kMargin = 16;
    static constexpr int kGap = 8;
    static constexpr int kTop = 8;

    explicit CmyView(CQVX2Doc *document, QWidget *parent = nullptr);
    ~CmyView() override;

    CQVX2Doc *GetDocument() const { return m_document; }
    // The cell list this pane shows the current row of and forwards commands to.
    void SetCellView(CQVX2View *view) { m_pCellView = view; }
    virtual void OnInitialUpdate();

    // --- Following the cell list ---------------------------------------------------------
    // Shows row `row` of the document's cells, or nothing for -1.
    void ShowRow(int row);
    void SetPictureSize();
    // A picture path, or the bare name of a movie cell.
    void ShowPicture(const QString &path);
    void ClearPicture();
    // The strip of an animation cell ("SUBD0001" or "SUBD0001.RVX"); the number of shapes.
    int ShowShapes(const QString &cellName);

    // --- Shapes --------------------------------------------------------------------------
    // The box of shape `index` in the strip, in scrolled (logical) coordinates.
    QRect ShapeBox(int index) const;
    // The shape under a point of the viewport, -1 for none.
    int HitTestShape(const QPoint &viewportPoint) const;
    // What a click does: the last-clicked shape becomes `index`, then the selection follows
    // the keys (kKeyControl, kKeyShift).
    void OnSelectShape(int index, int keys);
    void SelectShape(int index, int keys);
    QList<int> SelectedShapes() const;
    void EditShapeProperties();
    void EditShapesProperties();
    // Puts the animation scenario back as it was before the last shape edit.
    int UndoShapeEdit();
    const CAnimationScenario &Shapes() const { return m_shapes; }

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

    // Replaceable so that tests answer the dialog and choose from the menu.
    std::function<int(CCellPropertiesDlg &)> runCellDialog;
    std::function<void(QMenu *, const QPoint &)> popupMenu;

    int m_nMode = ModePicture;
    QSize m_sizePicture{160, 120};
    int m_nPictureKind = -1; // -1 nothing loaded, 0 a still picture, 1 a movie
    QImage m_pPicture;
    QImage m_movieBitmap;
    QColor m_crFrame = Qt::black;
    int m_nSelShape = -1;
    int m_nAnchor = -1;
    int m_bShapesModified = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect pictureBox() const;
    QPoint scrollOffset() const;
    void setExtent(const QSize &extent);
    void updateLogical(const QRect &rect);
    void updateShape(int index);
    void LoadPicture(const QString &path);
    // Gives the shape its picture; the imaging result (1 = success). Reports nothing: it
    // runs while the strip is painted.
    int LoadShapePicture(CShapeRecord &shape, const QRect &box);
    // A shape picture that could not be read while painting is told once, after the paint:
    // a message box must not run its event loop inside a paint handler.
    void noteShapeFailure(int index, int result);
    void reportShapeFailures();
    void forgetShapeFailures();
    void DrawPicture(QPainter &painter);
    void DrawShapeStrip(QPainter &painter, const QRect &exposed);
    void DrawShape(QPainter &painter, const CShapeRecord &shape);
    int runDialog(CCellPropertiesDlg &dialog);
    // Backs the animation scenario up, lets `apply` change the shapes, then rewrites it. A
    // failed rewrite reads the untouched file again, so the strip shows what is on disk.
    bool rewriteShapes(const std::function<bool()> &apply);
    void showCellMenu(const QPoint &globalPos);

    CQVX2Doc *m_document;
    CQVX2View *m_pCellView = nullptr;
    CAnimationScenario m_shapes;
    QSet<int> m_failedShapes; // shapes of the strip whose picture failed
    QList<QPair<QString, int>> m_unreportedFailures; // picture path, imaging result
    QSize m_extent{300, 160};
};
