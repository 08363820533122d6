// How the backend starts and ends its private office: from a profile prepared once, started
// ahead of its application object, ended at once when the application quits, leaving
// nothing behind; and how its pipe is kept from other users.

#include "appservices.h"
#include "automation.h"
#include "libreofficebackend.h"
#include "testutils.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace automation;

namespace {

// Offices that are children of this process, with their command lines.
QMap<qint64, QStringList> childOffices()
{
    QMap<qint64, QStringList> result;
    const qint64 self = QCoreApplication::applicationPid();
    for (const testutils::ProcessEntry &entry : testutils::processTable())
        if (entry.name.startsWith(QLatin1String("soffice")) && entry.parent == self && entry.state != 'Z')
            result.insert(entry.pid, testutils::commandLineOf(entry.pid));
    return result;
}

QString argumentValue(const QStringList &arguments, const QString &prefix)
{
    for (const QString &argument : arguments)
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    return QString();
}

// The office's private folder, from its profile argument (".../office-XXXXXX/profile").
QString privateFolderOf(const QStringList &arguments)
{
    const QString profile = QUrl(argumentValue(arguments, QStringLiteral("-env:UserInstallation="))).toLocalFile();
    return QFileInfo(profile).path();
}

QString pipeNameOf(const QStringList &arguments)
{
    return argumentValue(arguments, QStringLiteral("--accept=pipe,name=")).section(QLatin1Char(';'), 0, 0);
}

QString sharedPipeOf(const QStringList &arguments)
{
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(pipeNameOf(arguments));
}

// Where the pipe lies when the office has a /tmp of its own.
QString ownPipeOf(const QStringList &arguments)
{
    return QDir(privateFolderOf(arguments))
        .filePath(QStringLiteral("tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(pipeNameOf(arguments)));
}

// The office's single-instance pipe: named from a digest of its profile's address.
QString instancePipeName(const QStringList &arguments)
{
    const QString profile = argumentValue(arguments, QStringLiteral("-env:UserInstallation="));
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char *>(profile.utf16()), profile.size() * 2), QCryptographicHash::Md5);
    QString hex;
    for (const char byte : digest)
        hex += QString::number(quint8(byte), 16);
    return QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_%2").arg(::getuid()).arg(hex);
}

// What an office (arguments) could leave outside the temporary folder: its private folder
// and its pipes in the shared temporary folders. The names that exist.
QStringList leftoversOf(const QStringList &arguments)
{
    QStringList found;
    if (QFileInfo::exists(privateFolderOf(arguments)))
        found << privateFolderOf(arguments);
    const QStringList names{QStringLiteral("OSL_PIPE_%1_%2").arg(::getuid()).arg(pipeNameOf(arguments)),
                            instancePipeName(arguments)};
    for (const QString &folder : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
        for (const QString &entry : QDir(folder).entryList(names, QDir::AllEntries | QDir::System | QDir::Hidden))
            found << QDir(folder).filePath(entry);
    return found;
}

// The entries of the temporary folder (TMPDIR): a folder of this test's own.
QStringList temporaryEntries()
{
    return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A Unix socket listening at a path, to stand for someone else's.
class PlantedSocket
{
public:
    explicit PlantedSocket(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, m_path.constData(), sizeof(address.sun_path));
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
                  && ::listen(m_fd, 16) == 0;
    }
    ~PlantedSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_bound)
            ::unlink(m_path.constData());
    }
    bool isBound() const { return m_bound; }
    QByteArray path() const { return m_path; }

    // The connections made to it so far: the pids of the processes that connected, and
    // the bytes they sent.
    QList<qint64> accept(QByteArray *received)
    {
        QList<qint64> peers;
        for (;;) {
            const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0)
                break;
            ucred peer{};
            socklen_t length = sizeof(peer);
            ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length);
            peers << peer.pid;
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(connection, buffer, sizeof(buffer))) > 0)
                received->append(buffer, int(n));
            ::close(connection);
        }
        return peers;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_bound = false;
};

// Whether a process of user `uid` can connect to the socket at `path`.
bool otherUserCanConnect(const QString &path, uid_t uid)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        ::_exit(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr uid_t kNobody = 65534;

// Whether this system lets a process have a mount namespace of its own (as root, or through
// a user namespace); where it does not, the office shares the system's /tmp.
bool systemAllowsPrivateTmp()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList preparedProfiles()
{
    return QDir(AppServices::GetTempFolder()).entryList({QStringLiteral("office-profile-*")}, QDir::Dirs);
}

} // namespace

class TestOfficeStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prestartedOfficeServesTheApplication();
    void quitEndsTheOfficeAndRemovesItsTraces();
    void prestartForOtherOptionsIsNotTaken();
    void callsLeaveNothingBehind_data();
    void callsLeaveNothingBehind();
    void pipeTakenByAnotherIsNeverUsed_data();
    void pipeTakenByAnotherIsNeverUsed();
    void anotherUserCannotReachTheOffice_data();
    void anotherUserCannotReachTheOffice();

private:
    testutils::RecordingMessageBoxes m_boxes;
    bool m_privateTmpWorks = false;
    // The temporary folder of this test (TMPDIR), so that what lands there is ours.
    QTemporaryDir m_temporaryFolder{QDir::tempPath() + QStringLiteral("/qvx-test-tmpdir-XXXXXX")};
};

void TestOfficeStart::initTestCase()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/soffice")))
        QSKIP("LibreOffice is not installed");
    QVERIFY(childOffices().isEmpty());
    QVERIFY(m_temporaryFolder.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temporaryFolder.path()));
    m_privateTmpWorks = systemAllowsPrivateTmp();
    if (!m_privateTmpWorks)
        qWarning("no mount namespaces here: the office shares the system's /tmp");
}

void TestOfficeStart::prestartedOfficeServesTheApplication()
{
    lo::prestartApplication();
    const QMap<qint64, QStringList> started = childOffices();
    QCOMPARE(started.size(), 1);

    // Made once, with the settings a capture relies on, and copied for the office.
    const QStringList profiles = preparedProfiles();
    QCOMPARE(profiles.size(), 1);
    const QString copy = QDir(privateFolderOf(started.first()))
                             .filePath(QStringLiteral("profile/user/registrymodifications.xcu"));
    QFile settings(copy);
    QVERIFY2(settings.open(QIODevice::ReadOnly), qPrintable(copy));
    const QByteArray text = settings.readAll();
    QVERIFY(text.contains("\"DisableOpenGL\""));
    QVERIFY(text.contains("\"ooSetupLastVersion\""));

    ApplicationPtr app = lo::createApplication();
    QVERIFY(app->Build().toInt() > 0);
    // The same office answers: it was neither started twice nor restarted itself, as an
    // office with a new profile does.
    QCOMPARE(childOffices().keys(), started.keys());

    app->Quit();
    QVERIFY(childOffices().isEmpty());
    QCOMPARE(preparedProfiles(), profiles);
}

void TestOfficeStart::quitEndsTheOfficeAndRemovesItsTraces()
{
    ApplicationPtr app = lo::createApplication();
    const QMap<qint64, QStringList> offices = childOffices();
    QCOMPARE(offices.size(), 1);
    const QString folder = privateFolderOf(offices.first());
    const QString pipe = QFileInfo::exists(ownPipeOf(offices.first())) ? ownPipeOf(offices.first())
                                                                         : sharedPipeOf(offices.first());
    QVERIFY(QFileInfo::exists(folder));
    QVERIFY2(QFileInfo::exists(pipe), qPrintable(pipe));

    // A changed working copy would make an office asked to end ask about saving it.
    const QString deck = QFINDTESTDATA("../capture/twoslides.fodp");
    QVERIFY(!deck.isEmpty());
    PresentationPtr presentation = app->Presentations()->Open(deck, kFalse, kTrue, kFalse);
    presentation->Slides()->Item(1)->Delete();
    presentation.reset();

    app->Quit();
    QVERIFY(childOffices().isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(pipe));
    QCOMPARE(leftoversOf(offices.first()), QStringList());
    QVERIFY(m_boxes.ids().isEmpty());
}

void TestOfficeStart::prestartForOtherOptionsIsNotTaken()
{
    lo::BackendOptions other;
    other.screen = QSize(800, 600);
    lo::prestartApplication(other);
    const QMap<qint64, QStringList> prestarted = childOffices();
    QCOMPARE(prestarted.size(), 1);

    ApplicationPtr app = lo::createApplication();
    const QMap<qint64, QStringList> running = childOffices();
    QCOMPARE(running.size(), 1);
    QVERIFY(running.firstKey() != prestarted.firstKey());
    QVERIFY(!QFileInfo::exists(privateFolderOf(prestarted.first())));
    app->Quit();
    QVERIFY(childOffices().isEmpty());
}

// Every call, failed ones too, removes what its office made: the office's temporary folders
// (nothing lands in TMPDIR) and pipes, whether it had a /tmp of its own or shared the
// system's.
void TestOfficeStart::callsLeaveNothingBehind_data()
{
    QTest::addColumn<bool>("privateTmp");
    QTest::addColumn<bool>("officeDies");
    QTest::newRow("own /tmp") << true << false;
    QTest::newRow("own /tmp, the office dies in a call") << true << true;
    QTest::newRow("shared /tmp") << false << false;
    QTest::newRow("shared /tmp, the office dies in a call") << false << true;
}

void TestOfficeStart::callsLeaveNothingBehind()
{
    QFETCH(bool, privateTmp);
    QFETCH(bool, officeDies);
    lo::BackendOptions options;
    options.privateTmp = privateTmp;
    const QStringList privateBefore = QDir(AppServices::GetTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList temporaryBefore = temporaryEntries();

    ApplicationPtr app = lo::createApplication(options);
    const QMap<qint64, QStringList> offices = childOffices();
    QCOMPARE(offices.size(), 1);
    const QString deck = QFINDTESTDATA("../capture/twoslides.fodp");
    QVERIFY(!deck.isEmpty());
    PresentationPtr presentation = app->Presentations()->Open(deck, kFalse, kTrue, kFalse);
    QCOMPARE(presentation->Slides()->Count(), 2);
    // While it runs, the office's files are where it was told to put them.
    QVERIFY(QFileInfo::exists(privateTmp && m_privateTmpWorks ? ownPipeOf(offices.first()) : sharedPipeOf(offices.first())));
    if (officeDies) {
        ::kill(pid_t(offices.firstKey()), SIGKILL);
        QVERIFY_THROWS_EXCEPTION(AutomationError, app->Presentations()->Open(deck, kFalse, kTrue, kFalse));
    }
    presentation.reset();
    app->Quit();
    app.reset();

    QVERIFY(childOffices().isEmpty());
    const QStringList left = leftoversOf(offices.first());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
    QCOMPARE(QDir(AppServices::GetTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), privateBefore);
    QCOMPARE(temporaryEntries(), temporaryBefore);
}

// Someone who reads the pipe's name in the process list and makes a socket of that name
// before the office does never gets the connection: where the office has a /tmp of its own
// that name leads nowhere; in the shared /tmp the start fails with a message. The planted
// socket is neither connected to by this process nor sent anything. The socket is planted
// once the name is drawn and before the office process starts, so the office never gets
// there first.
void TestOfficeStart::pipeTakenByAnotherIsNeverUsed_data()
{
    QTest::addColumn<bool>("privateTmp");
    QTest::addColumn<int>("owner");      // -1: this user
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("own /tmp, another user's socket") << true << int(kNobody) << 0777 << QString();
    QTest::newRow("own /tmp, a socket open to all") << true << -1 << 0777 << QString();
    QTest::newRow("shared /tmp, another user's socket") << false << int(kNobody) << 0777 << QStringLiteral("belongs to user");
    QTest::newRow("shared /tmp, a socket open to all") << false << -1 << 0777 << QStringLiteral("other users may open it");
    QTest::newRow("shared /tmp, a private socket of another process") << false << -1 << 0700 << QStringLiteral("not the office");
}

void TestOfficeStart::pipeTakenByAnotherIsNeverUsed()
{
    QFETCH(bool, privateTmp);
    QFETCH(int, owner);
    QFETCH(int, mode);
    QFETCH(QString, message);
    if (owner >= 0 && ::getuid() != 0)
        QSKIP("giving a socket to another user needs root");
    if (privateTmp && !m_privateTmpWorks)
        QSKIP("this system gives no process a /tmp of its own");
    lo::BackendOptions options;
    options.privateTmp = privateTmp;

    const QStringList temporaryBefore = temporaryEntries();
    // The name is read from the office's command line, as anyone can in the process list,
    // and taken before the office process exists.
    QStringList arguments;
    std::unique_ptr<PlantedSocket> plantedSocket;
    bool officeRanAlready = false;
    bool madeForeign = false;
    lo::setBeforeOfficeLaunchHook([&](const QStringList &officeArguments) {
        arguments = officeArguments;
        officeRanAlready = !childOffices().isEmpty();
        plantedSocket = std::make_unique<PlantedSocket>(sharedPipeOf(arguments));
        const QByteArray path = plantedSocket->path();
        madeForeign = plantedSocket->isBound() && ::chmod(path.constData(), mode_t(mode)) == 0
                      && (owner < 0 || ::chown(path.constData(), uid_t(owner), gid_t(owner)) == 0);
    });
    const auto noHook = qScopeGuard([] { lo::setBeforeOfficeLaunchHook({}); });

    QString error;
    ApplicationPtr app;
    try {
        app = lo::createApplication(options);
    } catch (const AutomationError &e) {
        QCOMPARE(e.code(), AutomationError::StartFailed);
        error = e.message();
    }
    QVERIFY2(plantedSocket, "the office was started without its pipe's name being shown first");
    QVERIFY(!officeRanAlready);
    QVERIFY2(plantedSocket->isBound(), plantedSocket->path().constData());
    QVERIFY(madeForeign);
    PlantedSocket &planted = *plantedSocket;
    if (message.isEmpty()) {
        QVERIFY2(app, qPrintable(error));
        QVERIFY(app->Build().toInt() > 0);
        QCOMPARE(childOffices().size(), 1);
        QCOMPARE(pipeNameOf(childOffices().first()), pipeNameOf(arguments));
        app->Quit();
    } else {
        QVERIFY(!app);
        QVERIFY2(error.contains(message) && error.contains(QString::fromLocal8Bit(planted.path())), qPrintable(error));
    }
    QByteArray received;
    const QList<qint64> peers = planted.accept(&received);
    QVERIFY2(!peers.contains(QCoreApplication::applicationPid()) || message == QLatin1String("not the office"),
             "the capture connected to a socket that is not its office's");
    QCOMPARE(received, QByteArray());
    if (privateTmp)
        QCOMPARE(peers, QList<qint64>());   // nobody went near the shared /tmp
    QVERIFY(childOffices().isEmpty());
    plantedSocket.reset();
    const QStringList left = leftoversOf(arguments);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
    QCOMPARE(temporaryEntries(), temporaryBefore);
}

// Whatever the user's umask, another user can connect neither to the office's pipe nor to
// its single-instance pipe.
void TestOfficeStart::anotherUserCannotReachTheOffice_data()
{
    QTest::addColumn<bool>("privateTmp");
    QTest::newRow("own /tmp") << true;
    QTest::newRow("shared /tmp") << false;
}

void TestOfficeStart::anotherUserCannotReachTheOffice()
{
    QFETCH(bool, privateTmp);
    if (::getuid() != 0)
        QSKIP("acting as another user needs root");
    privateTmp = privateTmp && m_privateTmpWorks;
    lo::BackendOptions options;
    options.privateTmp = privateTmp;
    const mode_t previous = ::umask(0);
    ApplicationPtr app;
    try {
        app = lo::createApplication(options);
    } catch (const AutomationError &e) {
        ::umask(previous);
        QFAIL(qPrintable(e.message()));
    }
    ::umask(previous);
    const QMap<qint64, QStringList> offices = childOffices();
    QCOMPARE(offices.size(), 1);
    const QString pipe = privateTmp ? ownPipeOf(offices.first()) : sharedPipeOf(offices.first());
    const QString instance = QDir(privateTmp ? QFileInfo(pipe).path() : QStringLiteral("/tmp"))
                                 .filePath(instancePipeName(offices.first()));
    for (const QString &socket : {pipe, instance}) {
        struct stat info;
        QVERIFY2(::lstat(QFile::encodeName(socket).constData(), &info) == 0, qPrintable(socket));
        QCOMPARE(info.st_mode & 077, 0u);
        QVERIFY2(!otherUserCanConnect(socket, kNobody), qPrintable(socket));
    }
    app->Quit();
}

QVX_TEST_MAIN(TestOfficeStart)
#include "tst_x11_officestart.moc"
