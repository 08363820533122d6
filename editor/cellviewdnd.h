#pragma once

#include "celldndhost.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class CMainFrame;
class CQVX2View;

// Makes a cell list view a drag source and a drop target: watches the view's viewport for
// drags and drops and answers CellDndHost from the view, its document, the main window's drag
// clipboard and the file browser. Lives as a child of the view, which deletes it
// first thing when it goes.
class CCellViewDnd : public QObject, public CellDndHost
{
    Q_OBJECT
public:
    // Attaches the drag and drop of `view` (once; later calls return the same object).
    static CCellViewDnd *Attach(CQVX2View *view);
    ~CCellViewDnd() override;

    // The presentation work of a drop, installed with the capture: conversion and insertion
    // of a presentation, one slide exported as a picture (its path; empty when cancelled) and
    // the transfer after a presentation. Without them no presentation or slide is dropped.
    std::function<int(CQVX2View *, const QString &, int)> insertPresentation;
    std::function<QString(CQVX2View *, int)> exportSlide;
    std::function<void(CQVX2View *)> transferScenario;

    int RowCount() const override;
    int RowAt(const QPoint &point) const override;
    bool IsBesideRows(const QPoint &point) const override;
    int HeaderHeight() const override;
    QString DataFolder() const override;
    void ActivateForDrop() override;
    int InsertFileAsCell(int row, const QString &path, bool undoable) override;
    int InsertPresentation(const QString &path, int row) override;
    QString ExportSlide(int index) override;
    QList<int> PasteDragCells(int row) override;
    int MoveDraggedRows(const QList<int> &rows, int target) override;
    void FinishRowsDrop() override;
    void RecordInsertion(int row, int count) override;
    void SetModified() override;
    void TransferScenario() override;
    void RefreshLayout() override;
    QList<int> SelectedRows() const override;
    int CopyRowsToDragClipboard(const QList<int> &rows) override;
    void DeleteMovedRows(const QList<int> &rows) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CCellViewDnd(CQVX2View *view);
    // Viewport coordinates to the view's own, where the header is above row 0.
    QPoint toView(const QPoint &viewportPoint) const;
    static CMainFrame *mainFrame();

    QPointer<CQVX2View> m_view;
    // Watched without asking the view for it: the view may be half torn down when the
    // viewport's last events arrive.
    QPointer<QWidget> m_viewport;
    QPoint m_pressPos;
    int m_nPressRow = -1;
};
