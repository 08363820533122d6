/*
 * Checks that Undo gives back a scenario down to its bytes. Each data row names one edit and the
 * kind of record it should leave in the document. The test saves and purges the scenario, keeps
 * its files as a baseline, performs the edit, undoes it, then saves and purges again and compares.
 * The list view and the side view work on one document, and Undo is sent to whichever of them
 * recorded the edit. A second test covers the states in which Undo must be disabled.
 */
#include "appservices.h"
#include "cellpropertiesdlg.h"
#include "commandids.h"
#include "mainframe.h"
#include "myview.h"
#include "scenariopropdlg.h"
#include "fivecells.h"

#include <QDirIterator>
#include <QTest>

using namespace celltest;

namespace {


// A short RIFF/WAVE file.
QString writeWave(const QString &path)
{
    // The explicit length 16 keeps the three zero bytes of the size field; without it the array
    // would end at the first zero, after five bytes. With the 40 filler bytes the file is 56 bytes
    // long.
    QByteArray bytes("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    bytes.append(QByteArray(40, '\x01'));
    return writeBytes(path, bytes);
}

// Every row's list thumbnail has the list's thumbnail size: a picture made at another size
// is drawn past its column.
void checkThumbnailSizes(CQVX2View *view, const char *when)
{
    const CCellListModel *cells = view->Model();
    for (int row = 0; row < cells->rowCount(); ++row) {
        const QImage image = cells->ImageAt(cells->ImageOf(row));
        // A row without a picture has no size to compare, so it is passed over and does not fail.
        if (!image.isNull())
            QVERIFY2(image.size() == view->ThumbnailSize(),
                     qPrintable(QStringLiteral("row %1 %2: %3x%4").arg(row).arg(QLatin1String(when))
                                    .arg(image.width()).arg(image.height())));
    }
}

// The values travel through the data table as int, since that is the type of its column, and are
// cast back for the switch.
enum Edit {
    Clear,
    Cut,
    Paste,
    InsertFile,
    ToggleOne,
    HideSelection,
    OneCellProperties,
    SeveralCellsProperties,
    AnimationCellProperties,
    ColourAndGrade,
    Music,
    Rename,
    ShapeInSideView,
};

// A scenario window with its side view attached: both views share the document, and the list's row
// changes drive what the side view shows.
struct Scenario : ScenarioWindow
{
    Scenario(CMainFrame &frame, const QString &sit)
        : ScenarioWindow(frame, sit)
    {
        side = std::make_unique<CmyView>(doc.get());
        side->SetCellView(view.get());
        QObject::connect(view.get(), &CQVX2View::sideRowChanged, side.get(), &CmyView::ShowRow);
    }
    // Saves, then removes what no cell refers to, as closing a saved scenario does.
    void saveAndPurge()
    {
        // A failed QVERIFY returns from this helper alone: the purge is skipped, but the calling
        // test runs on.
        QVERIFY(view->OnFileSave());
        view->CleanScenarioFolder();
    }
    // Being a member of the derived struct, it is destroyed before the base's document and list
    // view, which it was built on.
    std::unique_ptr<CmyView> side;
};

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row too, so no count carries over from one edit to the
    // next.
    void init() { AppServices::ResetDataLossCount(); }
    void undoGivesBackTheScenario_data();
    void undoGivesBackTheScenario();
    void undoIsDisabledWithNothingRecorded();
};

void TestUndo::undoGivesBackTheScenario_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("kind"); // what the document recorded; -1 for the side view's own

    QTest::newRow("clear") << int(Clear) << 1;
    QTest::newRow("cut") << int(Cut) << 2;
    QTest::newRow("paste") << int(Paste) << 3;
    QTest::newRow("insert a file") << int(InsertFile) << 3;
    QTest::newRow("hide one") << int(ToggleOne) << 4;
    QTest::newRow("hide a selection") << int(HideSelection) << 7;
    // The same command records three kinds, depending on the selection: 6 for row 4 alone, 7 for
    // rows 0, 3 and 4 together, 8 for row 3, the animation cell.
    QTest::newRow("one cell's properties") << int(OneCellProperties) << 6;
    QTest::newRow("several cells' properties") << int(SeveralCellsProperties) << 7;
    QTest::newRow("animation cell's properties") << int(AnimationCellProperties) << 8;
    QTest::newRow("colour and grade") << int(ColourAndGrade) << 5;
    QTest::newRow("music") << int(Music) << 5;
    QTest::newRow("rename") << int(Rename) << 5;
    QTest::newRow("shape in the side view") << int(ShapeInSideView) << -1;
}

void TestUndo::undoGivesBackTheScenario()
{
    QFETCH(int, edit);
    QFETCH(int, kind);
    // Locals are destroyed in reverse order, so the scenario goes before its frame, and the
    // sandbox with the files goes last.
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    const QString work = box.mkdir(QStringLiteral("work"));
    const QString sit = writeFiveCells(work, QStringLiteral("A"));
    // The picture and the wave lie outside the work folder, so they do not appear in the file
    // lists compared below.
    const QString outside = writePicture(box.filePath(QStringLiteral("in/new.png")), QSize(64, 48), Qt::gray);
    const QString wave = writeWave(box.filePath(QStringLiteral("in/tune.wav")));
    Scenario s(frame, sit);
    QVERIFY(s.ok);
    // The baseline is taken after a save by the view itself, so both sides of the final comparison
    // come from the same writer and differ only by what Undo failed to restore.
    s.saveAndPurge();
    const QByteArray sitBefore = bytesOf(sit);
    const QStringList filesBefore = entriesBelow(work);
    const QByteArray rvxBefore = bytesOf(QDir(s.dataFolder()).filePath(QStringLiteral("SUBD0000.RVX")));

    auto acceptCell = [](const QString &mode, const QString &time) {
        // Captures by copy, because the function runs later, when the parameters of acceptCell are
        // gone. It stands in for the dialog and so sets the timing flag itself along with the
        // values.
        return [=](CCellPropertiesDlg &d) {
            d.m_cell.m_strMode = mode;
            d.m_cell.m_strTime = time;
            d.m_bTimingChanged = 1;
            return int(QDialog::Accepted);
        };
    };
    CQVX2View *view = s.view.get();
    switch (Edit(edit)) {
    case Clear:
        selectRows(view, {1, 3});
        QVERIFY(view->onCommand(CommandId::EditClear));
        break;
    case Cut:
        selectRows(view, {0, 3, 4});
        QVERIFY(view->onCommand(CommandId::EditCut));
        break;
    case Paste:
        selectRows(view, {3});
        QVERIFY(view->onCommand(CommandId::EditCopy));
        selectRows(view, {1});
        QVERIFY(view->onCommand(CommandId::EditPaste));
        break;
    case InsertFile:
        QCOMPARE(view->InsertFileAsCell(4, outside, true), 4);
        break;
    case ToggleOne:
        selectRows(view, {4});
        QVERIFY(view->onCommand(CommandId::ToggleShown));
        break;
    case HideSelection:
        selectRows(view, {0, 1, 3});
        QVERIFY(view->onCommand(CommandId::HideSelection));
        break;
    case OneCellProperties:
        view->runCellDialog = acceptCell(QStringLiteral("MANU"), QStringLiteral("15"));
        selectRows(view, {4});
        QVERIFY(view->onCommand(CommandId::CellProperties));
        break;
    case SeveralCellsProperties:
        view->runCellDialog = acceptCell(QStringLiteral("MANU"), QStringLiteral("7"));
        selectRows(view, {0, 3, 4});
        QVERIFY(view->onCommand(CommandId::CellProperties));
        break;
    case AnimationCellProperties:
        view->runCellDialog = acceptCell(QStringLiteral("AUTO"), QStringLiteral("9"));
        selectRows(view, {3});
        QVERIFY(view->onCommand(CommandId::CellProperties));
        break;
    case ColourAndGrade:
        QVERIFY(s.properties([](CScenarioPropDlg &d) {
            d.m_nColor = 5;
            d.m_nJpegGrade = 100;
        }));
        QCOMPARE(s.doc->m_header.m_nBgColor, 5);
        break;
    case Music:
        QVERIFY(s.properties([&](CScenarioPropDlg &d) {
            d.m_bMusic = 1;
            d.m_strMusic = wave;
        }));
        QVERIFY(s.doc->m_header.m_strMusic.startsWith(QLatin1String("DCSD")));
        break;
    case Rename:
        QVERIFY(s.properties([](CScenarioPropDlg &d) { d.m_strName = QStringLiteral("B"); }));
        // Comparing the first message's text with an empty string makes a failure print what the
        // message said.
        QCOMPARE(boxes.shown.size() ? boxes.shown.first().text : QString(), QString());
        QCOMPARE(QFileInfo(s.doc->GetPathName()).fileName(), QStringLiteral("B.SIT"));
        QVERIFY(QFileInfo::exists(QDir(work).filePath(QStringLiteral("B/B/SUBD0000/SHAPE001.JPG"))));
        break;
    // The side view keeps this edit to itself: its modified flag is set while the document's kind
    // stays -1.
    case ShapeInSideView:
        selectRows(view, {3});
        view->ShowCurrentSelection();
        QCOMPARE(s.side->m_nMode, int(CmyView::ModeShapes));
        s.side->OnSelectShape(1, 0);
        s.side->runCellDialog = acceptCell(QStringLiteral("MANU"), QStringLiteral("3"));
        QVERIFY(s.side->onCommand(CommandId::CellProperties));
        QCOMPARE(s.side->m_bShapesModified, 1);
        break;
    }
    QCOMPARE(s.doc->m_nEditKind, kind);
    checkThumbnailSizes(view, "after the edit");
    // A failed check inside checkThumbnailSizes leaves only that function, so the test has to stop
    // here by itself.
    if (QTest::currentTestFailed())
        return;
    if (kind != -1)
        QVERIFY(view->onCommand(CommandId::EditUndo));
    else
        QVERIFY(s.side->onCommand(CommandId::EditUndo));
    // One Undo uses up the record, leaving nothing for a second one.
    QCOMPARE(s.doc->m_nEditKind, -1);
    QCOMPARE(s.side->m_bShapesModified, 0);
    QCOMPARE(s.doc->GetPathName(), sit);
    checkThumbnailSizes(view, "after Undo");

    // The purge must come before the file lists are compared, as files brought in by the edit may
    // remain until no cell refers to them.
    s.saveAndPurge();
    // Latin-1 maps each byte to one character, so the comparison stays exact while a failure
    // prints readable text.
    QCOMPARE(QString::fromLatin1(bytesOf(sit)), QString::fromLatin1(sitBefore));
    QCOMPARE(bytesOf(QDir(s.dataFolder()).filePath(QStringLiteral("SUBD0000.RVX"))), rvxBefore);
    QCOMPARE(entriesBelow(work), filesBefore);
    QCOMPARE(boxes.ids(), QList<int>{});
}

void TestUndo::undoIsDisabledWithNothingRecorded()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CMainFrame frame;
    Scenario s(frame, writeFiveCells(box.path(), QStringLiteral("A")));
    QVERIFY(s.ok);
    CommandState state;
    // The return value says that the view handles the command, even when the state it fills in is
    // disabled.
    QVERIFY(s.view->onUpdateCommand(CommandId::EditUndo, state));
    QVERIFY(!state.enabled);
    const QStringList rows = sitRows(s.doc->GetPathName());
    // Sent directly, the command bypasses the disabled state; it must still be accepted and leave
    // the saved rows unchanged.
    QVERIFY(s.view->onCommand(CommandId::EditUndo));
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(s.doc->GetPathName()), rows);

    // A shape edit of an animation cell can be undone only while the list stays as it was.
    selectRows(s.view.get(), {3});
    // Accepting the dialog without changing a value is enough to record kind 8.
    s.view->runCellDialog = [](CCellPropertiesDlg &) { return int(QDialog::Accepted); };
    QVERIFY(s.view->onCommand(CommandId::CellProperties));
    QCOMPARE(s.doc->m_nEditKind, 8);
    // Selecting another row is already enough to disable Undo here, though no cell was edited in
    // between.
    selectRows(s.view.get(), {0});
    QVERIFY(s.view->onUpdateCommand(CommandId::EditUndo, state));
    QVERIFY(!state.enabled);
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
