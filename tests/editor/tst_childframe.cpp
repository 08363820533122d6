/*
 * Drives one scenario window inside a real main window and checks what a user would notice: the
 * save question on closing, the title, the split between the two panes and the focus. init()
 * prepares a sandbox, a recorder for message boxes and the main window; the tests then call
 * openScenario() for a child window on a scenario written into the sandbox. Answers to message
 * boxes are queued before the call that raises them. The child builds a cell list that counts
 * clean-up requests, so a test can tell whether closing asked for one.
 */
#include "childframe.h"
#include "documentmanager.h"
#include "editorfixture.h"
#include "mainframe.h"
#include "myview.h"
#include "qvx2doc.h"
#include "qvx2view.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QSplitter>
#include <QTest>

#include <memory>

namespace {

// A cell list that counts the clean-ups asked of it.
class RecordingView : public CQVX2View
{
public:
    using CQVX2View::CQVX2View;
    static inline int cleanUps = 0; // outlives the view, which goes with its window
    // The base version is not called: the request leaves the files alone and shows only in the
    // count.
    int CleanScenarioFolder() override
    {
        ++cleanUps;
        return 0;
    }
};

class RecordingFrame : public CChildFrame
{
public:
    using CChildFrame::CChildFrame;
    // The cast relies on the cell list having been made by createCellView() below.
    RecordingView *view() const { return static_cast<RecordingView *>(GetCellView()); }

protected:
    CQVX2View *createCellView(QWidget *parent) override { return new RecordingView(GetDocument(), parent); }
};

} // namespace

class TestChildFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savePrompt_data();
    void savePrompt();
    void mainWindowStaysWhenAScenarioRefusesToClose();
    void title_data();
    void title();
    void sideViewKeepsItsStrip();
    void panesTakeTurnsWithTheFocus();

private:
    RecordingFrame *openScenario(int aspect = 0);

    std::unique_ptr<testutils::Sandbox> m_sandbox;
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
    std::unique_ptr<CMainFrame> m_main;
    QString m_sit;
};

void TestChildFrame::init()
{
    m_sandbox = std::make_unique<testutils::Sandbox>();
    editortest::useHome(m_sandbox->filePath(QStringLiteral("home")));
    m_boxes = std::make_unique<testutils::RecordingMessageBoxes>();
    m_main = std::make_unique<CMainFrame>();
    QVERIFY(m_main->LoadFrame());
    m_main->show();
}

void TestChildFrame::cleanup()
{
    // Reverse of init(): the window goes while the message box recorder and the folders it works
    // in still exist.
    m_main.reset();
    m_boxes.reset();
    m_sandbox.reset();
}

// Gives nullptr when the document does not open or the panes cannot be made, so callers check the
// result first. The document belongs to the window once it has been moved into it.
RecordingFrame *TestChildFrame::openScenario(int aspect)
{
    m_sit = editortest::writeScenario(m_sandbox->mkdir(QStringLiteral("work")), QStringLiteral("DEMO"), {}, aspect);
    auto doc = std::make_unique<CQVX2Doc>();
    doc->SetHost(m_main.get());
    if (!doc->OnOpenDocument(m_sit))
        return nullptr;
    auto *child = new RecordingFrame(std::move(doc), m_main.get());
    if (!child->OnCreateClient())
        return nullptr;
    m_main->documents()->addWindow(child);
    child->OnInitialUpdate();
    // One picture cell, so that a save has a row to write.
    CCellRecord cell;
    cell.SetFile(QStringLiteral("DCSD0000.JPG"));
    cell.JoinAnimation();
    child->GetDocument()->Cells()->InsertRow(-1, cell, -1);
    return child;
}

// "animation" is what SUBD0001.RVX holds afterwards. The .BAK file beside it holds "saved", so
// only the No row expects that text to come back.
void TestChildFrame::savePrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("cleanUps");
    QTest::addColumn<QByteArray>("animation");
    QTest::newRow("Yes saves, then cleans up") << int(QMessageBox::Yes) << true << true << 1 << QByteArray("edited");
    QTest::newRow("No puts the saved animation back") << int(QMessageBox::No) << true << false << 0 << QByteArray("saved");
    QTest::newRow("Cancel keeps the window") << int(QMessageBox::Cancel) << false << false << 0 << QByteArray("edited");
}

void TestChildFrame::savePrompt()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    RecordingFrame *child = openScenario();
    QVERIFY(child);
    // An accepted close deletes the window, so its end is watched through a pointer that turns
    // null by itself.
    QPointer<RecordingFrame> guard(child);
    m_sandbox->write(QStringLiteral("work/DEMO/DEMO/SUBD0001.RVX"), "edited");
    m_sandbox->write(QStringLiteral("work/DEMO/DEMO/SUBD0001.BAK"), "saved");
    const QByteArray before = m_sandbox->read(QStringLiteral("work/DEMO/DEMO.SIT"));
    child->GetDocument()->SetModifiedFlag(true);
    // The counter is static and would carry the count of the Yes row into the next one.
    RecordingView::cleanUps = 0;

    m_boxes->answers << QMessageBox::StandardButton(answer);
    QCOMPARE(child->close(), closes);
    QCOMPARE(m_boxes->ids(), QList<int>{61699});
    QVERIFY(m_boxes->shown[0].text.startsWith(QStringLiteral("DEMO.SIT ")));
    // Deletion may wait for the event loop, hence the retry. In the Cancel row both sides are
    // false at once.
    QTRY_COMPARE(guard.isNull(), closes);
    QTEST(RecordingView::cleanUps, "cleanUps");
    const QByteArray after = m_sandbox->read(QStringLiteral("work/DEMO/DEMO.SIT"));
    // Counts as saved only if the file changed and holds the row of the cell that openScenario()
    // inserted. The spaces after NONE belong to the row.
    QTEST(after != before && after.contains("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     \n"), "saved");
    QTEST(m_sandbox->read(QStringLiteral("work/DEMO/DEMO/SUBD0001.RVX")), "animation");
}

void TestChildFrame::mainWindowStaysWhenAScenarioRefusesToClose()
{
    RecordingFrame *child = openScenario();
    QVERIFY(child);
    child->GetDocument()->SetModifiedFlag(true);
    m_boxes->answers << QMessageBox::Cancel;
    QVERIFY(!m_main->close());
    QCOMPARE(m_main->childFrames().size(), 1);
    // The refused close left the document modified, so the second attempt needs an answer too.
    m_boxes->answers << QMessageBox::No;
    QVERIFY(m_main->close());
}

void TestChildFrame::title_data()
{
    QTest::addColumn<int>("aspect");
    QTest::addColumn<QString>("title");
    QTest::newRow("XGA") << 0 << "DEMO  XGA(4:3)";
    QTest::newRow("WXGA") << 1 << "DEMO  WXGA(16:10)";
    QTest::newRow("aspect not chosen yet") << 99 << "DEMO";
}

void TestChildFrame::title()
{
    QFETCH(int, aspect);
    // Only 0 or 1 goes into the file. The 99 of the last row is set in memory after opening, and
    // the title is then refreshed by hand.
    RecordingFrame *child = openScenario(aspect == 1 ? 1 : 0);
    QVERIFY(child);
    child->GetDocument()->m_header.m_nAspect = aspect;
    child->OnUpdateFrameTitle();
    QTEST(child->windowTitle(), "title");
}

void TestChildFrame::sideViewKeepsItsStrip()
{
    RecordingFrame *child = openScenario();
    QVERIFY(child);
    QCOMPARE(child->size(), QSize(600, 500));
    child->resize(640, 560);
    QSplitter *splitter = child->splitter();
    QTRY_COMPARE(splitter->sizes().value(1), 170);
    // The lower pane keeps 170 and the handle between the panes takes 6, so the upper pane gets
    // the height less 176.
    QCOMPARE(splitter->sizes().value(0), splitter->height() - 176);

    // Too low for both panes: no pane is given a height below nothing, and the strip comes
    // back once there is room again.
    const int frameExtra = child->height() - splitter->height();
    // frameExtra is what the window needs around the splitter; adding it makes the splitter itself
    // 150 high, less than the 176 that strip and handle take.
    child->resize(640, 150 + frameExtra);
    QTRY_COMPARE(splitter->height(), 150);
    QVERIFY(splitter->sizes().value(0) >= 0 && splitter->sizes().value(1) >= 0);
    child->resize(640, 600);
    QTRY_COMPARE(splitter->sizes().value(1), 170);
    QCOMPARE(splitter->sizes().value(0), splitter->height() - 176);
}

void TestChildFrame::panesTakeTurnsWithTheFocus()
{
    RecordingFrame *child = openScenario();
    QVERIFY(child);
    child->GetCellView()->setFocus();
    QVERIFY(child->onCommand(57680));
    // focusWidget() is the window's own record of its focused child, so the check does not depend
    // on the window being active on the desktop.
    QCOMPARE(child->focusWidget(), child->GetSideView());
    QVERIFY(child->onCommand(57681));
    QCOMPARE(child->focusWidget(), child->GetCellView());
}

QVX_TEST_MAIN(TestChildFrame)
#include "tst_childframe.moc"
