// The newer-model capture library as the program loads it, converting a small generated
// presentation with the real office on a private display.

#include "automation/lodeckfixture.h"
#include "capturefixture.h"
#include "slidecap.h"
#include "testutils.h"

#include <QImageReader>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using CaptureFn = int (*)(const char *, const char *, const char *, unsigned long, int,
                          const char *, ASPECTRATE *, const CAPSIZE *, const CAPSIZE *);

} // namespace

class TestSlidecapLibrary : public QObject
{
    Q_OBJECT

    // Loads the library and resolves `entry`; an empty error means "skip".
    CaptureFn resolve(QLibrary &loaded, const QString &library, const QByteArray &entry, QString *skip)
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/soffice"))) {
            *skip = QStringLiteral("LibreOffice Impress is not installed");
            return nullptr;
        }
        // The libraries drive the office only when its backend was built with them.
        if (!QFileInfo::exists(QStringLiteral(QVX_BINARY_DIR "/platform/automation/libreoffice/unoheaders"))) {
            *skip = QStringLiteral("the office backend is not built");
            return nullptr;
        }
        loaded.setFileName(QStringLiteral(QVX_BINARY_DIR "/bin/") + library);
        if (!loaded.load()) {
            *skip = QStringLiteral("the capture library is not built: ") + loaded.errorString();
            return nullptr;
        }
        return reinterpret_cast<CaptureFn>(loaded.resolve(entry.constData()));
    }

    // Converts `deck` into `out` as the program asks for a 4:3 capture; a failure's message
    // box is closed at once (so the call returns) and its text goes into `messages`.
    static int captureXga(CaptureFn capture, const QString &out, const char *name, const QString &deck,
                          QStringList *messages)
    {
        capturefixture::MessageCloser closer;
        ASPECTRATE aspect = ASPECTRATE_XGA;
        const CAPSIZE captureSizes[2] = {{1024, 768}, {1280, 800}};
        const CAPSIZE thumbSizes[2] = {{160, 120}, {160, 100}};
        const int result = capture(QFile::encodeName(out).constData(), name, QFile::encodeName(deck).constData(),
                                   0x000000, 20, "WXGA?", &aspect, captureSizes, thumbSizes);
        *messages = closer.texts;
        return result;
    }

    testutils::RecordingMessageBoxes m_boxes;
    QTemporaryDir m_decks;

private slots:
    void init()
    {
        capturefixture::resetSettings();
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeFirstSlide, 1);
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeNextSlide, 1);
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeNextAnimation, 1);
    }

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
        QLibrary loaded;
        QString skip;
        const CaptureFn capture = resolve(loaded, library, entry, &skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(capture);
        const QString soffice = QStringLiteral("/usr/lib/libreoffice/program/soffice");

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

        QStringList messages;
        const int result = captureXga(capture, sandbox.mkdir("out"), "PPT_CONV", deck, &messages);
        QVERIFY2(result == 0, qPrintable(QStringLiteral("result %1: %2").arg(result).arg(messages.join(u' '))));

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

    // A deck whose loading makes the office warn (a diagram it cannot draw) converts: the
    // warning does not hold the open until the office is ended as stalled (104).
    void aDeckThatMakesTheOfficeWarnConverts_data() { captureAGeneratedDeck_data(); }
    void aDeckThatMakesTheOfficeWarnConverts()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, entry);
        QLibrary loaded;
        QString skip;
        const CaptureFn capture = resolve(loaded, library, entry, &skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(capture);
        const QString deck = m_decks.filePath(QStringLiteral("warning.pptx"));
        if (!QFileInfo::exists(deck)) {
            const QString source = m_decks.filePath(QStringLiteral("warning.fodp"));
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lodeck::threeSlideDeck());
            file.close();
            QString error;
            QVERIFY2(!lodeck::convert(source, QStringLiteral("pptx"), m_decks.path(), &error).isEmpty(),
                     qPrintable(error));
            QVERIFY2(lodeck::addDiagramWithoutDrawing(deck, &error), qPrintable(error));
        }
        testutils::Sandbox sandbox;
        QStringList messages;
        const int result = captureXga(capture, sandbox.mkdir("out"), "WARN", deck, &messages);
        QVERIFY2(result == 0, qPrintable(QStringLiteral("result %1: %2").arg(result).arg(messages.join(u' '))));
        // The diagram's slide and the last one (the hidden one is left out).
        QCOMPARE(capturefixture::dataRows(sandbox.filePath("out/WARN.SIT")).size(), 2);
    }

    // Every animated shape is one step, whatever started its build in the deck: with the
    // slide, after the one before, on a click, with another shape, after a delay; exits,
    // emphasis and motion paths included.
    void everyAnimatedShapeIsAStep_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("deck");
        QTest::addColumn<QString>("format");
        // Per animated slide, the number of steps.
        QTest::addColumn<QList<int>>("expected");
        // Triggers: A, B, C and D; paragraphs: the text frame once; crowd: each box.
        const QList<int> field{4, 1, 22};
        // Together: E, F, G and H; delayed: J and K; path and exit: L and M; chained: N.
        const QList<int> merged{4, 2, 2, 1};
        const struct
        {
            const char *name;
            const char *library;
            const char *entry;
        } libraries[] = {{"newer model", "libslidecapxp.so", "CaptureXP"}, {"older model", "libslidecap2k.so", "Capture"}};
        for (const auto &library : libraries) {
            for (const char *format : {"pptx", "ppt"}) {
                QTest::addRow("%s, %s, field builds", library.name, format)
                    << library.library << QByteArray(library.entry) << "animated" << format << field;
                QTest::addRow("%s, %s, merged builds", library.name, format)
                    << library.library << QByteArray(library.entry) << "merged" << format << merged;
            }
        }
    }
    void everyAnimatedShapeIsAStep()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, entry);
        QFETCH(QString, deck);
        QFETCH(QString, format);
        QFETCH(QList<int>, expected);
        QLibrary loaded;
        QString skip;
        const CaptureFn capture = resolve(loaded, library, entry, &skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QVERIFY(capture);

        const QString path = m_decks.filePath(deck + QLatin1Char('.') + format);
        if (!QFileInfo::exists(path)) {
            const QString source = m_decks.filePath(deck + QStringLiteral(".fodp"));
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(deck == QLatin1String("merged") ? lodeck::mergedBuildsDeck() : lodeck::animatedDeck());
            file.close();
            QString error;
            QVERIFY2(!lodeck::convert(source, format, m_decks.path(), &error).isEmpty(), qPrintable(error));
        }

        testutils::Sandbox sandbox;
        QStringList messages;
        const int result = captureXga(capture, sandbox.mkdir("out"), "ANIM", path, &messages);
        QVERIFY2(result == 0, qPrintable(QStringLiteral("result %1: %2").arg(result).arg(messages.join(u' '))));

        const QStringList rows = capturefixture::dataRows(sandbox.filePath("out/ANIM.SIT"));
        QVERIFY(rows.size() >= expected.size());
        for (int k = 1; k <= expected.size(); ++k) {
            QCOMPARE(rows.at(k - 1), QStringLiteral("*ANIMATION=%1,1").arg(capturefixture::numbered("SLIDE", k, ".RVX")));
            // A step whose picture equals the one before leaves no row, so the row count
            // is also the count of pictures that differ from the one before.
            const QStringList steps = capturefixture::dataRows(
                sandbox.filePath("out/ANIM/" + capturefixture::numbered("SLIDE", k, ".RVX")));
            QVERIFY2(steps.size() == 1 + expected.at(k - 1),
                     qPrintable(QStringLiteral("slide %1: %2").arg(k).arg(steps.join(u' '))));
            for (int step = 1; step < steps.size(); ++step)
                QVERIFY2(steps.at(step).startsWith(capturefixture::numbered("SHAPE", step, ".JPG,")),
                         qPrintable(steps.at(step)));
        }
        if (deck == QLatin1String("merged") && entry == "Capture") {
            // N's step is pictured once all of it has played: N is half transparent on the
            // white slide, not its full blue. (The newer model keeps only a shape's first
            // effect, so there N just appears.)
            QImageReader reader(sandbox.filePath("out/ANIM/SLIDE004/SHAPE001.JPG"));
            const QImage step = reader.read();
            QVERIFY2(!step.isNull(), qPrintable(reader.errorString()));
            const QColor middle = step.pixelColor(step.width() / 2, step.height() / 2);
            QVERIFY2(middle.red() > 90 && middle.green() > 110,
                     qPrintable(QStringLiteral("N is %1").arg(middle.name())));
        }
        if (deck == QLatin1String("animated"))
            QCOMPARE(rows.size(), 4);
        else
            QCOMPARE(rows.size(), expected.size());
    }
};

QVX_TEST_MAIN(TestSlidecapLibrary)
#include "tst_x11_slidecap.moc"
