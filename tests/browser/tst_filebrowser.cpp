// The file browser bar: layout, the folder tree, the debounced preview, and the ways files
// reach a scenario (double-click, drag, Copy).

#include "appservices.h"
#include "cellinserttarget.h"
#include "commandids.h"
#include "dragitems.h"
#include "filebrowsdlg.h"
#include "filelistctrl.h"
#include "filelistmodel.h"
#include "foldertreectrl.h"
#include "messageids.h"
#include "presentationcapture.h"
#include "previewpane.h"
#include "slidethumblist.h"
#include "testutils.h"

#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QImage>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Plays the open scenario that the bar inserts into. It takes a file in one form: appended (row
// -1) and undoable, while fewer than 999 rows exist. A call in another form returns -1 and leaves
// no trace in `inserted`, so a test sees it as a missing file.
class FakeTarget : public CellInsertTarget
{
public:
    // Number of cells so far, and so also the index that the next one gets. Tests may set it
    // directly: 999 makes the scenario full without 999 insertions.
    int rows = 0;
    QStringList inserted;
    std::function<void()> onInsert; // called as the insertion starts, while it holds the thread
    bool CanInsertCell() const override { return rows < 999; }
    int InsertFileAsCell(int row, const QString &path, bool undoable) override
    {
        if (rows >= 999 || row != -1 || !undoable)
            return -1;
        // Runs after the refusals and before the file is recorded, so a test that looks at the
        // screen here sees it in the middle of the bar's own double-click handling.
        if (onInsert)
            onInsert();
        inserted << path;
        return rows++;
    }
    int GetJpegGrade() const override { return 20; }
    int GetAspect() const override { return 0; }
};

// Answers the browser's capture calls from a script instead of converting anything.
class ScriptedCapture : public PresentationCapture
{
public:
    bool allowed = true;
    // Returned as it is; the tables use 0 for success and 1 for a cancel by the user. The
    // thumbnails are written whatever the value, so a cancelled export leaves files in the folder
    // too.
    int exportResult = 0;
    int slideResult = 0;
    int pictures = 0; // slides written as real thumbnails; otherwise one empty file
    QStringList exported;
    QList<int> slidesExported;
    std::function<void()> onExport; // called as the export starts, while it holds the thread
    bool CanConvertPresentation(const QString &) override { return allowed; }
    int ExportThumbnails(const QString &path, const QString &folder) override
    {
        if (onExport)
            onExport();
        exported << path;
        // Opening the temporary QFile for writing creates the file and its destructor closes it.
        // An empty file is enough where a test looks at names and not at pictures.
        if (pictures == 0)
            QFile(QDir(folder).filePath(QStringLiteral("SLIDE001.JPS"))).open(QIODevice::WriteOnly);
        // Written last to first, so that the list has to put them in order itself.
        for (int n = pictures; n >= 1; --n) {
            QImage image(160, 120, QImage::Format_RGB32);
            // Each number gets its own hue (slide 1 has 30, slide 5 has 150), so that a slide on
            // the screen can be told from its neighbours and from the background. QColor takes
            // hues up to 359, which leaves room for 11 pictures.
            image.fill(QColor::fromHsv(n * 30, 200, 200));
            // The format is named because QImage would otherwise go by the suffix, and JPS is not
            // one of Qt's. The number is padded to three digits: 2 gives SLIDE002.JPS.
            image.save(QDir(folder).filePath(QStringLiteral("SLIDE%1.JPS").arg(n, 3, 10, QLatin1Char('0'))), "JPEG");
        }
        return exportResult;
    }
    int ExportOneSlide(const QString &, const QString &, int index, int, int) override
    {
        // The index is recorded zero-based, as the slide list counts. No file is written here, so
        // the tests judge the insertion that follows by its path alone.
        slidesExported << index;
        return slideResult;
    }
};

// Records the boxes, and looks at the screen the moment one comes up.
class WatchedBoxes : public testutils::RecordingMessageBoxes
{
public:
    std::function<void()> onShow;
    QMessageBox::StandardButton show(const Request &request) override
    {
        // Called before the base class records and answers the request, so the hook sees the bar
        // as the user would see it behind the box.
        if (onShow)
            onShow();
        return RecordingMessageBoxes::show(request);
    }
};

// What the bar's window shows on the screen now (not what it would paint if asked).
QImage onScreen(QWidget *bar)
{
    // Reads the pixels from the screen. QWidget::grab would paint the widget afresh and so hide a
    // repaint that was left out, which is just what the callers look for. They wait for the window
    // to be exposed first, since before that there is nothing of it to read.
    return bar->screen()->grabWindow(bar->winId()).toImage();
}

QString writePicture(const testutils::Sandbox &box, const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = box.filePath(name);
    // BMP keeps the fill colour exactly, so the tests that compare a pixel with darkCyan use a
    // .bmp name. JPEG is lossy and may shift the colour a little.
    image.save(path, name.endsWith(QStringLiteral(".bmp")) ? "BMP" : "JPEG");
    return path;
}

} // namespace

// The slots build their files in a fresh Sandbox and mostly call the bar's handlers directly
// instead of waiting for events. Time is driven by FakeClock followed by a call of the timer
// handler. The bar's ways out are replaced: activeTarget gives the scenario, dragRunner runs in
// place of a real drag, editClipboardSink receives a copy, and SetPresentationCapture supplies the
// slides. Slots that read pixels show the window and wait for it first. RecordingMessageBoxes
// collects the error boxes, whose ids are compared in order.
class TestFileBrowser : public QObject
{
    Q_OBJECT
private slots:
    void layoutFormulas_data();
    void layoutFormulas();
    void treeReportsSettledSelection();
    void treeFollowsTheDisk();
    void treeFollowsVolumesAndNewFolders();
    void previewWaitsForTheListToSettle();
    void severalRowsDropFolders();
    void previewKinds_data();
    void previewKinds();
    void damagedPictureLeavesNoPreview_data();
    void damagedPictureLeavesNoPreview();
    void previewLeavesTheScreenBeforeTheNextLoads();
    void importTakesAnotherFilesPreviewAway_data();
    void importTakesAnotherFilesPreviewAway();
    void previewStandsInsideItsFrame_data();
    void previewStandsInsideItsFrame();
    void presentationPreview_data();
    void presentationPreview();
    void slideThumbnails();
    void slideDoubleClick_data();
    void slideDoubleClick();
    void doubleClickInsertsOrRefuses();
    void doubleClickOnFolderNavigates();
    void copyFillsTheEditClipboard();
    void copyOfAFolderDoesNothing();
    void dragsOfferTheFirstSelectedPath();
    void pressAndMoveDragsInEveryStyle_data();
    void pressAndMoveDragsInEveryStyle();
    void smallIconNamesKeepToTheirCells();
    void previewDragKeepsThePreviewedFile();
    void filterChangeRelists();
    void listingFailureAsksToRetry();
    void commandsFollowTheBar();

private:
    // A bar showing `folder` in its list.
    std::unique_ptr<CFileBrowsDlg> makeBar(const QString &folder);
    int rowOf(CFileBrowsDlg &bar, const QString &name);
};

// The bar is ready to use on return: filling the tree selects its single root, and RefreshFileList
// lists that folder at once instead of after the tree's rest period. The last field of the root is
// false for a plain folder; with true the root counts as a volume, which listingFailureAsksToRetry
// uses.
std::unique_ptr<CFileBrowsDlg> TestFileBrowser::makeBar(const QString &folder)
{
    auto bar = std::make_unique<CFileBrowsDlg>();
    bar->resize(240, 700);
    bar->InitControls();
    bar->tree()->FillFromDesktop({{folder, QStringLiteral("box"), false}});
    bar->RefreshFileList();
    return bar;
}

// Rows are looked up by exact name because the list is not in plain name order:
// copyFillsTheEditClipboard finds b.bmp ahead of a.jpg. An absent name gives -1, which the callers
// pass on unchecked. A row number holds until the next listing, so look it up again after a
// refresh.
int TestFileBrowser::rowOf(CFileBrowsDlg &bar, const QString &name)
{
    for (int row = 0; row < bar.listModel()->rowCount(); ++row) {
        if (bar.listModel()->Row(row)->m_strText == name)
            return row;
    }
    return -1;
}

void TestFileBrowser::layoutFormulas_data()
{
    QTest::addColumn<int>("cy");
    QTest::addColumn<int>("titleHeight");
    QTest::addColumn<int>("treeHeight");
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<int>("slidesTop"); // below the group's top
    // The tree and the list share the height left over by the fixed parts: 220 + 147 = 367 pixels
    // at height 600, and 100 + 67 = 167 at height 400. Both times the tree gets about three
    // fifths. The last column is 12 although the small title has 8, so 12 is the least distance in
    // these rows.
    QTest::newRow("600 high") << 600 << 12 << 220 << 147 << 12;
    QTest::newRow("400 high, small title") << 400 << 8 << 100 << 67 << 12;
    // A taller title moves the slide list's top edge down; its bottom stays.
    QTest::newRow("600 high, tall title") << 600 << 18 << 220 << 147 << 18;
}

void TestFileBrowser::layoutFormulas()
{
    QFETCH(int, cy);
    QFETCH(int, titleHeight);
    QFETCH(int, treeHeight);
    QFETCH(int, listHeight);
    QFETCH(int, slidesTop);
    // Only the height and the title vary; the width stays 240. That makes the combo 228 wide (4
    // pixels free on each side) and the slide list 216 wide (12 on each side).
    const CFileBrowsDlg::Layout l = CFileBrowsDlg::ComputeLayout(240, cy, 20, 160, titleHeight);
    QCOMPARE(l.combo, QRect(4, 8, 228, 20));
    QCOMPARE(l.tree.top(), 32);
    QCOMPARE(l.tree.height(), treeHeight);
    // From here each top edge is checked against the part above it, so a first wrong distance
    // shows by itself. For height 600 the chain is tree 32, splitter 256, label 264, list 284 and
    // group 435.
    QCOMPARE(l.splitter.top(), l.tree.top() + treeHeight + 4);
    QCOMPARE(l.label.top(), l.splitter.top() + 8);
    QCOMPARE(l.list.top(), l.label.top() + 20);
    QCOMPARE(l.list.height(), listHeight);
    QCOMPARE(l.group.top(), l.list.top() + listHeight + 4);
    QCOMPARE(l.slides.left(), 12);
    QCOMPARE(l.slides.width(), 216);
    QCOMPARE(l.slides.top(), l.group.top() + slidesTop);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. Adding
    // 1 on both sides compares the true edges: the slide list ends 14 pixels above the group's
    // end.
    QCOMPARE(l.slides.bottom() + 1, l.group.bottom() + 1 - 14);
}

void TestFileBrowser::treeReportsSettledSelection()
{
    testutils::FakeClock clock;
    testutils::Sandbox box;
    // The inner folder gives "a" something to expand, so that the checks below can tell a folder
    // with subfolders from one without before the user opens either.
    box.mkdir(QStringLiteral("a/deep"));
    box.mkdir(QStringLiteral("b"));
    box.mkdir(QStringLiteral("c"));
    CFolderTreeCtrl tree;
    QSignalSpy reports(&tree, &CFolderTreeCtrl::folderSelected);
    tree.FillFromDesktop({{box.path(), QStringLiteral("box"), false}});
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 3);
    QVERIFY(root->child(0)->childCount() > 0); // "a" has a button
    QCOMPARE(root->child(1)->childCount(), 0); // "b" has none

    // Moving every 400 ms reports nothing; 500 ms of rest reports the last folder once.
    for (int i = 0; i < 3; ++i) {
        tree.setCurrentItem(root->child(i));
        clock.advance(400);
        tree.OnSelectTimer();
    }
    QCOMPARE(reports.count(), 0);
    // The last selection, "c", was already 400 ms old, so 101 more make 501 and pass the limit.
    // The second call of the timer handler shows that a settled folder is not reported again.
    clock.advance(101);
    tree.OnSelectTimer();
    tree.OnSelectTimer();
    QCOMPARE(reports.count(), 1);
    QCOMPARE(tree.SelectedPath(), box.filePath(QStringLiteral("c")));

    // Nothing is noted while the bar is busy.
    tree.isBusy = [] { return true; };
    tree.setCurrentItem(root->child(0));
    clock.advance(1000);
    tree.OnSelectTimer();
    QCOMPARE(reports.count(), 1);
}

void TestFileBrowser::treeFollowsTheDisk()
{
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("Photos"));
    box.mkdir(QStringLiteral("photos"));
    // The link leads back to the sandbox itself. A tree that followed it could be opened without
    // end, which is why the child count below leaves it out.
    QVERIFY(QFile::link(box.path(), box.filePath(QStringLiteral("loop"))));
    // A folder whose name is not valid text cannot be opened by its name: it is not shown.
    QCOMPARE(::mkdir((QFile::encodeName(box.path()) + "/caf\xe9").constData(), 0755), 0);
    CFolderTreeCtrl tree;
    tree.FillFromDesktop({{box.path(), QStringLiteral("box"), false}});
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // Neither is the link back to the root.
    QCOMPARE(root->childCount(), 2);

    // Names are told apart by letter case.
    QVERIFY(tree.SelectChildByName(QStringLiteral("photos")));
    QCOMPARE(tree.SelectedPath(), box.filePath(QStringLiteral("photos")));
    // The name is looked for among the children of the current item, so the selection has to go
    // back to the root before the next search.
    tree.setCurrentItem(tree.topLevelItem(0));
    QVERIFY(!tree.SelectChildByName(QStringLiteral("PHOTOS")));

    // A folder made meanwhile shows after collapsing and opening again, and after a refresh.
    box.mkdir(QStringLiteral("new"));
    root->setExpanded(false);
    root->setExpanded(true);
    // Photos, photos and new make 3; the link and the folder with the unreadable name still do not
    // count. The root is fetched from the tree again instead of through the earlier pointer.
    QCOMPARE(tree.topLevelItem(0)->childCount(), 3);
    tree.SelectChildByName(QStringLiteral("Photos"));
    box.mkdir(QStringLiteral("Photos/2024"));
    tree.Refresh();
    QCOMPARE(tree.SelectedPath(), box.filePath(QStringLiteral("Photos")));
    // Refresh must find the new subfolder 2024 and also leave the selected folder open. The item
    // is asked from the tree after the refresh, because items held from before it may have been
    // replaced.
    QCOMPARE(tree.currentItem()->childCount(), 1);
    QVERIFY(tree.currentItem()->isExpanded());
    // A selected folder that went away leaves the selection on the folder above it.
    QVERIFY(QDir(box.filePath(QStringLiteral("Photos"))).removeRecursively());
    tree.Refresh();
    QCOMPARE(tree.SelectedPath(), box.path());
}

// Volumes mounted and unmounted after start-up, and folders made in an open folder (the
// program's own Documents folder at first start), show without the user asking.
void TestFileBrowser::treeFollowsVolumesAndNewFolders()
{
    testutils::Sandbox box;
    const QString home = box.mkdir(QStringLiteral("home"));
    box.mkdir(QStringLiteral("stick/photos"));
    box.mkdir(QStringLiteral("card"));
    QList<CFolderTreeCtrl::Root> roots = {{home, QStringLiteral("home"), false},
                                          {box.filePath(QStringLiteral("stick")), QStringLiteral("stick"), true}};
    CFolderTreeCtrl tree;
    // The lambda refers to the local list, so changing `roots` and then calling OnVolumesChanged
    // or Refresh acts as plugging in or pulling a drive. `roots` has to outlive the tree's use of
    // it, which its declaration before the tree ensures.
    tree.SetRootsSource([&roots] { return roots; });
    tree.FillFromDesktop();
    QSignalSpy reports(&tree, &CFolderTreeCtrl::folderSelected);
    auto rootPaths = [&tree] {
        QStringList paths;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            paths << tree.GetItemPath(tree.topLevelItem(i));
        return paths;
    };

    // A folder made in the open home folder shows in it.
    QCOMPARE(tree.topLevelItem(0)->childCount(), 0);
    box.mkdir(QStringLiteral("home/Documents/Quovia Show Weaver2"));
    // Nothing is called on the tree here: the change has to come to it through the event loop, so
    // the check is repeated until it holds or times out. Two nested folders were made, but home
    // gains one direct child.
    QTRY_COMPARE(tree.topLevelItem(0)->childCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("Documents"));
    QCOMPARE(tree.SelectedPath(), home);

    // A drive plugged in takes its place among the roots; the selection stays.
    tree.setCurrentItem(tree.topLevelItem(1));
    QVERIFY(tree.SelectChildByName(QStringLiteral("photos")));
    // Inserted between home and stick, so stick moves from index 1 to 2 while a folder inside it
    // is selected. The selection has to be kept by its path and not by its place among the roots.
    roots.insert(1, {box.filePath(QStringLiteral("card")), QStringLiteral("card"), true});
    tree.OnVolumesChanged();
    QCOMPARE(rootPaths(), QStringList({home, box.filePath(QStringLiteral("card")), box.filePath(QStringLiteral("stick"))}));
    QCOMPARE(tree.SelectedPath(), box.filePath(QStringLiteral("stick/photos")));
    QVERIFY(tree.topLevelItem(0)->isExpanded());

    // The drive that is pulled goes, and the selection on it moves to the first root, which
    // the list then shows.
    tree.OnSelectTimer();
    reports.clear();
    roots.removeLast();
    tree.OnVolumesChanged();
    QCOMPARE(rootPaths(), QStringList({home, box.filePath(QStringLiteral("card"))}));
    QCOMPARE(tree.SelectedPath(), home);
    // No FakeClock exists in this slot, so the tree's rest period passes in real time and the
    // check has to wait for the report.
    QTRY_COMPARE(reports.count(), 1);

    // Refresh reads the volumes again too.
    roots.removeLast();
    tree.Refresh();
    QCOMPARE(rootPaths(), QStringList({home}));
}

void TestFileBrowser::previewWaitsForTheListToSettle()
{
    testutils::FakeClock clock;
    testutils::Sandbox box;
    writePicture(box, QStringLiteral("a.jpg"), QSize(640, 480));
    writePicture(box, QStringLiteral("b.jpg"), QSize(100, 400));
    auto bar = makeBar(box.path());
    const int a = rowOf(*bar, QStringLiteral("a.jpg"));
    const int b = rowOf(*bar, QStringLiteral("b.jpg"));

    for (int i = 0; i < 4; ++i) {
        // The rows alternate a, b, a, b, and each change starts the waiting anew. 1600 ms pass in
        // the loop, yet no single row rests longer than 400, so no preview may come.
        bar->list()->selectRow(i % 2 ? b : a);
        clock.advance(400);
        bar->OnPreviewTimer();
        QCOMPARE(bar->PreviewKind(), 0);
    }
    clock.advance(101);
    bar->OnPreviewTimer();
    QCOMPARE(bar->PreviewKind(), int(CPreviewPane::Picture));
    QCOMPARE(bar->PreviewPath(), box.filePath(QStringLiteral("b.jpg")));
    // The picture is fitted into a height of 124 with its proportions kept: 100 x 400 becomes 100
    // * 124 / 400 = 31 wide. The 640 x 480 picture further down becomes 640 * 124 / 480 = 165
    // wide, with the fraction dropped.
    QCOMPARE(bar->PreviewRect().size(), QSize(31, 124));

    // A busy bar and a running drag hold the preview back.
    bar->list()->selectRow(a);
    bar->SetBusy(true);
    clock.advance(600);
    bar->OnPreviewTimer();
    QCOMPARE(bar->PreviewPath(), box.filePath(QStringLiteral("b.jpg")));
    bar->SetBusy(false);
    // The clock does not move between the two calls, so the selection made while the bar was busy
    // must still be pending. Busy delays the preview; it does not discard it.
    bar->OnPreviewTimer();
    QCOMPARE(bar->PreviewPath(), box.filePath(QStringLiteral("a.jpg")));
    QCOMPARE(bar->PreviewRect().size(), QSize(165, 124));
}

void TestFileBrowser::severalRowsDropFolders()
{
    testutils::FakeClock clock;
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("sub"));
    writePicture(box, QStringLiteral("a.jpg"), QSize(8, 8));
    writePicture(box, QStringLiteral("b.jpg"), QSize(8, 8));
    auto bar = makeBar(box.path());
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("a.jpg")));
    clock.advance(600);
    bar->OnPreviewTimer();
    QCOMPARE(bar->PreviewKind(), int(CPreviewPane::Picture));

    // The second argument adds to the selection instead of replacing it. As soon as several rows
    // are selected the folder falls out, which leaves a.jpg and b.jpg.
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("sub")), true);
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("b.jpg")), true);
    QCOMPARE(bar->list()->selectedRows(),
             QList<int>({rowOf(*bar, QStringLiteral("a.jpg")), rowOf(*bar, QStringLiteral("b.jpg"))}));
    // With several rows selected no row waits for a preview. The picture already shown is taken
    // away once the new selection has rested, hence the clock step and the timer call before the
    // kind is checked.
    QCOMPARE(bar->PendingItem(), -1);
    clock.advance(600);
    bar->OnPreviewTimer();
    QCOMPARE(bar->PreviewKind(), 0);
    QVERIFY(bar->PreviewPath().isEmpty());
}

void TestFileBrowser::previewKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("rect");
    QTest::addColumn<QList<int>>("messages");
    // The movie is not opened: even a file that is no movie at all shows the movie sign.
    QTest::newRow("movie") << "m.mpg" << QByteArray("not a movie") << 3 << QSize(160, 120) << QList<int>();
    QTest::newRow("damaged picture") << "bad.jpg" << QByteArray("\xff\xd8garbage") << 0 << QSize() << QList<int>{1037};
    // previewKinds sets no capture on its bar. A presentation then gives an empty preview without
    // an error box, unlike the damaged picture, which is reported.
    QTest::newRow("presentation without the capture") << "p.ppt" << QByteArray("x") << 0 << QSize() << QList<int>();
}

void TestFileBrowser::previewKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    QFETCH(QSize, rect);
    QFETCH(QList<int>, messages);
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    box.write(name, content);
    auto bar = makeBar(box.path());
    // Called directly, so the rest period of the list plays no part and the result is there on
    // return.
    bar->ShowPreviewOf(rowOf(*bar, name));
    QCOMPARE(bar->PreviewKind(), kind);
    // The default QSize() is invalid and marks rows without a preview, for which there is no size
    // to compare.
    if (rect.isValid())
        QCOMPARE(bar->PreviewRect().size(), rect);
    QCOMPARE(boxes.ids(), messages);
}

void TestFileBrowser::damagedPictureLeavesNoPreview_data()
{
    QTest::addColumn<QString>("corpusFile"); // empty: `content` written as bad.jpg
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("JPEG of garbage") << QString() << QByteArray("\xff\xd8garbage");
    QTest::newRow("BMP cut short") << "bmp/bmpsuite/b/shortfile.bmp" << QByteArray();
    QTest::newRow("BMP with broken runs") << "bmp/bmpsuite/b/badrle.bmp" << QByteArray();
}

// A picture that cannot be read after one that could: the preview shows nothing, never the
// picture before it.
void TestFileBrowser::damagedPictureLeavesNoPreview()
{
    QFETCH(QString, corpusFile);
    QFETCH(QByteArray, content);
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    QString damaged = QStringLiteral("bad.jpg");
    if (corpusFile.isEmpty()) {
        box.write(damaged, content);
    } else {
        // The macro also declares `source`, the path of the corpus file. The copy keeps the file's
        // own name, because the name decides how the bar treats it and rowOf has to find it.
        QVX_CORPUS_OR_SKIP(source, corpusFile);
        damaged = QFileInfo(source).fileName();
        QVERIFY(QFile::copy(source, box.filePath(damaged)));
    }
    writePicture(box, QStringLiteral("good.bmp"), QSize(640, 480));
    auto bar = makeBar(box.path());
    bar->show();
    // A new run of errors: only its first failure is reported.
    AppServices::instance().m_nErrorCount = 0;
    CPreviewPane *pane = bar->findChild<CPreviewPane *>();
    const QPoint middle = pane->PreviewRect().center();
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("good.bmp")));
    // Proves that the good picture really was painted. Without this the later checks for the
    // absence of its colour would also pass if no picture had come at all.
    QCOMPARE(pane->grab().toImage().pixelColor(pane->PreviewRect().center()), QColor(Qt::darkCyan));

    bar->ShowPreviewOf(rowOf(*bar, damaged));
    QCOMPARE(bar->PreviewKind(), 0);
    QCOMPARE(boxes.ids(), QList<int>{1037});
    const QImage shown = pane->grab().toImage();
    QVERIFY(shown.pixelColor(middle) != QColor(Qt::darkCyan));
    QVERIFY(shown.pixelColor(pane->PreviewBox().center()) != QColor(Qt::darkCyan));
}

// The next preview may take seconds (a presentation's slides are made by the office) or end
// in an error box; meanwhile the screen no longer shows the file selected before.
void TestFileBrowser::previewLeavesTheScreenBeforeTheNextLoads()
{
    WatchedBoxes boxes;
    testutils::Sandbox box;
    writePicture(box, QStringLiteral("good.bmp"), QSize(640, 480));
    box.write(QStringLiteral("bad.jpg"), QByteArray("\xff\xd8garbage"));
    box.write(QStringLiteral("first.pptx"), "x");
    box.write(QStringLiteral("second.ppt"), "x");
    auto bar = makeBar(box.path());
    ScriptedCapture capture;
    capture.pictures = 2;
    bar->SetPresentationCapture(&capture);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    // The counter belongs to the application-wide services and survives from slot to slot. A
    // failure in an earlier slot would otherwise make this one a repeat, and box 1037 would not
    // come.
    AppServices::instance().m_nErrorCount = 0;

    // A damaged picture after a good one.
    CPreviewPane *pane = bar->previewPane();
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("good.bmp")));
    // repaint() paints at once, without going through the event loop, so the screen can be read on
    // the next lines.
    bar->repaint();
    const QPoint picture = pane->mapTo(bar.get(), pane->PreviewRect().center());
    QCOMPARE(onScreen(bar.get()).pixelColor(picture), QColor(Qt::darkCyan));
    // A default QColor is invalid, so the isValid check below fails if the hook was not called.
    // Otherwise "not darkCyan" would hold without anything having been looked at.
    QColor duringError;
    boxes.onShow = [&] { duringError = onScreen(bar.get()).pixelColor(picture); };
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("bad.jpg")));
    QCOMPARE(boxes.ids(), QList<int>{1037});
    QVERIFY(duringError.isValid());
    QVERIFY(duringError != QColor(Qt::darkCyan));

    // One presentation's slides while the next one's are being made.
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("first.pptx")));
    QTest::qWait(50);
    QVERIFY(bar->slideList()->isVisible());
    QCOMPARE(bar->slideList()->count(), 2);
    const QRect firstSlide = bar->slideList()->visualItemRect(bar->slideList()->item(0));
    // The point is carried from the list's viewport into the bar, because onScreen takes its
    // picture of the whole bar.
    const QPoint slide = bar->slideList()->viewport()->mapTo(bar.get(), firstSlide.center());
    const QColor slideColour = onScreen(bar.get()).pixelColor(slide);
    // Makes sure that the point lies on a slide and not on bare background; only then does a
    // changed colour mean that the slide has gone.
    QVERIFY(slideColour != pane->palette().color(QPalette::Window));
    QColor duringExport;
    // The hook runs before the second export writes its files. Both presentations would give the
    // same hues for the same slide numbers, so the old colour at this moment can only come from
    // the slides shown before.
    capture.onExport = [&] { duringExport = onScreen(bar.get()).pixelColor(slide); };
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("second.ppt")));
    QCOMPARE(capture.exported.size(), 2);
    QVERIFY(duringExport.isValid());
    QVERIFY2(duringExport != slideColour, qPrintable(duringExport.name() + QLatin1Char(' ') + slideColour.name()));
}

void TestFileBrowser::importTakesAnotherFilesPreviewAway_data()
{
    QTest::addColumn<QString>("taken");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<bool>("slidesStay");
    QTest::newRow("double-click on the next presentation") << QStringLiteral("second.ppt") << false << false;
    QTest::newRow("drag of the next presentation") << QStringLiteral("second.ppt") << true << false;
    // The counter-case: when the file taken is the one on show, its slides are right and have to
    // stay. This keeps the bar from simply clearing the preview at each import.
    QTest::newRow("double-click on the previewed one") << QStringLiteral("first.pptx") << false << true;
}

// A file taken (double-click or drag) before its own preview came: during its import the
// screen must not show the previous presentation's slides.
void TestFileBrowser::importTakesAnotherFilesPreviewAway()
{
    QFETCH(QString, taken);
    QFETCH(bool, drag);
    QFETCH(bool, slidesStay);
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    box.write(QStringLiteral("first.pptx"), "x");
    box.write(QStringLiteral("second.ppt"), "x");
    auto bar = makeBar(box.path());
    ScriptedCapture capture;
    capture.pictures = 2;
    bar->SetPresentationCapture(&capture);
    FakeTarget target;
    bar->activeTarget = [&target] { return &target; };
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));

    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("first.pptx")));
    QTest::qWait(50);
    QVERIFY(bar->slideList()->isVisible());
    const QRect firstSlide = bar->slideList()->visualItemRect(bar->slideList()->item(0));
    const QPoint slide = bar->slideList()->viewport()->mapTo(bar.get(), firstSlide.center());
    const QColor slideColour = onScreen(bar.get()).pixelColor(slide);
    QVERIFY(slideColour != bar->previewPane()->palette().color(QPalette::Window));

    const int row = rowOf(*bar, taken);
    // Selects the file without letting its rest period run out, so the bar still shows first.pptx
    // when the import begins.
    bar->list()->selectRow(row);
    QColor duringImport;
    auto look = [&] { duringImport = onScreen(bar.get()).pixelColor(slide); };
    if (drag) {
        // Runs where the real drag would hold the thread, so the screen is read while the drag is
        // under way. CopyAction reports a drop that was accepted.
        bar->dragRunner = [&](QDrag *) {
            look();
            return Qt::CopyAction;
        };
        bar->OnListBeginDrag(row);
    } else {
        target.onInsert = look;
        bar->OnListDoubleClick(row);
        QCOMPARE(target.inserted, QStringList({box.filePath(taken)}));
    }
    QVERIFY(duringImport.isValid());
    // One comparison serves both outcomes: the slide's colour must still be there for the
    // previewed file and must be gone for another one.
    QCOMPARE(duringImport == slideColour, slidesStay);
    QCOMPARE(bar->slideList()->isVisible(), slidesStay);
    // The single export is the preview of first.pptx. Taking a file must not start the conversion
    // of its slides for the preview as well.
    QCOMPARE(capture.exported.size(), 1);
    QVERIFY(boxes.ids().isEmpty());
}

void TestFileBrowser::previewStandsInsideItsFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("picture"); // empty: a movie
    QTest::addColumn<bool>("smallest"); // the bar at its minimum size, else at its test size
    QTest::newRow("landscape") << "wide.jpg" << QSize(640, 480) << false;
    QTest::newRow("portrait") << "tall.jpg" << QSize(100, 400) << false;
    QTest::newRow("movie") << "m.mpg" << QSize() << false;
    QTest::newRow("landscape, smallest bar") << "wide.jpg" << QSize(640, 480) << true;
    QTest::newRow("portrait, smallest bar") << "tall.jpg" << QSize(100, 400) << true;
}

void TestFileBrowser::previewStandsInsideItsFrame()
{
    QFETCH(QString, name);
    QFETCH(QSize, picture);
    QFETCH(bool, smallest);
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    if (picture.isValid()) {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(box.filePath(name), "JPG"));
    } else {
        box.write(name, "not a movie");
    }
    auto bar = makeBar(box.path());
    // The smallest size is applied after the bar was filled and before it is shown, so the preview
    // is placed in the tight layout from the start.
    if (smallest)
        bar->resize(bar->minimumSize());
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->ShowPreviewOf(rowOf(*bar, name));
    QVERIFY(boxes.ids().isEmpty());

    CPreviewPane *pane = bar->previewPane();
    QVERIFY(bar->rect().contains(pane->geometry()));
    const QRect shown = bar->PreviewRect();
    // Below the title and inside the frame.
    QVERIFY(pane->contentsRect().contains(shown));
    // In the middle across, whatever the picture's shape.
    const QRect contents = pane->contentsRect();
    // The free space left and right may differ by one pixel, since an odd remainder cannot be
    // halved. With 5 spare pixels, for example, 2 and 3 are accepted.
    QVERIFY(qAbs((shown.left() - contents.left()) - (contents.right() - shown.right())) <= 1);

    // What is painted is where the preview says it is: nothing of it above or beside.
    const QImage shot = pane->grab().toImage();
    QRect painted;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits are loose because scaling and JPEG shift the pure red somewhat, while
            // window background and frame stay outside them. For a movie the search is for the
            // colour of the film sign, within 8 steps per channel.
            const bool ink = picture.isValid() ? (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                                               : (qAbs(c.red() - 90) < 8 && qAbs(c.green() - 110) < 8
                                                  && qAbs(c.blue() - 150) < 8); // the film's picture
            // Each hit widens the rectangle, which ends as the bounding box of everything painted.
            // A single stray pixel above or beside the preview is enough to push it outside
            // `shown`.
            if (ink)
                painted |= QRect(x, y, 1, 1);
        }
    // Tells a preview that was not painted at all from one painted in the wrong place.
    QVERIFY(!painted.isEmpty());
    QVERIFY(shown.contains(painted));
}

void TestFileBrowser::presentationPreview_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("exportResult");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("keepsPath");
    QTest::addColumn<int>("exports");
    QTest::newRow("converted into slide thumbnails") << true << 0 << false << 2 << true << 1;
    // The refused and the dragged rows keep the path although nothing is shown and no export ran.
    // A cancel by the user clears it, after one export was started.
    QTest::newRow("refused by the check") << false << 0 << false << 0 << true << 0;
    QTest::newRow("cancelled by the user") << true << 1 << false << 0 << false << 1;
    QTest::newRow("a drag from the list runs") << true << 0 << true << 0 << true << 0;
}

void TestFileBrowser::presentationPreview()
{
    QFETCH(bool, allowed);
    QFETCH(int, exportResult);
    QFETCH(bool, dragging);
    QFETCH(int, kind);
    QFETCH(bool, keepsPath);
    QFETCH(int, exports);
    testutils::Sandbox box;
    const QString deck = box.write(QStringLiteral("deck.ppt"), "x");
    auto bar = makeBar(box.path());
    ScriptedCapture capture;
    capture.allowed = allowed;
    capture.exportResult = exportResult;
    bar->SetPresentationCapture(&capture);
    QSignalSpy ready(bar.get(), &CFileBrowsDlg::slideThumbnailsReady);
    // A thumbnail of the presentation shown before is cleared away first.
    QDir().mkpath(CFileBrowsDlg::ThumbFolder());
    box.write(QStringLiteral("old.txt"), "x");
    // Slide 9 is far beyond what the export writes, so it can only be a leftover. The listing of
    // the folder at the end would show it if it had not been cleared.
    QFile::copy(box.filePath(QStringLiteral("old.txt")), QDir(CFileBrowsDlg::ThumbFolder()).filePath(QStringLiteral("SLIDE009.JPS")));
    if (dragging) {
        // The preview is asked for from inside the drag, while the bar counts as dragging. Asked
        // before or after it, the conversion would go ahead as in the first row.
        bar->dragRunner = [&](QDrag *) {
            bar->ShowPreviewOf(0);
            return Qt::IgnoreAction;
        };
        bar->list()->selectRow(0);
        bar->OnListBeginDrag(0);
    } else {
        bar->ShowPreviewOf(0);
    }
    QCOMPARE(bar->PreviewKind(), kind);
    QCOMPARE(bar->PreviewPath().isEmpty(), !keepsPath);
    QCOMPARE(capture.exported.size(), exports);
    // The signal goes out once for slides that are really shown; a refusal, a cancel and a running
    // drag stay silent.
    QCOMPARE(ready.count(), kind == 2 ? 1 : 0);
    if (exports)
        QCOMPARE(QDir(CFileBrowsDlg::ThumbFolder()).entryList(QDir::Files), QStringList({"SLIDE001.JPS"}));
    QCOMPARE(capture.exported, exports ? QStringList({deck}) : QStringList());
}

void TestFileBrowser::slideThumbnails()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    box.write(QStringLiteral("deck.ppt"), "x");
    box.write(QStringLiteral("b.mpg"), "x");
    auto bar = makeBar(box.path());
    bar->show();
    ScriptedCapture capture;
    capture.pictures = 5;
    bar->SetPresentationCapture(&capture);
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("deck.ppt")));
    CSlideThumbList *list = bar->slideList();
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 5);
    // The list stands over the preview group but leaves its title uncovered.
    const CPreviewPane *group = bar->findChild<CPreviewPane *>();
    // Both rectangles are relative to the same parent, so their tops can be compared directly.
    QVERIFY(list->geometry().top() >= group->geometry().top() + group->TitleHeight());
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(list->item(i)->text(), QStringLiteral("SLIDE%1.JPS").arg(i + 1, 3, 10, QLatin1Char('0')));
        QVERIFY(!list->Picture(i).isNull());
    }
    // Five slides scroll sideways; the scroll bar must not cut off the page labels.
    QCoreApplication::processEvents();
    QVERIFY(list->horizontalScrollBar()->isVisible());
    QVERIFY2(list->visualItemRect(list->item(0)).bottom() < list->viewport()->height(),
             "the first slide's label lies below the visible part of the list");

    // Slides 2 and 5 selected: a press on one of them drags both, in ascending order.
    list->item(4)->setSelected(true);
    // Selected in the order 5, 2, so the ascending payload {1, 4} checked below cannot come from
    // the order of selection.
    list->item(1)->setSelected(true);
    QByteArray dragged;
    // The slide list has a dragRunner of its own, apart from the bar's. The payload is read inside
    // it, while the drag and its data still exist; IgnoreAction stands for a drag that nobody
    // accepted.
    list->dragRunner = [&](QDrag *drag) {
        dragged = DragItems::PayloadOf(drag->mimeData());
        return Qt::IgnoreAction;
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
    QCOMPARE(dragged, DragItems::MakeSlidesPayload({1, 4}));
    // Nothing was dropped: the pressed slide is deselected, the other stays.
    QCOMPARE(list->SelectedIndices(), QList<int>({1}));
    // A click on an unselected slide selects it without a drag.
    dragged.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    QVERIFY(dragged.isEmpty());
    QCOMPARE(list->SelectedIndices(), QList<int>({1, 3}));

    // Previewing something else hides the slides.
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("b.mpg")));
    QVERIFY(list->isHidden());
    QVERIFY(boxes.ids().isEmpty());
}

void TestFileBrowser::slideDoubleClick_data()
{
    QTest::addColumn<bool>("scenarioOpen");
    QTest::addColumn<int>("exportResult");
    QTest::newRow("third slide exported and appended") << true << 0;
    // A failed export is still handed to the insertion, which then finds the file unusable and
    // says so. A cancel, result 1, ends the matter before that, because the user already knows.
    QTest::newRow("failed export: the insertion reports it") << true << 106;
    QTest::newRow("cancelled export inserts nothing") << true << 1;
    QTest::newRow("no scenario open: nothing") << false << 0;
}

void TestFileBrowser::slideDoubleClick()
{
    QFETCH(bool, scenarioOpen);
    QFETCH(int, exportResult);
    testutils::Sandbox box;
    box.write(QStringLiteral("deck.ppt"), "x");
    auto bar = makeBar(box.path());
    bar->show();
    ScriptedCapture capture;
    capture.pictures = 3;
    capture.slideResult = exportResult;
    bar->SetPresentationCapture(&capture);
    FakeTarget target;
    if (scenarioOpen)
        bar->activeTarget = [&target] { return &target; };
    bar->ShowPreviewOf(0);
    CSlideThumbList *list = bar->slideList();
    // Item 2 is the third slide. The same zero-based index must reach ExportOneSlide and the path,
    // where it turns into the one-based SLIDE003.JPG.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(capture.slidesExported, scenarioOpen ? QList<int>({2}) : QList<int>());
    const bool expectInsert = scenarioOpen && exportResult != 1;
    QCOMPARE(target.inserted, expectInsert ? QStringList({CFileBrowsDlg::ExportedSlidePath(2)}) : QStringList());
    QVERIFY(CFileBrowsDlg::ExportedSlidePath(2).endsWith(QStringLiteral("QVX TEMP/SLIDE003.JPG")));
}

void TestFileBrowser::doubleClickInsertsOrRefuses()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    const QString picture = writePicture(box, QStringLiteral("a.jpg"), QSize(8, 8));
    auto bar = makeBar(box.path());
    const int row = rowOf(*bar, QStringLiteral("a.jpg"));

    // Without an open scenario nothing happens.
    bar->OnListDoubleClick(row);
    QVERIFY(boxes.ids().isEmpty());

    FakeTarget target;
    bar->activeTarget = [&target] { return &target; };
    bar->OnListDoubleClick(row);
    QCOMPARE(target.inserted, QStringList({picture}));

    // Sets the scenario full. The double-click must now end in box 1019, and the list of inserted
    // files stays at one.
    target.rows = 999;
    bar->OnListDoubleClick(row);
    QCOMPARE(target.inserted.size(), 1);
    QCOMPARE(boxes.ids(), QList<int>({1019}));

    // The preview's double-click inserts the previewed file, inside the preview only.
    target.rows = 5;
    bar->ShowPreviewOf(row);
    // The point lies outside the picture shown, so nothing may be inserted. The next call hits the
    // middle of the picture and adds the second entry.
    bar->OnPreviewDoubleClick(QPoint(1, 1));
    QCOMPARE(target.inserted.size(), 1);
    bar->OnPreviewDoubleClick(bar->PreviewRect().center());
    QCOMPARE(target.inserted, QStringList({picture, picture}));
}

void TestFileBrowser::doubleClickOnFolderNavigates()
{
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("sub"));
    box.write(QStringLiteral("sub/inner.mpg"), "x");
    auto bar = makeBar(box.path());
    bar->OnListDoubleClick(rowOf(*bar, QStringLiteral("sub")));
    // The list is refilled at once, without waiting for the tree's own report.
    QCOMPARE(bar->tree()->SelectedPath(), box.filePath(QStringLiteral("sub")));
    QCOMPARE(bar->listModel()->rowCount(), 1);
    QCOMPARE(bar->GetRowPath(0), box.filePath(QStringLiteral("sub/inner.mpg")));
}

void TestFileBrowser::copyFillsTheEditClipboard()
{
    testutils::Sandbox box;
    for (const char *name : {"a.jpg", "b.bmp", "c.mpg"})
        box.write(QString::fromLatin1(name), "x");
    auto bar = makeBar(box.path());
    CScenarioHeader header;
    QList<CCellRecord> records;
    int calls = 0;
    // Receives what would go to the program's own edit clipboard. Counting the calls shows that
    // three selected files arrive as one copy and not as three.
    bar->editClipboardSink = [&](const CScenarioHeader &h, const QList<CCellRecord> &r) {
        header = h;
        records = r;
        ++calls;
    };
    // The first row replaces the selection and the other two are added to it.
    for (int row = 0; row < 3; ++row)
        bar->list()->selectRow(row, row > 0);
    bar->OnListCopy();
    QCOMPARE(calls, 1);
    // The folder stands once in the header while the records carry bare file names, so a full path
    // is made from both.
    QCOMPARE(header.m_strDataFolder, box.path());
    QVERIFY(header.m_strScenarioFolder.isEmpty());
    QCOMPARE(records.size(), 3);
    QStringList files;
    for (const CCellRecord &r : records) {
        files << r.m_strFile;
        QCOMPARE(r.m_strThumb, r.m_strFile);
        QCOMPARE(r.m_strShown, QStringLiteral("1"));
        QCOMPARE(r.m_strMode, QStringLiteral("AUTO"));
        QCOMPARE(r.m_strTime, QStringLiteral("0030"));
        QCOMPARE(r.m_strEffect, QStringLiteral("NONE"));
        QCOMPARE(r.m_strDirection, QStringLiteral("NONE"));
    }
    // The records follow the order of the list, not that of the names and not that in which the
    // files were written.
    QCOMPARE(files, QStringList({"b.bmp", "a.jpg", "c.mpg"}));
    // Other programs get the first path, without a marker, in the private format only.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QVERIFY(clip);
    QCOMPARE(clip->data(QLatin1String(DragItems::kMimeType)),
             QFile::encodeName(box.filePath(QStringLiteral("b.bmp"))) + QByteArray(1, '\0'));
    // Without a text format, pasting into an editor gives nothing, rather than a path with a zero
    // byte at its end.
    QVERIFY(!clip->hasText());
}

void TestFileBrowser::copyOfAFolderDoesNothing()
{
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("sub"));
    auto bar = makeBar(box.path());
    int calls = 0;
    bar->editClipboardSink = [&](const CScenarioHeader &, const QList<CCellRecord> &) { ++calls; };
    bar->list()->selectRow(0);
    bar->OnListCopy();
    QCOMPARE(calls, 0);
}

void TestFileBrowser::dragsOfferTheFirstSelectedPath()
{
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("sub"));
    box.write(QStringLiteral("a.jpg"), "x");
    box.write(QStringLiteral("b.jpg"), "x");
    auto bar = makeBar(box.path());
    QList<QByteArray> payloads;
    QList<bool> dragging;
    QList<QStringList> carried;
    // Everything is read while the drag runs, since the mime data belongs to the drag and the
    // dragging flag is set for just this time.
    bar->dragRunner = [&](QDrag *drag) {
        payloads << DragItems::PayloadOf(drag->mimeData());
        carried << DragItems::BrowserFilesOf(drag->mimeData());
        dragging << bar->IsListDragging();
        return Qt::CopyAction;
    };
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("sub")));
    // A folder alone offers nothing to drop, so the runner must not be entered at all.
    bar->OnListBeginDrag(rowOf(*bar, QStringLiteral("sub")));
    QVERIFY(payloads.isEmpty());

    bar->list()->selectRow(rowOf(*bar, QStringLiteral("a.jpg")));
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("b.jpg")), true);
    // The press is on b.jpg, yet the payload names a.jpg: the first selected file in list order
    // counts, not the one under the mouse. The whole selection travels in the separate file list.
    bar->OnListBeginDrag(rowOf(*bar, QStringLiteral("b.jpg")));
    QCOMPARE(payloads, QList<QByteArray>({DragItems::MakeBrowserFilePayload(box.filePath(QStringLiteral("a.jpg")))}));
    QCOMPARE(dragging, QList<bool>({true}));
    QVERIFY(!bar->IsListDragging());
    // The drag carries every selected file, in list order, whatever the list does meanwhile.
    QCOMPARE(carried, QList<QStringList>({{box.filePath(QStringLiteral("a.jpg")), box.filePath(QStringLiteral("b.jpg"))}}));

    // A name the drag cannot carry whole is said, not dropped in silence.
    testutils::RecordingMessageBoxes boxes;
    box.write(QStringLiteral("c\n.jpg"), "x");
    bar->RefreshFileList();
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("c\n.jpg")));
    bar->OnListBeginDrag(rowOf(*bar, QStringLiteral("c\n.jpg")));
    QCOMPARE(boxes.ids(), QList<int>({MessageId::kCannotDragName}));
    // Still the one drag from before: the refused name brought up the message and the runner was
    // not called.
    QCOMPARE(payloads.size(), 1);
    QVERIFY(!bar->IsListDragging());
}

void TestFileBrowser::pressAndMoveDragsInEveryStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("large icons") << int(CFileListCtrl::LargeIcons);
    QTest::newRow("details") << int(CFileListCtrl::Details);
    QTest::newRow("small icons") << int(CFileListCtrl::SmallIcons);
    QTest::newRow("list") << int(CFileListCtrl::List);
}

// The user's own gesture: press on a file and move the mouse with the button held. In every
// style that starts a drag of the file, never a rubber band.
void TestFileBrowser::pressAndMoveDragsInEveryStyle()
{
    QFETCH(int, style);
    testutils::Sandbox box;
    box.write(QStringLiteral("a.jpg"), "x");
    auto bar = makeBar(box.path());
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    // Going through Details first means that the other three styles are reached by a real switch
    // of the view.
    bar->SetListStyle(CFileListCtrl::Details);
    bar->SetListStyle(style);
    QList<QByteArray> payloads;
    bar->dragRunner = [&](QDrag *drag) {
        payloads << DragItems::PayloadOf(drag->mimeData());
        return Qt::CopyAction;
    };
    QAbstractItemView *view = bar->list()->currentView();
    QWidget *viewport = view->viewport();
    // Asked of the view that is now current, because the place of the row differs from style to
    // style.
    const QPoint start = view->visualRect(bar->listModel()->index(0, 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 4; ++step) {
        // The mouse moves by 8 and 6 pixels a step and ends 32 and 24 away. That is well past the
        // distance Qt waits for before it takes a press for a drag.
        const QPoint at = start + QPoint(step * 8, step * 6);
        // NoButton says that no button changed with this event, LeftButton that it is held down.
        // Without the held button the view would not see a drag in it.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(32, 24));
    // Exactly one payload: the remaining moves after the start must not begin a second drag.
    QCOMPARE(payloads, QList<QByteArray>({DragItems::MakeBrowserFilePayload(box.filePath(QStringLiteral("a.jpg")))}));
}

// A long name in the small-icon view stays inside its own cell of the grid, so it is never
// drawn over the name beside it.
void TestFileBrowser::smallIconNamesKeepToTheirCells()
{
    testutils::Sandbox box;
    const QString longName = QStringLiteral("a presentation with a rather long name for a list.ppt");
    box.write(longName, "x");
    box.write(QStringLiteral("b.ppt"), "x");
    auto bar = makeBar(box.path());
    bar->resize(600, 700);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    bar->SetListStyle(CFileListCtrl::SmallIcons);
    auto *view = qobject_cast<QListView *>(bar->list()->currentView());
    QVERIFY(view);
    // A precondition of the test: at least two cells must fit side by side. In a narrower window
    // the second name could stand below the first, and the check for overlap would prove little.
    QVERIFY(view->viewport()->width() > 2 * view->gridSize().width());
    QCoreApplication::processEvents();
    const QRect first = view->visualRect(bar->listModel()->index(rowOf(*bar, longName), 0));
    const QRect second = view->visualRect(bar->listModel()->index(rowOf(*bar, QStringLiteral("b.ppt")), 0));
    QVERIFY(first.isValid() && second.isValid());
    QVERIFY2(!first.intersects(second), qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6")
                                                       .arg(first.x()).arg(first.y()).arg(first.width())
                                                       .arg(first.height()).arg(second.x()).arg(second.y())));
    QVERIFY(first.width() <= view->gridSize().width());
}

void TestFileBrowser::previewDragKeepsThePreviewedFile()
{
    testutils::Sandbox box;
    writePicture(box, QStringLiteral("a.jpg"), QSize(40, 30));
    writePicture(box, QStringLiteral("b.jpg"), QSize(40, 30));
    auto bar = makeBar(box.path());
    QList<QByteArray> payloads;
    bar->dragRunner = [&](QDrag *drag) {
        payloads << DragItems::PayloadOf(drag->mimeData());
        return Qt::IgnoreAction;
    };
    // There is no preview to take hold of at this point, so the press must be ignored wherever it
    // falls.
    bar->OnPreviewPress(QPoint(20, 20)); // nothing previewed yet
    QVERIFY(payloads.isEmpty());
    bar->ShowPreviewOf(rowOf(*bar, QStringLiteral("a.jpg")));
    // The list moves on to b.jpg, but its rest period has not run out, so a.jpg is still the
    // picture on show. The drag must take what the user sees and not what the list has selected.
    bar->list()->selectRow(rowOf(*bar, QStringLiteral("b.jpg")));
    bar->OnPreviewPress(QPoint(300, 300)); // outside the picture
    bar->OnPreviewPress(bar->PreviewRect().center());
    QCOMPARE(payloads, QList<QByteArray>({DragItems::MakeBrowserFilePayload(box.filePath(QStringLiteral("a.jpg")))}));
}

void TestFileBrowser::filterChangeRelists()
{
    testutils::Sandbox box;
    for (const char *name : {"a.jpg", "b.bmp", "c.mpg", "d.ppt"})
        box.write(QString::fromLatin1(name), "x");
    auto bar = makeBar(box.path());
    QCOMPARE(bar->listModel()->rowCount(), 4);
    QCOMPARE(bar->filterCombo()->count(), 5);
    QCOMPARE(bar->filterCombo()->itemText(0), QStringLiteral("すべてのファイル"));
    // The index is that of the combo's entry; 0 is all files. Entry 3 leaves the movie and entry 4
    // the presentation.
    bar->OnFilterChanged(3);
    QCOMPARE(bar->listModel()->rowCount(), 1);
    QCOMPARE(bar->GetRowPath(0), box.filePath(QStringLiteral("c.mpg")));
    bar->OnFilterChanged(4);
    QCOMPARE(bar->GetRowPath(0), box.filePath(QStringLiteral("d.ppt")));
}

void TestFileBrowser::listingFailureAsksToRetry()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    const QString folder = box.mkdir(QStringLiteral("gone"));
    box.write(QStringLiteral("gone/a.jpg"), "x");
    auto bar = makeBar(folder);
    QCOMPARE(bar->listModel()->rowCount(), 1);
    QVERIFY(QDir(folder).removeRecursively());
    // The answers are used up in order: Retry lists again and fails again, then Cancel ends it.
    // That accounts for two boxes with the same id.
    boxes.answers = {QMessageBox::Retry, QMessageBox::Cancel};
    bar->RefreshFileList();
    QCOMPARE(boxes.ids(), QList<int>({1054, 1054}));
    QCOMPARE(bar->listModel()->rowCount(), 0);
    // A listing that was given up must release the bar, because a bar left busy would hold back
    // all later previews.
    QVERIFY(!bar->IsBusy());

    // A volume names itself in its message.
    boxes.clear();
    boxes.answers = {QMessageBox::Cancel};
    // The same missing folder, now given as a volume by the last field. It gets another message,
    // whose text starts with the path.
    bar->tree()->FillFromDesktop({{folder, QStringLiteral("stick"), true}});
    bar->RefreshFileList();
    QCOMPARE(boxes.ids(), QList<int>({1053}));
    QVERIFY(boxes.shown.first().text.startsWith(folder));
}

void TestFileBrowser::commandsFollowTheBar()
{
    testutils::Sandbox box;
    auto bar = makeBar(box.path());
    const QList<QPair<int, int>> styles = {{CommandId::ViewLargeIcons, CFileListCtrl::LargeIcons},
                                           {CommandId::ViewDetails, CFileListCtrl::Details},
                                           {CommandId::ViewSmallIcons, CFileListCtrl::SmallIcons},
                                           {CommandId::ViewList, CFileListCtrl::List}};
    for (const auto &[command, style] : styles) {
        QVERIFY(bar->onCommand(command));
        QCOMPARE(bar->list()->style(), style);
        QCOMPARE(bar->ListStyle(), style);
        for (const auto &[other, otherStyle] : styles) {
            // Made new for each command, so that a check mark set for one style cannot pass for
            // the answer to the next. Together the rounds show that exactly the current style is
            // checked.
            CommandState state;
            QVERIFY(bar->onUpdateCommand(other, state));
            QVERIFY(state.enabled);
            QCOMPARE(state.checked, other == command);
        }
    }
    // Showing and hiding the bar belongs to the main window.
    CommandState state;
    // Returning false means that the bar does not handle the command, so it stays open for another
    // handler.
    QVERIFY(!bar->onUpdateCommand(CommandId::ViewFileBrowser, state));
    QVERIFY(!bar->onCommand(CommandId::ViewFileBrowser));

    // Refresh picks up what changed on disk.
    box.write(QStringLiteral("new.jpg"), "x");
    QVERIFY(bar->onCommand(CommandId::ViewRefresh));
    QCOMPARE(bar->listModel()->rowCount(), 1);
}

QVX_TEST_MAIN(TestFileBrowser)
#include "tst_filebrowser.moc"
