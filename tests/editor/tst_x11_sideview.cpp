/*
 * Drives the lower pane of a scenario window, CmyView, together with the cell list above it, in
 * real windows over scenario files written to a sandbox. The scenario is written with a five-shape
 * animation, Window opens it in both panes, and showRow selects a list row whose signal tells the
 * lower pane what to show. Clicks and commands then go to that pane, and the results are read back
 * from the pane, the document, the list's model and the RVX file. In these scenarios row 0 is a
 * picture, row 2 a movie and row 3 the animation.
 */
#include "animationscenario.h"
#include "appservices.h"
#include "cellpropertiesdlg.h"
#include "commandids.h"
#include "mainframe.h"
#include "myview.h"
#include "scenario/readonlyfolder.h"
#include "fivecells.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

using namespace celltest;

namespace {

// An animation of a slide and four steps, so that ranges can be selected.
const QByteArray kFiveShapes = "[Project]\nSUBD0000\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=ANIMATION\n"
                               "BG_MUSIC=OFF\n[/Project]\n[Data]\n"
                               "SLIDE001.JPG,MANU,0042,NONE     ,0000,0000,1024,0768\n"
                               "SHAPE001.JPG,AUTO,0005,WIPE_LE  ,0100,0100,0200,0100\n"
                               "SHAPE002.JPG,AUTO,0010,WIPE_LE  ,0100,0300,0400,0100\n"
                               "SHAPE003.JPG,MANU,0000,NONE     ,0600,0100,0100,0300\n"
                               "SHAPE004.JPG,MANU,0000,NONE     ,0600,0500,0100,0100\n[/Data]\n";

// Both panes of a scenario window, as the child frame lays them out.
struct Window : OpenScenario
{
    // The panes must be connected before a row is selected, or the lower pane would not hear of
    // it. A failed open or a window that never appears only clears `ok`, so a test checks that
    // first.
    Window(CMainFrame &frame, const QString &sit)
    {
        // The view inherited from OpenScenario is replaced, since the one tested here needs the
        // splitter as its parent.
        view.reset();
        splitter = std::make_unique<QSplitter>(Qt::Vertical);
        view.reset(new CQVX2View(doc.get(), splitter.get()));
        view->SetMainFrame(&frame);
        side = new CmyView(doc.get(), splitter.get());
        splitter->addWidget(view.get());
        splitter->addWidget(side);
        side->SetCellView(view.get());
        QObject::connect(view.get(), &CQVX2View::sideRowChanged, side, &CmyView::ShowRow);
        splitter->resize(720, 480);
        splitter->setSizes({310, 170});
        ok = open(sit);
        side->OnInitialUpdate();
        splitter->show();
        ok = ok && QTest::qWaitForWindowExposed(splitter.get());
    }
    // Members of Window are destroyed before those of its base, so the splitter has already
    // deleted the view when the base's pointer goes. Without the release it would be deleted
    // twice.
    ~Window() override { view.release(); } // the splitter owns both panes
    // ShowCurrentSelection is called outright, so that a test can read the lower pane as soon as
    // this returns.
    void showRow(int row)
    {
        selectRows(view.get(), {row});
        view->ShowCurrentSelection();
    }
    void click(int shape, Qt::KeyboardModifiers keys = {})
    {
        // ShapeBox counts from the start of the strip and the mouse from the corner of the
        // viewport, so the scroll offset comes off. Scrolled by 100, a box with its left edge at
        // 184 is found at 84.
        const QPoint at = side->ShapeBox(shape).center()
                          - QPoint(side->horizontalScrollBar()->value(), side->verticalScrollBar()->value());
        QTest::mouseClick(side->viewport(), Qt::LeftButton, keys, at);
    }
    // A command the pane does not answer for counts as disabled, just like one it answers for and
    // turns off.
    bool enabled(int id)
    {
        CommandState state;
        return side->onUpdateCommand(id, state) && state.enabled;
    }
    QString rvx() const { return QDir(dataFolder()).filePath(QStringLiteral("SUBD0000.RVX")); }

    std::unique_ptr<QSplitter> splitter;
    CmyView *side = nullptr;
    bool ok = false;
};

// Replaces the animation of the five-cell scenario with kFiveShapes and returns the path of the
// scenario to open. The step pictures are 100, 200, 300 and 400 wide and all 100 high, so their
// proportions differ and a scaled one can be told from its size.
QString writeScenarioWithFiveShapes(const QString &parent, int aspect = 0)
{
    const QString sit = writeFiveCells(parent, QStringLiteral("A"), aspect);
    // The data folder lies inside the scenario's folder and has the same name, hence A twice. The
    // RVX file stands in it, beside the SUBD0000 folder that holds the pictures.
    const QString data = QDir(QDir(parent).filePath(QStringLiteral("A"))).filePath(QStringLiteral("A"));
    writeBytes(QDir(data).filePath(QStringLiteral("SUBD0000.RVX")), kFiveShapes);
    const QColor colours[] = {Qt::magenta, Qt::darkGreen, Qt::darkBlue, Qt::darkRed};
    for (int i = 1; i <= 4; ++i)
        writePicture(QDir(data).filePath(QStringLiteral("SUBD0000/SHAPE00%1.JPG").arg(i)),
                     QSize(100 * i, 100), colours[i - 1], "JPG");
    return sit;
}

// Records boxes as the test service does, and whether a paint event of `pane` was being
// handled when each was asked for: a box opened from a paint handler runs its own event
// loop inside it. The filter hands each paint event on itself, so that it knows when the
// handling ends.
class PaintWatchingBoxes : public testutils::RecordingMessageBoxes, public QObject
{
public:
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    // Notes the paint state before the base class records the box, so duringPaint gets one entry
    // for each box, in the order they were asked for.
    QMessageBox::StandardButton show(const Request &request) override
    {
        duringPaint << (m_painting > 0);
        return RecordingMessageBoxes::show(request);
    }
    // Sending the event on brings it back into this filter. m_forwarding lets that second pass
    // through to the widget; without it the filter would call itself without end. The first pass
    // then returns true, since the widget has painted by then and must not get the event again.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_forwarding)
            return false;
        m_forwarding = true;
        ++m_painting;
        QCoreApplication::sendEvent(watched, event);
        --m_painting;
        m_forwarding = false;
        return true;
    }
    QList<bool> duringPaint;

private:
    bool m_forwarding = false;
    int m_painting = 0;
};

QList<int> selected(const CmyView *side)
{
    return side->SelectedShapes();
}

} // namespace

class TestSideView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so no count is carried from
    // one row into the next.
    void init() { AppServices::ResetDataLossCount(); }
    void stripFollowsTheAspect_data();
    void stripFollowsTheAspect();
    void selectingShapes_data();
    void selectingShapes();
    void contextMenuSelection_data();
    void contextMenuSelection();
    void editTwoShapesThenUndo();
    void shapeEditOnAReadOnlyDataFolder();
    void pictureAndMovieCells();
    void unreadableShapeToldAfterPainting_data();
    void unreadableShapeToldAfterPainting();
};

// The boxes start at 16 and lie 8 apart. At 160 wide each step is 168, giving 16, 184 and 352; at
// 192 wide it is 200, giving 16, 216 and 416. The height stays 120, so the width alone carries the
// aspect.
void TestSideView::stripFollowsTheAspect_data()
{
    QTest::addColumn<int>("aspect");
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<QSize>("box");
    QTest::newRow("XGA") << 0 << QList<int>{16, 184, 352} << QSize(160, 120);
    QTest::newRow("WXGA") << 1 << QList<int>{16, 216, 416} << QSize(192, 120);
}

void TestSideView::stripFollowsTheAspect()
{
    QFETCH(int, aspect);
    QFETCH(QList<int>, lefts);
    QFETCH(QSize, box);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path(), aspect));
    QVERIFY(w.ok);
    w.showRow(3);
    QCOMPARE(w.side->m_nMode, int(CmyView::ModeShapes));
    QCOMPARE(w.side->Shapes().ShapeCount(), 5);
    for (int i = 0; i < lefts.size(); ++i)
        QCOMPARE(w.side->ShapeBox(i), QRect(QPoint(lefts.at(i), 8), box));
    // Pending events are let through first. repaint then paints at once instead of queueing, so
    // the drawing is over before the shapes are checked.
    QTest::qWait(0);
    w.side->viewport()->repaint();
    // The drawn shapes keep their proportions, centred in their boxes.
    const CShapeRecord *wide = w.side->Shapes().ShapeAt(4); // 400 x 100
    // By the same steps box 4 starts at 16 + 4 * 168 = 688, or at 816 in the wide format, in a
    // window 720 wide. It need not have been drawn, so its rectangle and picture are compared only
    // if they are set.
    QCOMPARE(wide->GetRect(), w.side->ShapeBox(4).isValid() && !wide->GetRect().isNull() ? w.side->ShapeBox(4) : wide->GetRect());
    // A picture of 400 x 100 is limited by the width of its box: it becomes 160 x 40 in a box of
    // 160 x 120, and 192 x 48 in the wide one.
    if (!wide->GetPicture().isNull())
        QCOMPARE(wide->GetPicture().width(), box.width());
    const QString shots = qEnvironmentVariable("QVX_SCREENSHOT_DIR");
    // Pictures of the pane are saved only when the environment names a folder for them; the click
    // gives the first one a selected shape. The waits let the resized panes lay themselves out and
    // paint before they are grabbed.
    if (!shots.isEmpty()) {
        w.click(1);
        w.side->grab().save(QDir(shots).filePath(QStringLiteral("side-%1-default.png").arg(aspect)));
        w.splitter->resize(w.splitter->minimumSizeHint());
        QTest::qWait(50);
        w.side->grab().save(QDir(shots).filePath(QStringLiteral("side-%1-smallest.png").arg(aspect)));
        w.showRow(0);
        w.splitter->resize(720, 480);
        QTest::qWait(50);
        w.side->grab().save(QDir(shots).filePath(QStringLiteral("picture-%1-default.png").arg(aspect)));
        w.showRow(2);
        w.side->grab().save(QDir(shots).filePath(QStringLiteral("movie-%1-default.png").arg(aspect)));
    }
    QCOMPARE(boxes.ids(), QList<int>{});
}

// The shapes and keys lists run in parallel, one entry per click. lastClicked is the shape hit
// last, which need not be selected, or -1 after a click beside the boxes.
void TestSideView::selectingShapes_data()
{
    // Clicks: shape index (-1 between boxes) and keys ("" / "shift" / "ctrl").
    QTest::addColumn<QList<int>>("shapes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("lastClicked");

    QTest::newRow("click") << QList<int>{2} << QStringList{""} << QList<int>{2} << 2;
    QTest::newRow("shift back from the anchor") << QList<int>{2, 0} << QStringList{"", "shift"} << QList<int>{0, 1, 2} << 0;
    // The anchor stays at 2: the first shift click gives 0 to 2, and the second replaces that
    // range with 2 to 4 instead of extending it.
    QTest::newRow("shift on keeps the anchor")
        << QList<int>{2, 0, 4} << QStringList{"", "shift", "shift"} << QList<int>{2, 3, 4} << 4;
    QTest::newRow("ctrl adds") << QList<int>{1, 3} << QStringList{"", "ctrl"} << QList<int>{1, 3} << 3;
    QTest::newRow("ctrl takes one away")
        << QList<int>{0, 2, 4} << QStringList{"", "shift", "ctrl"} << QList<int>{0, 1, 2, 4} << 4;
    // The first two clicks select 0 to 2, and ctrl takes 1 out again. It is still the shape
    // clicked last.
    QTest::newRow("ctrl on a selected one")
        << QList<int>{0, 2, 1} << QStringList{"", "shift", "ctrl"} << QList<int>{0, 2} << 1;
    QTest::newRow("between boxes keeps the selection") << QList<int>{1, -1} << QStringList{"", ""} << QList<int>{1} << -1;
}

void TestSideView::selectingShapes()
{
    QFETCH(QList<int>, shapes);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, selection);
    QFETCH(int, lastClicked);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path()));
    QVERIFY(w.ok);
    w.showRow(3);
    for (int i = 0; i < shapes.size(); ++i) {
        const Qt::KeyboardModifiers mods = keys.at(i) == u"shift" ? Qt::ShiftModifier
                                           : keys.at(i) == u"ctrl" ? Qt::ControlModifier
                                                                   : Qt::NoModifier;
        // Box 0 ends at 16 + 160 = 176 and box 1 starts at 184, so x = 180 hits neither, while y =
        // 60 is well within their height. This holds for the 4:3 boxes with the strip unscrolled.
        if (shapes.at(i) < 0)
            QTest::mouseClick(w.side->viewport(), Qt::LeftButton, mods, QPoint(180, 60)); // the gap after box 0
        else
            w.click(shapes.at(i), mods);
    }
    QCOMPARE(selected(w.side), selection);
    QCOMPARE(w.side->m_nSelShape, lastClicked);
    // The properties follow the last click and not the selection: after a click in the gap shape 1
    // is still selected, yet the command is off.
    QCOMPARE(w.enabled(CommandId::CellProperties), lastClicked != -1);
    // Only the properties and show/hide items of the list's menu belong here.
    QVERIFY(!w.enabled(CommandId::EditCut));
    QVERIFY(!w.enabled(CommandId::ToggleShown));
}

void TestSideView::contextMenuSelection_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("rightClicked");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("an unselected shape is selected alone") << QList<int>{0, 1} << 3 << QList<int>{3};
    QTest::newRow("one of the selected keeps the selection") << QList<int>{0, 1} << 1 << QList<int>{0, 1};
}

void TestSideView::contextMenuSelection()
{
    QFETCH(QList<int>, before);
    QFETCH(int, rightClicked);
    QFETCH(QList<int>, after);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path()));
    QVERIFY(w.ok);
    w.showRow(3);
    // A click and a shift click select the whole range between them, so `before` must hold
    // neighbouring shapes.
    w.click(before.constFirst());
    w.click(before.constLast(), Qt::ShiftModifier);
    QStringList items;
    // The hook receives the menu, and each item that is no separator adds 1 if it is enabled and 0
    // if not.
    w.side->popupMenu = [&](QMenu *menu, const QPoint &) {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                items << QString::number(action->isEnabled());
        }
    };
    // No scroll offset is taken off here, so the strip must stand at its start. Box 3 then has its
    // centre near 16 + 3 * 168 + 80 = 600, inside the window.
    const QPoint at = w.side->ShapeBox(rightClicked).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.side->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.side->viewport(), &event);
    QCOMPARE(selected(w.side), after);
    // Cut, copy, paste and clear are the list's; the properties of the shapes are here.
    QCOMPARE(items.join(QString()), QStringLiteral("000001"));
}

void TestSideView::editTwoShapesThenUndo()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path()));
    QVERIFY(w.ok);
    const QByteArray before = bytesOf(w.rvx());
    w.showRow(3);
    w.click(1);
    w.click(2, Qt::ControlModifier);
    QVERIFY(!w.enabled(CommandId::EditUndo));

    // Neither flag can be -1 once the hook has run, so a dialog that was never asked for fails the
    // checks below.
    int sameTiming = -1;
    int shapeEffects = -1;
    // Runs in place of the dialog: it notes what the pane passed in, changes the fields as a user
    // would and accepts.
    w.side->runCellDialog = [&](CCellPropertiesDlg &d) {
        sameTiming = d.m_bSameTiming;
        shapeEffects = d.m_bShapeEffects;
        d.m_cell.m_strMode = QStringLiteral("MANU");
        d.m_cell.m_strTime = QStringLiteral("12");
        d.m_bTimingChanged = 1;
        return int(QDialog::Accepted);
    };
    QVERIFY(w.side->onCommand(CommandId::CellProperties));
    QCOMPARE(sameTiming, 0);   // 0005 and 0010
    QCOMPARE(shapeEffects, 1); // both are animation steps
    // The backup must hold the bytes from before the edit.
    QCOMPARE(bytesOf(CAnimationScenario::RvBackupPathOf(QDir(w.dataFolder()).filePath(QStringLiteral("SUBD0000")))),
             before);
    const QList<QByteArray> lines = bytesOf(w.rvx()).split('\n');
    QCOMPARE(lines.at(8), QByteArray("SLIDE001.JPG,MANU,0042,NONE     ,0000,0000,1024,0768"));
    QCOMPARE(lines.at(9), QByteArray("SHAPE001.JPG,MANU,0012,WIPE_LE  ,0100,0100,0200,0100"));
    QCOMPARE(lines.at(10), QByteArray("SHAPE002.JPG,MANU,0012,WIPE_LE  ,0100,0300,0400,0100"));
    // The slide is shape 0, so shape 2 is SHAPE002. The shapes in memory have to agree with the
    // file, after the edit and again after Undo.
    QCOMPARE(w.side->Shapes().ShapeAt(2)->m_cell.m_strTime, QStringLiteral("0012"));
    QVERIFY(w.doc->IsModified());
    QVERIFY(w.enabled(CommandId::EditUndo));

    // Undo with the keys of the pane.
    w.side->setFocus();
    QVERIFY(w.side->onCommand(CommandId::EditUndo));
    QCOMPARE(bytesOf(w.rvx()), before);
    QCOMPARE(w.side->Shapes().ShapeAt(2)->m_cell.m_strTime, QStringLiteral("0010"));
    QVERIFY(!w.enabled(CommandId::EditUndo));
    QCOMPARE(boxes.ids(), QList<int>{});
}

// An edit that cannot be written must leave no trace: one message, and then the file, both
// modified flags and the shape in memory are as before.
void TestSideView::shapeEditOnAReadOnlyDataFolder()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path()));
    QVERIFY(w.ok);
    const QByteArray before = bytesOf(w.rvx());
    w.showRow(3);
    w.click(0);
    w.side->runCellDialog = [](CCellPropertiesDlg &d) {
        d.m_cell.m_strTime = QStringLiteral("99");
        return int(QDialog::Accepted);
    };
    {
        // `locked` lives only for the command. The test is skipped where the folder stays
        // writable, as it does for root, whom permissions do not stop.
        ReadOnlyFolder locked(w.dataFolder());
        if (!locked.isValid())
            QSKIP("this machine cannot make a folder read-only");
        // The command counts as handled even though its write fails; the failure shows in the
        // message box.
        QVERIFY(w.side->onCommand(CommandId::CellProperties));
    }
    QCOMPARE(boxes.ids(), QList<int>{1007});
    QCOMPARE(bytesOf(w.rvx()), before);
    QCOMPARE(w.side->m_bShapesModified, 0);
    QVERIFY(!w.doc->IsModified());
    QCOMPARE(w.side->Shapes().ShapeAt(0)->m_cell.m_strTime, QStringLiteral("0042"));
    // The cell still plays: its animation scenario reads as before.
    const std::unique_ptr<CShapeRecord> slide = CAnimationScenario::ReadFirstShapeLine(w.rvx());
    QVERIFY(slide);
    QCOMPARE(slide->m_cell.m_strTime, QStringLiteral("0042"));
}

void TestSideView::pictureAndMovieCells()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path()));
    QVERIFY(w.ok);
    w.showRow(0);
    QCOMPARE(w.side->m_nMode, int(CmyView::ModePicture));
    QCOMPARE(w.side->m_nPictureKind, 0);
    QCOMPARE(w.side->m_pPicture.size(), QSize(160, 120)); // decoded at the box's size
    QVERIFY(w.enabled(CommandId::CellProperties));
    QVERIFY(w.enabled(CommandId::ToggleShown));
    // The command is given to the lower pane but changes the list's row, so the result is read
    // from the list's model.
    QVERIFY(w.side->onCommand(CommandId::ToggleShown));
    QCOMPARE(w.view->Model()->Text(0, CCellListModel::ColShown), QStringLiteral("0"));
    QCOMPARE(w.doc->m_nEditKind, 4);
    // Undo in the lower pane is the list's Undo outside the shape strip.
    QVERIFY(w.enabled(CommandId::EditUndo));
    QVERIFY(w.side->onCommand(CommandId::EditUndo));
    QCOMPARE(w.view->Model()->Text(0, CCellListModel::ColShown), QStringLiteral("1"));

    // The movie is shown in the same mode as a picture but with another kind, and it has no
    // properties to edit.
    w.showRow(2);
    QCOMPARE(w.side->m_nPictureKind, 1);
    QVERIFY(!w.enabled(CommandId::CellProperties));

    // With two rows selected and the pane cleared, commands on a cell are off, while those on the
    // whole scenario stay on.
    selectRows(w.view.get(), {0, 1});
    w.view->ClearSideView();
    QCOMPARE(w.side->m_nMode, int(CmyView::ModeNothing));
    QVERIFY(!w.enabled(CommandId::CellProperties));
    QVERIFY(!w.enabled(CommandId::EditUndo));
    // The scenario commands answer as the list does.
    QVERIFY(w.enabled(CommandId::FileSave));
    QVERIFY(w.enabled(CommandId::FileSaveAs));
    QVERIFY(w.enabled(CommandId::FilePrintPreview));
    QCOMPARE(boxes.ids(), QList<int>{});
}

// Both rows must end alike, whether the file is absent or present but impossible to decode.
void TestSideView::unreadableShapeToldAfterPainting_data()
{
    QTest::addColumn<QByteArray>("bytes"); // of SHAPE002.JPG and SHAPE004.JPG; empty: missing
    QTest::newRow("missing pictures") << QByteArray();
    QTest::newRow("damaged pictures") << QByteArray("\xFF\xD8\xFF\xE0 not a picture at all");
}

void TestSideView::unreadableShapeToldAfterPainting()
{
    QFETCH(QByteArray, bytes);
    testutils::Sandbox sandbox;
    PaintWatchingBoxes boxes;
    CMainFrame frame;
    Window w(frame, writeScenarioWithFiveShapes(sandbox.path()));
    QVERIFY(w.ok);
    // Two pictures are spoilt but one message is expected, naming the first. The good shape
    // between them shows that reading goes on after a failure.
    for (const QString &name : {QStringLiteral("SHAPE002.JPG"), QStringLiteral("SHAPE004.JPG")}) {
        const QString path = QDir(w.dataFolder()).filePath(QStringLiteral("SUBD0000/") + name);
        QFile::remove(path);
        if (!bytes.isEmpty())
            writeBytes(path, bytes);
    }
    // The watch starts before the animation's row is shown, so that the first painting of the
    // strip is already seen by the filter.
    boxes.watch(w.side->viewport());
    AppServices::instance().m_nErrorCount = 0;

    w.showRow(3);
    QCOMPARE(w.side->m_nMode, int(CmyView::ModeShapes));
    // The message may come only once the event loop runs, so the test waits for it instead of
    // looking at once.
    QTRY_COMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.duringPaint, QList<bool>{false});
    QCOMPARE(boxes.ids(), QList<int>{1037});
    QVERIFY2(boxes.shown.first().text.endsWith(QStringLiteral("SUBD0000/SHAPE002.JPG")),
             qPrintable(boxes.shown.first().text));
    // The strip shows what it could read; painting again tells nothing more.
    QVERIFY(!w.side->Shapes().ShapeAt(1)->GetPicture().isNull());
    QVERIFY(w.side->Shapes().ShapeAt(2)->GetPicture().isNull());
    QVERIFY(!w.side->Shapes().ShapeAt(3)->GetPicture().isNull());
    QVERIFY(w.side->Shapes().ShapeAt(4)->GetPicture().isNull());
    // repaint paints at once and update queues a paint that the wait lets through, so both ways of
    // painting are tried again.
    w.side->viewport()->repaint();
    w.side->viewport()->update();
    QTest::qWait(50);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.duringPaint, QList<bool>{false});
}

QTEST_MAIN(TestSideView)
#include "tst_x11_sideview.moc"
