/*
 * Drives the cell properties dialog directly: a test fills m_cell and the option flags, calls
 * OnInitDialog to load the widgets from them, works the widgets and in most cases calls accept,
 * then reads the outcome from m_cell. The fields have to be set before OnInitDialog, or the
 * widgets would show something else. Transition and timing each have their own changed flag, and
 * the tests check that touching one leaves the other at 0. Transitions go in as one joined code,
 * such as STRP_RIUP, and are checked as separate effect and direction codes.
 */
#include "cellpropertiesdlg.h"
#include "testutils.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Builds a cell from a joined nine-character code: four for the effect, a separator, and four for
// the direction, padded with blanks as in "COVR_LE  ". Splitting and joining it again brings the
// cell's separate and joined forms into line before the dialog sees them.
CCellRecord cellWith(const QString &code, const QString &mode = QStringLiteral("AUTO"),
                     const QString &time = QStringLiteral("0030"))
{
    CCellRecord cell;
    cell.SetFile(QStringLiteral("DCSD0001.JPG"));
    cell.m_strMode = mode;
    cell.m_strTime = time;
    cell.SplitAnimation(code);
    cell.JoinAnimation();
    return cell;
}

// The order is part of the test, because directions are chosen and checked by index: left 0, right
// 1, down 2, up 3. Effects with more directions add theirs before or after these four.
const QStringList kFourWays{QStringLiteral("左へ"), QStringLiteral("右へ"), QStringLiteral("下へ"),
                            QStringLiteral("上へ")};

} // namespace

class TestCellPropertiesDlg : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheCellsTransition_data();
    void opensOnTheCellsTransition();
    void choosingGivesCodes_data();
    void choosingGivesCodes();
    void timing_data();
    void timing();
    void severalItemsWithDifferentValues();
    void letterKeysAndMnemonics();
};

// A direction of -1 goes with an empty list: the effect takes no direction and nothing is
// selected.
void TestCellPropertiesDlg::opensOnTheCellsTransition_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shapeEffects");
    QTest::addColumn<QString>("effectText");
    QTest::addColumn<QStringList>("directions");
    QTest::addColumn<int>("direction");

    // The four diagonals come after the plain directions, so left keeps index 0.
    QTest::newRow("slide in left") << "COVR_LE  " << false << "スライドイン"
                                   << (kFourWays + QStringList{"左下へ", "左上へ", "右下へ", "右上へ"}) << 0;
    QTest::newRow("strips, last direction") << "STRP_RIUP" << false << "ストリップ"
                                            << QStringList{"横に左下へ", "横に左上へ", "横に右下へ", "横に右上へ"} << 3;
    QTest::newRow("random on a cell list") << "RAND     " << false << "ランダム" << QStringList{} << -1;
    QTest::newRow("random among the shape effects") << "RAND_NONE" << true << "ランダム" << QStringList{} << -1;
    // A known shape effect that the shorter list does not offer is shown as random, whereas the
    // unknown code further down is shown as none.
    QTest::newRow("shape effect on a cell lands on random") << "CRWL_LE  " << false << "ランダム" << QStringList{} << -1;
    // The centre comes first here and moves the four directions up by one, so left is index 1
    // instead of 0.
    QTest::newRow("stretch starts from the centre") << "STRH_LE  " << true << "ストレッチ"
                                                    << (QStringList{"中心から"} + kFourWays) << 1;
    QTest::newRow("zoom") << "ZOOM_OTSL" << true << "ズーム"
                          << QStringList{"イン", "イン（中心から）", "イン（少し）", "アウト", "アウト（中心から）", "アウト（少し）"}
                          << 5;
    QTest::newRow("unknown effect reads as none") << "XXXX_LE  " << false << "なし" << QStringList{} << -1;
    // The effect is kept although its direction does not belong to it; the list falls back to its
    // first entry.
    QTest::newRow("direction the effect does not take") << "WIPE_LEDN" << false << "ワイプ" << kFourWays << 0;
}

void TestCellPropertiesDlg::opensOnTheCellsTransition()
{
    QFETCH(QString, code);
    QFETCH(bool, shapeEffects);
    QFETCH(QString, effectText);
    QFETCH(QStringList, directions);
    QFETCH(int, direction);
    CCellPropertiesDlg dialog;
    dialog.m_cell = cellWith(code);
    dialog.m_bShapeEffects = shapeEffects;
    dialog.OnInitDialog();

    // The shape effects add six entries, 17 + 6 = 23. Random is last in both lists, so its index
    // differs and it has to be found by text or from the end.
    QCOMPARE(dialog.effectList()->count(), shapeEffects ? 23 : 17);
    QCOMPARE(dialog.effectList()->itemText(dialog.effectList()->count() - 1), QStringLiteral("ランダム"));
    QCOMPARE(dialog.effectList()->currentText(), effectText);
    QCOMPARE(itemTexts(dialog.directionList()), directions);
    QCOMPARE(dialog.directionList()->currentIndex(), direction);
    QCOMPARE(dialog.directionList()->isEnabled(), !directions.isEmpty());
    QCOMPARE(dialog.fileEdit()->text(), QStringLiteral("DCSD0001.JPG"));
    // Opening is not a change.
    QCOMPARE(dialog.m_bAnimationChanged, 0);
    QCOMPARE(dialog.m_bTimingChanged, 0);
}

// Each row starts from a stored code, picks an effect by its text and perhaps a direction by
// index, and names the codes expected after accept.
void TestCellPropertiesDlg::choosingGivesCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shapeEffects");
    QTest::addColumn<QString>("effectText");
    QTest::addColumn<int>("direction"); // -1: leave the direction list alone
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("directionCode");

    // The old direction, left, is not carried over to the new effect; with the direction list left
    // alone, the default is vertical.
    QTest::newRow("blinds default to vertical") << "COVR_LE  " << false << "ブラインド" << -1 << "BLND" << "VERT";
    QTest::newRow("none takes no direction") << "COVR_LE  " << false << "なし" << -1 << "NONE" << "NONE";
    QTest::newRow("random at the end of the cell list") << "NONE     " << false << "ランダム" << -1 << "RAND" << "NONE";
    QTest::newRow("strips, second half of the table") << "NONE     " << false << "ストリップ" << 3 << "STRP" << "RIUP";
    // Direction codes are four characters long, so the two-letter ones end in two blanks and are
    // compared with them.
    QTest::newRow("stretch from the centre") << "NONE     " << true << "ストレッチ" << 0 << "STRH" << "CT  ";
    QTest::newRow("stretch left uses its own stretch") << "NONE     " << true << "ストレッチ" << 1 << "STRH" << "LE  ";
    QTest::newRow("zoom in from the centre") << "NONE     " << true << "ズーム" << 1 << "ZOOM" << "INCT";
    // The effect is already the current one, so only the direction list moves; that alone has to
    // set the changed flag.
    QTest::newRow("direction alone") << "WIPE_LE  " << false << "ワイプ" << 3 << "WIPE" << "UP  ";
}

void TestCellPropertiesDlg::choosingGivesCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, shapeEffects);
    QFETCH(QString, effectText);
    QFETCH(int, direction);
    QFETCH(QString, effect);
    QFETCH(QString, directionCode);
    testutils::RecordingMessageBoxes boxes;
    CCellPropertiesDlg dialog;
    dialog.m_cell = cellWith(code);
    dialog.m_bShapeEffects = shapeEffects;
    dialog.OnInitDialog();

    // findText gives -1 for a missing text, and setting that index would clear the selection
    // instead of choosing an effect.
    const int position = dialog.effectList()->findText(effectText);
    QVERIFY(position >= 0);
    if (position != dialog.effectList()->currentIndex())
        dialog.effectList()->setCurrentIndex(position);
    // The direction has to come after the effect, since the effect decides what the direction list
    // holds. Starting from none the list is empty, and index 3 would select nothing.
    if (direction >= 0)
        dialog.directionList()->setCurrentIndex(direction);
    dialog.accept();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_cell.m_strEffect, effect);
    QCOMPARE(dialog.m_cell.m_strDirection, directionCode);
    QCOMPARE(dialog.m_bAnimationChanged, 1);
    QCOMPARE(dialog.m_bTimingChanged, 0);
    // None and random both end with the direction code NONE, and in both cases the direction list
    // must be disabled.
    QCOMPARE(dialog.directionList()->isEnabled(), directionCode != QLatin1String("NONE"));
    QVERIFY(boxes.shown.isEmpty());
}

// A null typed value leaves the seconds alone, while an empty string clears them, so "untouched"
// and "empty" are different cases. The changed flag is 1 even for refused input, because it is set
// by the edit and not by a successful accept.
void TestCellPropertiesDlg::timing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("click");   // "", "manual" or "auto"
    QTest::addColumn<QString>("typed");   // replaces the seconds when not null
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QString>("modeOut");
    QTest::addColumn<QString>("timeOut"); // empty: the dialog stays open
    QTest::addColumn<int>("timingChanged");

    QTest::newRow("untouched") << "AUTO" << "0030" << "" << QString() << QList<int>{} << "AUTO" << "0030" << 0;
    QTest::newRow("seven seconds") << "AUTO" << "0030" << "" << "7" << QList<int>{} << "AUTO" << "0007" << 1;
    QTest::newRow("zero") << "AUTO" << "0030" << "" << "0" << QList<int>{} << "AUTO" << "0000" << 1;
    // The limits themselves are accepted: 0 and 1800 pass, while -1 and 1801 bring up box 61714.
    // Text that is no whole number, or no text at all, brings up 61712 instead.
    QTest::newRow("upper limit") << "AUTO" << "0030" << "" << "1800" << QList<int>{} << "AUTO" << "1800" << 1;
    QTest::newRow("over the limit") << "AUTO" << "0030" << "" << "1801" << QList<int>{61714} << "AUTO" << "" << 1;
    QTest::newRow("negative") << "AUTO" << "0030" << "" << "-1" << QList<int>{61714} << "AUTO" << "" << 1;
    QTest::newRow("not a number") << "AUTO" << "0030" << "" << "1a" << QList<int>{61712} << "AUTO" << "" << 1;
    QTest::newRow("empty") << "AUTO" << "0030" << "" << "" << QList<int>{61712} << "AUTO" << "" << 1;
    // Switching the mode keeps the stored time: 0030 stays 0030 under MANU.
    QTest::newRow("to manual") << "AUTO" << "0030" << "manual" << QString() << QList<int>{} << "MANU" << "0030" << 1;
    QTest::newRow("to automatic") << "MANU" << "0005" << "auto" << QString() << QList<int>{} << "AUTO" << "0005" << 1;
}

void TestCellPropertiesDlg::timing()
{
    QFETCH(QString, mode);
    QFETCH(QString, time);
    QFETCH(QString, click);
    QFETCH(QString, typed);
    QFETCH(QList<int>, boxes);
    QFETCH(QString, modeOut);
    QFETCH(QString, timeOut);
    QFETCH(int, timingChanged);
    testutils::RecordingMessageBoxes recorder;
    CCellPropertiesDlg dialog;
    dialog.m_cell = cellWith(QStringLiteral("NONE     "), mode, time);
    dialog.OnInitDialog();

    const bool manual = mode == u"MANU";
    QCOMPARE(dialog.manualButton()->isChecked(), manual);
    QCOMPARE(dialog.autoButton()->isChecked(), !manual);
    QCOMPARE(dialog.secondsEdit()->isReadOnly(), manual);
    // The time is stored as four digits but shown without leading zeros, so 0030 appears as 30.
    QCOMPARE(dialog.secondsEdit()->text(), QString::number(time.toInt()));

    if (click == u"manual")
        QTest::mouseClick(dialog.manualButton(), Qt::LeftButton);
    else if (click == u"auto")
        QTest::mouseClick(dialog.autoButton(), Qt::LeftButton);
    // Typed through key events, like a user's input. The old text is deleted first, or "7" would
    // not replace 30 in the case that only clears the field.
    if (!typed.isNull()) {
        dialog.secondsEdit()->selectAll();
        QTest::keyClick(dialog.secondsEdit(), Qt::Key_Delete);
        QTest::keyClicks(dialog.secondsEdit(), typed);
    }
    if (!click.isEmpty())
        QCOMPARE(dialog.secondsEdit()->isReadOnly(), click == u"manual");
    dialog.accept();

    QCOMPARE(recorder.ids(), boxes);
    // A dialog that was never closed reports Rejected, so this value shows that accept refused the
    // input and left the dialog open.
    QCOMPARE(dialog.result(), int(timeOut.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
    QCOMPARE(dialog.m_cell.m_strMode, modeOut);
    // Refused input must not reach the cell, which keeps the time it came with.
    QCOMPARE(dialog.m_cell.m_strTime, timeOut.isEmpty() ? time : timeOut);
    QCOMPARE(dialog.m_bTimingChanged, timingChanged);
    QCOMPARE(dialog.m_bAnimationChanged, 0);
}

// With several items whose values differ, the dialog shows no value as common to all, although
// m_cell holds one item's mode, time and effect. Accepting it untouched must succeed with no
// message box and leave both changed flags at 0.
void TestCellPropertiesDlg::severalItemsWithDifferentValues()
{
    testutils::RecordingMessageBoxes boxes;
    CCellPropertiesDlg dialog;
    dialog.m_cell = cellWith(QStringLiteral("COVR_LE  "), QStringLiteral("MANU"), QStringLiteral("0012"));
    dialog.m_bMultiple = 1;
    dialog.m_bSameTiming = 0;
    dialog.m_bSameAnimation = 0;
    dialog.OnInitDialog();

    QVERIFY(!dialog.fileEdit()->isEnabled());
    QVERIFY(!dialog.manualButton()->isChecked());
    QVERIFY(!dialog.autoButton()->isChecked());
    QVERIFY(dialog.secondsEdit()->isReadOnly());
    QCOMPARE(dialog.effectList()->currentIndex(), -1);
    QCOMPARE(dialog.directionList()->count(), 0);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_bTimingChanged, 0);
    QCOMPARE(dialog.m_bAnimationChanged, 0);
    QVERIFY(boxes.shown.isEmpty());

    // Choosing an effect decides the transition for all of them, timing still undecided.
    CCellPropertiesDlg again;
    again.m_cell = dialog.m_cell;
    again.m_bMultiple = 1;
    again.m_bSameTiming = 0;
    again.m_bSameAnimation = 0;
    again.OnInitDialog();
    // Choosing an effect fills the direction list that was empty until now and selects its first
    // default, so the transition is complete without a second choice.
    again.effectList()->setCurrentIndex(again.effectList()->findText(QStringLiteral("チェッカーワイプ")));
    QCOMPARE(again.directionList()->currentText(), QStringLiteral("縦"));
    again.accept();
    QCOMPARE(again.m_cell.m_strEffect, QStringLiteral("CKBD"));
    QCOMPARE(again.m_cell.m_strDirection, QStringLiteral("VERT"));
    QCOMPARE(again.m_bAnimationChanged, 1);
    QCOMPARE(again.m_bTimingChanged, 0);
}

// Plain letters must not act as shortcuts while a button has the focus; only Alt with the letter
// may move it or press a button.
void TestCellPropertiesDlg::letterKeysAndMnemonics()
{
    testutils::RecordingMessageBoxes boxes;
    CCellPropertiesDlg dialog;
    // The effect has to be one that takes directions: a disabled direction list could not receive
    // the focus from Alt+W.
    dialog.m_cell = cellWith(QStringLiteral("COVR_LE  "));
    dialog.OnInitDialog();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // focusWidget is null until the window is active, and the key clicks below are sent to
    // whatever it returns.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.autoButton()->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
    QCOMPARE(QApplication::focusWidget(), dialog.autoButton());
    QCOMPARE(dialog.m_bAnimationChanged, 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.effectList());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.directionList());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    // QTRY_VERIFY keeps handling events until the condition holds or time runs out, so the press
    // may finish after the key event has returned.
    QTRY_VERIFY(dialog.manualButton()->isChecked());
    // The mode is written to m_cell by the click itself, before any accept.
    QCOMPARE(dialog.m_cell.m_strMode, QStringLiteral("MANU"));
    QCOMPARE(dialog.m_bTimingChanged, 1);
    QVERIFY(dialog.secondsEdit()->isReadOnly());
    dialog.reject();
}

QVX_TEST_MAIN(TestCellPropertiesDlg)
#include "tst_cellpropertiesdlg.moc"
