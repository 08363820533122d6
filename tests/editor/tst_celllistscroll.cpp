// Where the cell list stands after the user touches it: clicks and keys never push the
// columns sideways, and a cell added at the end is brought into view.

#include "appservices.h"
#include "tst_cellsupport.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QtTest>

using celltest::OpenScenario;

namespace {

// Rows enough to scroll, with a thumbnail each, in a shown list `size` large.
void fillRows(CQVX2View &view, int count)
{
    QImage white(80, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int i = 0; i < count; ++i) {
        CCellRecord r;
        r.SetFile(QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        view.Model()->InsertRow(-1, r, view.AddThumbnailImage(white));
    }
}

// The numbers, thumbnails and headings are where the pane lays them out.
bool columnsInPlace(const CQVX2View &view)
{
    return view.horizontalScrollBar()->value() == 0 && view.columnViewportPosition(0) == 0
           && view.horizontalHeader()->offset() == 0;
}

} // namespace

class TestCellListScroll : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppServices::ResetDataLossCount(); }

    void columnsStayInPlace_data();
    void columnsStayInPlace();
    void pictureAddedAtTheEndIsShown();
};

void TestCellListScroll::columnsStayInPlace_data()
{
    QTest::addColumn<int>("x");   // click into the viewport at this x; -1: no click
    QTest::addColumn<int>("row"); // -1: the last row, partly below the pane
    QTest::addColumn<QString>("gesture"); // "click", "twice": two clicks apart, "jitter":
                                          // the mouse moves a pixel while pressed, "wheel":
                                          // a click, then a sideways turn of the wheel
    QTest::addColumn<int>("key");         // pressed afterwards; 0: none
    QTest::newRow("file name, near its start") << 150 << 0 << "click" << 0;
    QTest::newRow("file name, at the right edge of the pane") << 390 << 1 << "click" << 0;
    QTest::newRow("file name of a row partly below the pane") << 300 << -1 << "click" << 0;
    QTest::newRow("file name of the selected row") << 300 << 1 << "twice" << 0;
    QTest::newRow("file name, the hand shaking a little") << 300 << 1 << "jitter" << 0;
    QTest::newRow("thumbnail, the hand shaking a little") << 60 << 2 << "jitter" << 0;
    QTest::newRow("sideways wheel over the file names") << 300 << 1 << "wheel" << 0;
    QTest::newRow("right arrow from the file name") << 300 << 0 << "click" << int(Qt::Key_Right);
    QTest::newRow("end key") << 300 << 0 << "click" << int(Qt::Key_End);
    QTest::newRow("down arrow to the next row") << 300 << 0 << "click" << int(Qt::Key_Down);
}

void TestCellListScroll::columnsStayInPlace()
{
    QFETCH(int, x);
    QFETCH(int, row);
    QFETCH(QString, gesture);
    QFETCH(int, key);
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    CQVX2View view(&doc);
    view.SetThumbnailSize(0);
    fillRows(view, 12);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(columnsInPlace(view));

    const int target = row < 0 ? view.rowAt(view.viewport()->height() - 2) : row;
    QVERIFY(target >= 0);
    const QRect band = view.visualRect(view.Model()->index(target, 0));
    const QPoint at(x, band.center().y());
    if (gesture == u"jitter") {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        const QPoint moved = at + QPoint(1, 1);
        QMouseEvent move(QEvent::MouseMove, moved, view.viewport()->mapToGlobal(moved), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QVERIFY(columnsInPlace(view));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, moved);
    } else {
        for (int i = gesture == u"twice" ? 2 : 1; i > 0; --i) {
            // Apart, so that two clicks are not taken for a double-click.
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at, 1000);
            QVERIFY(columnsInPlace(view));
        }
    }
    if (gesture == u"wheel") {
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(-240, 0), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    }
    QVERIFY(columnsInPlace(view));
    QCOMPARE(view.currentIndex().row(), target);
    if (key)
        QTest::keyClick(&view, Qt::Key(key));
    QVERIFY(columnsInPlace(view));
    QVERIFY(boxes.ids().isEmpty());
}

void TestCellListScroll::pictureAddedAtTheEndIsShown()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString source = celltest::writePicture(box.filePath(QStringLiteral("photo.jpg")), QSize(64, 48),
                                                  Qt::red, "JPG");
    OpenScenario s;
    s.makeNew(box.path(), QStringLiteral("NEW"), 0);
    s.view->resize(400, 250);
    s.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.view.get()));
    for (int i = 0; i < 6; ++i) {
        const int row = s.view->InsertFileAsCell(s.view->Model()->rowCount(), source, true);
        QCOMPARE(row, i);
        const QRect shown = s.view->visualRect(s.view->Model()->index(row, 0));
        QVERIFY2(s.view->viewport()->rect().contains(shown), qPrintable(QStringLiteral("row %1").arg(row)));
        QVERIFY(columnsInPlace(*s.view));
    }
    QVERIFY(s.view->verticalScrollBar()->value() > 0);
    QVERIFY(boxes.ids().isEmpty());
}

QVX_TEST_MAIN(TestCellListScroll)
#include "tst_celllistscroll.moc"
