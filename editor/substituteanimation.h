#pragma once

#include <QList>
#include <QtGlobal>

// The transition that the capture libraries put in place of an effect the projector cannot
// play, chosen by the user from the main window's menu and shared with the libraries through
// the settings value "CapSettings/SubstituteAnimation". The value is an entry-effect number:
// high byte the effect family, low byte the variant.
class SubstituteAnimation
{
public:
    struct Choice
    {
        int command;
        quint32 entryEffect;
    };

    static constexpr quint32 kDefault = 257; // cut

    // The 52 choices in menu order.
    static const QList<Choice> &choices();
    // The entry effect of a menu command; false when `command` is none of the choices.
    static bool effectOf(int command, quint32 *entryEffect);

    // The stored choice. A missing or unreadable value is replaced by the default, which is
    // written back. A stored number that is no choice is kept as it is.
    static quint32 Read();
    // Stores the choice for the next conversion; failures are silent.
    static void Write(quint32 entryEffect);
};
