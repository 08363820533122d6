#pragma once

#include <QList>
#include <QRect>
#include <QSizeF>

class QWidget;

// Places controls in dialog units, the layout unit of the capture's dialog designs: a
// quarter of the font's average character width across and an eighth of its height down, so
// the dialogs keep their proportions with whatever font the desktop gives them.
class DialogUnits
{
public:
    explicit DialogUnits(const QWidget *dialog);
    int x(int units) const;
    int y(int units) const;
    QRect rect(int left, int top, int width, int height) const;

    // The same units stretched by `across` and `down` (each at least 1).
    DialogUnits stretched(double across, double down) const;
    // How far the units must stretch, across and down, for every text of `controls` to show
    // in full in the room it was placed in: a font wider or taller than the design's would
    // otherwise cut texts off. 1 where everything fits.
    static QSizeF stretchToShow(const QList<QWidget *> &controls);

private:
    double m_baseX;
    double m_baseY;
};
