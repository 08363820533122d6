/*
 * Checks the capture dialogs and their wording by building each dialog directly, setting its
 * public members or calling its setters, and reading the widgets back. Most tests are table
 * driven: a function ending in _data fills rows, and QtTest runs the function of the same name
 * once per row, which fetches the columns by name. The ObjectModel passed to a dialog or text
 * lookup picks the language: Newer expects Italian, Older expects Spanish. Where OK may raise a
 * message box, a RecordingMessageBoxes object is created first; it supplies the queued answers and
 * keeps what was shown.
 */
#include "capturestrings.h"
#include "convertinfodlg.h"
#include "convertprogressdlg.h"
#include "estimatetimedlg.h"
#include "testutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

// QtTest keeps table cells in QVariants, so ObjectModel has to be a registered metatype before
// addColumn<ObjectModel> and QFETCH can use it. The macro must stand at global scope.
Q_DECLARE_METATYPE(ObjectModel)

class TestCaptureDialogs : public QObject
{
    Q_OBJECT
private slots:
    void textsByLanguage_data()
    {
        // The streamed values must match these column types in order. QtTest turns a plain string
        // literal into a QString read as UTF-8, so the accented texts below depend on this source
        // staying UTF-8.
        QTest::addColumn<ObjectModel>("model");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // The comparison is exact, so the curly apostrophe and the three separate full stops are
        // part of the expected text.
        QTest::newRow("Italian progress title") << ObjectModel::Newer << 7001 << "Durante l’analisi...";
        QTest::newRow("Spanish progress title") << ObjectModel::Older << 7001 << "Durante el análisis...";
        QTest::newRow("Italian hidden slides") << ObjectModel::Newer << 7007 << "Eliminare la diapositiva nascosta";
        QTest::newRow("Spanish folder failure") << ObjectModel::Older << 8005 << "Error en la creación del directorio.";
        // The lookup returns the raw template: %d is still unfilled and the line break is part of
        // the text. The number is put in later, when the converter builds its error text.
        QTest::newRow("Italian too many animations")
            << ObjectModel::Newer << 8013
            << "Non può convertire l’animazione poiché più del %d è stato assegnato a una diapositiva.\nEliminare l’animazione.";
        QTest::newRow("Spanish interrupted") << ObjectModel::Older << 8014 << "El proceso de conversión ha sido interrumpido.";
        QTest::newRow("caption, both the same") << ObjectModel::Older << 7100 << "Quovia Show Weaver2";
        QTest::newRow("Italian choice caption") << ObjectModel::Newer << 70090000 << "Informazioni per la conversione del file";
        QTest::newRow("Spanish choice check box") << ObjectModel::Older << 70097000 << "Visualice este diálogo en importación";
    }
    void textsByLanguage()
    {
        QFETCH(ObjectModel, model);
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(CCaptureStrings::text(model, id), text);
    }

    // Every message a result code can show exists in both languages.
    void everyResultHasAMessage()
    {
        // A result code maps to its message id by adding 7900, so 105 looks up 8005, the folder
        // failure in the table above, and 113 looks up 8013, the animation limit. A new code with
        // a message needs an entry here; a failure prints the code concerned.
        for (int code : {100, 101, 103, 104, 105, 106, 107, 109, 110, 111, 112, 113, 114}) {
            QVERIFY2(!CCaptureStrings::text(ObjectModel::Newer, 7900 + code).isEmpty(), qPrintable(QString::number(code)));
            QVERIFY2(!CCaptureStrings::text(ObjectModel::Older, 7900 + code).isEmpty(), qPrintable(QString::number(code)));
        }
    }

    void chooseModeHidesTheCheckBoxAndAsksOnWxga()
    {
        // Stands in for real message boxes for the whole test, so pressing OK does not block
        // waiting for a user.
        testutils::RecordingMessageBoxes boxes;
        CConvertInfoDlg dialog(ObjectModel::Newer);
        dialog.m_nAspect = 99;
        dialog.m_bShowAgain = 1;
        dialog.m_strQuestion = QStringLiteral("WXGA?");
        // OnInitDialog reads the members, so they must be set before it. An aspect of 99 means
        // that nothing is chosen yet: the dialog enters choose mode and replaces 99 with 0, which
        // selects XGA.
        dialog.OnInitDialog();
        QCOMPARE(dialog.m_bChooseMode, 1);
        QCOMPARE(dialog.m_nAspect, 0);
        QVERIFY(dialog.xgaRadio()->isChecked());
        QVERIFY(dialog.showAgainBox()->isHidden());
        QVERIFY(dialog.wxgaRadio()->isEnabled());

        // The click writes the choice to m_nAspect at once, from 0 to 1, without waiting for OK.
        dialog.wxgaRadio()->click();
        QCOMPARE(dialog.m_nAspect, 1);
        // The answer has to be queued before OK is clicked, because the question is asked inside
        // that click. No must leave the dialog open with the choice untouched.
        boxes.answers << QMessageBox::No;
        dialog.okButton()->click();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("WXGA?"));
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("Quovia Show Weaver2"));
        QCOMPARE(boxes.shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(dialog.result(), 0); // still open, WXGA still chosen
        QVERIFY(dialog.wxgaRadio()->isChecked());

        // The same OK click now gets Yes, so the dialog closes as accepted and the caller can read
        // aspect 1.
        boxes.answers << QMessageBox::Yes;
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_nAspect, 1);
        QCOMPARE(dialog.m_bShowAgain, 1); // the hidden box keeps its state
    }

    void fixedModeShowsTheChosenAspectOnly_data()
    {
        QTest::addColumn<ObjectModel>("model");
        QTest::addColumn<int>("aspect");
        QTest::newRow("Italian, WXGA") << ObjectModel::Newer << 1;
        QTest::newRow("Spanish, XGA") << ObjectModel::Older << 0;
    }
    void fixedModeShowsTheChosenAspectOnly()
    {
        QFETCH(ObjectModel, model);
        QFETCH(int, aspect);
        testutils::RecordingMessageBoxes boxes;
        CConvertInfoDlg dialog(model);
        dialog.m_nAspect = aspect;
        dialog.m_bShowAgain = 1;
        // These positions are read before OnInitDialog because it moves the controls; the checks
        // below need the original layout to compare with.
        const int groupHeight = dialog.outputGroup()->height();
        const int stopHintTop = dialog.stopHintLabel()->y();
        const int xgaTop = dialog.xgaRadio()->y();
        dialog.OnInitDialog();
        // With the projector label hidden, the dialog closes the space it leaves. The distance is
        // the height of the check box: the group shrinks by it, and the stop hint and the XGA
        // button move up by it.
        const int gap = dialog.showAgainBox()->height();
        QCOMPARE(dialog.m_bChooseMode, 0);
        QVERIFY(dialog.projectorLabel()->isHidden());
        QVERIFY(!dialog.showAgainBox()->isHidden());
        // The aspect is given, not asked for: its radio button stays enabled and the other is
        // greyed. In the row with aspect 1, XGA is disabled while WXGA is enabled and checked.
        QCOMPARE(dialog.xgaRadio()->isEnabled(), aspect == 0);
        QCOMPARE(dialog.wxgaRadio()->isEnabled(), aspect == 1);
        QCOMPARE(dialog.wxgaRadio()->isChecked(), aspect == 1);
        QCOMPARE(dialog.outputGroup()->height(), groupHeight - gap);
        QCOMPARE(dialog.stopHintLabel()->y(), stopHintTop - gap);
        QCOMPARE(dialog.xgaRadio()->y(), xgaTop - gap);

        // Clearing the box must reach m_bShowAgain as 0 once OK is pressed. No question appears
        // even in the WXGA row, since only choose mode asks for confirmation.
        dialog.showAgainBox()->setChecked(false);
        dialog.okButton()->click();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_bShowAgain, 0);
        QCOMPARE(dialog.m_nAspect, aspect);
    }

    // The output choice shows its caption and every text in full, with the desktop's font
    // and with the wider, taller Japanese one.
    void outputChoiceShowsEveryText_data()
    {
        QTest::addColumn<ObjectModel>("model");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<QString>("family"); // empty: the desktop's font
        QTest::addColumn<QString>("caption");
        const QString italian = QStringLiteral("Informazioni per la conversione del file");
        const QString spanish = QStringLiteral("Nota para la conversión de ficheros");
        QTest::newRow("Italian, fixed") << ObjectModel::Newer << 0 << QString() << italian;
        QTest::newRow("Spanish, fixed") << ObjectModel::Older << 1 << QString() << spanish;
        // Aspect 99 brings up choose mode, with the check box hidden. Together with the fixed
        // rows, both layouts are measured with the larger font.
        QTest::newRow("Italian, choose, Japanese font")
            << ObjectModel::Newer << 99 << "Noto Sans CJK JP" << italian;
        QTest::newRow("Spanish, fixed, Japanese font")
            << ObjectModel::Older << 0 << "Noto Sans CJK JP" << spanish;
    }
    void outputChoiceShowsEveryText()
    {
        QFETCH(ObjectModel, model);
        QFETCH(int, aspect);
        QFETCH(QString, family);
        QFETCH(QString, caption);
        // Saved before any change. The skip below returns before the font is replaced, so at that
        // point there is nothing to put back.
        const QFont desktop = QApplication::font();
        if (!family.isEmpty()) {
            if (!QFontDatabase::hasFamily(family))
                QSKIP("the Japanese font is not installed");
            // Set before the dialog is built, so that its widgets are created with this font.
            QApplication::setFont(QFont(family, 9));
        }
        // A failing QVERIFY2 returns from the function at once, so a guard restores the font on
        // every way out; otherwise later tests would run with the Japanese one.
        const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
        CConvertInfoDlg dialog(model);
        dialog.m_nAspect = aspect;
        dialog.OnInitDialog();
        QCOMPARE(dialog.windowTitle(), caption);
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            // Only direct children of the dialog are measured, because geometry() is relative to
            // the parent and is comparable with dialog.rect() only for them. isHidden() is the
            // right question here: isVisible() is false for every child while the dialog itself is
            // not shown.
            if (w->isHidden() || !w->parentWidget()->isWindow())
                continue;
            const QString name = w->metaObject()->className();
            QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(name + " lies outside"));
            const QFontMetrics metrics(w->font());
            if (auto *label = qobject_cast<QLabel *>(w)) {
                // The text is wrapped at the label's width in a rectangle of nearly unlimited
                // height (1 << 20 pixels), so the result grows downwards as far as it needs. Too
                // many lines then show up as excess height, and a single word that cannot be
                // wrapped as excess width.
                const QRect text = metrics.boundingRect(QRect(0, 0, w->width(), 1 << 20),
                                                        Qt::TextWordWrap, label->text().trimmed());
                QVERIFY2(text.width() <= w->width() && text.height() <= w->height(),
                         qPrintable(label->text()));
            } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
                const auto *button = static_cast<QAbstractButton *>(w);
                // The size hint covers the indicator as well as the text, so it decides the width.
                // The text is a single line, so for the height one line of the font is enough.
                QVERIFY2(w->sizeHint().width() <= w->width() && metrics.height() <= w->height(),
                         qPrintable(button->text()));
            }
        }
    }

    void progressPercent_data()
    {
        // Positions are taken in a range of 0 to 3: position 1 is 33.3 percent and shows 33%. The
        // row for 4 of 6 in progressFollowsTheShow is what separates truncation from rounding.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "0%";
        QTest::newRow("one third, truncated") << 1 << "33%";
        QTest::newRow("end") << 3 << "100%";
    }
    void progressPercent()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        CConvertProgressDlg dialog(ObjectModel::Newer);
        dialog.SetRange(0, 3);
        dialog.SetPos(position);
        QCOMPARE(dialog.percentText(), text);
        QCOMPARE(dialog.progressBar()->value(), position);
    }

    // The host takes no input while the progress window is up, but its Cancel still works,
    // and the host is enabled again when the window goes.
    void progressDisablesTheHostAndCancelStillWorks()
    {
        QWidget host;
        host.setWindowTitle(QStringLiteral("Quovia Show Weaver2"));
        host.show();
        {
            // The inner block ends the dialog's life before the host's, so the check after it sees
            // the host enabled again by the dialog's destruction.
            CConvertProgressDlg dialog(ObjectModel::Older);
            dialog.Create(&host);
            QVERIFY(!host.isEnabled());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Durante el análisis..."));
            QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancelar"));
            QVERIFY(dialog.cancelButton()->isEnabled());
            QVERIFY(!dialog.IsCancelled());
            // Cancel only notes the request and leaves the window up. The caller learns of it by
            // polling IsCancelled(), which clears the request as it reports it, hence true and
            // then false.
            dialog.cancelButton()->click();
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.IsCancelled());
            QVERIFY(!dialog.IsCancelled()); // read once
            // A plain QDialog closes on Escape. Here the key must act like Cancel: the window
            // stays and a fresh request is noted.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.IsCancelled());
        }
        QVERIFY(host.isEnabled());
    }

    // While the show runs the window stands in for it: the slide, the step and the last
    // picture, each control in full view; 9002 tells the user to stop with this window's
    // Cancel, which answers the click at once.
    void progressFollowsTheShow_data()
    {
        // The model travels as an int, cast back in the test and also used to number the
        // screenshot.
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("slide");
        QTest::addColumn<QString>("step");
        QTest::newRow("newer model, Italian") << int(ObjectModel::Newer) << "Diapositiva 2 di 3" << "Animazione 1 di 2";
        QTest::newRow("older model, Spanish") << int(ObjectModel::Older) << "Diapositiva 2 de 3" << "Animación 1 de 2";
    }
    void progressFollowsTheShow()
    {
        QFETCH(int, model);
        QFETCH(QString, slide);
        QFETCH(QString, step);
        const ObjectModel objectModel = ObjectModel(model);
        CConvertProgressDlg dialog(objectModel);
        dialog.show();
        dialog.BeginShow(3, 6);
        QVERIFY(dialog.followsShow());
        QImage picture(1024, 768, QImage::Format_RGB888);
        picture.fill(QColor(0, 48, 192));
        // Slide 2 of the 3 given to BeginShow, step 1 of 2 on that slide, and position 4 of the 6
        // in all. 4 of 6 is 66.7 percent and is cut to 66%; rounding would give 67%.
        dialog.ShowCapture(2, 1, 2, 4, picture);
        QCOMPARE(dialog.statusText(), slide);
        QCOMPARE(dialog.stepText(), step);
        QCOMPARE(dialog.percentText(), QStringLiteral("66%"));
        const QPixmap shown = dialog.shownPicture();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() >= 120);
        // For a 4:3 picture, width times 3 equals height times 4, as in 1024 x 768, where both
        // give 3072. The allowance of 4 is what one pixel of height contributes, which leaves room
        // for rounding when scaling.
        QVERIFY(qAbs(shown.width() * 3 - shown.height() * 4) <= 4); // kept its shape
        // Every control inside the window and none over another.
        QList<QWidget *> controls;
        for (QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(&dialog))
                controls << child;
        // Adding or removing a control in the show layout means changing this count. It also keeps
        // the loop below from passing on an empty list.
        QCOMPARE(controls.size(), 6);
        for (QWidget *control : controls) {
            QVERIFY2(dialog.rect().contains(control->geometry()), qPrintable(control->metaObject()->className()));
            for (QWidget *other : controls)
                QVERIFY(control == other || !control->geometry().intersects(other->geometry()));
        }
        const QString button = dialog.cancelButton()->text();
        // The hint quotes the button by its label, so changing the wording of either one in a
        // language breaks this check.
        QVERIFY(CCaptureStrings::text(objectModel, CCaptureStrings::dialogText(7009, 9002)).contains(button));
        if (!qEnvironmentVariableIsEmpty("QVX_SCREENSHOT_DIR"))
            dialog.grab().save(QDir(qEnvironmentVariable("QVX_SCREENSHOT_DIR"))
                                   .filePath(QStringLiteral("progress-show-%1.png").arg(model)));
        // While following the show, the click greys the button at once as feedback, and the
        // request must still be there for the next poll.
        dialog.cancelButton()->click();
        QVERIFY(!dialog.cancelButton()->isEnabled());
        QVERIFY(dialog.IsCancelled());
    }

    void estimateTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("17 s") << 17 << "00:00:17";
        // 3661 is 3600 + 60 + 1, one of each unit. 359999 is 99 x 3600 + 59 x 60 + 59, the largest
        // value that fits two-digit hours; everything above stays at that text.
        QTest::newRow("1 h 1 min 1 s") << 3661 << "01:01:01";
        QTest::newRow("99 h 59 min 59 s") << 359999 << "99:59:59";
        QTest::newRow("100 h is capped") << 360000 << "99:59:59";
        QTest::newRow("1000 h is capped") << 3600000 << "99:59:59";
    }
    void estimateTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CEstimateTimeDlg::FormatTime(seconds), text);
    }

    void estimateDialogTexts_data()
    {
        QTest::addColumn<ObjectModel>("model");
        QTest::addColumn<QString>("timeLine");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        // The leading spaces belong to the text, and the languages differ in the space before the
        // bracket, so both must be kept as they are.
        QTest::newRow("Italian") << ObjectModel::Newer
                                 << "                   00:00:17 [Ore/Minuti/Secondi]" << "Inizio" << "Ferma";
        QTest::newRow("Spanish") << ObjectModel::Older
                                 << "                   00:00:17[Hrs/Min/Seg]" << "Iniciar" << "Salir";
    }
    void estimateDialogTexts()
    {
        QFETCH(ObjectModel, model);
        QFETCH(QString, timeLine);
        QFETCH(QString, start);
        QFETCH(QString, stop);
        CEstimateTimeDlg dialog(model, QStringLiteral("00:00:17"));
        const QStringList lines = dialog.text().split(u'\n');
        // The time stands on the third of five lines. Fixing the line count first keeps the index
        // below within range.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(2), timeLine);
        QCOMPARE(dialog.startButton()->text(), start);
        QCOMPARE(dialog.stopButton()->text(), stop);
        // Stop ends the dialog as rejected, which is how a caller tells it from Start.
        dialog.stopButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QVX_TEST_MAIN(TestCaptureDialogs)
#include "tst_capturedialogs.moc"
