/*
 * Corrects the text of a name or folder field in place and puts the caret back, since setText
 * moves it to the end.
 */
#include "scenarionamefields.h"

#include "appservices.h"

#include <QApplication>
#include <QLineEdit>

namespace ScenarioNameFields
{

void FilterName(QLineEdit *edit, const QString &text, int maxChars, QString *lastAccepted, QString *name)
{
    const int caret = edit->cursorPosition();
    if (AppServices::CountNameChars(text) > maxChars) {
        edit->setText(*lastAccepted);
        // One character typed at position 4 left the caret at 5, so it returns to 4.
        edit->setCursorPosition(qMax(0, caret - 1));
        QApplication::beep();
        return;
    }
    *lastAccepted = text;
    const QString filtered = AppServices::MakeScenarioName(text);
    if (filtered != text) {
        edit->setText(filtered);
        edit->setCursorPosition(qMin(caret, int(filtered.size())));
    }
    *name = filtered;
}

QString TrimFolder(QLineEdit *edit, const QString &text)
{
    QString trimmed = text;
    while (trimmed.startsWith(u' '))
        trimmed.remove(0, 1);
    if (trimmed != text) {
        // With two blanks stripped, a caret at 3 moves to 1; one inside the blanks stops at 0.
        const int caret = edit->cursorPosition() - int(text.size() - trimmed.size());
        edit->setText(trimmed);
        edit->setCursorPosition(qMax(0, caret));
    }
    return trimmed;
}

} // namespace ScenarioNameFields
