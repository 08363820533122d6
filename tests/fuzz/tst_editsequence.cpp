// Random sequences of edits over two small scenarios, from fixed seeds: after every step
// what the user saved is still on disk as saved, and Undo gives back the state before the
// edit. The runner (editsequence_run) runs the same sequences for as long as it is told.

#include "editsequence.h"

#include <QTest>

// Qt Test runs a slot once for each row that the slot of the same name ending in `_data` adds.
// Generated and hand-listed sequences both go through editsequence::run, which stops at no
// assertion of its own but hands back an Outcome for the test to judge.
class TestEditSequence : public QObject
{
    Q_OBJECT
private slots:
    void sequenceKeepsWhatWasSaved_data();
    void sequenceKeepsWhatWasSaved();
    void foundSequences_data();
    void foundSequences();
    void formatAndParseAgree();
};

void TestEditSequence::sequenceKeepsWhatWasSaved_data()
{
    QTest::addColumn<quint64>("seed");
    // The `ull` literals and the quint64 loop variable match both the column type and `%llu`. A
    // plain int streamed into this column would abort the test with a type mismatch.
    for (const quint64 seed : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull})
        QTest::addRow("seed %llu", seed) << seed;
}

void TestEditSequence::sequenceKeepsWhatWasSaved()
{
    QFETCH(quint64, seed);
    const editsequence::Sequence sequence = editsequence::generate(seed, 30);
    const editsequence::Outcome outcome = editsequence::run(sequence);
    // The message ends with the sequence in the text form that parse reads, so a failing seed can
    // be copied into foundSequences_data as a new row. The last three texts go through one arg
    // call, which fills %3 to %5 in a single pass, so a "%4" inside the message or log is left
    // alone.
    QVERIFY2(outcome.passed, qPrintable(QStringLiteral("%1 after step %2: %3\n%4\nsequence: %5")
                                            .arg(outcome.check)
                                            .arg(outcome.failedStep)
                                            .arg(outcome.message, outcome.log.join(u'\n'),
                                                 editsequence::format(sequence))));
}

// The shortest sequences the runner found, each for a fault that is mended.
void TestEditSequence::foundSequences_data()
{
    // A row holds steps parted by blanks, each a name and three numbers joined by colons. The
    // first number is 0 or 1 throughout; foundSequences checks that every row still parses.
    QTest::addColumn<QString>("sequence");
    QTest::newRow("animation cell edited, then renamed: the former scenario is as saved")
        << "cells:1:503:335 rename:1:286:803";
    QTest::newRow("shape edited, then Save As: the former scenario is as saved") << "shape:1:757:47 save-as:1:664:39";
    QTest::newRow("picture imported, then Save As: the new file leaves the former scenario")
        << "import-picture:1:333:321 save-as:1:832:902";
    QTest::newRow("presentation imported, then Save As") << "import-presentation:1:821:350 save-as:1:536:382";
    QTest::newRow("shape edited, renamed, rename undone, closed with No")
        << "shape:0:10:4 rename:0:2:0 undo:0:0:0 close-no:0:0:0";
    QTest::newRow("picture imported, renamed, rename undone, saved")
        << "import-picture:0:1:0 rename:0:3:0 undo:0:0:0 save:0:0:0 close-yes:0:0:0";
    QTest::newRow("a presentation's backups do not stay behind a rename")
        << "import-presentation:0:547:414 rename:0:243:746 close-no:1:999:502 rename:1:74:240 rename:1:650:95";
    QTest::newRow("Undo of Cut brings back the cut cells, whatever was copied since")
        << "cut:1:23:198 copy:0:265:661 undo:1:50:733";
    QTest::newRow("Undo of Clear after Save As") << "clear:0:163:715 save-as:0:32:171 undo:0:699:102";
    QTest::newRow("Undo of Cut after Save As") << "cut:0:689:206 save-as:0:730:964 undo:0:938:257";
    QTest::newRow("an animation cell's edit is a change that No puts back") << "cell:1:923:321 close-no:1:807:653";
    QTest::newRow("Undo after a save is a change that Yes saves") << "cells:0:332:521 save:0:0:0 undo:0:0:0 close-yes:0:0:0";
    QTest::newRow("a presentation import keeps the saved animation backups")
        << "shape:0:611:186 import-presentation:0:47:722 close-no:0:164:621";
    QTest::newRow("Undo in the shape strip after a save is a change")
        << "shape:1:468:37 save:1:275:40 shape-undo:1:232:623 close-yes:1:602:894";
    // The two literals join into one string. The blank that closes the first keeps
    // `scenario:1:255:654` and `close-no:1:806:269` apart as two steps.
    QTest::newRow("Undo of a rename back to a scenario another window closed with No")
        << "rename:1:646:255 close-yes:1:825:471 rename:0:449:884 paste:1:381:489 scenario:1:255:654 "
           "close-no:1:806:269 undo:0:248:60 shapes:0:985:332 save-as:0:821:318";
    QTest::newRow("a new background colour of an empty scenario is a change that Yes saves")
        << "cut:1:808:364 cut:1:993:593 save-as:1:959:724 scenario:1:592:10 close-yes:1:126:105";
    QTest::newRow("Undo of a rename does not go back to a scenario open in another window")
        << "rename:0:965:657 close-no:1:284:875 import-movie:1:96:647 undo:0:28:723";
}

void TestEditSequence::foundSequences()
{
    QFETCH(QString, sequence);
    editsequence::Sequence steps;
    // A mistyped row fails here, before run could work on a sequence that is not the one written
    // in the table.
    QVERIFY(editsequence::parse(sequence, &steps));
    const editsequence::Outcome outcome = editsequence::run(steps);
    QVERIFY2(outcome.passed, qPrintable(QStringLiteral("%1 after step %2: %3\n%4")
                                            .arg(outcome.check)
                                            .arg(outcome.failedStep)
                                            .arg(outcome.message, outcome.log.join(u'\n'))));
}

void TestEditSequence::formatAndParseAgree()
{
    const editsequence::Sequence sequence = editsequence::generate(7, 40);
    editsequence::Sequence parsed;
    // The parsed steps are formatted again and compared as text, so Sequence needs no comparison
    // operator.
    QVERIFY(editsequence::parse(editsequence::format(sequence), &parsed));
    QCOMPARE(editsequence::format(parsed), editsequence::format(sequence));
    QString error;
    // `paste` is a known step, as foundSequences_data uses it with 1, so it is the 2 that must be
    // refused. In the next line the numbers are fine and the unknown name must be refused.
    QVERIFY(!editsequence::parse(QStringLiteral("paste:2:1:1"), &parsed, &error));
    QVERIFY(!editsequence::parse(QStringLiteral("launch:0:1:1"), &parsed, &error));
}

QTEST_MAIN(TestEditSequence)
#include "tst_editsequence.moc"
