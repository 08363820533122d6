#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QProcess;

namespace automation::lo {

// An X server of our own (Xvfb) for the office's windows, so that the show never appears on
// the user's screen and nothing on the user's screen covers it. The server picks a free
// display number itself and admits only clients that know a random cookie held in a
// private file.
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // Starts the server with a screen of `screen` pixels inside `privateFolder` (where the
    // cookie file goes); false with errorText() set on failure. Waits at most `timeoutMs`.
    bool start(const QString &privateFolder, QSize screen, int timeoutMs);
    void stop();

    bool isRunning() const;
    QString displayName() const { return m_displayName; }     // ":N"
    QString authorityFile() const { return m_authFile; }
    QSize screenSize() const { return m_screen; }
    QString errorText() const { return m_error; }

    // Top-level windows currently mapped on the screen.
    QList<unsigned long> viewableTopLevels();
    // True when the window asks to be treated as a dialog (transient for another window).
    bool isTransient(unsigned long window);
    QRect geometry(unsigned long window);
    void moveResize(unsigned long window, const QRect &rect);
    void raise(unsigned long window);
    // Copies `size` pixels of the window from its top-left corner; null on failure. Through
    // shared memory where the server offers it.
    QImage grab(unsigned long window, QSize size);

    // Asks the server to report every change of what the screen shows; false when it cannot
    // (then only grabs tell).
    bool watchScreenChanges();
    // The clock's time of the last change of the screen reported so far (see
    // watchScreenChanges); -1 when changes are not watched.
    qint64 lastScreenChangeMs();
    // How many changes were reported so far (0 when changes are not watched).
    quint64 screenChangeCount();

private:
    bool openConnection();
    void readScreenChanges();
    bool attachSharedMemory(qsizetype bytes);
    void detachSharedMemory();

    std::unique_ptr<QProcess> m_server;
    void *m_connection = nullptr;   // Display*
    QString m_displayName;
    QString m_authFile;
    QByteArray m_cookie;
    QSize m_screen;
    QString m_error;
    // Screen changes: the damage object on the root window and the server's event number.
    unsigned long m_damage = 0;
    int m_damageEventBase = 0;
    qint64 m_lastChangeMs = -1;
    quint64 m_changeCount = 0;
    // Grabs through shared memory: the segment (private to this process and the server,
    // removed as soon as both are attached) and its size; m_shmUnusable after a failure.
    void *m_shm = nullptr;   // XShmSegmentInfo*
    qsizetype m_shmBytes = 0;
    bool m_shmUnusable = false;
};

} // namespace automation::lo
