// Runs random edit sequences (see editsequence.h) for as long as it is told, each in a
// process of its own so that a crash is a finding too, and shrinks every new kind of
// failure to the shortest failing sequence it finds.
//
//   editsequence_run --minutes 30 [--length 40] [--seed N]
//   editsequence_run --replay "paste:0:12:4 undo:0:1:1 ..."     (in this process, with its log)

#include "editsequence.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

// Parent and child both write through this one buffered stream, so code that goes on to slow work
// flushes it first.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The verdict of one sequence run in a child process: "" when it passed, else the check
// that failed ("crash" or "hang" when the process did not report).
struct Verdict
{
    QString check;
    // Stays empty on a pass; otherwise holds the child's output, from the RESULT line on when it
    // reported a failed check.
    QString report;
};

// Starts this same program with --child and reads the verdict from the text it prints, which
// child() writes. The exit code is not looked at, so a sequence that does not parse comes back as
// the check "unparsable".
Verdict runChild(const QString &sequence)
{
    QProcess child;
    // Merging stderr into stdout puts the last messages of a dying child into the report.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), sequence});
    Verdict verdict;
    // The limit is 180000 ms, three minutes for one sequence. After kill() the second wait lets
    // the process end before its remaining output is read.
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        verdict.check = QStringLiteral("hang");
        verdict.report = QString::fromLocal8Bit(child.readAll());
        return verdict;
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Searched for rather than expected at the start, since other messages may be printed before
    // the result.
    const qsizetype at = output.indexOf(QLatin1String("RESULT "));
    if (child.exitStatus() != QProcess::NormalExit || at < 0) {
        verdict.check = QStringLiteral("crash");
        verdict.report = output.right(4000);
        return verdict;
    }
    // Skips the 7 characters of "RESULT " and keeps the rest of that line, so "RESULT PASS" gives
    // "PASS"; trimmed() also drops a carriage return before the line end.
    const QString result = output.mid(at + 7).section(u'\n', 0, 0).trimmed();
    if (result != QLatin1String("PASS")) {
        verdict.check = result;
        verdict.report = output.mid(at);
    }
    return verdict;
}

// Removes steps, in runs then one by one, while the sequence still fails the same check.
editsequence::Sequence shrink(editsequence::Sequence sequence, const QString &check, int *runs)
{
    // Halves the run length each round: 40 steps try runs of 20, 10, 5, 2 and 1. Integer division
    // then gives 0, which ends the loop.
    for (int chunk = qMax(1, int(sequence.size()) / 2); chunk >= 1; chunk /= 2) {
        bool removed = true;
        while (removed) {
            removed = false;
            // Only whole runs are tried: with 5 steps and a chunk of 2 the starts are 0 and 2, and
            // the last step gets its turn when chunk is 1.
            for (int start = 0; start + chunk <= sequence.size(); start += chunk) {
                editsequence::Sequence candidate = sequence;
                candidate.remove(start, chunk);
                ++*runs;
                // The check must stay the same, or the result could drift to a different failure
                // than the one being shrunk. Only its name is compared, not the message.
                if (runChild(editsequence::format(candidate)).check == check) {
                    sequence = candidate;
                    removed = true;
                    // The sequence has just become shorter, so the scan begins again from its
                    // first step with the same chunk.
                    break;
                }
            }
        }
    }
    return sequence;
}

// The child's side of what runChild() reads: the first line carries PASS or the name of the check,
// the lines after it the report. A failed check still returns 0, because the verdict travels in
// the text.
int child(const QString &text)
{
    editsequence::Sequence sequence;
    QString error;
    if (!editsequence::parse(text, &sequence, &error)) {
        out() << "RESULT unparsable\n" << error << '\n';
        return 2;
    }
    const editsequence::Outcome outcome = editsequence::run(sequence);
    if (outcome.passed) {
        out() << "RESULT PASS\n";
    } else {
        out() << "RESULT " << outcome.check << '\n'
              << "after step " << outcome.failedStep << ": " << outcome.message << '\n'
              << outcome.log.join(u'\n') << '\n';
    }
    out().flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform when constructed. A value
    // already set is kept, so a replay can use another platform; runChild() forces offscreen for
    // its children.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Random edit sequences over small scenarios."));
    parser.addHelpOption();
    QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("How long to run."), QStringLiteral("n"),
                               QStringLiteral("1"));
    QCommandLineOption length(QStringLiteral("length"), QStringLiteral("Steps per sequence."), QStringLiteral("n"),
                              QStringLiteral("40"));
    QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("First seed (random unless given)."),
                            QStringLiteral("n"));
    QCommandLineOption replay(QStringLiteral("replay"), QStringLiteral("Run one printed sequence, with its log."),
                              QStringLiteral("sequence"));
    // A flag without a value: the sequence follows as a positional argument, in the order
    // runChild() passes them.
    QCommandLineOption childRun(QStringLiteral("child"), QStringLiteral("Internal: run one sequence and report."));
    parser.addOptions({minutes, length, seed, replay, childRun});
    parser.process(app);

    if (parser.isSet(childRun))
        return child(parser.positionalArguments().value(0));
    if (parser.isSet(replay)) {
        editsequence::Sequence sequence;
        QString error;
        if (!editsequence::parse(parser.value(replay), &sequence, &error)) {
            out() << error << '\n';
            return 2;
        }
        const editsequence::Outcome outcome = editsequence::run(sequence);
        out() << outcome.log.join(u'\n') << '\n';
        if (outcome.passed) {
            out() << "passed\n";
            return 0;
        }
        out() << "FAILED " << outcome.check << " after step " << outcome.failedStep << ": " << outcome.message << '\n';
        return 1;
    }

    // A seed drawn here is below one billion and is printed below, so the run can be repeated with
    // --seed.
    quint64 next = parser.isSet(seed) ? parser.value(seed).toULongLong()
                                      : QRandomGenerator::system()->generate64() % 1000000000ull;
    // Text that is not a number converts to 0, which becomes one step.
    const int steps = qMax(1, parser.value(length).toInt());
    // Fractions work: 0.5 minutes gives 30000 ms. The clock is read only between sequences, so a
    // sequence or a shrink under way is finished first.
    const qint64 budget = qint64(parser.value(minutes).toDouble() * 60000);
    out() << "first seed " << next << ", " << steps << " steps a sequence, " << parser.value(minutes)
          << " minutes\n";
    out().flush();
    QElapsedTimer clock;
    clock.start();
    int ran = 0;
    int failed = 0;
    int shrinkRuns = 0;
    QHash<QString, int> found; // failures by check
    while (clock.elapsed() < budget) {
        const quint64 current = next++;
        const editsequence::Sequence sequence = editsequence::generate(current, steps);
        const Verdict verdict = runChild(editsequence::format(sequence));
        ++ran;
        if (!verdict.check.isEmpty()) {
            ++failed;
            // A check not met before is inserted with 0, and seen gets the count before this
            // failure. The first two failures of each check are thus shrunk, which takes many
            // child runs, and later ones only counted.
            const int seen = found[verdict.check]++;
            out() << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << " seed " << current << " FAILED "
                  << verdict.check << '\n';
            if (seen < 2) {
                const editsequence::Sequence shortest = shrink(sequence, verdict.check, &shrinkRuns);
                // shrink() returns only the steps, so one more run fetches the report that belongs
                // to them.
                const Verdict shortVerdict = runChild(editsequence::format(shortest));
                out() << "  shortest (" << shortest.size() << " steps): --replay \"" << editsequence::format(shortest)
                      << "\"\n"
                      << shortVerdict.report << '\n';
            }
            out().flush();
        }
        if (ran % 25 == 0) {
            out() << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << " " << ran << " sequences, " << failed
                  << " failed\n";
            out().flush();
        }
    }
    // next is already one past the last seed used: 3 runs from seed 100 leave it at 103 and print
    // 100..102.
    out() << "ran " << ran << " sequences of " << steps << " steps (seeds " << next - ran << ".." << next - 1 << "), "
          << failed << " failed, " << shrinkRuns << " runs while shrinking\n";
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        out() << "  " << it.key() << ": " << it.value() << '\n';
    return failed == 0 ? 0 : 1;
}
