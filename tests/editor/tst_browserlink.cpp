// The file browser and the scenario windows together: the bar in the main window, files
// handed to the active scenario, and rows dragged between real cell lists with the drop
// events a drag delivers.

#include "scenariofile.h"
#include "editorfixture.h"
#include "appservices.h"
#include "celldragsource.h"
#include "cellviewdnd.h"
#include "childframe.h"
#include "commandids.h"
#include "dragitems.h"
#include "filebrowsdlg.h"
#include "filelistctrl.h"
#include "filelistmodel.h"
#include "foldertreectrl.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "qvx2view.h"

#include <QDrag>
#include <QMimeData>
#include <QtTest>

namespace {

// One flat colour fills the picture, so it can still be recognised from a single pixel after
// scaling and JPEG loss.
QString writeJpeg(const QString &path, const QColor &color)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "JPEG");
    return path;
}

// The names in list order, read from the model, so a comparison checks both which rows are there
// and where they stand.
QStringList cellFiles(CQVX2View *view)
{
    QStringList files;
    for (int row = 0; row < view->Model()->rowCount(); ++row)
        files << view->Model()->Text(row, CCellListModel::ColFile);
    return files;
}

// The centre colour of each row's list thumbnail.
QList<QRgb> thumbnails(CQVX2View *view)
{
    QList<QRgb> colours;
    for (int row = 0; row < view->Model()->rowCount(); ++row) {
        const QImage image = view->Model()->ImageAt(view->Model()->ImageOf(row));
        // The mask drops alpha and the low four bits of each channel, so slight JPEG errors
        // vanish: 0xfffe0000 and 0xffff0000 both give 0xf00000. A row without a picture gives 0.
        colours << (image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xf0f0f0);
    }
    return colours;
}

QPoint pointOfRow(CQVX2View *view, int row)
{
    // The point is in viewport coordinates, which is what the events in deliver() need.
    return view->visualRect(view->Model()->index(row, CCellListModel::ColFile)).center();
}

// Delivers a drag to `view` as the drag loop would: enter, a move to each point, the drop.
int deliver(CQVX2View *view, const QMimeData *data, const QList<QPoint> &points,
            Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
            Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // An item view receives its drag events through the viewport, so a filter installed there sees
    // these as it would see real ones.
    QWidget *viewport = view->viewport();
    QDragEnterEvent enter(points.first(), offered, data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(viewport, &enter);
    // After a refused enter there are no moves and no drop, as in a real drag.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    Qt::DropAction action = Qt::IgnoreAction;
    for (const QPoint &p : points) {
        QDragMoveEvent move(p, offered, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(viewport, &move);
        // Each move overwrites the answer, so the last point decides: a refusal on the way does
        // not matter if the final row accepts.
        action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    if (action == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    QDropEvent drop(points.last(), offered, data, Qt::LeftButton, keys);
    // The new event starts with an action of its own, so the one agreed in the last move has to be
    // handed over.
    drop.setDropAction(action);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

// Each test runs a whole program with its main window, browser bar and three pictures in a media
// folder. The helpers reach into m_app, so they may be used only between init() and cleanup().
class TestBrowserLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void barSitsInTheMainWindow();
    void doubleClickAndCopyReachTheActiveScenario();
    void browserFilesDroppedOnAList();
    void rowsMovedWithinAList();
    void rowsMovedWhileThumbnailsAreMade();
    void rowsMovedToAnotherScenario();
    void rowsMovedToAFullScenarioStay();
    void dropTargetLetsGoBeforeTheViewGoes();

private:
    CMainFrame *frame() const { return m_app->mainFrame(); }
    // Gives null if the main window has no browser of this type; init() verifies that once for all
    // tests.
    CFileBrowsDlg *bar() const { return qobject_cast<CFileBrowsDlg *>(frame()->GetFileBrowser()); }
    CQVX2View *makeScenario(const QString &name, int pictures);

    std::unique_ptr<testutils::Sandbox> m_sandbox;
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
    std::unique_ptr<CQVX2App> m_app;
    QString m_media;
};

void TestBrowserLink::init()
{
    m_sandbox = std::make_unique<testutils::Sandbox>();
    // Home and settings are set before the application object is made, so that it starts with the
    // test's own.
    editortest::useHome(m_sandbox->filePath(QStringLiteral("home")));
    m_boxes = std::make_unique<testutils::RecordingMessageBoxes>();
    m_app = std::make_unique<CQVX2App>(editortest::sandboxOptions(*m_sandbox));
    QVERIFY(m_app->InitInstance({QStringLiteral("prog"), QStringLiteral("-Automation")}));
    QVERIFY(bar());
    m_media = m_sandbox->mkdir(QStringLiteral("media"));
    writeJpeg(QDir(m_media).filePath(QStringLiteral("red.jpg")), Qt::red);
    writeJpeg(QDir(m_media).filePath(QStringLiteral("green.jpg")), Qt::green);
    writeJpeg(QDir(m_media).filePath(QStringLiteral("blue.jpg")), Qt::blue);
    // The media folder is the tree's only entry, so the file list shows the three test pictures
    // and row numbers 0 to 2 are valid.
    bar()->tree()->FillFromDesktop({{m_media, QStringLiteral("media"), false}});
    bar()->RefreshFileList();
}

void TestBrowserLink::cleanup()
{
    // The last test calls cleanup() itself and Qt Test calls it again afterwards; the second call
    // finds no program and has nothing to do.
    if (m_app && frame()) {
        for (CChildFrame *child : frame()->childFrames())
            child->closeDiscarded();
    }
    // The program goes first, since it may still report through the message boxes or use files of
    // the sandbox while it ends.
    m_app.reset();
    m_boxes.reset();
    m_sandbox.reset();
}

// Makes a scenario through the main window and fills it with copies of the test pictures; gives
// null if the window could not be made. The new scenario becomes the active one.
CQVX2View *TestBrowserLink::makeScenario(const QString &name, int pictures)
{
    NewScenarioRequest request;
    request.name = name;
    request.folder = m_sandbox->mkdir(QStringLiteral("work"));
    // The data folder has the scenario's own name inside the scenario's folder, for example
    // work/ONE/ONE.
    QDir().mkpath(QDir(request.folder).filePath(name + u'/' + name));
    CChildFrame *child = frame()->CreateNewScenario(request);
    if (!child)
        return nullptr;
    CQVX2View *view = child->GetCellView();
    const QStringList colours{QStringLiteral("red.jpg"), QStringLiteral("green.jpg"), QStringLiteral("blue.jpg")};
    // The colours repeat after three: five pictures are two red, two green and one blue.
    for (int i = 0; i < pictures; ++i)
        view->InsertFileAsCell(-1, QDir(m_media).filePath(colours.at(i % 3)), false);
    // Without this wait a test could read thumbnails that are not made yet.
    view->WaitForThumbnails();
    return view;
}

void TestBrowserLink::barSitsInTheMainWindow()
{
    // isAncestorOf() does not look across window borders, so a bar floating in a window of its own
    // would fail here.
    QVERIFY(frame()->isAncestorOf(bar()));
    QAction *details = frame()->commands()->action(CommandId::ViewDetails);
    frame()->commands()->execute(CommandId::ViewDetails);
    QCOMPARE(bar()->ListStyle(), int(CFileListCtrl::Details));
    // The check mark is read only after the menus have been brought up to date with the new list
    // style.
    frame()->updateMenus();
    QVERIFY(details->isChecked());
    // A busy bar holds the window open.
    bar()->SetBusy(true);
    // close() returns false when the window refuses to close, so the program goes on running.
    QVERIFY(!frame()->close());
    bar()->SetBusy(false);
}

void TestBrowserLink::doubleClickAndCopyReachTheActiveScenario()
{
    CQVX2View *view = makeScenario(QStringLiteral("ONE"), 0);
    QVERIFY(view);
    QCOMPARE(frame()->GetActiveCellView(), view);
    const int row = 0;
    // The scenario starts empty, so the single row counted next can only come from this double
    // click.
    bar()->OnListDoubleClick(row);
    QCOMPARE(view->Model()->rowCount(), 1);

    bar()->list()->selectRow(0);
    bar()->list()->selectRow(1, true);
    bar()->OnListCopy();
    QCOMPARE(frame()->m_nClipCount, 2);
    QCOMPARE(frame()->m_hdrClip.m_strDataFolder, m_media);
    // Cells on the clipboard hold bare file names; the folder they belong to is kept once, in the
    // clipboard's header.
    QCOMPARE(frame()->m_cellsClip.at(0).m_strFile, bar()->listModel()->Row(0)->m_strText);
    // The clipboard has its full size whatever was copied, so m_nClipCount and not the size tells
    // how many cells are valid.
    QCOMPARE(int(frame()->m_cellsClip.size()), CMainFrame::kMaxCells);
}

void TestBrowserLink::browserFilesDroppedOnAList()
{
    CQVX2View *view = makeScenario(QStringLiteral("ONE"), 1);
    QVERIFY(view);
    bar()->list()->selectRow(0);
    bar()->list()->selectRow(2, true);
    // No QDrag takes over this data, so the test owns it and must keep it until the drop has been
    // delivered.
    std::unique_ptr<QMimeData> data(
        CFileBrowsDlg::CreateDragData({bar()->GetRowPath(0), bar()->GetRowPath(2)}));
    // The drag offers moving and linking too, but files from the browser must be copied. One row
    // plus two files makes three.
    QCOMPARE(deliver(view, data.get(), {pointOfRow(view, 0)}), int(Qt::CopyAction));
    QCOMPARE(view->Model()->rowCount(), 3);
    QCOMPARE(view->GetDocument()->m_nEditPos, 0);
    QCOMPARE(view->GetDocument()->m_nEditCount, 2);
    QVERIFY(view->GetDocument()->IsModified());

    // Files from the desktop's file manager are refused.
    QMimeData uris;
    uris.setUrls({QUrl::fromLocalFile(QDir(m_media).filePath(QStringLiteral("red.jpg")))});
    // The list refuses plain file links, so deliver() ends without a usable action and the row
    // count stays at 3.
    QCOMPARE(deliver(view, &uris, {pointOfRow(view, 0)}), int(Qt::IgnoreAction));
    QCOMPARE(view->Model()->rowCount(), 3);
}

void TestBrowserLink::rowsMovedWithinAList()
{
    CQVX2View *view = makeScenario(QStringLiteral("ONE"), 5);
    QVERIFY(view);
    const QStringList before = cellFiles(view);
    const QList<QRgb> thumbsBefore = thumbnails(view);
    // Three different colours are needed first; if all thumbnails looked alike, the later
    // comparison would pass for any order.
    QCOMPARE(QSet<QRgb>(thumbsBefore.begin(), thumbsBefore.end()).size(), 3);
    view->SelectRowRange(1, 2);
    CCellViewDnd *dnd = CCellViewDnd::Attach(view);
    // The last argument takes the place of the drag loop, which would wait for a real mouse. What
    // it returns counts as the outcome of the drag.
    const int result = CCellDragSource::StartCellDrag(*dnd, view, 1, [view](QDrag *drag) {
        return deliver(view, drag->mimeData(), {pointOfRow(view, 1), pointOfRow(view, 4)});
    });
    QCOMPARE(result, int(Qt::MoveAction));
    // Rows 1 and 2 dropped on row 4 land behind it: 0 1 2 3 4 becomes 0 3 4 1 2. The selection
    // goes with them, to rows 3 and 4.
    QCOMPARE(cellFiles(view), QStringList({before[0], before[3], before[4], before[1], before[2]}));
    QCOMPARE(view->SelectedRows(), QList<int>({3, 4}));
    // Each moved row keeps its own thumbnail.
    QCOMPARE(thumbnails(view), QList<QRgb>({thumbsBefore[0], thumbsBefore[3], thumbsBefore[4],
                                            thumbsBefore[1], thumbsBefore[2]}));
    QCOMPARE(view->GetDocument()->m_nEditKind, -1);
}

void TestBrowserLink::rowsMovedWhileThumbnailsAreMade()
{
    CQVX2View *view = makeScenario(QStringLiteral("ONE"), 5);
    QVERIFY(view);
    const QList<QRgb> thumbsBefore = thumbnails(view);
    // The rows again as opening the scenario makes them: their pictures follow later.
    const QStringList files = cellFiles(view);
    // The rows below move up after each deletion, so removing row 0 until none is left empties the
    // list. The names were read before that.
    while (view->Model()->rowCount() > 0)
        view->DeleteRowAt(0);
    for (int row = 0; row < files.size(); ++row)
        view->InsertCellFromRecord(row, CScenarioFile::ParseRow(files.at(row)));
    // Makes sure the drag really happens with thumbnails outstanding; otherwise this would only
    // repeat the test before it.
    QVERIFY(view->ThumbnailsPending());

    view->SelectRowRange(1, 2);
    const int result = CCellDragSource::StartCellDrag(*CCellViewDnd::Attach(view), view, 1, [view](QDrag *drag) {
        return deliver(view, drag->mimeData(), {pointOfRow(view, 1), pointOfRow(view, 4)});
    });
    QCOMPARE(result, int(Qt::MoveAction));
    // Waiting comes after the move on purpose: a picture finished late must reach its row at the
    // new place, not the row that now stands at the old one.
    view->WaitForThumbnails();
    QCOMPARE(thumbnails(view), QList<QRgb>({thumbsBefore[0], thumbsBefore[3], thumbsBefore[4],
                                            thumbsBefore[1], thumbsBefore[2]}));
}

void TestBrowserLink::rowsMovedToAnotherScenario()
{
    CQVX2View *a = makeScenario(QStringLiteral("AAA"), 3);
    CQVX2View *b = makeScenario(QStringLiteral("BBB"), 1);
    QVERIFY(a && b);
    a->SelectRowRange(0, 1);
    const int result = CCellDragSource::StartCellDrag(*CCellViewDnd::Attach(a), a, 0, [b](QDrag *drag) {
        return deliver(b, drag->mimeData(), {pointOfRow(b, 0)});
    });
    QCOMPARE(result, int(Qt::MoveAction));
    // Two of three rows have left the source, and the target has grown from one to three.
    QCOMPARE(a->Model()->rowCount(), 1);
    QCOMPARE(b->Model()->rowCount(), 3);
    // The moved cells are new media of the target scenario.
    const QString bData = b->GetDocument()->m_header.m_strDataFolder;
    // Looks in the target's own data folder, since a moved row that still relied on the source's
    // files would break once the two are separated.
    for (const QString &file : cellFiles(b))
        QVERIFY2(QFile::exists(QDir(bData).filePath(file)), qPrintable(file));
}

void TestBrowserLink::rowsMovedToAFullScenarioStay()
{
    CQVX2View *a = makeScenario(QStringLiteral("AAA"), 2);
    CQVX2View *b = makeScenario(QStringLiteral("BBB"), 1);
    QVERIFY(a && b);
    // Fill the target up to the limit with cheap rows.
    while (b->Model()->rowCount() < CCellListModel::kMaxRows)
        b->Model()->InsertRow(-1, b->Model()->Fields(0), -1);
    a->SelectRowRange(0, 1);
    // Forgets boxes from setting up, so the ids below belong to the drop alone.
    m_boxes->clear();
    const int result = CCellDragSource::StartCellDrag(*CCellViewDnd::Attach(a), a, 0, [b](QDrag *drag) {
        return deliver(b, drag->mimeData(), {pointOfRow(b, 0)});
    });
    // An ignored drop tells the source to keep its rows; a reported move would have removed cells
    // that the target never took.
    QCOMPARE(result, int(Qt::IgnoreAction));
    // One message for the whole drop, although two rows were dragged.
    QCOMPARE(m_boxes->ids(), QList<int>({1019}));
    QCOMPARE(a->Model()->rowCount(), 2);
    QCOMPARE(b->Model()->rowCount(), CCellListModel::kMaxRows);
}

// At exit the view's base classes tear its viewport down; the viewport's filter must be gone
// by then, or its last events reach a view that is half destroyed.
void TestBrowserLink::dropTargetLetsGoBeforeTheViewGoes()
{
    CQVX2View *view = makeScenario(QStringLiteral("ONE"), 1);
    QVERIFY(view);
    // QPointer turns null when the object is deleted, so it can be asked later without touching
    // freed memory.
    QPointer<CCellViewDnd> dnd = CCellViewDnd::Attach(view);
    QVERIFY(dnd);
    bool viewportGone = false;
    bool filterGoneFirst = false;
    // destroyed() is sent before an object's children are deleted, so a filter that merely died as
    // a child of the viewport would still be alive here and fail the test.
    connect(view->viewport(), &QObject::destroyed, this, [&] {
        viewportGone = true;
        filterGoneFirst = dnd.isNull();
    });
    cleanup(); // closes the scenario and ends the program
    // Checked first, because the second flag means something only if the handler has run.
    QVERIFY(viewportGone);
    QVERIFY(filterGoneFirst);
}

QVX_TEST_MAIN(TestBrowserLink)
#include "tst_browserlink.moc"
