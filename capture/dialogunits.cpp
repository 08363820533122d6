/*
 * Derives two base measures from a widget's font and turns design coordinates into pixels with
 * them. When texts would be cut off, stretchToShow measures placed controls and gives the factors
 * for stretched, which returns a larger copy of the units. Controls must already have their sizes
 * when measured.
 */
#include "dialogunits.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <cmath>

DialogUnits::DialogUnits(const QWidget *dialog)
{
    const QFontMetrics metrics(dialog->font());
    const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width; adding 1 and halving rounds it.
    // An advance of 390 gives 15, then 8. The minimum of 1 keeps controls from collapsing to
    // nothing.
    m_baseX = qMax(1, (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2);
    m_baseY = qMax(1, metrics.height());
}

int DialogUnits::x(int units) const
{
    // Adding half the divisor rounds to the nearest pixel: 7 units at base 8 give 58 / 4, so 14.
    // The base may be fractional after stretching.
    return int(std::floor((units * m_baseX + 2) / 4));
}

int DialogUnits::y(int units) const
{
    return int(std::floor((units * m_baseY + 4) / 8));
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    return QRect(x(left), y(top), x(width), y(height));
}

DialogUnits DialogUnits::stretched(double across, double down) const
{
    DialogUnits units = *this;
    units.m_baseX *= qMax(1.0, across);
    units.m_baseY *= qMax(1.0, down);
    return units;
}

QSizeF DialogUnits::stretchToShow(const QList<QWidget *> &controls)
{
    double across = 1;
    double down = 1;
    // One pixel to spare, so that rounding the stretched units down still leaves the room.
    auto need = [](int wanted, int given) {
        return given > 0 && wanted > 0 ? (wanted + 1.0) / given : 1.0;
    };
    for (const QWidget *control : controls) {
        const QFontMetrics metrics(control->font());
        const QSize room = control->size();
        // A width left at 0 asks for no stretch across, so a wrapped label can only ask for more
        // height.
        int width = 0;
        int height = metrics.height();
        if (const auto *label = qobject_cast<const QLabel *>(control)) {
            // Trailing line breaks of a design text only keep distance to what follows.
            if (label->wordWrap())
                height = metrics
                             .boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap,
                                           label->text().trimmed())
                             .height();
            else
                width = metrics.size(0, label->text()).width();
        } else if (qobject_cast<const QCheckBox *>(control)
                   || qobject_cast<const QRadioButton *>(control)) {
            // The mark, the gap after it and the text.
            width = control->sizeHint().width();
        } else if (const auto *button = qobject_cast<const QPushButton *>(control)) {
            width = metrics.horizontalAdvance(button->text())
                    + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        }
        across = qMax(across, need(width, room.width()));
        down = qMax(down, need(height, room.height()));
    }
    return QSizeF(across, down);
}
