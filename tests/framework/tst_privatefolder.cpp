// The private temporary folder when another user got to the usual names first.
#include "appservices.h"
#include "testutils.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void namesTakenByAnotherUser();
};

// Without XDG_RUNTIME_DIR the runtime folder and ours fall back to fixed names in the shared
// temporary folder, which any user can make first. Start-up ended silently then; now a fresh
// folder of our own serves.
void TestPrivateFolder::namesTakenByAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("handing folders to another user needs root");
    testutils::Sandbox box;
    const QString shared = box.mkdir(QStringLiteral("tmp"));
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const passwd *me = ::getpwuid(::getuid());
    QVERIFY(me);
    const uid_t stranger = 4242;
    QStringList taken;
    for (const QString &name : {QStringLiteral("runtime-%1").arg(QString::fromLocal8Bit(me->pw_name)),
                                QStringLiteral("qvx2-%1").arg(::getuid())}) {
        const QString path = box.mkdir(QStringLiteral("tmp/") + name);
        QCOMPARE(::chown(QFile::encodeName(path).constData(), stranger, stranger), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        taken << path;
    }
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(shared));

    const QString folder = AppServices::GetTempFolder();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(AppServices::GetTempFolder(), folder); // the same one for the whole run
    const QString clean = QDir::cleanPath(folder);
    QVERIFY(!taken.contains(clean));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(clean).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    QCOMPARE(int(st.st_mode & 0777), 0700);
    for (const QString &path : taken) {
        QVERIFY(QDir(path).isEmpty()); // nothing of ours in the stranger's folders
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_uid, stranger);
    }
}

QVX_TEST_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
