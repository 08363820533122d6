#include "testutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace testutils {

Sandbox::Sandbox()
{
    m_dir.setAutoRemove(true);
}

QString Sandbox::filePath(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QString Sandbox::write(const QString &relative, const QByteArray &bytes) const
{
    const QString full = filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return full;
}

QByteArray Sandbox::read(const QString &relative) const
{
    QFile f(filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Sandbox::mkdir(const QString &relative) const
{
    const QString full = filePath(relative);
    QDir().mkpath(full);
    return full;
}

RecordingMessageBoxes::RecordingMessageBoxes()
    : m_previous(MessageBoxService::instance())
{
    MessageBoxService::setInstance(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes()
{
    // The service found at construction may be the built-in one, which is installed by
    // installing none: put back exactly what was there.
    MessageBoxService::setInstance(nullptr);
    if (MessageBoxService::instance() != m_previous)
        MessageBoxService::setInstance(m_previous);
}

QMessageBox::StandardButton RecordingMessageBoxes::show(const Request &request)
{
    shown.append(request);
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QList<int> RecordingMessageBoxes::ids() const
{
    QList<int> result;
    for (const Request &r : shown)
        result.append(r.stringId);
    return result;
}

FakeClock::FakeClock()
    : m_previous(Clock::instance())
{
    Clock::setInstance(this);
}

FakeClock::~FakeClock()
{
    Clock::setInstance(nullptr);
    if (Clock::instance() != m_previous)
        Clock::setInstance(m_previous);
}

void FakeClock::wait(int ms)
{
    if (ms > 0) {
        m_now += ms;
        m_waited += ms;
    }
    QCoreApplication::processEvents();
}

QString corpusPath(const QString &relative)
{
    const QString full = QDir(QStringLiteral(QVX_CORPUS_DIR)).filePath(relative);
    return QFileInfo::exists(full) ? full : QString();
}

QString fixturePath(const QString &relative)
{
    return QDir(QStringLiteral(QVX_FIXTURES_DIR)).filePath(relative);
}

void prepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test program gets its own runtime folder (the private temp folder lives there), so
    // programs that ctest runs side by side never share or clear each other's files.
    static QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/qvx-test-runtime-XXXXXX"));
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Settings in test mode live under the home folder: a private one keeps programs apart.
    QDir(runtime.path()).mkdir(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(runtime.path() + QStringLiteral("/home")));
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace testutils
