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
    // Lets a backend begin starting its program before Create is called; never throws.
    using Preparer = std::function<void()>;
    struct Backend
    {
        Creator create;
        Preparer prepare;
    };

    // Starts (or attaches to) the presentation program. Throws AutomationError::StartFailed
    // when no backend is installed, the backend returns nothing, or it fails to start; an
    // AutomationError of the backend's own passes through unchanged.
    static ApplicationPtr Create();

    // Gives the installed backend the chance to start its program ahead, so that a Create
    // that follows a wait finds it (nearly) started. Does nothing without a preparer.
    static void Prepare();

    // Replaces the backend; an empty creator removes it. Returns the one it replaced.
    static Creator Install(Creator creator);
    static Backend InstallBackend(Backend backend);

    // Installs a backend for the lifetime of the guard and puts the previous one back.
    class Scoped
    {
    public:
        explicit Scoped(Creator creator);
        ~Scoped();
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;

    private:
        Backend m_previous;
    };
};

} // namespace automation
