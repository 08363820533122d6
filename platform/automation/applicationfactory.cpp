/*
 * Holds the one process-wide backend from which Create obtains the application and which Prepare
 * may start ahead of time. Installing swaps the whole backend and hands back the former one, which
 * Scoped uses to restore it. Nothing here locks the shared backend.
 */
#include "applicationfactory.h"

#include "automationerror.h"

#include <QCoreApplication>

namespace automation {

namespace {
ApplicationFactory::Backend &installed()
{
    static ApplicationFactory::Backend backend;
    return backend;
}
} // namespace

ApplicationPtr ApplicationFactory::Create()
{
    // Copied, so the function stays alive even if the backend is replaced while it runs.
    const Creator creator = installed().create;
    if (!creator)
        throw AutomationError(AutomationError::StartFailed,
                              QCoreApplication::translate("automation", "No presentation program is available."));
    ApplicationPtr application;
    try {
        application = creator();
    } catch (const AutomationError &) {
        // The backend's own error keeps its code; other standard exceptions become StartFailed
        // with their text.
        throw;
    } catch (const std::exception &e) {
        throw AutomationError(AutomationError::StartFailed, QString::fromLocal8Bit(e.what()));
    }
    if (!application)
        throw AutomationError(AutomationError::StartFailed,
                              QCoreApplication::translate("automation", "The presentation program could not be started."));
    return application;
}

void ApplicationFactory::Prepare()
{
    const Preparer prepare = installed().prepare;
    if (!prepare)
        return;
    try {
        prepare();
    } catch (const std::exception &) {
        // Create starts the program again and reports what fails.
    }
}

ApplicationFactory::Creator ApplicationFactory::Install(Creator creator)
{
    // The new backend has no preparer, so Prepare does nothing until another one is installed.
    return InstallBackend({std::move(creator), {}}).create;
}

ApplicationFactory::Backend ApplicationFactory::InstallBackend(Backend backend)
{
    Backend previous = std::move(installed());
    installed() = std::move(backend);
    return previous;
}

ApplicationFactory::Scoped::Scoped(Creator creator)
    : m_previous(InstallBackend({std::move(creator), {}}))
{
}

ApplicationFactory::Scoped::~Scoped()
{
    // Nested guards must end in reverse order, or an outer backend is put back too early.
    InstallBackend(std::move(m_previous));
}

} // namespace automation
