// One real drag on a display: a file dragged out of the browser's list and let go over a
// scenario's cell list becomes a cell, even when the list is relisted while the drag runs.

#include "../editor/editorfixture.h"
#include "childframe.h"
#include "filebrowsdlg.h"
#include "filelistctrl.h"
#include "filelistmodel.h"
#include "foldertreectrl.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2view.h"

#include <QAbstractItemView>
#include <QImage>
#include <QTest>
#include <QTimer>

class TestX11BrowserDrag : public QObject
{
    Q_OBJECT
private slots:
    void fileDraggedOntoAScenario();
};

void TestX11BrowserDrag::fileDraggedOntoAScenario()
{
    testutils::Sandbox sandbox;
    editortest::useHome(sandbox.filePath(QStringLiteral("home")));
    testutils::RecordingMessageBoxes boxes;
    const QString media = sandbox.mkdir(QStringLiteral("media"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(QDir(media).filePath(QStringLiteral("red.jpg")), "JPEG"));

    CQVX2App app(editortest::sandboxOptions(sandbox));
    QVERIFY(app.InitInstance({QStringLiteral("prog"), QStringLiteral("-Automation")}));
    CMainFrame *frame = app.mainFrame();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    auto *bar = qobject_cast<CFileBrowsDlg *>(frame->GetFileBrowser());
    QVERIFY(bar);
    bar->tree()->FillFromDesktop({{media, QStringLiteral("media"), false}});
    bar->RefreshFileList();
    QCOMPARE(bar->listModel()->rowCount(), 1);
    bar->list()->selectRow(0);

    NewScenarioRequest request;
    request.name = QStringLiteral("DROP");
    request.folder = sandbox.mkdir(QStringLiteral("work"));
    QDir().mkpath(QDir(request.folder).filePath(QStringLiteral("DROP/DROP")));
    CChildFrame *child = frame->CreateNewScenario(request);
    QVERIFY(child);
    CQVX2View *view = child->GetCellView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->Model()->rowCount(), 0);

    QWidget *target = view->viewport();
    const QPoint over = QPoint(target->width() / 2, target->height() / 2);
    // Once the drag runs: move over the cell list in a few steps, then let go there. On the
    // way the browser relists its folder, as it does when the tree settles on a folder or
    // the folder changes on disk; that empties its selection, but the drop takes the file
    // that the drag carries.
    int step = 0;
    QTimer mover;
    mover.setInterval(60);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (step == 2) {
            bar->RefreshFileList();
            QVERIFY(bar->list()->selectedRows().isEmpty());
        }
        if (step < 5) {
            QTest::mouseMove(target, over + QPoint(step * 3, step * 2));
        } else {
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, over + QPoint(12, 8));
            mover.stop();
        }
        ++step;
    });
    QWidget *source = bar->list()->currentView()->viewport();
    QTest::mouseMove(source, QPoint(10, 10));
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    mover.start();
    bar->OnListBeginDrag(0);
    QVERIFY(!bar->IsListDragging());
    QTRY_COMPARE_WITH_TIMEOUT(view->Model()->rowCount(), 1, 5000);
    QVERIFY(boxes.ids().isEmpty());

    child->closeDiscarded();
}

QVX_TEST_MAIN(TestX11BrowserDrag)
#include "tst_x11_browserdrag.moc"
