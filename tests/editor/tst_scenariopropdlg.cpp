/*
 * Drives the scenario properties dialog through its own controls and checks the fields it hands
 * back, the messages it raises and the folders it makes or leaves alone. A test sets the public
 * members, calls OnInitDialog() to carry them into the controls, and then types or clicks; several
 * finish by pressing OK and reading result(). The dialog is not run modally, so questions to the
 * user are answered from a list filled beforehand. Tests that touch the disk work inside a sandbox
 * folder.
 */
#include "palette.h"
#include "scenariopropdlg.h"
#include "testutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The dialog with the file chooser answered by the test.
class Dialog : public CScenarioPropDlg
{
public:
    // Path handed back in place of the file chooser's answer; it has to be set before the music
    // box is clicked.
    QString waveAnswer;
    QString askWaveFile() override { return waveAnswer; }
};

// Goes in one character at a time, so the field's filter runs on every intermediate text as it
// does for a user. Text is inserted at the cursor and does not replace what is there, so a field
// with contents has to be cleared first.
void typeInto(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text)
        edit->insert(QString(c));
}

QByteArray waveHeader()
{
    // The length is given because the literal contains zero bytes: without it the array would end
    // after "RIFF" and the 0x24 byte. Four groups of four bytes make 16.
    return QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
}

} // namespace

class TestScenarioPropDlg : public QObject
{
    Q_OBJECT
private slots:
    void nameIsFilteredAsTyped_data();
    void nameIsFilteredAsTyped();
    void aspectControls_data();
    void aspectControls();
    void gradeButtons_data();
    void gradeButtons();
    void colourCombo();
    void folderEdit();
    void folderValidation_data();
    void folderValidation();
    void okCreatesScenarioFolders();
    void existingScenario_data();
    void existingScenario();
    void refusals_data();
    void refusals();
    void wxgaIsConfirmed_data();
    void wxgaIsConfirmed();
    void music_data();
    void music();
};

void TestScenarioPropDlg::nameIsFilteredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    // What remains, AB12XYZ9, is exactly eight characters, so the dropped ones must not count
    // towards the limit.
    QTest::newRow("lower case, hyphen, blank and kana dropped") << "ab-12 テスト xyz9" << "AB12XYZ9";
    QTest::newRow("ninth letter refused") << "abcdefghij" << "ABCDEFGH";
    // Full-width letters are dropped, not converted to their ASCII forms; only the plain c
    // survives, as a capital.
    QTest::newRow("full-width letters are not name characters") << "ＡＢc" << "C";
}

void TestScenarioPropDlg::nameIsFilteredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Dialog dialog;
    dialog.OnInitDialog();
    typeInto(dialog.nameEdit(), typed);
    QCOMPARE(dialog.nameEdit()->text(), name);
    // The member follows the field while typing, without waiting for OK.
    QCOMPARE(dialog.m_strName, name);
}

void TestScenarioPropDlg::aspectControls_data()
{
    QTest::addColumn<int>("aspect");
    QTest::addColumn<bool>("hintShown");
    QTest::addColumn<bool>("xgaEnabled");
    QTest::addColumn<bool>("wxgaEnabled");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("caption");
    // 99 means the aspect is still to be chosen: both buttons are enabled, the first is
    // preselected and the title names no aspect. With 0 or 1 the other button is disabled, as an
    // existing scenario keeps its aspect.
    QTest::newRow("new scenario chooses") << 99 << true << true << true << 0 << "プロパティ";
    QTest::newRow("XGA scenario keeps XGA") << 0 << false << true << false << 0 << "プロパティ  XGA(4:3)";
    QTest::newRow("WXGA scenario keeps WXGA") << 1 << false << false << true << 1 << "プロパティ  WXGA(16:10)";
}

void TestScenarioPropDlg::aspectControls()
{
    QFETCH(int, aspect);
    Dialog dialog;
    // Has to be set before OnInitDialog(), which derives the buttons, the hint and the title from
    // it.
    dialog.m_nAspect = aspect;
    dialog.OnInitDialog();
    // Asks isHidden() because the dialog itself is never shown: isVisible() would be false for the
    // hint in every row.
    QTEST(!dialog.aspectHint()->isHidden(), "hintShown");
    QTEST(dialog.aspectButton(0)->isEnabled(), "xgaEnabled");
    QTEST(dialog.aspectButton(1)->isEnabled(), "wxgaEnabled");
    // Fetched by hand since it picks the button to look at; the other columns are compared by
    // QTEST, which fetches them by name.
    QFETCH(int, checked);
    QVERIFY(dialog.aspectButton(checked)->isChecked());
    QTEST(dialog.windowTitle(), "caption");
}

void TestScenarioPropDlg::gradeButtons_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("clicked");
    // The grade value itself names the button: 4 is best, 20 high and 100 standard, so a smaller
    // number is the better picture.
    QTest::newRow("best to standard") << 4 << 100;
    QTest::newRow("high to best") << 20 << 4;
    QTest::newRow("standard to high") << 100 << 20;
}

void TestScenarioPropDlg::gradeButtons()
{
    QFETCH(int, preset);
    QFETCH(int, clicked);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    Dialog dialog;
    dialog.m_nJpegGrade = preset;
    // An open scenario with a fixed XGA aspect, a name and a folder, so that OK meets no question
    // and the grade is the one thing that changes.
    dialog.m_bExisting = 1;
    dialog.m_nAspect = 0;
    dialog.m_strName = QStringLiteral("DEMO");
    dialog.m_strFolder = sandbox.path();
    dialog.OnInitDialog();
    QVERIFY(dialog.gradeButton(preset)->isChecked());
    QTest::mouseClick(dialog.gradeButton(clicked), Qt::LeftButton);
    dialog.okButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_nJpegGrade, clicked);
    // The buttons exclude each other: choosing one must release the preset.
    QVERIFY(!dialog.gradeButton(preset)->isChecked());
}

void TestScenarioPropDlg::colourCombo()
{
    Dialog dialog;
    // A colour number the dialog does not keep: the combo falls back to the first entry, and the
    // member is corrected along with it, so control and field agree before the user touches
    // anything.
    dialog.m_nColor = 20;
    dialog.OnInitDialog();
    QComboBox *combo = dialog.colorCombo();
    QCOMPARE(combo->count(), kBgColorCount);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(dialog.m_nColor, 0);
    for (int i = 0; i < kBgColorCount; ++i) {
        // Each entry is its colour, not a number.
        QVERIFY(combo->itemText(i).isEmpty());
        const QImage swatch = combo->itemIcon(i).pixmap(combo->iconSize()).toImage();
        // Samples the middle of the swatch, away from its edges, and compares it with the palette
        // entry of the same index.
        QCOMPARE(swatch.pixel(swatch.width() / 2, swatch.height() / 2), g_crBgColors[i]);
    }
    combo->setCurrentIndex(9);
    // The choice reaches the member at once, without OK.
    QCOMPARE(dialog.m_nColor, 9);
}

void TestScenarioPropDlg::folderEdit()
{
    Dialog dialog;
    dialog.OnInitDialog();
    // No folder was given, so OnInitDialog() supplies one and keeps it in m_strOrigFolder as well.
    QCOMPARE(dialog.folderEdit()->text(), dialog.m_strOrigFolder);
    QVERIFY(!dialog.folderEdit()->text().isEmpty());
    dialog.folderEdit()->clear();
    QVERIFY(!dialog.okButton()->isEnabled());
    // Leading blanks are dropped as they arrive, so the field is still empty after the first two
    // characters and the path then builds up normally.
    typeInto(dialog.folderEdit(), QStringLiteral("  /tmp/x"));
    QCOMPARE(dialog.folderEdit()->text(), QStringLiteral("/tmp/x"));
    QCOMPARE(dialog.m_strFolder, QStringLiteral("/tmp/x"));
    QVERIFY(dialog.okButton()->isEnabled());
}

void TestScenarioPropDlg::folderValidation_data()
{
    // With `absolute` set the path is placed under the sandbox; otherwise it is passed as it
    // stands. That is why "work" appears twice with opposite results: a folder of that name
    // exists, yet the bare relative path is refused.
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("valid");
    QTest::newRow("existing folder") << "work" << true << true;
    QTest::newRow("folder still to be made") << "work/new/deeper" << true << true;
    QTest::newRow("comma and bar are fine on Linux") << "work/a,b|c" << true << true;
    QTest::newRow("trailing slash") << "work/" << true << true;
    QTest::newRow("relative path") << "work" << false << false;
    // file.txt is an ordinary file, so no folder can ever be made beneath it, unlike
    // work/new/deeper, whose missing parts can be.
    QTest::newRow("below a file") << "file.txt/sub" << true << false;
    QTest::newRow("control character") << "work/a\tb" << true << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestScenarioPropDlg::folderValidation()
{
    QFETCH(QString, relative);
    QFETCH(bool, absolute);
    testutils::Sandbox sandbox;
    sandbox.mkdir(QStringLiteral("work"));
    sandbox.write(QStringLiteral("file.txt"), "x");
    // The slash is added here so that the path for "work/" is certain to end in one.
    const QString folder = absolute ? sandbox.filePath(relative) + (relative.endsWith(u'/') ? "/" : "") : relative;
    QTEST(CScenarioPropDlg::IsValidFolderName(folder), "valid");
}

void TestScenarioPropDlg::okCreatesScenarioFolders()
{
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    Dialog dialog;
    // Both the missing parent and the slash at the end matter: OK must create the parent, and the
    // folder handed back must have lost the slash.
    dialog.m_strFolder = sandbox.filePath(QStringLiteral("parent/")); // not there yet
    dialog.OnInitDialog();
    typeInto(dialog.nameEdit(), QStringLiteral("demo"));
    dialog.okButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(dialog.m_strName, QStringLiteral("DEMO"));
    QCOMPARE(dialog.m_strFolder, sandbox.filePath(QStringLiteral("parent")));
    // The name occurs twice on purpose: the scenario folder holds a data folder of the same name.
    QVERIFY(QFileInfo(sandbox.filePath(QStringLiteral("parent/DEMO/DEMO"))).isDir());
    // Both flags are set because neither folder existed before OK was pressed.
    QVERIFY(dialog.m_bMadeScenarioFolder);
    QVERIFY(dialog.m_bMadeDataFolder);
}

void TestScenarioPropDlg::existingScenario_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("mediaKept");
    QTest::newRow("Yes replaces the media") << int(QMessageBox::Yes) << int(QDialog::Accepted) << false;
    QTest::newRow("No cancels and keeps all") << int(QMessageBox::No) << int(QDialog::Rejected) << true;
}

void TestScenarioPropDlg::existingScenario()
{
    QFETCH(int, answer);
    testutils::Sandbox sandbox;
    // No DEMO.SIT is written: the grade file and the data folder are enough for the dialog to ask
    // whether to replace the scenario.
    sandbox.write(QStringLiteral("DEMO/JPEGGRADE.DAT"), "20\r\n");
    sandbox.write(QStringLiteral("DEMO/DEMO/DCSD0000.JPG"), "jpg");
    sandbox.write(QStringLiteral("DEMO/DEMO/NOTES.TXT"), "mine");
    testutils::RecordingMessageBoxes boxes;
    // Queued before OK is clicked, because the question is answered during the click.
    boxes.answers << QMessageBox::StandardButton(answer);
    Dialog dialog;
    dialog.m_strFolder = sandbox.path();
    dialog.OnInitDialog();
    typeInto(dialog.nameEdit(), QStringLiteral("demo"));
    dialog.okButton()->click();
    QCOMPARE(boxes.ids(), QList<int>{1000});
    QVERIFY(boxes.shown[0].text.startsWith(QStringLiteral("DEMO.SIT\n")));
    QTEST(dialog.result(), "result");
    QTEST(QFileInfo::exists(sandbox.filePath(QStringLiteral("DEMO/DEMO/DCSD0000.JPG"))), "mediaKept");
    // Whatever the answer, a file the program did not make stays.
    QVERIFY(QFileInfo::exists(sandbox.filePath(QStringLiteral("DEMO/DEMO/NOTES.TXT"))));
}

void TestScenarioPropDlg::refusals_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("message");
    // The folder "new" does not exist, so this row also shows that a refused name creates nothing
    // on disk.
    QTest::newRow("empty name") << 0 << "" << "new" << 1043;
    // A leading @ marks a folder to be entered literally, without the sandbox path; "@relative" is
    // typed as "relative".
    QTest::newRow("relative folder") << 0 << "demo" << "@relative" << 1004;
    QTest::newRow("folder below a file") << 0 << "demo" << "file.txt" << 1004;
    // The open scenario is home/DEMO; with the folder changed to "other" it would land on
    // other/DEMO, which already has a DEMO.SIT.
    QTest::newRow("moving onto another scenario") << 1 << "demo" << "other" << 1013;
}

void TestScenarioPropDlg::refusals()
{
    QFETCH(int, existing);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    testutils::Sandbox sandbox;
    sandbox.write(QStringLiteral("file.txt"), "x");
    sandbox.write(QStringLiteral("other/DEMO/DEMO.SIT"), "[Project]\n");
    sandbox.mkdir(QStringLiteral("home/DEMO/DEMO"));
    testutils::RecordingMessageBoxes boxes;
    Dialog dialog;
    dialog.m_bExisting = existing;
    dialog.m_strSitExt = QStringLiteral(".SIT");
    dialog.m_nAspect = existing ? 0 : 99;
    dialog.m_strName = existing ? QStringLiteral("DEMO") : QString();
    dialog.m_strFolder = sandbox.filePath(QStringLiteral("home"));
    dialog.OnInitDialog();
    // For the open scenario the field starts as DEMO, and typing would add to it.
    dialog.nameEdit()->clear();
    typeInto(dialog.nameEdit(), name);
    dialog.folderEdit()->setText(folder.startsWith(u'@') ? folder.mid(1) : sandbox.filePath(folder));
    dialog.okButton()->click();
    QTEST(boxes.ids().value(0), "message");
    // A refused OK does not accept the dialog; Rejected is also the result it had before the
    // click.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!QFileInfo::exists(sandbox.filePath(QStringLiteral("new"))));
}

void TestScenarioPropDlg::wxgaIsConfirmed_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("existing"); // a scenario of that name is in the folder already
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("Yes makes a WXGA scenario")
        << int(QMessageBox::Yes) << false << int(QDialog::Accepted) << QList<int>{1131};
    QTest::newRow("No stays in the dialog and makes no folder")
        << int(QMessageBox::No) << false << int(QDialog::Rejected) << QList<int>{1131};
    // The list holds 1131 alone: after a No the replace question, 1000, must not come up although
    // WIDE is already in the folder.
    QTest::newRow("No before the replace question keeps the scenario there")
        << int(QMessageBox::No) << true << int(QDialog::Rejected) << QList<int>{1131};
}

void TestScenarioPropDlg::wxgaIsConfirmed()
{
    QFETCH(int, answer);
    QFETCH(bool, existing);
    QFETCH(int, result);
    testutils::Sandbox sandbox;
    if (existing) {
        sandbox.write(QStringLiteral("WIDE/JPEGGRADE.DAT"), "20\r\n");
        sandbox.write(QStringLiteral("WIDE/WIDE/DCSD0000.JPG"), "jpg");
    }
    testutils::RecordingMessageBoxes boxes;
    // One answer is enough for all rows, as each expects exactly one question.
    boxes.answers << QMessageBox::StandardButton(answer);
    Dialog dialog;
    dialog.m_strFolder = sandbox.path();
    dialog.OnInitDialog();
    typeInto(dialog.nameEdit(), QStringLiteral("wide"));
    QTest::mouseClick(dialog.aspectButton(1), Qt::LeftButton);
    dialog.okButton()->click();
    QTEST(boxes.ids(), "messages");
    QCOMPARE(boxes.shown[0].caption, QString());
    // The question must belong to the dialog, so that it appears over it and blocks it.
    QCOMPARE(boxes.shown[0].owner, static_cast<QWidget *>(&dialog));
    QCOMPARE(dialog.result(), result);
    // The choice of WXGA survives a No; the user is back in the dialog with the button as it was
    // set.
    QCOMPARE(dialog.m_nAspect, 1);
    if (result != QDialog::Accepted) {
        // The user gives up after the No: the disk is as it was before the dialog.
        dialog.reject();
        // `existing` serves as the expected value: a new WIDE must not be there after giving up,
        // while one that was there must still have its media.
        QCOMPARE(QFileInfo::exists(sandbox.filePath(QStringLiteral("WIDE"))), existing);
        QCOMPARE(QFileInfo::exists(sandbox.filePath(QStringLiteral("WIDE/WIDE/DCSD0000.JPG"))), existing);
    } else {
        QVERIFY(QFileInfo(sandbox.filePath(QStringLiteral("WIDE/WIDE"))).isDir());
    }
}

void TestScenarioPropDlg::music_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("WAV file") << waveHeader() << true;
    // Starts with RIFF just as a WAV file does and differs in the form type at byte 8, so checking
    // the first four bytes alone would let it through.
    QTest::newRow("not a WAV file") << QByteArray("RIFF\x24\0\0\0AVI LIST", 16) << false;
    // Ends before the form type, so the content check must cope with a file shorter than the
    // header.
    QTest::newRow("too short") << QByteArray("RIFF") << false;
}

void TestScenarioPropDlg::music()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    testutils::Sandbox sandbox;
    testutils::RecordingMessageBoxes boxes;
    Dialog dialog;
    dialog.waveAnswer = sandbox.write(QStringLiteral("music.wav"), content);
    dialog.OnInitDialog();
    QVERIFY(!dialog.playButton()->isEnabled());
    // Ticking the box asks for the file through askWaveFile(). A refused file raises 1052 and
    // leaves the box unticked, so the tick and the play button stay in step with m_strMusic.
    QTest::mouseClick(dialog.musicCheck(), Qt::LeftButton);
    QCOMPARE(dialog.musicCheck()->isChecked(), accepted);
    QCOMPARE(dialog.playButton()->isEnabled(), accepted);
    QCOMPARE(boxes.ids(), accepted ? QList<int>{} : QList<int>{1052});
    QCOMPARE(dialog.m_strMusic, accepted ? dialog.waveAnswer : QString());
    // The chosen file shows by its name beside the play button.
    QCOMPARE(dialog.musicLabel()->text(), accepted ? QStringLiteral("music.wav") : QString());
    if (accepted) {
        // Switching the music off again leaves the caller no music.
        QTest::mouseClick(dialog.musicCheck(), Qt::LeftButton);
        QVERIFY(dialog.m_strMusic.isEmpty());
        QVERIFY(!dialog.playButton()->isEnabled());
        QVERIFY(dialog.musicLabel()->text().isEmpty());
    }

    // An open scenario's own music shows by its name in the data folder.
    Dialog existing;
    existing.m_bExisting = 1;
    existing.m_nAspect = 0;
    existing.m_strName = QStringLiteral("DEMO");
    existing.m_strFolder = sandbox.path();
    // Here the music is a bare file name and not a full path, and the label must show it
    // unchanged.
    existing.m_strMusic = QStringLiteral("DCSD0000.WAV");
    existing.OnInitDialog();
    QCOMPARE(existing.musicLabel()->text(), QStringLiteral("DCSD0000.WAV"));
}

QVX_TEST_MAIN(TestScenarioPropDlg)
#include "tst_scenariopropdlg.moc"
