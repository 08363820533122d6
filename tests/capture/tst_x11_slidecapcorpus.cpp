// Both capture libraries, loaded as the program loads them, converting real presentations
// from the shared corpus with the real office: the scenario they write must match the deck
// (slides, animation steps, picture sizes), a deck the office cannot read must fail cleanly,
// and no office or display server may outlive a call.

#include "capturefixture.h"
#include "slidecap.h"
#include "testutils.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLibrary>
#include <QMessageBox>
#include <QtTest>

namespace {

using capturefixture::dataRows;
using capturefixture::MessageCloser;
using capturefixture::numbered;

using CaptureFn = int (*)(const char *, const char *, const char *, unsigned long, int,
                          const char *, ASPECTRATE *, const CAPSIZE *, const CAPSIZE *);

// What the program hands the libraries, by aspect.
const CAPSIZE kCaptureSizes[2] = {{1024, 768}, {1280, 800}};
const CAPSIZE kThumbSizes[2] = {{160, 120}, {160, 100}};

// Processes below this one (children, and their children) that are an office or an X server.
QStringList leftoverProcesses()
{
    QStringList found;
    const QList<testutils::ProcessEntry> table = testutils::processTable();
    for (const testutils::ProcessEntry &entry : table) {
        if (!entry.name.startsWith(QLatin1String("soffice")) && !entry.name.startsWith(QLatin1String("Xvfb"))
            && !entry.name.startsWith(QLatin1String("oosplash")))
            continue;
        if (testutils::descendsFromThisProcess(entry.pid, table))
            found << QStringLiteral("%1 (%2)").arg(entry.name).arg(entry.pid);
    }
    return found;
}

QSize imageSize(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct LoadedLibrary
{
    QLibrary library;
    CaptureFn capture = nullptr;
};

} // namespace

class TestSlidecapCorpus : public QObject
{
    Q_OBJECT

    // Loads `file` and resolves `entry`; skips when the office or the libraries are not here.
    bool load(LoadedLibrary &loaded, const QString &file, const QByteArray &entry)
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/soffice")))
            return skip("LibreOffice Impress is not installed");
        // The libraries drive the office only when its backend was built with them.
        if (!QFileInfo::exists(QStringLiteral(QVX_BINARY_DIR "/platform/automation/libreoffice/unoheaders")))
            return skip("the office backend is not built");
        loaded.library.setFileName(QStringLiteral(QVX_BINARY_DIR "/bin/") + file);
        if (!loaded.library.load())
            return skip("the capture library is not built");
        loaded.capture = reinterpret_cast<CaptureFn>(loaded.library.resolve(entry.constData()));
        return loaded.capture != nullptr;
    }
    bool skip(const char *reason)
    {
        m_skipReason = QString::fromLatin1(reason);
        return false;
    }
    QString m_skipReason;
    testutils::RecordingMessageBoxes m_boxes;

private slots:
    void init()
    {
        capturefixture::resetSettings();
        // Short waits keep the run short; each step still settles before its screen copy.
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeFirstSlide, 1);
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeNextSlide, 1);
        CCapSettings::WriteCapSetting(CCapSettings::kWaitTimeNextAnimation, 1);
        m_skipReason.clear();
    }

    void captureDeck_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("deck");
        QTest::addColumn<int>("aspect");
        // Animation steps of each slide, in show order; 0 is a slide without builds. Builds
        // that the deck starts without a click (with the slide, or after the one before)
        // are captured as steps of their own like the others.
        QTest::addColumn<QList<int>>("steps");
        const QString xp = QStringLiteral("libslidecapxp.so");
        const QString k2 = QStringLiteral("libslidecap2k.so");
        const QByteArray xpEntry("CaptureXP");
        const QByteArray k2Entry("Capture");
        // One slide with a fade transition, one entrance build on a click, and a table.
        QTest::newRow("newer model, .pptx, XGA")
            << xp << xpEntry << "poi/bug68703.pptx" << 0 << QList<int>{1};
        QTest::newRow("older model, .pptx, WXGA")
            << k2 << k2Entry << "poi/bug68703.pptx" << 1 << QList<int>{1};
        // One slide, one blinds build, which the deck starts without a click.
        QTest::newRow("newer model, .ppt with blinds, WXGA")
            << xp << xpEntry << "poi/bug55030.ppt" << 1 << QList<int>{1};
        QTest::newRow("older model, .ppt with blinds, XGA")
            << k2 << k2Entry << "poi/bug55030.ppt" << 0 << QList<int>{1};
        // Two slides, each with a fly and a zoom build that follow the slide's start, no
        // transitions.
        QTest::newRow("newer model, two-slide .ppt, XGA")
            << xp << xpEntry << "poi/52244.ppt" << 0 << QList<int>{2, 2};
        QTest::newRow("older model, two-slide .ppt, XGA")
            << k2 << k2Entry << "poi/52244.ppt" << 0 << QList<int>{2, 2};
        // A slide show of the oldest binary kind (builds kept only as order numbers and
        // flags), every build starting by itself; on slide 13 the second one 4 s after the
        // first.
        const QList<int> pensar{0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1};
        QTest::newRow("newer model, .pps of the oldest kind, XGA")
            << xp << xpEntry << "poi/br.com.tvcamboriu.www_pps_Pensar_5b1_5d.ppt" << 0 << pensar;
        QTest::newRow("older model, .pps of the oldest kind, XGA")
            << k2 << k2Entry << "poi/br.com.tvcamboriu.www_pps_Pensar_5b1_5d.ppt" << 0 << pensar;
    }
    void captureDeck()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, entry);
        QFETCH(QString, deck);
        QFETCH(int, aspect);
        QFETCH(QList<int>, steps);
        QVX_CORPUS_OR_SKIP(source, QString(QStringLiteral("presentation/") + deck).toUtf8().constData());
        LoadedLibrary loaded;
        if (!load(loaded, library, entry)) {
            if (!m_skipReason.isEmpty())
                QSKIP(qPrintable(m_skipReason));
            QFAIL("the capture entry point is missing");
        }
        testutils::Sandbox sandbox;
        const QString out = sandbox.mkdir("out");
        // A message box here is a failure the call reports; close it so the call can return.
        MessageCloser messages;

        ASPECTRATE chosen = ASPECTRATE(aspect);
        const int result = loaded.capture(QFile::encodeName(out).constData(), "deck",
                                          QFile::encodeName(source).constData(), 0x102030, 20,
                                          "WXGA?", &chosen, kCaptureSizes, kThumbSizes);
        QVERIFY2(leftoverProcesses().isEmpty(), qPrintable(leftoverProcesses().join(u' ')));
        QVERIFY2(result == 0, qPrintable(QStringLiteral("result %1: %2").arg(result).arg(messages.texts.join(u' '))));
        QCOMPARE(int(chosen), aspect);

        const QSize picture(kCaptureSizes[aspect].cx, kCaptureSizes[aspect].cy);
        const QSize thumb(kThumbSizes[aspect].cx, kThumbSizes[aspect].cy);
        const QString folder = sandbox.filePath("out/DECK");
        const QStringList rows = dataRows(sandbox.filePath("out/DECK.SIT"));
        QCOMPARE(rows.size(), steps.size());
        QCOMPARE(sandbox.read("out/DECK.SIT").split('\n').value(2),
                 aspect == 1 ? QByteArray("VERSION=03.00") : QByteArray("VERSION=02.00"));
        QStringList expectedFiles;
        for (int k = 1; k <= steps.size(); ++k) {
            const int builds = steps.at(k - 1);
            const QString row = rows.at(k - 1);
            expectedFiles << numbered("SLIDE", k, ".JPS");
            QCOMPARE(imageSize(QDir(folder).filePath(numbered("SLIDE", k, ".JPS"))), thumb);
            if (builds == 0) {
                QVERIFY2(row.startsWith(numbered("SLIDE", k, ".JPG,") + numbered("SLIDE", k, ".JPS,1,")),
                         qPrintable(row));
                expectedFiles << numbered("SLIDE", k, ".JPG");
                QCOMPARE(imageSize(QDir(folder).filePath(numbered("SLIDE", k, ".JPG"))), picture);
                continue;
            }
            QCOMPARE(row, QStringLiteral("*ANIMATION=%1,1").arg(numbered("SLIDE", k, ".RVX")));
            const QString sub = numbered("SLIDE", k, "/");
            expectedFiles << numbered("SLIDE", k, ".RVX") << sub + numbered("SLIDE", k, ".JPG");
            QCOMPARE(imageSize(QDir(folder).filePath(sub + numbered("SLIDE", k, ".JPG"))), picture);
            const QStringList animation = dataRows(QDir(folder).filePath(numbered("SLIDE", k, ".RVX")));
            QCOMPARE(animation.size(), 1 + builds);
            QVERIFY2(animation.at(0).startsWith(numbered("SLIDE", k, ".JPG,"))
                         && animation.at(0).endsWith(QStringLiteral(",0000,0000,%1,%2")
                                                         .arg(picture.width(), 4, 10, QLatin1Char('0'))
                                                         .arg(picture.height(), 4, 10, QLatin1Char('0'))),
                     qPrintable(animation.at(0)));
            for (int step = 1; step <= builds; ++step) {
                // Each step is the part of the screen it changed, placed by its row.
                const QStringList fields = animation.at(step).split(u',');
                QCOMPARE(fields.size(), 8);
                QCOMPARE(fields.at(0), numbered("SHAPE", step, ".JPG"));
                const QRect rect(fields.at(4).toInt(), fields.at(5).toInt(), fields.at(6).toInt(),
                                 fields.at(7).toInt());
                QVERIFY2(!rect.isEmpty() && QRect(QPoint(0, 0), picture).contains(rect),
                         qPrintable(animation.at(step)));
                expectedFiles << sub + numbered("SHAPE", step, ".JPG");
                QCOMPARE(imageSize(QDir(folder).filePath(sub + numbered("SHAPE", step, ".JPG"))),
                         rect.size());
            }
        }
        expectedFiles.sort();
        QCOMPARE(filesUnder(folder), expectedFiles);
        QCOMPARE(filesUnder(out), QStringList(QStringLiteral("DECK.SIT")) + [&] {
            QStringList inside;
            for (const QString &file : expectedFiles)
                inside << QStringLiteral("DECK/") + file;
            return inside;
        }());
    }

    void unreadableDeckFails_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("deck");
        // A .pptx whose zip has no central directory, and a fuzzer-minimised broken .ppt.
        QTest::newRow("newer model, truncated .pptx")
            << "libslidecapxp.so" << QByteArray("CaptureXP") << "poi/Divino_Revelado.pptx";
        QTest::newRow("older model, broken .ppt") << "libslidecap2k.so" << QByteArray("Capture")
            << "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-6614960949821440.ppt";
    }
    void unreadableDeckFails()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, entry);
        QFETCH(QString, deck);
        QVX_CORPUS_OR_SKIP(source, QString(QStringLiteral("presentation/") + deck).toUtf8().constData());
        LoadedLibrary loaded;
        if (!load(loaded, library, entry)) {
            if (!m_skipReason.isEmpty())
                QSKIP(qPrintable(m_skipReason));
            QFAIL("the capture entry point is missing");
        }
        testutils::Sandbox sandbox;
        const QString out = sandbox.mkdir("out");
        MessageCloser messages;
        ASPECTRATE chosen = ASPECTRATE_XGA;
        QElapsedTimer took;
        took.start();
        const int result = loaded.capture(QFile::encodeName(out).constData(), "deck",
                                          QFile::encodeName(source).constData(), 0, 20, "WXGA?",
                                          &chosen, kCaptureSizes, kThumbSizes);
        qInfo("%s failed after %lld ms", qPrintable(deck), took.elapsed());
        QVERIFY2(leftoverProcesses().isEmpty(), qPrintable(leftoverProcesses().join(u' ')));
        QCOMPARE(result, int(CAPRESULT_OPEN_FAILED));
        // The failure was shown to the user, and nothing of the scenario stays behind.
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(!messages.texts.first().isEmpty());
        QCOMPARE(filesUnder(out), QStringList());
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QVX_TEST_MAIN(TestSlidecapCorpus)
#include "tst_x11_slidecapcorpus.moc"
