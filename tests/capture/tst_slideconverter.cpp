/*
 * Runs CSlideConverter against a fake office and a fake clock, so version checks, opening, slide
 * dropping and picture export are tested without a real presentation program or real waiting.
 * Tests that go all the way register a deck with FakeOffice, create the converter, call Init, then
 * OpenPresentation and then an export. Init reads the settings, so a test that needs a special
 * value stores it first. The return value reports success and m_nResult the reason for a failure.
 * init resets the stored settings before each test function and each data row.
 */
#include "capturefixture.h"
#include "captureframe.h"
#include "captureresult.h"
#include "convertprogress.h"
#include "fakeoffice.h"
#include "slideconverter.h"
#include "testutils.h"

#include <QtTest>

using namespace automation;
using capturefixture::animatedShape;
using capturefixture::slide;
using capturefixture::ScriptedProgress;

// Registers ObjectModel with Qt's type system so that it can be a column of test data; the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(ObjectModel)

namespace {

const QString kDeck = QStringLiteral("/decks/talk.pptx");

QStringList slideNames(const FakeDeck &deck)
{
    QStringList names;
    for (const FakeSlide &s : deck.slides)
        names << s.name;
    return names;
}

FakeDeck numberedDeck(int count)
{
    FakeDeck deck;
    for (int i = 1; i <= count; ++i)
        deck.slides << slide(QStringLiteral("s%1").arg(i));
    return deck;
}

} // namespace

class TestSlideConverter : public QObject
{
    Q_OBJECT
private slots:
    void init() { capturefixture::resetSettings(); }

    void versionGate_data()
    {
        QTest::addColumn<ObjectModel>("model");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("newer library, newer model") << ObjectModel::Newer << "12.0" << 0;
        QTest::newRow("newer library, major 10") << ObjectModel::Newer << "10.0" << 0;
        QTest::newRow("newer library refuses 9.0") << ObjectModel::Newer << "9.0" << 101;
        QTest::newRow("older library, 9.0") << ObjectModel::Older << "9.0" << 0;
        QTest::newRow("older library refuses 12.0") << ObjectModel::Older << "12.0" << 101;
        // 12.0 is accepted by the same model, so it is the missing dot that makes the text
        // unreadable and gives 101.
        QTest::newRow("no dot") << ObjectModel::Newer << "12" << 101;
    }
    void versionGate()
    {
        QFETCH(ObjectModel, model);
        QFETCH(QString, version);
        QFETCH(int, result);
        testutils::FakeClock clock;
        FakeOffice office;
        office.setVersion(version);
        CSlideConverter conv(model);
        QCOMPARE(conv.Init(nullptr, "/out", "CONV", 0, 20, nullptr), result == 0);
        QCOMPARE(conv.m_nResult, result);
        QCOMPARE(clock.totalWaited(), 1000);
    }

    void startFailureAndDefaultsAfterInit()
    {
        testutils::FakeClock clock;
        FakeOffice office;
        {
            office.setStartFails(true);
            CSlideConverter conv(ObjectModel::Newer);
            QVERIFY(!conv.Init(nullptr, "/out", "CONV", 0, 20, nullptr));
            QCOMPARE(conv.m_nResult, int(CAPRESULT_START_FAILED));
        }
        // The same fake office is used again, after the first converter has been destroyed at the
        // end of its block, so a failed start must not spoil a later one.
        office.setStartFails(false);
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, "/out", "conv", 0, 20, nullptr));
        QCOMPARE(conv.m_nNumOfMaxSlide, 999);
        QCOMPARE(conv.m_nNumOfMaxAnimation, 100);
        QCOMPARE(conv.m_nWaitTimeFirstSlide, 5);
        QCOMPARE(conv.m_nWaitTimeNextSlide, 3);
        QCOMPARE(conv.m_nWaitTimeNextAnimation, 3);
        QCOMPARE(conv.m_bManualOutput, 1);
        QCOMPARE(conv.m_nSubstituteAnimation, 257);
        // The caller's folder stays as given; only the generated names are upper-cased.
        QCOMPARE(conv.PictureFolder(), QStringLiteral("/out/CONV/"));
        QCOMPARE(conv.ScenarioPath(), QStringLiteral("/out/CONV.SIT"));
    }

    // Values typed by hand outside what the names and waits can carry are held to the range.
    void settingsOutOfRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("1000 slides would need four-digit names")
            << QString::fromLatin1(CCapSettings::kNumOfMaxSlide) << 1000u << 999;
        QTest::newRow("too many animation steps")
            << QString::fromLatin1(CCapSettings::kNumOfMaxAnimation) << 5000u << 999;
        // 0xFFFFFFFF is -1 when read as a signed 32-bit number. It has to be held to the upper
        // end, 3600, so the limit must be applied before the value is taken as signed.
        QTest::newRow("wait of a negative number written by hand")
            << QString::fromLatin1(CCapSettings::kWaitTimeFirstSlide) << 0xFFFFFFFFu << 3600;
        // Cutting 0x10101 to 16 bits would leave 0x0101, which is 257 and a real effect; the
        // expected 0xFFFF shows that the value is held to the limit instead.
        QTest::newRow("effect number beyond 16 bits")
            << QString::fromLatin1(CCapSettings::kSubstituteAnimation) << 0x10101u << 0xFFFF;
    }
    void settingsOutOfRange()
    {
        QFETCH(QString, name);
        QFETCH(quint32, stored);
        QFETCH(int, expected);
        testutils::FakeClock clock;
        FakeOffice office;
        // Stored before Init, which is where the converter reads it. The temporary byte array
        // lives until the call returns, so the pointer stays valid during it.
        CCapSettings::WriteCapSetting(name.toLatin1().constData(), stored);
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, "/out", "conv", 0, 20, nullptr));
        // Pairs each setting's name with the member it ends up in, so one test body serves all
        // rows; a name missing here would read as 0 and fail the comparison.
        const QHash<QString, int> read{
            {QString::fromLatin1(CCapSettings::kNumOfMaxSlide), conv.m_nNumOfMaxSlide},
            {QString::fromLatin1(CCapSettings::kNumOfMaxAnimation), conv.m_nNumOfMaxAnimation},
            {QString::fromLatin1(CCapSettings::kWaitTimeFirstSlide), conv.m_nWaitTimeFirstSlide},
            {QString::fromLatin1(CCapSettings::kSubstituteAnimation), conv.m_nSubstituteAnimation}};
        QCOMPARE(read.value(name), expected);
    }

    // A name that is not a plain name would put the output (and its removal) elsewhere.
    void nameThatLeavesTheFolderIsRefused()
    {
        testutils::FakeClock clock;
        testutils::Sandbox sandbox;
        // The folder lies beside out, so out/../victim would lead straight to it.
        const QString victim = sandbox.write("victim/keep.txt", "keep");
        FakeOffice office;
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(!conv.Init(nullptr, sandbox.filePath("out"), "../victim", 0, 20, nullptr));
        QCOMPARE(conv.m_nResult, int(CAPRESULT_MKDIR_FAILED));
        // DeleteOutput is called even though Init failed: a refused name must not be remembered as
        // something to remove.
        conv.DeleteOutput();
        QVERIFY(QFile::exists(victim));
    }

    void hiddenAndExcessSlidesAreDropped_data()
    {
        QTest::addColumn<int>("rangeType");
        QTest::addColumn<int>("hiddenSlide"); // 0: none
        QTest::addColumn<int>("maxSlides");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("slide range 3 to 5") << int(kRangeSlideRange) << 0 << 999
                                            << QStringList{"s3", "s4", "s5"};
        QTest::newRow("hidden slide inside the range") << int(kRangeSlideRange) << 4 << 999
                                                       << QStringList{"s3", "s5"};
        // Start 3 and end 5 are set in the deck for this row too, yet all seven slides stay: the
        // two numbers count for a slide range and not for a named show.
        QTest::newRow("named show: all slides") << int(kRangeNamedShow) << 0 << 999
                                                << QStringList{"s1", "s2", "s3", "s4", "s5", "s6", "s7"};
        // The limit counts hidden slides too: the first two are s1 and s2, and hidden s1 is
        // dropped, so s2 remains. Dropping hidden slides before counting would keep s2 and s3.
        QTest::newRow("at most 2 slides") << int(kRangeAll) << 1 << 2 << QStringList{"s2"};
    }
    void hiddenAndExcessSlidesAreDropped()
    {
        QFETCH(int, rangeType);
        QFETCH(int, hiddenSlide);
        QFETCH(int, maxSlides);
        QFETCH(QStringList, kept);
        testutils::FakeClock clock;
        CCapSettings::WriteCapSetting(CCapSettings::kNumOfMaxSlide, maxSlides);
        FakeOffice office;
        FakeDeck deck = numberedDeck(7);
        deck.rangeType = rangeType;
        deck.startingSlide = 3;
        deck.endingSlide = 5;
        if (hiddenSlide)
            deck.slides[hiddenSlide - 1].hidden = kTrue;
        office.addPresentation(kDeck, deck);
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, "/out", "CONV", 0, 20, nullptr));
        QVERIFY(conv.OpenPresentation(kDeck));
        QCOMPARE(conv.m_nResult, 0);
        const FakeDeck copy = office.workingCopy();
        QCOMPARE(slideNames(copy), kept);
        // Slides outside the range are gone by now, so the copy is set to show all that is left;
        // keeping 3 to 5 would point past the end of a three-slide copy.
        QCOMPARE(copy.rangeType, int(kRangeAll));
        QCOMPARE(copy.advanceMode, int(kAdvanceOnTime));
        QCOMPARE(copy.loopUntilStopped, kFalse);
        QCOMPARE(copy.showWithNarration, kFalse);
        QCOMPARE(copy.showType, int(kShowTypeFullScreen));
    }

    void cancelDuringHiddenSlidesKeepsEverySlide()
    {
        testutils::FakeClock clock;
        FakeOffice office;
        FakeDeck deck = numberedDeck(3);
        deck.slides[2].hidden = kTrue;
        office.addPresentation(kDeck, deck);
        ScriptedProgress progress;
        // With s3 the one hidden slide among three, the cancel comes at the second check, before
        // s3 has been deleted: all three names are still there afterwards.
        progress.cancelAtCheck = 2;
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, "/out", "CONV", 0, 20, &progress));
        QVERIFY(conv.OpenPresentation(kDeck)); // the open itself succeeded
        // OpenPresentation returns true here although the run is cancelled, so a caller has to
        // look at m_nResult as well as the return value.
        QCOMPARE(conv.m_nResult, int(CAPRESULT_CANCELLED));
        QCOMPARE(slideNames(office.workingCopy()), QStringList({"s1", "s2", "s3"}));
        QCOMPARE(progress.phases, QStringList({"Eliminare la diapositiva nascosta"}));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("result");
        QTest::newRow("events cannot be connected") << "Application.Advise" << 103;
        QTest::newRow("presentations cannot be counted") << "Presentations.Count" << 104;
        QTest::newRow("file cannot be opened") << "Presentations.Open" << 104;
        QTest::newRow("show settings refused") << "SlideShowSettings.SetShowType" << 104;
    }
    void openFailures()
    {
        QFETCH(QString, failing);
        QFETCH(int, result);
        testutils::FakeClock clock;
        FakeOffice office;
        office.addPresentation(kDeck, numberedDeck(2));
        // The failure is set up before Init, which must still succeed in each row: it is
        // OpenPresentation that runs into these calls.
        office.failCall(failing);
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, "/out", "CONV", 0, 20, nullptr));
        QVERIFY(!conv.OpenPresentation(kDeck));
        QCOMPARE(conv.m_nResult, result);
    }

    // The program is quit at the end unless somebody else had presentations open in it.
    void quitUnlessInUse_data()
    {
        QTest::addColumn<int>("openBefore");
        QTest::addColumn<bool>("quit");
        QTest::newRow("not in use") << 0 << true;
        QTest::newRow("in use") << 1 << false;
    }
    void quitUnlessInUse()
    {
        QFETCH(int, openBefore);
        QFETCH(bool, quit);
        testutils::FakeClock clock;
        FakeOffice office;
        office.setOpenPresentations(openBefore);
        office.addPresentation(kDeck, numberedDeck(1));
        {
            CSlideConverter conv(ObjectModel::Newer);
            QVERIFY(conv.Init(nullptr, "/out", "CONV", 0, 20, nullptr));
            QVERIFY(conv.OpenPresentation(kDeck));
        }
        // The converter has been destroyed at the end of the block, and by then the office has
        // been quit or left running; the event connection is cut in both cases.
        QCOMPARE(office.quitCalled(), quit);
        QVERIFY(office.calls().contains("Application.Unadvise()"));
    }

    // Thumbnails are the slide fitted and centred on the canvas, named in upper case in a
    // folder named after the scenario; the temporary bitmaps are gone afterwards.
    void thumbnailsAreLetterboxedOnTheCanvas()
    {
        testutils::FakeClock clock;
        testutils::Sandbox sandbox;
        FakeOffice office;
        FakeDeck deck = numberedDeck(2);
        // Slide sizes are in points, 72 to the inch, and pixels count 96 to the inch: 720 x 96 /
        // 72 = 960 and 405 x 96 / 72 = 540.
        deck.slideWidth = 720;
        deck.slideHeight = 405; // 16:9: 960 x 540 pixels
        office.addPresentation(kDeck, deck);
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, sandbox.path(), "conv", 0, 20, nullptr));
        QVERIFY(conv.OpenPresentation(kDeck));
        QCOMPARE(conv.GetSlidePixelSize(), QSize(960, 540));
        QVERIFY(conv.ExportThumbnails("JPS", QSize(160, 120)));
        const QDir folder(sandbox.filePath("CONV"));
        // The list has to match exactly, so a leftover temporary bitmap in this folder would fail
        // here.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), QStringList({"SLIDE001.JPS", "SLIDE002.JPS"}));
        const QImage thumb = captureframe::Load24(folder.filePath("SLIDE002.JPS"));
        QCOMPARE(thumb.size(), QSize(160, 120));
        // Black bands of 15 rows above and below the 90-row picture.
        QVERIFY(qGray(thumb.pixel(80, 5)) < 16);
        QVERIFY(qGray(thumb.pixel(80, 114)) < 16);
        // The reference picture has no bands, so its row 45 matches row 45 + 15 = 60 of the
        // thumbnail. Small colour differences are allowed because the thumbnail has been scaled
        // and saved.
        const QColor expected = FakeOffice::slidePicture(257, {}, QSize(160, 90)).pixelColor(80, 45);
        const QColor middle = thumb.pixelColor(80, 60);
        QVERIFY(qAbs(middle.red() - expected.red()) < 12 && qAbs(middle.green() - expected.green()) < 12);
    }

    void exportFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("result");
        QTest::newRow("export refused") << "Slide.Export" << 106;
        QTest::newRow("folder cannot be made") << "" << 105;
    }
    void exportFailures()
    {
        QFETCH(QString, failing);
        QFETCH(int, result);
        testutils::FakeClock clock;
        testutils::Sandbox sandbox;
        // A plain file named CONV stops a folder of that name from being made. The export row uses
        // OTHER instead, so that it gets past this step and fails at the export.
        sandbox.write("CONV", "a file where the folder should be");
        FakeOffice office;
        office.addPresentation(kDeck, numberedDeck(1));
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, sandbox.path(), failing.isEmpty() ? "CONV" : "OTHER", 0, 20, nullptr));
        QVERIFY(conv.OpenPresentation(kDeck));
        // Set after the open, so Init and OpenPresentation run undisturbed and the export is the
        // call that fails.
        if (!failing.isEmpty())
            office.failCall(failing);
        QVERIFY(!conv.ExportThumbnails("JPS", QSize(160, 120)));
        QCOMPARE(conv.m_nResult, result);
        QVERIFY(!QFile::exists(sandbox.filePath("OTHER/SLIDE001.BMP")));
    }

    // An index outside the presentation has no picture: a failure, not a success that lets
    // the caller take a stale file.
    void exportOneSlideOutsideThePresentation_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("written");
        // The index counts from 0 and the file names from 1, so index 2 of three slides gives
        // SLIDE003.JPG.
        QTest::newRow("last slide") << 2 << true;
        QTest::newRow("index = slide count") << 3 << false;
        QTest::newRow("negative") << -1 << false;
    }
    void exportOneSlideOutsideThePresentation()
    {
        QFETCH(int, index);
        QFETCH(bool, written);
        testutils::FakeClock clock;
        testutils::Sandbox sandbox;
        FakeOffice office;
        office.addPresentation(kDeck, numberedDeck(3));
        CSlideConverter conv(ObjectModel::Newer);
        QVERIFY(conv.Init(nullptr, sandbox.path(), "QVX TEMP", 0, 20, nullptr));
        QVERIFY(conv.OpenPresentation(kDeck));
        QCOMPARE(conv.ExportOneSlide("JPG", index, QSize(1024, 768)), written);
        QCOMPARE(conv.m_nResult, written ? 0 : int(CAPRESULT_NO_SLIDE_INFO));
        if (written)
            QCOMPARE(captureframe::Load24(sandbox.filePath("QVX TEMP/SLIDE003.JPG")).size(), QSize(1024, 768));
        else
            QVERIFY(QDir(sandbox.filePath("QVX TEMP")).isEmpty());
    }
};

QVX_TEST_MAIN(TestSlideConverter)
#include "tst_slideconverter.moc"
