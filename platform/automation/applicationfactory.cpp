#include "applicationfactory.h"

#include "automationerror.h"

#include <QCoreApplication>

namespace automation {

namespace {
ApplicationFactory::Creator &installed()
{
    static ApplicationFactory::Creator creator;
    return creator;
}
} // namespace

ApplicationPtr ApplicationFactory::Create()
{
    const Creator creator = installed();
    if (!creator)
        throw AutomationError(AutomationError::StartFailed,
                              QCoreApplication::translate("automation", "No presentation program is available."));
    ApplicationPtr application;
    try {
        application = creator();
    } catch (const AutomationError &) {
        throw;
    } catch (const std::exception &e) {
        throw AutomationError(AutomationError::StartFailed, QString::fromLocal8Bit(e.what()));
    }
    if (!application)
        throw AutomationError(AutomationError::StartFailed,
                              QCoreApplication::translate("automation", "The presentation program could not be started."));
    return application;
}

ApplicationFactory::Creator ApplicationFactory::Install(Creator creator)
{
    Creator previous = std::move(installed());
    installed() = std::move(creator);
    return previous;
}

ApplicationFactory::Scoped::Scoped(Creator creator)
    : m_previous(Install(std::move(creator)))
{
}

ApplicationFactory::Scoped::~Scoped()
{
    Install(std::move(m_previous));
}

} // namespace automation
