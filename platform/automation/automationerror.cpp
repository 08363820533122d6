/*
 * Builds the errors, keeping the message twice: as a std::string for what() and as a QString for
 * message().
 */
#include "automationerror.h"

namespace automation {

AutomationError::AutomationError(Code code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(message)
{
}

ApplicationLostError::ApplicationLostError(const QString &message)
    : AutomationError(ApplicationLost, message)
{
}

} // namespace automation
