#pragma once

// A scenario of five cells with every file they need, for the tests of cell edits, Undo,
// Save As and the side view.

#include "tst_cellsupport.h"

#include <QItemSelectionModel>

namespace celltest {

// Five cells: a shown picture, a hidden picture, a movie, an animation cell and a picture
// with a transition.
inline const QStringList kRows{
    QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
    QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,0,MANU,0005,COVR_LE  "),
    QStringLiteral("DCSD0002.MPG,1"),
    QStringLiteral("*ANIMATION=SUBD0000.RVX,1"),
    QStringLiteral("DCSD0003.JPG,DCSD0003.JPS,1,AUTO,0010,BLND_VERT"),
};

inline const QByteArray kRvx = "[Project]\nSUBD0000\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=ANIMATION\n"
                        "BG_MUSIC=OFF\n[/Project]\n[Data]\n"
                        "SLIDE001.JPG,MANU,0042,NONE     ,0000,0000,1024,0768\n"
                        "SHAPE001.JPG,AUTO,0001,WIPE_LE  ,0100,0100,0200,0100\n[/Data]\n";

// The scenario NAME in `parent` with the five cells and every file they need.
inline QString writeFiveCells(const QString &parent, const QString &name, int aspect = 0)
{
    const QString sit = writeScenario(parent, name, kRows, aspect);
    const QString data = QDir(QDir(parent).filePath(name)).filePath(name);
    const QSize output = aspect == 1 ? QSize(1280, 800) : QSize(1024, 768);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i : {0, 1, 3}) {
        const QString picture = QStringLiteral("DCSD000%1.JPG").arg(i);
        writePicture(QDir(data).filePath(picture), output, colours[i], "JPG");
        writePicture(QDir(data).filePath(picture.left(picture.size() - 1) + u'S'), QSize(160, 120), colours[i], "JPG");
    }
    writeBytes(QDir(data).filePath(QStringLiteral("DCSD0002.MPG")), movieBytes());
    writeBytes(QDir(data).filePath(QStringLiteral("SUBD0000.RVX")), kRvx);
    writePicture(QDir(data).filePath(QStringLiteral("SUBD0000.JPS")), QSize(160, 120), Qt::cyan, "JPG");
    writePicture(QDir(data).filePath(QStringLiteral("SUBD0000/SLIDE001.JPG")), output, Qt::cyan, "JPG");
    writePicture(QDir(data).filePath(QStringLiteral("SUBD0000/SHAPE001.JPG")), QSize(200, 100), Qt::magenta, "JPG");
    return sit;
}

inline void selectRows(CQVX2View *view, const QList<int> &rows)
{
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->Model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        view->m_nContextRow = view->m_nCurrentRow = rows.constFirst();
}

} // namespace celltest
