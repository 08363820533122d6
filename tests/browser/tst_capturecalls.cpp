// The program's calls into the capture libraries, over scripted libraries: which library a
// version selects, what is refused before any call, and how results come back.

#include "capturecalls.h"
#include "testutils.h"

#include <QtTest>

namespace {

// Two scripted libraries and a scripted version; records what was called where.
struct ScriptedLibraries
{
    QString version = QStringLiteral("12.0");
    int result = 0;
    int versionAsked = 0;
    QStringList calls; // "newer capture", "older thumbnails", ...
    QString name, folder;
    int grade = -1;
    QSize canvas, picture, thumb;
    QSize documentSize{960, 540};
    QStringList missing;

    // Builds one library whose functions write into this object under the given prefix. They hold
    // a plain pointer to it, so the object must outlive the backends made from it.
    CCaptureCalls::Library library(const QString &which)
    {
        CCaptureCalls::Library lib;
        lib.capture = [this, which](const QString &f, const QString &n, const QString &, quint32, int g,
                                    const QString &question, int *aspect, const QSize *, const QSize *) {
            calls << which + QStringLiteral(" capture");
            folder = f;
            name = n;
            grade = g;
            // A missing question leaves an extra entry in calls, so the exact list compared in
            // libraryChoice also fails if the capture is made without a question text.
            if (question.isEmpty())
                calls << QStringLiteral("no question");
            // Only the marker 99 is overwritten. Tests that pass another start value, such as 0,
            // get it back unchanged from here, and a null pointer is left alone.
            if (aspect && *aspect == 99)
                *aspect = 1; // the user chose WXGA
            return result;
        };
        lib.exportAllSlides = [this, which](const QString &, int g, const QSize &size) {
            calls << which + QStringLiteral(" thumbnails");
            grade = g;
            canvas = size;
            return result;
        };
        lib.exportSlide = [this, which](const QString &, int, int g, const QSize &p, const QSize &t) {
            calls << which + QStringLiteral(" slide");
            grade = g;
            picture = p;
            thumb = t;
            return result;
        };
        lib.documentSize = [this](const QString &) { return documentSize; };
        return lib;
    }

    CCaptureCalls::Backend backend()
    {
        CCaptureCalls::Backend b;
        b.newer = library(QStringLiteral("newer"));
        b.older = library(QStringLiteral("older"));
        b.versionText = [this] {
            ++versionAsked;
            return version;
        };
        b.missingPrograms = [this] { return missing; };
        return b;
    }
};

// Installs scripted libraries for one test.
class ScopedLibraries
{
public:
    // Install hands back the backend it replaces, kept here for the destructor. Declare the
    // ScriptedLibraries object first: locals are destroyed in reverse order, so the old backend is
    // back before the object behind the lambdas goes away.
    explicit ScopedLibraries(ScriptedLibraries &libraries)
        : m_previous(CCaptureCalls::Install(libraries.backend()))
    {
    }
    // A failing QCOMPARE returns from the test function at once. Restoring in a destructor covers
    // that path too, so the next test does not call into a dead object.
    ~ScopedLibraries() { CCaptureCalls::Install(m_previous); }

private:
    CCaptureCalls::Backend m_previous;
};

} // namespace

// Qt Test runs the private slots in order and repeats a slot for each row of the slot with the
// same name plus _data. Tests that reach a library install their own script first, because
// CCaptureCalls is obtained from a static accessor and not built per test.
class TestCaptureCalls : public QObject
{
    Q_OBJECT
private slots:
    void versionText_data();
    void versionText();
    void libraryChoice_data();
    void libraryChoice();
    void refusedBeforeAnyCall_data();
    void refusedBeforeAnyCall();
    void resultsTranslated_data();
    void resultsTranslated();
    void pptxNeedsVersion12_data();
    void pptxNeedsVersion12();
    void missingProgramSaidOnce_data();
    void missingProgramSaidOnce();
    void sizesPassedOn();
    void deleteFolderFilesKeepsFolders();
};

void TestCaptureCalls::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major");
    QTest::newRow("11.0") << "11.0" << 11;
    QTest::newRow("9.0") << "9.0" << 9;
    // Cut at the last dot, this leaves "12.0", and its leading digits give 12. The next row has no
    // dot to cut at and yields 0.
    QTest::newRow("12.0.4518: the last dot counts") << "12.0.4518" << 12;
    QTest::newRow("no dot") << "12" << 0;
    QTest::newRow("not installed: empty") << "" << 0;
    QTest::newRow("digits stop at the first other character") << "14b.0" << 14;
}

void TestCaptureCalls::versionText()
{
    QFETCH(QString, text);
    QFETCH(int, major);
    QCOMPARE(CCaptureCalls::MajorVersion(text), major);
    ScriptedLibraries libraries;
    libraries.version = text;
    ScopedLibraries scoped(libraries);
    QCOMPARE(CCaptureCalls::GetPowerPointVersion(), major);
}

void TestCaptureCalls::libraryChoice_data()
{
    // The border lies between 9 and 10. An empty version counts as major 0 and so falls on the
    // older side.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("library");
    QTest::newRow("10 selects the newer library") << "10.0" << "newer";
    QTest::newRow("12") << "12.0" << "newer";
    QTest::newRow("9 selects the older library") << "9.0" << "older";
    QTest::newRow("no presentation program: the older one says so") << "" << "older";
}

void TestCaptureCalls::libraryChoice()
{
    QFETCH(QString, version);
    QFETCH(QString, library);
    testutils::RecordingMessageBoxes boxes;
    ScriptedLibraries libraries;
    libraries.version = version;
    ScopedLibraries scoped(libraries);
    int aspect = 0;
    CCaptureCalls &calls = CCaptureCalls::instance();
    calls.CaptureScenario(QStringLiteral("PPT_CONV"), QStringLiteral("/tmp/x"), QStringLiteral("d.ppt"), 0, 20, &aspect);
    calls.ExportThumbnails(QStringLiteral("d.ppt"), QString());
    calls.ExportOneSlide(QStringLiteral("d.ppt"), QString(), 0, 20, 0);
    // The whole list is compared, so this also excludes a second call, a call into the other
    // library and the "no question" entry.
    QCOMPARE(libraries.calls, QStringList({library + " capture", library + " thumbnails", library + " slide"}));
    // The version is asked afresh on every call.
    QCOMPARE(libraries.versionAsked, 3);
    QVERIFY(boxes.ids().isEmpty());
}

void TestCaptureCalls::refusedBeforeAnyCall_data()
{
    // A scenario name must have exactly eight characters and the folder must not be empty. A
    // refusal gives -1, which differs from the 1 that a failed capture gives.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("result");
    QTest::newRow("seven characters") << "PPT_CON" << "/tmp/x" << -1;
    QTest::newRow("nine characters") << "PPT_CONVX" << "/tmp/x" << -1;
    QTest::newRow("empty name") << "" << "/tmp/x" << -1;
    QTest::newRow("empty folder") << "PPT_CONV" << "" << -1;
    QTest::newRow("eight characters are taken") << "PPT_CONV" << "/tmp/x" << 0;
}

void TestCaptureCalls::refusedBeforeAnyCall()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(int, result);
    ScriptedLibraries libraries;
    ScopedLibraries scoped(libraries);
    // 99 is the value the scripted capture replaces with 1, which makes a call visible in aspect
    // as well as in calls.
    int aspect = 99;
    QCOMPARE(CCaptureCalls::instance().CaptureScenario(name, folder, QStringLiteral("d.ppt"), 0, 20, &aspect), result);
    QCOMPARE(libraries.calls.isEmpty(), result == -1);
    // The aspect the user chose comes back only from a call that was made.
    QCOMPARE(aspect, result == -1 ? 99 : 1);
}

void TestCaptureCalls::resultsTranslated_data()
{
    // The three calls treat error codes differently. An ordinary error becomes 1 for a capture, 0
    // for thumbnails and stays as it is for a slide: 107 comes back as 0 from ExportThumbnails but
    // as 107 from ExportOneSlide. Code 200 means cancelled and gives 1 after 2000 ms for all
    // three.
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("libraryResult");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("waitedMs");
    QTest::newRow("capture success") << "capture" << 0 << 0 << 0;
    QTest::newRow("capture error") << "capture" << 104 << 1 << 0;
    QTest::newRow("capture cancelled: a pause first") << "capture" << 200 << 1 << 2000;
    QTest::newRow("thumbnails success") << "thumbnails" << 0 << 0 << 0;
    QTest::newRow("thumbnails error looks like success") << "thumbnails" << 107 << 0 << 0;
    QTest::newRow("thumbnails cancelled") << "thumbnails" << 200 << 1 << 2000;
    QTest::newRow("slide success") << "slide" << 0 << 0 << 0;
    QTest::newRow("slide error passed through") << "slide" << 107 << 107 << 0;
    QTest::newRow("slide cancelled") << "slide" << 200 << 1 << 2000;
}

void TestCaptureCalls::resultsTranslated()
{
    QFETCH(QString, call);
    QFETCH(int, libraryResult);
    QFETCH(int, result);
    QFETCH(int, waitedMs);
    testutils::FakeClock clock;
    ScriptedLibraries libraries;
    libraries.result = libraryResult;
    ScopedLibraries scoped(libraries);
    CCaptureCalls &calls = CCaptureCalls::instance();
    int aspect = 0;
    int got = -99;
    if (call == QLatin1String("capture"))
        got = calls.CaptureScenario(QStringLiteral("PPT_CONV"), QStringLiteral("/tmp/x"), QStringLiteral("d.ppt"), 0, 20, &aspect);
    else if (call == QLatin1String("thumbnails"))
        got = calls.ExportThumbnails(QStringLiteral("d.ppt"), QString());
    else
        got = calls.ExportOneSlide(QStringLiteral("d.ppt"), QString(), 3, 20, 0);
    QCOMPARE(got, result);
    QCOMPARE(clock.totalWaited(), qint64(waitedMs));
}

void TestCaptureCalls::pptxNeedsVersion12_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("versionAsked");
    // Version 11 is one below the limit. An empty version counts as 0 and is refused the same way,
    // while a .ppt path is accepted without reading the version.
    QTest::newRow(".pptx with 11 refused") << "/d/deck.pptx" << "11.0" << false << 1;
    QTest::newRow(".PPTX with 12 allowed") << "/d/deck.PPTX" << "12.0" << true << 1;
    QTest::newRow(".pptx without presentation program") << "/d/deck.pptx" << "" << false << 1;
    QTest::newRow(".ppt allowed without asking") << "/d/deck.ppt" << "" << true << 0;
}

void TestCaptureCalls::pptxNeedsVersion12()
{
    QFETCH(QString, path);
    QFETCH(QString, version);
    QFETCH(bool, allowed);
    QFETCH(int, versionAsked);
    testutils::RecordingMessageBoxes boxes;
    ScriptedLibraries libraries;
    libraries.version = version;
    ScopedLibraries scoped(libraries);
    QCOMPARE(CCaptureCalls::instance().CanConvertPresentation(path), allowed);
    QCOMPARE(libraries.versionAsked, versionAsked);
    QCOMPARE(boxes.ids(), allowed ? QList<int>() : QList<int>({1127}));
}

void TestCaptureCalls::missingProgramSaidOnce_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("no office") << QStringList{"LibreOffice Impress"};
    QTest::newRow("no display server") << QStringList{"Xvfb"};
    QTest::newRow("neither") << QStringList{"LibreOffice Impress", "Xvfb"};
}

// Without the office or its display nothing can convert: the user is told what is missing
// once, not told on every click that the file's type cannot be converted or that the
// presentation program cannot start; no library is called.
void TestCaptureCalls::missingProgramSaidOnce()
{
    QFETCH(QStringList, missing);
    testutils::FakeClock clock;
    testutils::RecordingMessageBoxes boxes;
    ScriptedLibraries libraries;
    libraries.missing = missing;
    // With no version either, the .pptx would by itself be refused with box 1127 and the .ppt
    // would be allowed, as pptxNeedsVersion12 shows. Here the missing program has to be noticed
    // first.
    libraries.version.clear();
    ScopedLibraries scoped(libraries);
    CCaptureCalls &calls = CCaptureCalls::instance();
    for (int click = 0; click < 2; ++click) {
        QVERIFY(!calls.CanConvertPresentation(QStringLiteral("/d/deck.pptx")));
        QVERIFY(!calls.CanConvertPresentation(QStringLiteral("/d/deck.ppt")));
        QCOMPARE(calls.ExportThumbnails(QStringLiteral("/d/deck.ppt"), QString()), 1);
    }
    int aspect = 99;
    QCOMPARE(calls.CaptureScenario(QStringLiteral("PPT_CONV"), QStringLiteral("/tmp/x"),
                                   QStringLiteral("/d/deck.ppt"), 0, 4, &aspect),
             1);
    // A slide's result can be a library code passed through, so this case has a constant of its
    // own.
    QCOMPARE(calls.ExportOneSlide(QStringLiteral("/d/deck.ppt"), QString(), 0, 4, 0), CCaptureCalls::kNoLibrary);
    QCOMPARE(libraries.calls, QStringList());
    // Eight calls were made, three in each of two passes and two after them, and box 1132 appeared
    // once. The rows run in one process and each expects its box, so the memory of having told the
    // user must not carry over between rows.
    QCOMPARE(boxes.ids(), QList<int>({1132}));
    for (const QString &program : missing)
        QVERIFY2(boxes.shown.first().text.contains(program), qPrintable(boxes.shown.first().text));
    // No library was called, so nothing was cancelled and the 2000 ms pause must not occur.
    QCOMPARE(clock.totalWaited(), 0);
}

void TestCaptureCalls::sizesPassedOn()
{
    ScriptedLibraries libraries;
    ScopedLibraries scoped(libraries);
    CCaptureCalls &calls = CCaptureCalls::instance();
    // A 16:9 slide fitted into the 165x124 list box, exported at grade 10.
    QCOMPARE(calls.ExportThumbnails(QStringLiteral("d.ppt"), QString()), 0);
    // The width is the limit: 165 * 540 / 960 = 92.8, rounded to 93, which is below 124. Filling
    // the height would need a width of 124 * 960 / 540 = 220.
    QCOMPARE(libraries.canvas, QSize(165, 93));
    QCOMPARE(libraries.grade, 10);
    // One slide at the sizes of the target scenario's aspect, with its grade.
    calls.ExportOneSlide(QStringLiteral("d.ppt"), QString(), 0, 4, 1);
    QCOMPARE(libraries.picture, QSize(1280, 800));
    QCOMPARE(libraries.thumb, QSize(160, 100));
    QCOMPARE(libraries.grade, 4);
}

void TestCaptureCalls::deleteFolderFilesKeepsFolders()
{
    testutils::Sandbox box;
    // Three cases: a plain file that goes, a hidden file that stays, and a file one level down
    // that stays with its folder.
    box.write(QStringLiteral("f/SLIDE001.JPS"), "x");
    box.write(QStringLiteral("f/.keep"), "x");
    box.write(QStringLiteral("f/PPT_CONV/SLIDE001.JPG"), "x");
    CCaptureCalls::DeleteFolderFiles(box.filePath(QStringLiteral("f")));
    // Hidden must be in the filter, or .keep would be absent from the listing whether or not it
    // survived.
    QCOMPARE(QDir(box.filePath(QStringLiteral("f"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({".keep", "PPT_CONV"}));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("f/PPT_CONV/SLIDE001.JPG"))));
}

QVX_TEST_MAIN(TestCaptureCalls)
#include "tst_capturecalls.moc"
