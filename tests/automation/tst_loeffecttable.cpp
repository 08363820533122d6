// The one table between LibreOffice's transitions and animation presets and the object
// model's effect numbers: every number the capture can meet has its LibreOffice form, and
// every form reads back as its own number.

#include "automationconstants.h"
#include "effecttable.h"
#include "testutils.h"

#include <QSet>
#include <QtTest>

using namespace automation;
using automation::lo::EffectRow;
using automation::lo::EffectTable;

namespace {

// Gathers the address of each row in the table itself, in table order, without copying a row, so
// the tests compare the very entries that the lookups work from.
QList<const EffectRow *> allRows()
{
    int count = 0;
    const EffectRow *rows = EffectTable::rows(&count);
    QList<const EffectRow *> result;
    for (int i = 0; i < count; ++i)
        result << rows + i;
    return result;
}

// Both ends are included: range(2565, 2568) gives the four numbers 2565, 2566, 2567 and 2568.
QSet<int> range(int first, int last)
{
    QSet<int> s;
    for (int n = first; n <= last; ++n)
        s << n;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test of its own, except the one ending in _data, which
// supplies the rows for the slot it is named after.
class TestLoEffectTable : public QObject
{
    Q_OBJECT

private slots:
    void everyNumberHasItsForm();
    void transitionsRoundTrip();
    void shapeEffectsRoundTrip();
    void timelineRoundTrip();
    void unknownFormsReadAsUnmapped_data();
    void unknownFormsReadAsUnmapped();
};

// Collects the numbers in the table and compares them as whole sets, so a number missing from the
// table fails just as an extra one does. Adding or removing a row means changing the lists here
// too.
void TestLoEffectTable::everyNumberHasItsForm()
{
    // The transitions and shape effects the capture keeps.
    const QSet<int> transitions = QSet<int>{0, 257, 258, 513, 769, 770, 1025, 1026, 1537, 1793, 2305, 2306, 3073, 3074}
                                  + range(1281, 1288) + range(2049, 2056) + range(2565, 2568) + range(2817, 2820)
                                  + range(3585, 3588);
    const QSet<int> shapeEffects = QSet<int>{257, 513, 769, 770, 1025, 1026, 1537, 2305, 2306, 3073, 3074}
                                   + range(2565, 2568) + range(2817, 2820) + range(3329, 3357) + range(3585, 3588);
    QSet<int> seenTransitions, seenShapes, numbers;
    for (const EffectRow *row : allRows()) {
        // A set swallows duplicates, so a number held by two rows has to be caught before it is
        // inserted; the comparisons at the end would still pass.
        QVERIFY2(!numbers.contains(row->number), qPrintable(QString::number(row->number)));
        numbers << row->number;
        // The two checks are independent because one row can serve both uses: 257 is in both
        // lists, and as numbers are unique its single row must carry a transition and a preset.
        // 1281 is a transition only, 3329 a shape effect only.
        if (row->transitionType >= 0)
            seenTransitions << row->number;
        if (row->presetId)
            seenShapes << row->number;
    }
    QCOMPARE(seenTransitions, transitions);
    QCOMPARE(seenShapes, shapeEffects);
}

void TestLoEffectTable::transitionsRoundTrip()
{
    for (const EffectRow *row : allRows()) {
        if (row->transitionType < 0)
            continue;
        // The cut and "no transition" look alike and are written alike.
        const int expected = row->number == kEffectCut ? kEffectNone : row->number;
        QCOMPARE(EffectTable::transitionNumber(row->transitionType, row->transitionSubtype, row->transitionForward),
                 expected);
    }
    // Cover and uncover differ only by direction.
    const EffectRow *cover = EffectTable::byNumber(kEffectCoverFirst);
    // Type and subtype stay the same and only the direction flag is flipped, so a lookup that
    // ignored the flag would return the cover again and fail here.
    QCOMPARE(EffectTable::transitionNumber(cover->transitionType, cover->transitionSubtype, !cover->transitionForward),
             kEffectUncoverFirst);
}

void TestLoEffectTable::shapeEffectsRoundTrip()
{
    for (const EffectRow *row : allRows()) {
        if (!row->presetId)
            continue;
        // Reading back by preset and sub-type must give the row's own number, so no two shape rows
        // may share that pair.
        QCOMPARE(EffectTable::shapeEffectNumber(QLatin1String(row->presetId), QLatin1String(row->presetSubType)),
                 row->number);
        // What the office writes in its place is itself a shape effect that writes itself.
        const int written = EffectTable::writtenAs(row->number);
        const EffectRow *writer = EffectTable::byNumber(written);
        // Stops the test before the next line dereferences a null row.
        QVERIFY(writer && writer->presetId);
        QCOMPARE(writer->animationEffect, row->animationEffect);
        // Writing must settle after one step: the number an effect is written as maps to itself,
        // so reading it and writing it again changes nothing.
        QCOMPARE(EffectTable::writtenAs(written), written);
    }
    QCOMPARE(EffectTable::writtenAs(kEffectNone), lo::kUnmappedEffect);
}

void TestLoEffectTable::timelineRoundTrip()
{
    for (const EffectRow *row : allRows()) {
        if (!row->presetId)
            continue;
        int type = 0, direction = 0;
        EffectTable::timelineEffect(QLatin1String(row->presetId), QLatin1String(row->presetSubType), &type, &direction);
        QCOMPARE(type, row->timelineType);
        QCOMPARE(direction, row->timelineDirection);
        // The way back works from type and direction alone, so two shape rows with the same pair
        // could not both get their own number.
        QCOMPARE(EffectTable::byTimeline(type, direction)->number, row->number);
    }
    // A type without a direction takes its family's first variant.
    QCOMPARE(EffectTable::byTimeline(2, 0)->number, kEffectMoveInFirst);
    QVERIFY(!EffectTable::byTimeline(10, 0));   // fade: nothing to write
}

void TestLoEffectTable::unknownFormsReadAsUnmapped_data()
{
    // The column names and types must match the QFETCH calls in the test that uses them.
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<QString>("subType");
    QTest::addColumn<int>("expected");
    QTest::newRow("fade in has no number") << "ooo-entrance-fade-in" << "" << lo::kUnmappedEffect;
    QTest::newRow("exit preset") << "ooo-exit-fly-out" << "from-left" << lo::kUnmappedEffect;
    // Only the sub-type is unknown here, so the preset still decides the family; the two rows
    // above have no usable preset and read as unmapped.
    QTest::newRow("unknown sub-type: family's first") << "ooo-entrance-fly-in" << "from-nowhere" << kEffectMoveInFirst;
    QTest::newRow("wipe from the right") << "ooo-entrance-wipe" << "from-right" << kEffectWipeFirst;
}

void TestLoEffectTable::unknownFormsReadAsUnmapped()
{
    QFETCH(QString, presetId);
    QFETCH(QString, subType);
    QFETCH(int, expected);
    QCOMPARE(EffectTable::shapeEffectNumber(presetId, subType), expected);
}

QVX_TEST_MAIN(TestLoEffectTable)
#include "tst_loeffecttable.moc"
