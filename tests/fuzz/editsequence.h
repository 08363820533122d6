#pragma once

// Random sequences of the editor's edits over two small scenarios, run without windows
// through the operations of the cell list and recorded message boxes, with the checks that
// keep what the user saved: after every step each scenario file on disk names only files
// that exist and holds what a save wrote, a scenario no window has open is as it was saved
// (its unnamed files may have gone), nothing outside the scenarios' folders changed, and an
// Undo gives the scenario file the state before the edit gave.
//
// A sequence is written as steps separated by spaces, each "op:window:a:b", where window
// is 0 or 1 and a, b pick rows, names and values; it replays the same on any machine.

#include <QList>
#include <QString>
#include <QStringList>

namespace editsequence {

struct Step
{
    QString op;
    int window = 0;
    int a = 0;
    int b = 0;
};

using Sequence = QList<Step>;

// Every operation a step may name.
QStringList operations();
// A random sequence of `length` steps from `seed`.
Sequence generate(quint64 seed, int length);
QString format(const Sequence &sequence);
// False (with the reason) for text that is not a sequence.
bool parse(const QString &text, Sequence *sequence, QString *error = nullptr);

struct Outcome
{
    bool passed = true;
    int failedStep = -1;   // index of the step after which a check failed
    QString check;         // the check that failed: names the kind of fault
    QString message;       // what it found
    QStringList log;       // one line per step run, with the message boxes it showed
};

// Runs the sequence in a fresh sandbox and checks after every step; stops at the first
// failed check. Needs a QApplication.
Outcome run(const Sequence &sequence);

} // namespace editsequence
