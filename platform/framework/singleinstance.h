#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// Keeps the program to one running copy per user. The first copy holds a lock file and
// listens on a local socket, both named from `key` and the user id inside the user's private
// runtime folder; a later copy finds the lock taken, asks the first copy to come forward
// and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Result { First, AnotherRuns, Failed };

    // `folder` empty: the user's private temporary folder.
    explicit SingleInstance(const QString &key, const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. First: this copy runs and listens for later ones. AnotherRuns: the
    // first copy was asked to come forward (when it answers within `timeoutMs`). Failed: no
    // private folder or no lock could be had.
    Result acquire(int timeoutMs = 2000);
    // Gives the lock and the socket up (also done on destruction).
    void release();

    QString lockPath() const;
    QString serverPath() const;

signals:
    // A later copy asked this one to come forward.
    void activationRequested();

private:
    bool askFirstCopy(int timeoutMs) const;
    void onNewConnection();

    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
