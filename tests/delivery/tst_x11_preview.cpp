/*
 * Writes a small scenario of single-colour JPEGs into a sandbox folder, builds a play list from it
 * and drives the preview dialog through that list by hand. The dialog's timers are stopped, so
 * playback moves only when the test advances the fake clock and calls the timer handler. After
 * chosen ticks the window is grabbed and single pixels are compared with the colours written at
 * the start. The picture on screen is thus told by its colour alone, which is why the files differ
 * so strongly.
 */
#include "scenariopreviewdlg.h"

#include "cellrecord.h"
#include "previewmovie.h"
#include "scenarioheader.h"
#include "testutils.h"

#include <QApplication>
#include <QtTest>

// One real preview on a display: a four-cell scenario (two pictures, an animated slide with a
// shape, a hidden cell) played through, the window grabbed at chosen moments.
class TestX11Preview : public QObject
{
    Q_OBJECT

private slots:
    void fourCellScenarioPlaysThrough();
};

namespace {

// QVERIFY leaves only the function it stands in, so a failed save marks the test as failed but the
// caller still goes on to the next step.
void writePicture(const testutils::Sandbox &sandbox, const QString &name, const QColor &colour,
                  const QSize &size = QSize(1024, 768))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(sandbox.filePath(name), "JPG", 95));
}

// The cells differ only in file, shown flag and effect code; mode AUTO and time 0002 are common to
// them, and the tick pattern in the test relies on that.
CCellRecord cell(const QString &file, const QString &shown, const QString &code)
{
    CCellRecord record;
    record.m_strFile = file;
    record.m_strShown = shown;
    record.m_strMode = QStringLiteral("AUTO");
    record.m_strTime = QStringLiteral("0002");
    record.m_strCode = code;
    return record;
}

// Compares with a tolerance because JPEG compression and scaling can shift a flat colour a little.
// For a channel of 220 the values 197 to 243 pass.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
           && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

void TestX11Preview::fourCellScenarioPlaysThrough()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    testutils::Sandbox sandbox;
    sandbox.mkdir("DEMO/DEMO/SUBD0001");
    writePicture(sandbox, "DEMO/DEMO/DCSD0001.JPG", QColor(220, 30, 30));
    writePicture(sandbox, "DEMO/DEMO/DCSD0002.JPG", QColor(30, 200, 30));
    writePicture(sandbox, "DEMO/DEMO/DCSD0003.JPG", QColor(250, 250, 0));
    writePicture(sandbox, "DEMO/DEMO/SUBD0001/SLID0001.JPG", QColor(240, 240, 240));
    writePicture(sandbox, "DEMO/DEMO/SUBD0001/SHAP0001.JPG", QColor(30, 30, 220), QSize(320, 240));
    sandbox.write("DEMO/DEMO/SUBD0001.RVX",
                  "[Project]\nVERSION=02.00\n[/Project]\n[Data]\n"
                  "SLID0001.JPG,AUTO,0001,CKBD_VERT\n"
                  "SHAP0001.JPG,AUTO,0002,ZOOM_IN  ,320,240,320,240\n[/Data]\n");

    CScenarioHeader header;
    header.m_strDataFolder = sandbox.filePath("DEMO/DEMO");
    header.m_nBgColor = 4; // dark blue
    header.m_nAspect = 0;
    PreviewPlayList list;
    QVERIFY(BuildPreviewPlayList(header,
                                 {cell("DCSD0001.JPG", "1", "WIPE_RI  "),
                                  cell("DCSD0003.JPG", "0", "NONE     "),
                                  cell("DCSD0002.JPG", "1", "DSLV_NONE"),
                                  cell("*ANIMATION=SUBD0001", "1", "")},
                                 &list));
    // The hidden cell stays in the list, so the count is 4 and not 3. Hiding shows only in
    // playback, where green follows red and yellow is not expected.
    QCOMPARE(list.cells.size(), 4);

    CScenarioPreviewDlg dlg(list);
    // The test gives the ticks itself: the window's own 50 ms timer would otherwise act on
    // its first tick whenever the display is slow to show the window, before the first shot.
    for (QTimer *timer : dlg.findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        timer->stop();
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The picture is taken as 320 by 240 pixels from its origin, so its middle is at 160,120.
    const QPoint middle = dlg.PictureOrigin() + QPoint(160, 120);
    // The shape lands at output 320,240 -> 100,75 with 100x75: its middle is at 150,112.
    const QPoint shape = dlg.PictureOrigin() + QPoint(150, 112);
    const QPoint slideCorner = dlg.PictureOrigin() + QPoint(20, 20);
    // Events are processed before the grab so that pending work of the last tick is done first.
    // The PNG copy is kept beside the scenario files and plays no part in the checks.
    auto shot = [&](const QString &name) {
        QCoreApplication::processEvents();
        const QImage image = dlg.grab().toImage();
        image.save(sandbox.filePath(QStringLiteral("preview-%1.png").arg(name)));
        return image;
    };

    QVERIFY(near(shot("0-open").pixelColor(middle), QColor(0, 0, 0x7f)));
    auto tick = [&] {
        clock.advance(1000);
        dlg.OnTimer();
    };
    // The first call comes without moving the clock: the first picture is due at once.
    dlg.OnTimer();
    QVERIFY(near(shot("1-first").pixelColor(middle), QColor(220, 30, 30)));
    tick();
    tick();
    QVERIFY(near(shot("2-second").pixelColor(middle), QColor(30, 200, 30)));
    tick();
    tick();
    QImage slide = shot("3-slide");
    QVERIFY(near(slide.pixelColor(slideCorner), QColor(240, 240, 240)));
    // One tick is enough here, as the slide line in the RVX file has time 0001 where the picture
    // cells have 0002.
    tick();
    const QImage withShape = shot("4-shape");
    QVERIFY(near(withShape.pixelColor(shape), QColor(30, 30, 220)));
    QVERIFY(near(withShape.pixelColor(slideCorner), QColor(240, 240, 240)));
    QCOMPARE(dlg.Progress(), 100);
    // Two more ticks run out the shape's time of 0002. The list then stands at its first cell
    // again, and the red picture is back.
    tick();
    tick();
    QCOMPARE(dlg.Current(), 0);
    QCOMPARE(dlg.State(), CScenarioPreviewDlg::PLAY_IDLE);
    QVERIFY(near(shot("5-again").pixelColor(middle), QColor(220, 30, 30)));
    QVERIFY(boxes.ids().isEmpty());
}

QVX_TEST_MAIN(TestX11Preview)
#include "tst_x11_preview.moc"
