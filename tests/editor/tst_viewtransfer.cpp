// The transfer of an open scenario: the cell list hands the flow a saved scenario and the
// files it refers to, and the drive receives exactly those.

#include "tst_cellsupport.h"

#include "appservices.h"
#include "commandids.h"
#include "transferengine.h"
#include "transferflow.h"
#include "viewtransfersource.h"

#include <QApplication>
#include <QTest>

using namespace celltest;

namespace {

// The flow without its windows: the destination is given, the copy runs to its end.
class WindowlessFlow : public TransferFlow
{
public:
    using TransferFlow::TransferFlow;
    QString destination;

protected:
    QString chooseDestination(const QString &) override { return destination; }
    CTransferProgressDlg::Result copy(TransferEngine &engine) override
    {
        if (!engine.prepare())
            return CTransferProgressDlg::Result::Refused;
        TransferEngine::Step step;
        do {
            step = engine.copyNext();
        } while (step == TransferEngine::Step::More);
        return step == TransferEngine::Step::Finished ? CTransferProgressDlg::Result::Copied
                                                      : CTransferProgressDlg::Result::Failed;
    }
    void editAutorun(const QString &) override {}
};

QStringList tree(const QString &root)
{
    QStringList names;
    const QDir dir(root);
    for (const QString &name : entries(root)) {
        names << name;
        if (QFileInfo(dir.filePath(name)).isDir()) {
            for (const QString &inner : tree(dir.filePath(name)))
                names << name + u'/' + inner;
        }
    }
    return names;
}

} // namespace

class TestViewTransfer : public QObject
{
    Q_OBJECT
private slots:
    void init() { AppServices::ResetDataLossCount(); }

    // An unsaved insertion is saved first; the drive gets the scenario file and only the
    // referenced media (not the user's own file in the data folder).
    void drivesGetTheSavedScenarioAndItsFiles()
    {
        testutils::Sandbox box;
        testutils::RecordingMessageBoxes boxes;
        boxes.defaultAnswer = QMessageBox::Ok;
        const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                          {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
                                           QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     ")});
        const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
        writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::red);
        writePictureCell(data, QStringLiteral("DCSD0001.JPG"), Qt::green);
        box.write(QStringLiteral("SHOW/SHOW/NOTES.TXT"), "the user's own, not referenced");
        const QString photo = writePicture(box.filePath(QStringLiteral("in/photo.jpg")), QSize(640, 480),
                                           Qt::blue, "JPG");

        OpenScenario s;
        QVERIFY(s.open(sit));
        QCOMPARE(s.view->InsertFileAsCell(-1, photo, true), 2);
        QVERIFY(s.doc->IsModified());

        const QString drive = box.mkdir(QStringLiteral("drive"));
        CViewTransferSource source(*s.view);
        WindowlessFlow flow(source);
        flow.destination = drive + u'/';
        QCOMPARE(flow.run(), TransferFlow::Outcome::Transferred);
        QVERIFY(!s.doc->IsModified());
        // The projector's layout: the data folder and the scenario file at the drive's root.
        QCOMPARE(tree(drive), QStringList({QStringLiteral("SHOW"), QStringLiteral("SHOW/DCSD0000.JPG"),
                                           QStringLiteral("SHOW/DCSD0000.JPS"), QStringLiteral("SHOW/DCSD0001.JPG"),
                                           QStringLiteral("SHOW/DCSD0001.JPS"), QStringLiteral("SHOW/DCSD0002.JPG"),
                                           QStringLiteral("SHOW/DCSD0002.JPS"), QStringLiteral("SHOW.SIT")}));
        QCOMPARE(QFileInfo(QDir(drive).filePath(QStringLiteral("SHOW.SIT"))).size(), QFileInfo(sit).size());
        // Only the confirmation and the offer of the autorun list were asked.
        QCOMPARE(boxes.ids(), QList<int>({1018, 1015}));
    }

    void transferCommandFollowsTheDocument()
    {
        OpenScenario s;
        CommandState state;
        QVERIFY(s.view->onUpdateCommand(CommandId::ScenarioTransfer, state));
        QVERIFY(state.enabled);
    }
};

QVX_TEST_MAIN(TestViewTransfer)
#include "tst_viewtransfer.moc"
