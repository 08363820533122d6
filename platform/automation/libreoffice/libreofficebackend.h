#pragma once

#include "automationobject.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace automation::lo {

// Settings of the LibreOffice backend.
struct BackendOptions
{
    // Object-model level the backend answers as: kVersionNewer or kVersionOlder.
    QString version = QStringLiteral("12.0");
    // How long a call into the office waits before it checks that the office still lives
    // (the message-pending delay, "TIME" in the program's INI file).
    int messagePendingDelayMs = 5000;
    // Longest a single call may block before the office counts as stalled.
    int callLimitMs = 120000;
    // Longest one show step may take, from the call that starts it to the settled screen.
    int stepLimitMs = 30000;
    // Screen of the private display the office draws on.
    QSize screen{1280, 1024};
    // Give the office a /tmp of its own where the system allows it (false: the shared one).
    bool privateTmp = true;
};

// Starts a private office and returns its application object. Throws
// AutomationError::StartFailed when the office cannot be started.
// Meant for one capture at a time: with many working copies edited in one office, a later
// show was seen never to start (Application::ProcessEvents then fails after the step limit),
// so each capture call creates its own application.
ApplicationPtr createApplication(const BackendOptions &options = {});

// Starts the private display and office for the next createApplication with the same
// options, without waiting for them: the office comes up while the caller does something
// else, and createApplication only connects. A failure here is left for createApplication
// to meet and report.
void prestartApplication(const BackendOptions &options = {});

// For tests: `hook` is called with the arguments of each office about to be started (its
// pipe's name among them), once that name is drawn and found free and before the office's
// process exists; it stands for the window in which anyone who reads the name in the process
// list could take it. An empty hook: none.
void setBeforeOfficeLaunchHook(std::function<void(const QStringList &arguments)> hook);

} // namespace automation::lo
