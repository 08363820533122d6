// The preview command of an open scenario: the player shows the document's shown cells, rows
// whose files are gone are dropped first, and the scenario is left as it was otherwise.

#include "tst_cellsupport.h"

#include "commandids.h"
#include "scenariopreviewdlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace celltest;

class TestViewPreview : public QObject
{
    Q_OBJECT
private slots:
    void previewPlaysTheShownCells()
    {
        testutils::Sandbox box;
        testutils::RecordingMessageBoxes boxes;
        testutils::FakeClock clock;
        const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                          {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,0,AUTO,0030,NONE     "),
                                           QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0002,NONE     "),
                                           QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0002,NONE     ")});
        const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
        writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::red);
        writePictureCell(data, QStringLiteral("DCSD0001.JPG"), Qt::green);
        writePictureCell(data, QStringLiteral("DCSD0002.JPG"), Qt::blue);
        OpenScenario s;
        QVERIFY(s.open(sit));
        QCOMPARE(s.doc->ScenarioRows().size(), 3);
        QVERIFY(QFile::remove(QDir(data).filePath(QStringLiteral("DCSD0002.JPG"))));

        CommandState state;
        QVERIFY(s.view->onUpdateCommand(CommandId::ScenarioPreview, state));
        QVERIFY(state.enabled);

        int pages = -1;
        QColor first;
        QTimer::singleShot(0, [&] {
            auto *player = qobject_cast<CScenarioPreviewDlg *>(QApplication::activeModalWidget());
            if (!player)
                return;
            pages = player->Pages();
            player->OnTimer();
            const QImage &screen = player->Screen();
            first = screen.pixelColor(screen.width() / 2, screen.height() / 2);
            player->close();
        });
        QVERIFY(s.view->onCommand(CommandId::ScenarioPreview));
        // The hidden red cell is not played; the row without its picture was dropped.
        QCOMPARE(pages, 1);
        QVERIFY(qAbs(first.green() - 255) < 24 && first.red() < 24);
        QCOMPARE(s.doc->ScenarioRows().size(), 2);
    }
};

QVX_TEST_MAIN(TestViewPreview)
#include "tst_viewpreview.moc"
