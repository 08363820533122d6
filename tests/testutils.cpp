/*
 * Keeps test programs off the user's settings, clock and screen, and reads /proc for tests that
 * look for processes they started. RecordingMessageBoxes and FakeClock replace a process-wide
 * service while they live and put the earlier one back, so nested ones must end in reverse order.
 * processTable takes a snapshot that descendsFromThisProcess searches without reading /proc again.
 * prepareTestEnvironment has to run before the QApplication is made, because Qt picks its platform
 * then.
 */
#include "testutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTest>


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
    // A missing file and an empty one both give an empty array, so a test that cares has to ask
    // for existence separately.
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

QMessageBox::StandardButton UnexpectedMessageBoxes::show(const Request &request)
{
    const QByteArray what = "a message box no test expected: " + request.text.toUtf8();
    // qFail needs a running test function to mark; at other times the text goes to the log.
    if (QTest::currentTestFunction())
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    else
        qCritical("%s", what.constData());
    if (request.buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    return request.defaultButton != QMessageBox::NoButton ? request.defaultButton : QMessageBox::Ok;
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
    // Events run even for a wait of zero, as they would in a real pause. Qt timers follow real
    // time, not this clock.
    QCoreApplication::processEvents();
}

QString corpusPath(const QString &relative)
{
    const QString full = QDir(QStringLiteral(QVX_CORPUS_DIR)).filePath(relative);
    return QFileInfo::exists(full) ? full : QString();
}

QString fixturePath(const QString &relative)
{
    // Unlike corpusPath, the path is returned without checking that the file exists.
    return QDir(QStringLiteral(QVX_FIXTURES_DIR)).filePath(relative);
}

QList<ProcessEntry> processTable()
{
    QList<ProcessEntry> table;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;   // ended meanwhile
        // "pid (name) state parent ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        // The last parenthesis ends the name: in "12 (a) b) S 1" the first one would cut "a) b"
        // down to "a".
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skipping two characters passes the parenthesis and the blank, so field 0 is the state
        // and field 1 the parent: "S" and "1" in "12 (a) b) S 1".
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields.at(0).isEmpty())
            continue;
        table.append({pid, fields.at(1).toLongLong(),
                      QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)), fields.at(0).at(0)});
    }
    return table;
}

bool descendsFromThisProcess(qint64 pid, const QList<ProcessEntry> &table)
{
    QHash<qint64, qint64> parentOf;
    for (const ProcessEntry &entry : table)
        parentOf.insert(entry.pid, entry.parent);
    const qint64 self = QCoreApplication::applicationPid();
    qint64 up = parentOf.value(pid, 0);
    // The search begins at the parent, so a process is not its own descendant. It stops at 0,
    // which stands for a process not in the table, and at 1, the root. The depth limit ends it
    // even if entries read at different moments form a loop.
    for (int depth = 0; depth < 16 && up > 1; ++depth) {
        if (up == self)
            return true;
        up = parentOf.value(up, 0);
    }
    return false;
}

QStringList commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    // The kernel puts a zero byte after each argument, the last included, so the list usually ends
    // with an empty string.
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    return arguments;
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
    // The folder object is static because it deletes the folder when destroyed: a plain local
    // would leave this variable pointing at nothing.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Settings in test mode live under the home folder: a private one keeps programs apart.
    QDir(runtime.path()).mkdir(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(runtime.path() + QStringLiteral("/home")));
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace testutils
