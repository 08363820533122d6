// The newer-model capture library as the program loads it, converting a small generated
// presentation with the real office on a private display.

#include "capturefixture.h"
#include "slidecap.h"
#include "testutils.h"

#include <QImageReader>
#include <QLibrary>
#include <QProcess>
#include <QtTest>

namespace {

using CaptureFn = int (*)(const char *, const char *, const char *, unsigned long, int,
                          const char *, ASPECTRATE *, const CAPSIZE *, const CAPSIZE *);

} // namespace

class TestSlidecapLibrary : public QObject
{
    Q_OBJECT
private slots:
    void captureAGeneratedDeck_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("newer object model") << "libslidecapxp.so" << QByteArray("CaptureXP");
        QTest::newRow("older object model") << "libslidecap2k.so" << QByteArray("Capture");
    }
    void captureAGeneratedDeck()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, entry);
        const QString soffice = QStringLiteral("/usr/lib/libreoffice/program/soffice");
        if (!QFileInfo::exists(soffice))
            QSKIP("LibreOffice Impress is not installed");
        // The libraries drive the office only when its backend was built with them.
        if (!QFileInfo::exists(QStringLiteral(QVX_BINARY_DIR "/platform/automation/libreoffice/unoheaders")))
            QSKIP("the office backend is not built");
        QLibrary loaded(QStringLiteral(QVX_BINARY_DIR "/bin/") + library);
        if (!loaded.load())
            QSKIP(qPrintable(QStringLiteral("the capture library is not built: ") + loaded.errorString()));
        const auto capture = reinterpret_cast<CaptureFn>(loaded.resolve(entry.constData()));
        QVERIFY(capture);

        capturefixture::resetSettings();
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeFirstSlide, 1);
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeNextSlide, 1);
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeNextAnimation, 1);

        testutils::Sandbox sandbox;
        // Two 4:3 slides: a plain one, and one whose blue box appears on a click.
        const QString fixture = QFINDTESTDATA("twoslides.fodp");
        QVERIFY(!fixture.isEmpty());
        const QString source = sandbox.filePath("deck.fodp");
        QVERIFY(QFile::copy(fixture, source));
        QTemporaryDir profile;
        QProcess office;
        office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                               "--headless", "--norestore", "--convert-to", "pptx", "--outdir",
                               sandbox.path(), source});
        QVERIFY(office.waitForFinished(120000));
        const QString deck = sandbox.filePath("deck.pptx");
        QVERIFY2(QFileInfo(deck).size() > 0, "the office wrote no .pptx");

        const QString out = sandbox.mkdir("out");
        ASPECTRATE aspect = ASPECTRATE_XGA;
        const CAPSIZE captureSizes[2] = {{1024, 768}, {1280, 800}};
        const CAPSIZE thumbSizes[2] = {{160, 120}, {160, 100}};
        const int result = capture(QFile::encodeName(out).constData(), "PPT_CONV",
                                   QFile::encodeName(deck).constData(), 0x000000, 20, "WXGA?",
                                   &aspect, captureSizes, thumbSizes);
        QCOMPARE(result, 0);

        const QStringList rows = QString::fromLatin1(sandbox.read("out/PPT_CONV.SIT")).split(u'\n');
        QCOMPARE(rows.at(2), QStringLiteral("VERSION=02.00"));
        QVERIFY(rows.contains(QStringLiteral("*ANIMATION=SLIDE002.RVX,1")));
        QVERIFY(rows.at(8).startsWith(QStringLiteral("SLIDE001.JPG,SLIDE001.JPS,1,MANU,0000,")));
        QVERIFY(QFile::exists(sandbox.filePath("out/PPT_CONV/SLIDE002/SHAPE001.JPG")));
        QImageReader slide(sandbox.filePath("out/PPT_CONV/SLIDE001.JPG"));
        QCOMPARE(slide.read().size(), QSize(1024, 768));
        QImageReader thumb(sandbox.filePath("out/PPT_CONV/SLIDE002.JPS"));
        QCOMPARE(thumb.read().size(), QSize(160, 120));
    }
};

QVX_TEST_MAIN(TestSlidecapLibrary)
#include "tst_x11_slidecap.moc"
