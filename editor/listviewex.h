#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <QTableView>

// A report list whose selection covers whole rows and whose rows are drawn by the derived
// view: no grid, no row headings, fixed column widths. It keeps the client width and the
// list colours for the row drawing, repaints the selected rows when the focus comes or goes,
// and shortens texts that do not fit their column.
class CListViewEx : public QTableView
{
    Q_OBJECT
public:
    explicit CListViewEx(QWidget *parent = nullptr);

    bool IsFullRowSelect() const { return m_bFullRowSelect != 0; }
    // Keeps the selection painted while the list has no focus.
    void SetShowSelectionAlways(bool on) { m_bShowSelAlways = on; }
    bool ShowsSelectionAlways() const { return m_bShowSelAlways; }
    int ClientWidth() const { return m_nClientWidth; }
    bool SelectsToClientWidth() const { return m_bSelectToClientWidth != 0; }

    QColor TextColor() const { return m_crText; }
    QColor TextBackColor() const { return m_crTextBack; }
    QColor BackColor() const { return m_crBack; }
    void SetTextColor(const QColor &color);
    void SetTextBkColor(const QColor &color);
    void SetBkColor(const QColor &color);

    // `text` when it fits `columnWidth` with `offset`; otherwise as many leading characters
    // as fit together with "...", and at least one.
    static QString ShortenToFit(const QFontMetrics &metrics, const QString &text, int columnWidth,
                                int offset);

    // Repaints the focused row and, unless the selection is always shown, the selected rows.
    void RepaintSelection();

    // Brings the row of `index` into view, up or down only.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    int m_bFullRowSelect = 0;
    int m_bSelectToClientWidth = 1;
    int m_nClientWidth = 0;
    QColor m_crText;
    QColor m_crTextBack;
    QColor m_crBack;
    bool m_bShowSelAlways = false;
};
