#pragma once

#include "automationobject.h"

#include <functional>

namespace automation {

// Where the capture gets its Application from. The program installs the real backend once at
// start-up; tests install a scripted one for their duration.
class ApplicationFactory
{
public:
    using Creator = std::function<ApplicationPtr()>;

    // Starts (or attaches to) the presentation program. Throws AutomationError::StartFailed
    // when no backend is installed, the backend returns nothing, or it fails to start; an
    // AutomationError of the backend's own passes through unchanged.
    static ApplicationPtr Create();

    // Replaces the backend; an empty creator removes it. Returns the one it replaced.
    static Creator Install(Creator creator);

    // Installs a backend for the lifetime of the guard and puts the previous one back.
    class Scoped
    {
    public:
        explicit Scoped(Creator creator);
        ~Scoped();
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;

    private:
        Creator m_previous;
    };
};

} // namespace automation
