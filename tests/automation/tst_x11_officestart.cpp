// How the backend starts and ends its private office: from a profile prepared once, started
// ahead of its application object, ended at once when the application quits.

#include "appservices.h"
#include "automation.h"
#include "libreofficebackend.h"
#include "testutils.h"

#include <QtTest>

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

QString pipeSocketOf(const QStringList &arguments)
{
    const QString accept = argumentValue(arguments, QStringLiteral("--accept=pipe,name="));
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(accept.section(QLatin1Char(';'), 0, 0));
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

private:
    testutils::RecordingMessageBoxes m_boxes;
};

void TestOfficeStart::initTestCase()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/soffice")))
        QSKIP("LibreOffice is not installed");
    QVERIFY(childOffices().isEmpty());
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
    const QString pipe = pipeSocketOf(offices.first());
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

QVX_TEST_MAIN(TestOfficeStart)
#include "tst_x11_officestart.moc"
