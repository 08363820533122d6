#pragma once

#include <QString>

// How long a call into the presentation program may stay pending before the caller checks
// that the program is still alive, in milliseconds. Read once at start-up from the profile
// file "QVX2.INI" of the folder the program was started in (section SETTING, key TIME).
class MessagePendingDelay
{
public:
    static constexpr int kDefaultMs = 5000;
    static constexpr int kMinMs = 100;
    static constexpr int kMaxMs = 60000;

    // Reads the delay from an INI file; the default when the file, the section or the key
    // is missing or holds no number; a number outside kMinMs..kMaxMs is brought inside.
    static int readFromProfile(const QString &iniPath);

    static int value();
    static void set(int ms);
};
