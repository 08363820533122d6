#pragma once

#include <QString>

class QLineEdit;

// What the scenario properties and Save As dialogs do to their name and folder fields as the
// user types. The callers guard against the textChanged signal that setText raises again.
namespace ScenarioNameFields
{
// Keeps `edit` to a scenario name of at most `maxChars` characters: a longer text is put back
// to the last one accepted with a beep; otherwise the characters a name cannot hold are
// filtered out. Updates `lastAccepted` and, when accepted, `name`.
void FilterName(QLineEdit *edit, const QString &text, int maxChars, QString *lastAccepted, QString *name);

// Strips leading blanks from the folder field, keeping the caret where it was; the text kept.
QString TrimFolder(QLineEdit *edit, const QString &text);
} // namespace ScenarioNameFields
