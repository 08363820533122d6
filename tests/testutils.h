#pragma once

// Shared fixtures of the test programs: a sandbox folder, a recording message-box service,
// a fake clock, the corpus location and the test main that isolates settings and runtime
// folders from the user's own.

#include "clock.h"
#include "messageboxservice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testutils {

// A private folder removed at the end of the test.
class Sandbox
{
public:
    Sandbox();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const;
    // Writes `bytes` at `relative`, making the folders on the way; returns the full path.
    QString write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    QString mkdir(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

// Records every message box instead of showing it and answers from a queue
// (or with `defaultAnswer` when the queue is empty). Installs itself while alive.
class RecordingMessageBoxes : public MessageBoxService
{
public:
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;
    QMessageBox::StandardButton show(const Request &request) override;

    QList<Request> shown;
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton defaultAnswer = QMessageBox::Ok;

    QList<int> ids() const;
    void clear() { shown.clear(); }

private:
    MessageBoxService *m_previous;
};

// The service of a test program without a display to click on: a box that no test set
// out to record fails the running test at once and is answered with Cancel where offered
// (else its default button), instead of waiting for a click until the test times out.
class UnexpectedMessageBoxes : public MessageBoxService
{
public:
    QMessageBox::StandardButton show(const Request &request) override;
};

// Time that moves only when waited on or advanced. Installs itself while alive.
class FakeClock : public Clock
{
public:
    FakeClock();
    ~FakeClock() override;
    qint64 nowMs() const override { return m_now; }
    void wait(int ms) override;
    void advance(qint64 ms) { m_now += ms; }
    qint64 totalWaited() const { return m_waited; }

private:
    qint64 m_now = 1000;
    qint64 m_waited = 0;
    Clock *m_previous;
};

// Absolute path of a file of the shared corpus, or an empty string when the corpus is absent.
QString corpusPath(const QString &relative);
QString fixturePath(const QString &relative);

// One process of the system's process table, as the office tests need it to find the
// offices and X servers they started.
struct ProcessEntry
{
    qint64 pid = 0;
    qint64 parent = 0;
    QString name;    // the command name, at most 15 characters
    char state = 0;  // 'R', 'S', 'T', 'Z'...
};
QList<ProcessEntry> processTable();
// Whether `pid` is a child, grandchild... of this test process in `table`.
bool descendsFromThisProcess(qint64 pid, const QList<ProcessEntry> &table);
// The command line of a running process, one argument a string.
QStringList commandLineOf(qint64 pid);

// Process set-up shared by every test main: a private XDG runtime folder, settings in test
// mode, offscreen platform unless one was chosen.
void prepareTestEnvironment();

} // namespace testutils

#define QVX_CORPUS_OR_SKIP(var, relative)                                                      \
    const QString var = testutils::corpusPath(relative);                                       \
    if (var.isEmpty())                                                                         \
        QSKIP("the shared corpus is not beside this checkout");

#define QVX_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char **argv)                                                            \
    {                                                                                          \
        testutils::prepareTestEnvironment();                                                   \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        testutils::UnexpectedMessageBoxes unexpectedBoxes;                                     \
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))                     \
            MessageBoxService::setInstance(&unexpectedBoxes);                                  \
        TestClass tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
