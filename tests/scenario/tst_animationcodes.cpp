/*
 * Checks the nine-character animation codes, such as "COVR_LE  ": their preview numbers, their
 * split into effect and direction, and the lists and labels built on them. The effects stand in
 * EffectCodes and the directions in DirectionCodes, where the directions an effect takes are one
 * stretch given by a first index and a count. Fixed rows pin single values, while one sweep
 * composes each effect with each of its directions, so that the tables and the numbering are also
 * held against each other.
 */
#include "animationcodes.h"
#include "testutils.h"

#include <QApplication>
#include <QTest>

class TestAnimationCodes : public QObject
{
    Q_OBJECT
private slots:
    void animationIndex_data();
    void animationIndex();
    void everyAdmittedCodeHasItsOwnNumber();
    void effectDirections_data();
    void effectDirections();
    void composeAndSplit_data();
    void composeAndSplit();
    void effectLists();
    void labelsComeFromTheStringTable();
};

void TestAnimationCodes::animationIndex_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("number");

    // A code without a direction has two spellings, blanks or _NONE after the effect, and both
    // must give the same number.
    QTest::newRow("no effect, blank form") << "NONE     " << 0;
    QTest::newRow("no effect, _NONE form") << "NONE_NONE" << 0;
    QTest::newRow("dissolve, _NONE form") << "DSLV_NONE" << 3;
    QTest::newRow("cover left") << "COVR_LE  " << 5;
    // Cover takes eight directions, numbered 5 to 12, which is why uncover starts at 13 in the
    // next row.
    QTest::newRow("cover right-up") << "COVR_RIUP" << 12;
    QTest::newRow("uncover left") << "UNCV_LE  " << 13;
    QTest::newRow("box out") << "BXOT     " << 22;
    QTest::newRow("strips last") << "STRP_RIUP" << 40;
    QTest::newRow("random, blank form") << "RAND     " << 63;
    QTest::newRow("random, _NONE form") << "RAND_NONE" << 63;
    QTest::newRow("crawl counts up first") << "CRWL_UP  " << 42;
    QTest::newRow("crawl right") << "CRWL_RI  " << 45;
    QTest::newRow("peek left") << "PEEK_LE  " << 48;
    // Stretch takes five directions, so its numbers run from 51 for the centre to 55 for right.
    QTest::newRow("stretch centre first") << "STRH_CT  " << 51;
    QTest::newRow("stretch right") << "STRH_RI  " << 55;
    QTest::newRow("zoom out slightly") << "ZOOM_OTSL" << 62;

    // The rows from here on are malformed and give 0, the number of "no effect". Length and letter
    // case both count: "COVR_LE" has seven characters and "RAND" with six blanks has ten.
    QTest::newRow("trailing blanks dropped") << "COVR_LE" << 0;
    QTest::newRow("lower case") << "covr_le  " << 0;
    QTest::newRow("four characters") << "NONE" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("direction the effect does not take") << "WIPE_LEDN" << 0;
    QTest::newRow("directionless effect given a direction") << "DSLV_LE  " << 0;
    QTest::newRow("extra blank") << "RAND      " << 0;
}

void TestAnimationCodes::animationIndex()
{
    QFETCH(QString, code);
    QFETCH(int, number);
    QCOMPARE(AnimationIndex(code), number);
}

// Every code an effect list can produce must reach the preview with a number of its own (41
// is reserved), so a wrong stretch or a typo in either table shows up here.
void TestAnimationCodes::everyAdmittedCodeHasItsOwnNumber()
{
    // Maps each number to the code that gave it first, so that a clash can be reported with both
    // codes.
    QHash<int, QString> seen;
    for (const AnimationCodeEntry &effect : EffectCodes) {
        const QString e = effect.text();
        const DirectionRange range = EffectDirections(e);
        QStringList codes;
        if (range.isEmpty()) {
            // The direction NONE is written as blanks, so random is looked up as "RAND" and five
            // blanks here.
            codes << ComposeAnimationCode(e, QStringLiteral("NONE"));
        } else {
            // The range counts entries of DirectionCodes: for strips, first 10 and count 4 give
            // the entries 10 to 13.
            for (int i = range.first; i < range.first + range.count; ++i)
                codes << ComposeAnimationCode(e, DirectionCodes[i].text());
        }
        for (const QString &code : codes) {
            QCOMPARE(code.size(), kAnimationCodeLength);
            const int number = AnimationIndex(code);
            QVERIFY2(number != 41, qPrintable(code));
            // AnimationIndex also answers 0 for a code it does not know, so only the effect NONE
            // may come out as 0.
            if (e != QLatin1String("NONE"))
                QVERIFY2(number != 0, qPrintable(code));
            // This must come before the insert, which would replace the earlier code without a
            // word.
            QVERIFY2(!seen.contains(number), qPrintable(code + " repeats " + seen.value(number)));
            seen.insert(number, code);
        }
    }
    // The loop proves that no number repeats; the total proves that none is missing. 0 to 62 are
    // 63 numbers, less the reserved 41, plus 63 for random.
    QCOMPARE(seen.size(), 63); // 0..62 without 41, plus 63
}

void TestAnimationCodes::effectDirections_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("defaultDirection");
    QTest::addColumn<bool>("shapeEffect");

    QTest::newRow("cover") << "COVR" << 0 << 8 << "LE  " << false;
    QTest::newRow("wipe") << "WIPE" << 0 << 4 << "LE  " << false;
    QTest::newRow("peek") << "PEEK" << 0 << 4 << "LE  " << true;
    QTest::newRow("blinds") << "BLND" << 8 << 2 << "VERT" << false;
    // Strips begin at entry 10 and not among the first eight, which cover takes, although LEDN
    // stands in both stretches. A search by text alone could land in the wrong one.
    QTest::newRow("strips use the second LEDN stretch") << "STRP" << 10 << 4 << "LEDN" << false;
    QTest::newRow("zoom") << "ZOOM" << 14 << 6 << "IN  " << true;
    QTest::newRow("stretch starts at centre") << "STRH" << 20 << 5 << "CT  " << true;
    QTest::newRow("random has none") << "RAND" << 0 << 0 << "NONE" << false;
    QTest::newRow("spiral has none") << "SPIL" << 0 << 0 << "NONE" << true;
    // An effect that is not in the table answers like one without directions: an empty range and
    // NONE.
    QTest::newRow("unknown effect") << "XXXX" << 0 << 0 << "NONE" << false;
}

void TestAnimationCodes::effectDirections()
{
    QFETCH(QString, effect);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QString, defaultDirection);
    QFETCH(bool, shapeEffect);

    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(EffectDirections(effect), (DirectionRange{first, count}));
    QCOMPARE(DefaultDirection(effect), defaultDirection);
    QCOMPARE(IsShapeEffect(effect), shapeEffect);
    // With a count of 0 the index below would be first - 1, that is -1. Otherwise it is the last
    // entry of the stretch, for zoom 14 + 6 - 1 = 19, which catches an end that is off by one.
    if (count > 0) {
        QVERIFY(EffectAdmitsDirection(effect, DirectionCodes[first + count - 1].text()));
        QVERIFY(!EffectAdmitsDirection(effect, QStringLiteral("NONE")));
    }
}

void TestAnimationCodes::composeAndSplit_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("joined");

    QTest::newRow("two-letter direction keeps its blanks") << "COVR_LE  " << "COVR" << "LE  " << "COVR_LE  ";
    // Splitting and joining does not always give back the same text: both forms without a
    // direction end up with blanks.
    QTest::newRow("_NONE form joins to blanks") << "NONE_NONE" << "NONE" << "NONE" << "NONE     ";
    QTest::newRow("blank form") << "RAND     " << "RAND" << "    " << "RAND     ";
    QTest::newRow("empty code") << "" << "NONE" << "NONE" << "NONE     ";
    QTest::newRow("four characters only") << "NONE" << "NONE" << "" << "NONE     ";
    // The fifth character is only a separator, so four blanks remain as the effect. Joining writes
    // a blank effect as NONE but keeps the direction.
    QTest::newRow("blank effect with a direction") << "     LE  " << "    " << "LE  " << "NONE_LE  ";
}

void TestAnimationCodes::composeAndSplit()
{
    QFETCH(QString, code);
    QFETCH(QString, effect);
    QFETCH(QString, direction);
    QFETCH(QString, joined);

    const AnimationCodeParts parts = SplitAnimationCode(code);
    QCOMPARE(parts.effect, effect);
    QCOMPARE(parts.direction, direction);
    QCOMPARE(ComposeAnimationCode(parts.effect, parts.direction), joined);
}

void TestAnimationCodes::effectLists()
{
    const QList<int> cells = EffectListIndexes(false);
    QCOMPARE(cells.size(), 17);
    // A position in the cell list is not an index into EffectCodes, because the shape effects are
    // left out: position 16 has to be mapped through the list to reach random.
    QCOMPARE(EffectCodes[cells.at(16)].text(), QStringLiteral("RAND"));
    for (int index : cells)
        QVERIFY(!IsShapeEffect(EffectCodes[index].text()));

    const QList<int> shapes = EffectListIndexes(true);
    QCOMPARE(shapes.size(), kEffectCodeCount);
    // With the shape effects included nothing is left out, so here position and index agree.
    for (int i = 0; i < shapes.size(); ++i)
        QCOMPARE(shapes.at(i), i);

    QVERIFY(IsShapePicture(QStringLiteral("SHAPE001.JPG")));
    QVERIFY(!IsShapePicture(QStringLiteral("SLIDE001.JPG")));
}

void TestAnimationCodes::labelsComeFromTheStringTable()
{
    // The labels are pinned by index, so an entry inserted or moved in either table shows up here.
    QCOMPARE(EffectCodes[22].label(), QStringLiteral("ランダム"));
    QCOMPARE(DirectionCodes[16].label(), QStringLiteral("イン（少し）"));
    QCOMPARE(DirectionCodes[10].label(), QStringLiteral("横に左下へ"));
    for (const AnimationCodeEntry &e : EffectCodes)
        QVERIFY2(!e.label().isEmpty(), e.code);
    for (const AnimationCodeEntry &d : DirectionCodes)
        QVERIFY2(!d.label().isEmpty(), d.code);
}

QVX_TEST_MAIN(TestAnimationCodes)
#include "tst_animationcodes.moc"
