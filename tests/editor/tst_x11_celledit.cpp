#include "cellpropertiesdlg.h"
#include "childframe.h"
#include "commandids.h"
#include "editorfixture.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "tst_cellsupport.h"

#include "myview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The cell list of a real scenario window on a real display: its context menu and the cell
// properties dialog, driven by mouse and keys.
class TestX11CellEdit : public QObject
{
    Q_OBJECT
private slots:
    void contextMenuAndDialog();
    void deleteActsWhereTheFocusIs();
};

namespace {

// Runs `step` once the widget that `find` looks for is up, and again until it is.
void whenUp(std::function<QWidget *()> find, std::function<void(QWidget *)> step)
{
    QTimer::singleShot(20, [find, step] {
        if (QWidget *widget = find())
            step(widget);
        else
            whenUp(find, step);
    });
}

// Highlights the item `text` of an open menu and presses Return on it, as a user would.
void choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            menu->setActiveAction(action);
    }
    QTest::keyClick(menu, Qt::Key_Return);
}

// The modal dialog of type T once it is the active window, else null.
template <class T>
QWidget *activeDialog()
{
    auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
    return dialog && dialog->isActiveWindow() ? dialog : nullptr;
}

// A point on the name of a row, in viewport coordinates.
QPoint rowCentre(CQVX2View *view, int row)
{
    const QRect rect = view->visualRect(view->Model()->index(row, CCellListModel::ColFile));
    return QPoint(rect.left() + 40, rect.center().y());
}

} // namespace

void TestX11CellEdit::contextMenuAndDialog()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    editortest::useHome(sandbox.filePath(QStringLiteral("home")));
    CQVX2App app(editortest::sandboxOptions(sandbox));
    QVERIFY(app.InitInstance({QStringLiteral("prog"), QStringLiteral("-Automation")}));
    CMainFrame *frame = app.mainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    const QString work = sandbox.mkdir(QStringLiteral("work"));
    const QString sit = editortest::writeScenario(
        work, QStringLiteral("SHOW"),
        {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
         QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     ")});
    celltest::writePictureCell(QDir(work).filePath(QStringLiteral("SHOW/SHOW")), QStringLiteral("DCSD0000.JPG"), Qt::red);
    celltest::writePictureCell(QDir(work).filePath(QStringLiteral("SHOW/SHOW")), QStringLiteral("DCSD0001.JPG"), Qt::blue);
    CChildFrame *child = frame->OpenDocumentFile(sit);
    QVERIFY(child);
    QVERIFY(QTest::qWaitForWindowExposed(child));
    CQVX2View *view = child->GetCellView();
    view->WaitForThumbnails();
    CQVX2Doc *doc = child->GetDocument();

    // A left click makes row 1 the context row; the right click opens the one-cell menu.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, 1));
    QCOMPARE(view->m_nContextRow, 1);
    QStringList items;
    whenUp([] { return QApplication::activePopupWidget(); },
           [&](QWidget *popup) {
               auto *menu = qobject_cast<QMenu *>(popup);
               for (QAction *action : menu->actions())
                   items << action->text();
               choose(menu, QStringLiteral("非表示"));
           });
    QContextMenuEvent click(QContextMenuEvent::Mouse, rowCentre(view, 1), view->viewport()->mapToGlobal(rowCentre(view, 1)));
    QApplication::sendEvent(view->viewport(), &click);
    QCOMPARE(items, QStringList({"切り取り", "コピー", "貼り付け", "クリア", "", "非表示", "セルのプロパティ"}));
    QCOMPARE(view->Model()->Text(1, CCellListModel::ColShown), QStringLiteral("0"));
    QCOMPARE(doc->m_nEditKind, 4);
    QCOMPARE(doc->m_nEditPos, 1);

    // The menu key on the hidden row offers to show it; "セルのプロパティ" opens the dialog.
    items.clear();
    bool dialogSeen = false;
    whenUp([] { return QApplication::activePopupWidget(); },
           [&](QWidget *popup) {
               auto *menu = qobject_cast<QMenu *>(popup);
               for (QAction *action : menu->actions())
                   items << action->text();
               // A modal dialog is up before the display makes it the active window; until
               // then its mnemonics do nothing and the focus stays where it was.
               whenUp([] { return activeDialog<CCellPropertiesDlg>(); },
                      [&](QWidget *widget) {
                          auto *dialog = static_cast<CCellPropertiesDlg *>(widget);
                          dialogSeen = true;
                          [&] {
                              dialog->secondsEdit()->setFocus();
                              dialog->secondsEdit()->selectAll();
                              QTest::keyClicks(dialog->secondsEdit(), QStringLiteral("15"));
                              QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
                              QCOMPARE(QApplication::focusWidget(), dialog->effectList());
                              dialog->effectList()->setCurrentIndex(dialog->effectList()->findText(QStringLiteral("ワイプ")));
                              QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
                          }();
                          // A failed step closes the dialog, so that the test ends at once.
                          if (QTest::currentTestFailed() && dialog->isVisible())
                              dialog->reject();
                      });
               choose(menu, QStringLiteral("セルのプロパティ"));
           });
    view->setFocus();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &key);
    QCOMPARE(items, QStringList({"切り取り", "コピー", "貼り付け", "クリア", "", "表示", "セルのプロパティ"}));
    QVERIFY(dialogSeen);
    QCOMPARE(doc->m_nEditKind, 6);
    QCOMPARE(doc->m_strUndoTime, QStringLiteral("0030"));
    QCOMPARE(view->Model()->Text(1, CCellListModel::ColTime), QStringLiteral("0015"));
    QCOMPARE(view->Model()->Text(1, CCellListModel::ColCode), QStringLiteral("WIPE_LE  "));
    QVERIFY(boxes.shown.isEmpty());
    child->closeDiscarded();
}

void TestX11CellEdit::deleteActsWhereTheFocusIs()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    editortest::useHome(sandbox.filePath(QStringLiteral("home")));
    CQVX2App app(editortest::sandboxOptions(sandbox));
    QVERIFY(app.InitInstance({QStringLiteral("prog"), QStringLiteral("-Automation")}));
    CMainFrame *frame = app.mainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));

    const QString work = sandbox.mkdir(QStringLiteral("work"));
    const QString sit = editortest::writeScenario(
        work, QStringLiteral("SHOW"),
        {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
         QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     ")});
    celltest::writePictureCell(QDir(work).filePath(QStringLiteral("SHOW/SHOW")), QStringLiteral("DCSD0000.JPG"), Qt::red);
    celltest::writePictureCell(QDir(work).filePath(QStringLiteral("SHOW/SHOW")), QStringLiteral("DCSD0001.JPG"), Qt::blue);
    CChildFrame *child = frame->OpenDocumentFile(sit);
    QVERIFY(child);
    QVERIFY(QTest::qWaitForWindowExposed(child));
    CQVX2View *view = child->GetCellView();
    view->WaitForThumbnails();
    auto pressDelete = [] {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Delete);
    };

    // A cell is selected; then the user works in the file browser. The list shows no
    // selection while it has no focus, so Delete there must not take the cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, 1));
    QCOMPARE(view->SelectedRows(), QList<int>{1});
    QList<QAbstractItemView *> browserLists;
    for (QAbstractItemView *list : frame->GetFileBrowser()->findChildren<QAbstractItemView *>()) {
        if (list->isVisible())
            browserLists << list;
    }
    QVERIFY(!browserLists.isEmpty());
    for (QAbstractItemView *list : browserLists) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY(list->hasFocus());
        frame->updateMenus();
        QVERIFY(!frame->commands()->action(CommandId::EditClear)->isEnabled());
        pressDelete();
        QCOMPARE(view->Model()->rowCount(), 2);
    }

    // The lower pane has no Clear of its own.
    QTest::mouseClick(child->GetSideView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(child->GetSideView()->hasFocus());
    pressDelete();
    QCOMPARE(view->Model()->rowCount(), 2);

    // Back in the list, Delete clears the selected cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, 1));
    QTRY_VERIFY(view->hasFocus());
    frame->updateMenus();
    QVERIFY(frame->commands()->action(CommandId::EditClear)->isEnabled());
    pressDelete();
    QCOMPARE(view->Model()->rowCount(), 1);
    QCOMPARE(view->Model()->Text(0, CCellListModel::ColFile), QStringLiteral("DCSD0000.JPG"));
    QVERIFY(boxes.shown.isEmpty());
    child->closeDiscarded();
}

QVX_TEST_MAIN(TestX11CellEdit)
#include "tst_x11_celledit.moc"
