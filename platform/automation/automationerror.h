#pragma once

#include <QString>

#include <stdexcept>

namespace automation {

// Every failing call on the presentation program's objects throws an AutomationError. Callers
// that must survive a failure catch it where the capture asks for a guarded call; everywhere
// else it travels up to the capture entry point, which turns it into a result code.
class AutomationError : public std::runtime_error
{
public:
    enum Code {
        Failed = 1,         // the program refused or failed the call
        StartFailed,        // no application object could be created
        MemberNotFound,     // the member does not exist in this object model level
        BadIndex,           // a collection index or identifier that names nothing
        OpenFailed,         // a presentation could not be opened
        EventsUnavailable,  // the application events cannot be connected
        ApplicationLost     // the program died or stopped answering (see ApplicationLostError)
    };

    AutomationError(Code code, const QString &message);

    Code code() const { return m_code; }
    QString message() const { return m_message; }

private:
    Code m_code;
    QString m_message;
};

// The presentation program is gone (its process died) or stalled (stopped answering or a
// running show stopped moving). After this every further call on any of its objects fails
// the same way: the caller ends its work instead of waiting.
class ApplicationLostError : public AutomationError
{
public:
    explicit ApplicationLostError(const QString &message);
};

} // namespace automation
