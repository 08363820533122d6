#pragma once

#include <QRect>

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

private:
    int m_baseX;
    int m_baseY;
};
