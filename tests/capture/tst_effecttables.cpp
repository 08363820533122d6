/*
 * Checks the tables that turn an effect number into a nine-character code, say whether it may be
 * used as a slide transition or for a shape, and map it to a timeline effect type with an optional
 * direction. Rows with known numbers test single entries, and a sweep over all 16-bit numbers
 * tests the totals. The functions under test are static, so the tests need no set-up.
 */
#include "effecttables.h"
#include "testutils.h"

#include <QtTest>

class TestEffectTables : public QObject
{
    Q_OBJECT
private slots:
    void effectNumbers_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("transition");
        QTest::addColumn<bool>("shape");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("direction"); // 0: none
        // Zero shares its code with unknown numbers, so the code alone cannot tell them apart;
        // being a valid transition does.
        QTest::newRow("0 none: transition only") << 0 << "NONE     " << true << false << 1 << 0;
        QTest::newRow("257 cut") << 257 << "CTIN     " << true << true << 1 << 0;
        QTest::newRow("513 random") << 513 << "RAND     " << true << true << 24 << 0;
        QTest::newRow("770 blinds horizontal") << 770 << "BLND_HORI" << true << true << 3 << 16;
        // A number not valid for shapes still maps to a result, type 1 without a direction. Valid
        // 257 maps to the same pair, so the mapping does not tell whether the number was valid.
        QTest::newRow("1281 cover left: transition only") << 1281 << "COVR_LE  " << true << false << 1 << 0;
        QTest::newRow("1288 last cover") << 1288 << "COVR_RIDN" << true << false << 1 << 0;
        QTest::newRow("1793 fade: not a shape effect") << 1793 << "FDBK     " << true << false << 1 << 0;
        QTest::newRow("2567 strips") << 2567 << "STRP_LEDN" << true << true << 18 << 9;
        QTest::newRow("2820 wipe down") << 2820 << "WIPE_DN  " << true << true << 22 << 1;
        QTest::newRow("3329 shape cover runs the other way") << 3329 << "COVR_RI  " << false << true << 2 << 4;
        QTest::newRow("3336 shape cover left up") << 3336 << "COVR_LEUP" << false << true << 2 << 14;
        QTest::newRow("3350 zoom out centre") << 3350 << "ZOOM_OTCT" << false << true << 23 << 34;
        QTest::newRow("3356 turn") << 3356 << "TURN     " << false << true << 19 << 16;
        QTest::newRow("3357 spiral") << 3357 << "SPIL     " << false << true << 15 << 0;
        QTest::newRow("3588 split") << 3588 << "SPIN_HORI" << true << true << 16 << 23;
        // One past 3588, so a run that reaches too far at that end shows here.
        QTest::newRow("3589 unknown") << 3589 << "NONE     " << false << false << 1 << 0;
        QTest::newRow("-1 unknown") << -1 << "NONE     " << false << false << 1 << 0;
    }
    void effectNumbers()
    {
        QFETCH(int, effect);
        QFETCH(QString, code);
        QFETCH(bool, transition);
        QFETCH(bool, shape);
        QFETCH(int, type);
        QFETCH(int, direction);
        QCOMPARE(CEffectTables::GetAnimationCode(effect), code);
        QCOMPARE(CEffectTables::IsValidTransition(effect), transition);
        QCOMPARE(CEffectTables::IsValidShapeEffect(effect), shape);
        const CEffectTables::TimelineEffect mapped = CEffectTables::MapSubstituteEffect(effect);
        QCOMPARE(mapped.type, type);
        QCOMPARE(mapped.hasDirection, direction != 0);
        if (direction != 0)
            QCOMPARE(mapped.direction, direction);
    }

    // Over every 16-bit number: how many have a code, and which are valid where. A slip in
    // one run of the table shows up here even where no row above looks.
    void wholeTableTotals()
    {
        int coded = 0, transitions = 0, shapes = 0;
        for (int effect = 0; effect <= 0xFFFF; ++effect) {
            // 0 is counted by hand because its code equals the one for unknown numbers; without
            // this the total would be 70.
            if (effect == 0 || CEffectTables::GetAnimationCode(effect) != QLatin1String("NONE     "))
                ++coded;
            // A true result adds 1. A number such as 257 is valid in both places and adds to both
            // totals.
            transitions += CEffectTables::IsValidTransition(effect);
            shapes += CEffectTables::IsValidShapeEffect(effect);
            QCOMPARE(CEffectTables::GetAnimationCode(effect).size(), 9);
        }
        QCOMPARE(coded, 71);
        QCOMPARE(transitions, 42);
        QCOMPARE(shapes, 52);
    }

    void supportedTimelineTypes()
    {
        QList<int> supported;
        // Starts below and ends above the supported types, so the list also shows that -2 to 0 and
        // 25 to 30 are refused, as are the gaps 6, 8, 10, 13, 20 and 21.
        for (int type = -2; type <= 30; ++type) {
            if (CEffectTables::IsSupportedEffectType(type))
                supported << type;
        }
        QCOMPARE(supported, QList<int>({1, 2, 3, 4, 5, 7, 9, 11, 12, 14, 15, 16, 17, 18, 19, 22,
                                        23, 24}));
    }
};

QVX_TEST_MAIN(TestEffectTables)
#include "tst_effecttables.moc"
