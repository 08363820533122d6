#include "singleinstance.h"

#include "appservices.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {
const QByteArray kRaiseRequest = "RAISE\n";
const QByteArray kRaiseAnswer = "OK\n";
} // namespace

SingleInstance::SingleInstance(const QString &key, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_folder(folder)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("%1-%2.lock").arg(m_key).arg(::getuid()));
}

QString SingleInstance::serverPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("%1-%2.socket").arg(m_key).arg(::getuid()));
}

SingleInstance::Result SingleInstance::acquire(int timeoutMs)
{
    if (m_folder.isEmpty())
        m_folder = AppServices::GetTempFolder();
    if (m_folder.isEmpty())
        return Result::Failed;

    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a copy that crashed names a process that no longer runs; QLockFile
    // takes such a lock over, so only a living copy keeps us out.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QLockFile::LockError error = m_lock->error();
        m_lock.reset();
        if (error != QLockFile::LockFailedError)
            return Result::Failed;
        askFirstCopy(timeoutMs);
        return Result::AnotherRuns;
    }

    // The socket of a crashed copy is still on disk; only its lock owner may remove it.
    QLocalServer::removeServer(serverPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverPath())) {
        // Still the one copy; later copies just cannot bring this one forward.
        delete m_server;
        m_server = nullptr;
    } else {
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    return Result::First;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool SingleInstance::askFirstCopy(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    const bool answered = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith(kRaiseAnswer);
    socket.disconnectFromServer();
    return answered;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one known request is answered; anything else is dropped unread.
            if (socket->bytesAvailable() < kRaiseRequest.size())
                return;
            const QByteArray request = socket->read(kRaiseRequest.size());
            if (request == kRaiseRequest) {
                socket->write(kRaiseAnswer);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
