#pragma once

#include "privatedisplay.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QProcess;

namespace automation::lo {

using ::rtl::OUString;

// The office we drive: a private soffice on a private display, with its own profile in a
// private temporary folder, reached over a pipe that no other user can reach.
//
// Everything the office writes outside its documents (its temporary files, its pipes) goes
// into the private folder, and where the system allows it the office sees that folder as
// its /tmp (a mount namespace of its own), so that even the names of its pipes stay out of
// the shared /tmp. Where it does not, the office's files are made private by its umask, and
// the pipe is only used when it is a socket of ours, private, served by our office itself.
// Stopping the office removes the folder and with it whatever the office left.
//
// The profile starts as a copy of one prepared once per user and office build (see
// preparedProfile): a new profile would make the office restart itself, run its rendering
// self-tests and ask first-start questions, which costs seconds on every call.
//
// Every call into the office runs under a watch (CallWatch): every `checkIntervalMs` the
// watchdog thread looks whether the office still lives, and once a call has run longer than
// its limit the office counts as stalled and is killed, which makes the blocked call return
// with an error. So a dead or stalled office ends the call with a failure, never a hang.
class OfficeProcess
{
public:
    struct Options
    {
        QSize screen{1280, 1024};
        int checkIntervalMs = 5000;    // how long a call waits before the office is checked
        int startTimeoutMs = 60000;
        int callLimitMs = 120000;      // longest a single call may block
        // Give the office a /tmp of its own where the system allows it; false keeps it in the
        // shared one (as on a system without mount namespaces).
        bool privateTmp = true;
    };

    explicit OfficeProcess(const Options &options);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess &) = delete;
    OfficeProcess &operator=(const OfficeProcess &) = delete;

    // Starts the display and the office and connects; false with errorText() on failure
    // (everything started is stopped again). The same as startProcesses() then connectToOffice().
    bool start();
    // The first half of start(): the display and the office process are started and left
    // to come up on their own, so that the caller may do other things meanwhile.
    bool startProcesses();
    // The second half: waits until the office answers and connects to it.
    bool connectToOffice();

    // Ends the office at once, reaps it and removes the private folder with whatever the
    // office left there (and its pipes, should it share the system's /tmp). Nothing the office
    // holds is needed by then: its documents are private working copies dropped unsaved and
    // its profile a throwaway copy, and asking it to close each document and end took most
    // of a second. Idempotent.
    void stop();

    bool isLost() const { return m_lost.load(); }
    void markLost(const QString &why);
    QString lostReason() const;
    bool isAlive() const;
    QString errorText() const { return m_error; }

    css::uno::Reference<css::uno::XComponentContext> context() const { return m_remoteContext; }
    css::uno::Reference<css::frame::XDesktop2> desktop() const { return m_desktop; }
    PrivateDisplay &display() { return m_display; }
    QString privateFolder() const { return m_folder ? m_folder->path() : QString(); }
    const Options &options() const { return m_options; }
    QString productVersion() const { return m_productVersion; }

    // Arms the watchdog for one call; nests.
    class CallWatch
    {
    public:
        CallWatch(OfficeProcess &office, int limitMs = 0);
        ~CallWatch();

    private:
        OfficeProcess &m_office;
        qint64 m_previousDeadline;
    };

private:
    // The folder of the prepared profile inside `privateFolder`, made on first use by a
    // headless run of the office; empty when it cannot be made (a new office then makes a
    // profile of its own).
    static QString preparedProfile(const QString &privateFolder, int timeoutMs);
    bool launch();
    bool connect();
    void noteSharedSockets();
    void removeOfficeSockets();
    void watchdogLoop();
    void killOffice();
    void readProductVersion();

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_folder;
    PrivateDisplay m_display;
    std::unique_ptr<QProcess> m_office;
    std::atomic<qint64> m_pid{0};
    QString m_pipeName;
    QString m_officeTmp;         // the office's temporary folder inside the private folder
    bool m_hasPrivateTmp = false;
    QString m_socketPath;        // where the office's pipe appears for us
    QStringList m_sharedSockets; // the office's pipes in the shared /tmp, removed at the end
    QStringList m_arguments;
    QProcessEnvironment m_environment;
    QString m_error;
    QString m_productVersion;
    css::uno::Reference<css::uno::XComponentContext> m_remoteContext;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;

    std::atomic<bool> m_lost{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_lostReason;
    qint64 m_deadline = 0;   // steady ms of the armed call's limit; 0 when no call runs
    bool m_stopWatchdog = false;
    std::thread m_watchdog;
};

} // namespace automation::lo
