// A presentation through the whole program with the real office: opened as a new scenario,
// saved, reopened, and dropped into a scenario, through the linked capture libraries.

#include "appservices.h"
#include "cellviewdnd.h"
#include "childframe.h"
#include "commandids.h"
#include "commandtable.h"
#include "editorfixture.h"
#include "mainframe.h"
#include "qvx2doc.h"
#include "qvx2view.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace {

QStringList rowFiles(const CQVX2View &view)
{
    QStringList files;
    for (const CCellRecord &record : view.ScenarioRows())
        files << record.m_strFile;
    return files;
}

// Every file below `folder`, the backups kept beside animation scenarios left out.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".BAK")))
            files << path;
    }
    files.sort();
    return files;
}

} // namespace

class TestX11Presentation : public QObject
{
    Q_OBJECT
private slots:
    void presentationOpenedSavedReopenedAndDropped();
};

void TestX11Presentation::presentationOpenedSavedReopenedAndDropped()
{
    const QString soffice = QStringLiteral("/usr/lib/libreoffice/program/soffice");
    if (!QFileInfo::exists(soffice))
        QSKIP("LibreOffice Impress is not installed");
    if (!QFileInfo::exists(QStringLiteral(QVX_BINARY_DIR "/platform/automation/libreoffice/unoheaders")))
        QSKIP("the office backend is not built");

    testutils::Sandbox sandbox;
    // Three slides, the second with a box appearing on a click, saved as a .ppt by the office.
    const QString fixture = QFINDTESTDATA("threeslides.fodp");
    QVERIFY(!fixture.isEmpty());
    const QString source = sandbox.filePath(QStringLiteral("deck.fodp"));
    QVERIFY(QFile::copy(fixture, source));
    QTemporaryDir profile;
    QProcess office;
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), "--headless",
                           "--norestore", "--convert-to", "ppt", "--outdir", sandbox.path(), source});
    QVERIFY(office.waitForFinished(120000));
    const QString deck = sandbox.filePath(QStringLiteral("deck.ppt"));
    QVERIFY2(QFileInfo(deck).size() > 0, "the office wrote no .ppt");

    editortest::useHome(sandbox.filePath(QStringLiteral("home")));
    {
        // No output choice to answer, and the shortest waits of the show.
        QSettings capture(QStringLiteral("Talur"), QStringLiteral("QVX ShowWeaver2"));
        capture.beginGroup(QStringLiteral("CapSettings"));
        capture.setValue(QStringLiteral("IsDispAlert"), 0);
        for (const char *key : {"WaitTimeFirstSlide", "WaitTimeNextSlide", "WaitTimeNextAnimation"})
            capture.setValue(QLatin1String(key), 1);
    }

    testutils::RecordingMessageBoxes boxes;
    CQVX2App app(editortest::sandboxOptions(sandbox));
    QVERIFY(app.InitInstance({QStringLiteral("prog")}));
    CMainFrame *frame = app.mainFrame();

    // A new scenario's output is chosen as offered (4:3); the transfer offered after the
    // conversion is declined.
    QStringList modals;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            const QString name = QString::fromLatin1(dialog->metaObject()->className());
            modals << name;
            if (name == QLatin1String("CConvertInfoDlg"))
                dialog->accept();
            else
                dialog->reject();
        }
    });
    poll.start();

    // File > Open of the presentation, as the command line asks for it.
    AppServices &services = AppServices::instance();
    services.m_strCmdLineFile = deck;
    services.m_bOpenCmdLineFile = 1;
    frame->commands()->execute(CommandId::FileOpen);
    CChildFrame *child = frame->childFrames().value(0);
    QVERIFY(child);
    CQVX2View *view = child->GetCellView();
    QCOMPARE(boxes.ids(), QList<int>());
    QCOMPARE(modals, QStringList({"CConvertInfoDlg", "CTransferDestDlg"}));
    QCOMPARE(child->GetDocument()->m_header.m_nAspect, 0);
    QCOMPARE(rowFiles(*view), QStringList({"DCSD0000.JPG", "*ANIMATION=SUBD0000", "DCSD0001.JPG"}));
    view->WaitForThumbnails();

    // The transfer saved it first.
    CQVX2Doc *doc = child->GetDocument();
    const QString sit = doc->GetPathName();
    QVERIFY(QFileInfo(sit).isFile());
    QVERIFY(!doc->IsModified());
    const QString data = doc->m_header.m_strDataFolder;

    // Closed and opened again: the same rows, and on disk exactly the files they need.
    child->close();
    QTRY_VERIFY(frame->childFrames().isEmpty());
    child = frame->OpenDocumentFile(sit);
    QVERIFY(child);
    view = child->GetCellView();
    view->WaitForThumbnails();
    QCOMPARE(rowFiles(*view), QStringList({"DCSD0000.JPG", "*ANIMATION=SUBD0000", "DCSD0001.JPG"}));
    QVERIFY(view->CollectReferencedFiles());
    QStringList referenced;
    for (const QString &path : view->ReferencedFiles()) {
        if (path.startsWith(data + u'/'))
            referenced << path;
    }
    referenced.sort();
    QCOMPARE(filesBelow(data), referenced);
    QCOMPARE(QDir(QDir(data).filePath(QStringLiteral("SUBD0000"))).entryList(QDir::Files).size() >= 2, true);

    // One more cell makes four; the presentation dropped at row 2 lands at rows 2 to 4.
    QVERIFY(view->InsertFileAsCell(-1, QDir(data).filePath(QStringLiteral("DCSD0000.JPG")), true) == 3);
    CCellViewDnd *dnd = CCellViewDnd::Attach(view);
    QVERIFY(dnd->insertPresentation);
    QCOMPARE(dnd->InsertPresentation(deck, 2), 3);
    QCOMPARE(rowFiles(*view), QStringList({"DCSD0000.JPG", "*ANIMATION=SUBD0000", "DCSD0003.JPG",
                                           "*ANIMATION=SUBD0001", "DCSD0004.JPG", "DCSD0001.JPG",
                                           "DCSD0002.JPG"}));
    QCOMPARE(boxes.ids(), QList<int>());
    view->WaitForThumbnails();
    child->GetDocument()->SetModifiedFlag(false);
    poll.stop();
    app.ExitInstance();
}

QVX_TEST_MAIN(TestX11Presentation)
#include "tst_x11_presentation.moc"
