/*
 * Checks how capture settings are stored and read back, and how the host program's version text
 * becomes a number that turns newer behaviour on from 1.13. The functions of CCapSettings are
 * static, so the stored settings are the state that tests could pass on to each other; init resets
 * them before each test function and each data row.
 */
#include "capsettings.h"
#include "capturefixture.h"
#include "testutils.h"

#include <QtTest>

class TestCaptureSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { capturefixture::resetSettings(true); }

    // The program and the libraries share one group: a value the program wrote is what the
    // library reads, and a broken value falls back to the default.
    void sharedGroupAndBrokenValues()
    {
        QSettings program(QStringLiteral("Talur"), QStringLiteral("QVX ShowWeaver2"));
        program.setValue(QStringLiteral("CapSettings/SubstituteAnimation"), 2817);
        program.setValue(QStringLiteral("CapSettings/NumOfMaxSlide"), QStringLiteral("lots"));
        program.sync();
        QCOMPARE(CCapSettings::ReadCapSetting(CCapSettings::kSubstituteAnimation, 257), 2817u);
        QCOMPARE(CCapSettings::ReadCapSetting(CCapSettings::kNumOfMaxSlide, 999), 999u);

        CCapSettings::WriteCapSetting(CCapSettings::kIsDispAlert, 0);
        program.sync();
        QCOMPARE(program.value(QStringLiteral("CapSettings/IsDispAlert")).toInt(), 0);
        // The default passed is 1, so getting 0 back shows that a stored zero counts as a value
        // and not as missing.
        QCOMPARE(CCapSettings::ReadCapSetting(CCapSettings::kIsDispAlert, 1), 0u);
    }

    void hostVersionFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("version");
        QTest::addColumn<bool>("estimateAndInterruption");
        QTest::newRow("program 1, 3, 1, 0") << "1, 3, 1, 0" << 1.31f << true;
        QTest::newRow("exactly 1.13") << "1, 13, 0, 0" << 1.13f << true;
        // The first part goes before the point, the second and third are joined after it and the
        // fourth is dropped: 1, 12, 9, 9 gives 1.129, just short of the 1.13 limit.
        QTest::newRow("1.129 is below 1.13") << "1, 12, 9, 9" << 1.129f << false;
        QTest::newRow("plain decimal version") << "1.31" << 1.31f << true;
        QTest::newRow("two commas only") << "1, 3, 1" << 1.31f << true;
        QTest::newRow("one comma: unreadable") << "1, 3" << 1.12f << false;
        QTest::newRow("empty: unreadable") << "" << 1.12f << false;
        QTest::newRow("words: unreadable") << "beta" << 1.12f << false;
    }
    void hostVersionFromText()
    {
        QFETCH(QString, text);
        QFETCH(float, version);
        QFETCH(bool, estimateAndInterruption);
        const float parsed = CCapSettings::HostVersionFromText(text);
        QCOMPARE(parsed, version);
        QCOMPARE(CCapSettings::WantsEstimateAndInterruption(parsed), estimateAndInterruption);
    }

    // Only the program itself is a host with a version; a test program is "another host".
    void otherHostReadsAsOldVersion()
    {
        // Setting a version is not enough to count as the program: the result stays 1.12, the same
        // value that unreadable text gives.
        QCoreApplication::setApplicationVersion(QStringLiteral("9.99"));
        QCOMPARE(CCapSettings::GetHostVersion(), 1.12f);
    }

    void splitString()
    {
        QStringList pieces;
        QCOMPARE(CCapSettings::SplitString(QStringLiteral("1,3,,0"), u',', pieces), 4);
        QCOMPARE(pieces, QStringList({"1", "3", "", "0"}));
        pieces.clear();
        // Without a separator the count is 0 and the list stays empty; the whole text is not
        // returned as one piece.
        QCOMPARE(CCapSettings::SplitString(QStringLiteral("1.3.1"), u',', pieces), 0);
        QVERIFY(pieces.isEmpty());
    }
};

QVX_TEST_MAIN(TestCaptureSettings)
#include "tst_capturesettings.moc"
