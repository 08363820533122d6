// How a message box lays its text out: no line starts with blanks, and a part kept together
// (a drive's path in a question) is never broken across two lines.

#include "messageboxservice.h"
#include "testutils.h"

#include <QLabel>
#include <QTextLayout>
#include <QtTest>

namespace {

// The [start, end) ranges of the lines `text` takes in `label`, wrapped as the label wraps.
QList<QPair<int, int>> linesOf(const QLabel *label, const QString &text)
{
    QList<QPair<int, int>> lines;
    for (const QString &paragraph : text.split(u'\n')) {
        const int offset = int(lines.isEmpty() ? 0 : lines.last().second + 1);
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            lines << qMakePair(offset + line.textStart(), offset + line.textStart() + line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << qMakePair(offset, offset);
    }
    return lines;
}

int lineOf(const QList<QPair<int, int>> &lines, int index)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (index >= lines[i].first && index < lines[i].second)
            return i;
    }
    return -1;
}

} // namespace

class TestMessageLayout : public QObject
{
    Q_OBJECT
private slots:
    void linesStartWithoutBlanks_data();
    void linesStartWithoutBlanks();
    void drivePathStaysOnOneLine();
};

void TestMessageLayout::linesStartWithoutBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the overwrite question") << QStringLiteral("DEMO.SIT\n は既に存在しています。上書きしますか？")
                                            << QStringLiteral("DEMO.SIT\nは既に存在しています。上書きしますか？");
    QTest::newRow("blanks and a tab, two lines") << QStringLiteral("  a\n\t b\nc ")
                                                 << QStringLiteral("a\nb\nc ");
    QTest::newRow("blanks inside a line stay") << QStringLiteral("a  b\nc d") << QStringLiteral("a  b\nc d");
}

void TestMessageLayout::linesStartWithoutBlanks()
{
    QFETCH(QString, text);
    MessageBoxService::Request request;
    request.text = text;
    const auto box = WidgetMessageBoxService::build(request);
    QTEST(box->text(), "shown");
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QTEST(label->text(), "shown");
}

// The transfer question names the scenario's folder and the drive. However long the folder
// and wherever the box wraps, the drive's path stands on one line.
void TestMessageLayout::drivePathStaysOnOneLine()
{
    const QString drive = QStringLiteral("/media/user/USB DISK 2026/");
    const QString kept = MessageBoxService::KeepTogether(drive);
    // Drawn, the kept path is the path: the joiners have no width.
    QFont font;
    QCOMPARE(QFontMetrics(font).horizontalAdvance(kept), QFontMetrics(font).horizontalAdvance(drive));
    int plainBreaks = 0;
    for (int extra = 0; extra < 60; extra += 3) {
        const QString folder = QStringLiteral("/home/user/Documents/Quovia Show Weaver2/") + QString(extra, u'X')
                               + QStringLiteral("/DEMO/DEMO");
        MessageBoxService::Request request;
        request.text = QStringLiteral("シナリオ：%1を%2に転送しますか？").arg(folder, kept);
        const auto box = WidgetMessageBoxService::build(request);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label && label->wordWrap());
        const int start = int(label->text().indexOf(kept));
        QVERIFY(start > 0);
        const QList<QPair<int, int>> lines = linesOf(label, label->text());
        QVERIFY2(lineOf(lines, start) == lineOf(lines, start + int(kept.size()) - 1),
                 qPrintable(QStringLiteral("folder of %1 characters").arg(folder.size())));

        // The same text without the marks would have broken the path here and there.
        const QString plain = QStringLiteral("シナリオ：%1を%2に転送しますか？").arg(folder, drive);
        const int plainStart = int(plain.indexOf(drive));
        const QList<QPair<int, int>> plainLines = linesOf(label, plain);
        if (lineOf(plainLines, plainStart) != lineOf(plainLines, plainStart + int(drive.size()) - 1))
            ++plainBreaks;
        box->close();
    }
    QVERIFY(plainBreaks > 0);
}

QVX_TEST_MAIN(TestMessageLayout)
#include "tst_messagelayout.moc"
