#pragma once

// Shared set-up of the editor's window tests: a private home (so that the documents folder,
// the working root and the settings are the test's own), the settings location of the
// program, and small scenario folders on disk.

#include "qvx2app.h"
#include "testutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace editortest {

// Points HOME and the XDG folders into `home`, names the settings like the program does and
// empties them.
inline void useHome(const QString &home)
{
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    // The settings location is worked out once per process; each test names its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + QStringLiteral("/.config"));
    QCoreApplication::setOrganizationName(QStringLiteral("Talur"));
    QCoreApplication::setApplicationName(QStringLiteral("QVX ShowWeaver2"));
    QSettings().clear();
}

// A scenario NAME in `parent`: its file holding `rows`, JPEGGRADE.DAT and the data folder;
// `dataName` spells the data folder on disk (a FAT copy may have it in lower case).
inline QString writeScenario(const QString &parent, const QString &name, const QStringList &rows = {},
                             int aspect = 0, const QString &bgColor = QStringLiteral("000000"),
                             const QString &dataName = QString())
{
    const QString folder = QDir(parent).filePath(name);
    QDir().mkpath(QDir(folder).filePath(dataName.isEmpty() ? name : dataName));
    QStringList lines{QStringLiteral("[Project]"), name,
                      aspect == 1 ? QStringLiteral("VERSION=03.00") : QStringLiteral("VERSION=02.00"),
                      QStringLiteral("BG_COLOR=") + bgColor, QStringLiteral("PLAY_MODE=MAIN"),
                      QStringLiteral("BG_MUSIC=OFF"), QStringLiteral("[/Project]"), QStringLiteral("[Data]")};
    lines << rows << QStringLiteral("[/Data]");
    const QString sit = QDir(folder).filePath(name + QStringLiteral(".SIT"));
    QFile file(sit);
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(u'\n').toLatin1() + '\n');
    QFile grade(QDir(folder).filePath(QStringLiteral("JPEGGRADE.DAT")));
    if (grade.open(QIODevice::WriteOnly))
        grade.write("20\r\n");
    return sit;
}

// Start-up options that keep the instance lock and the profile file inside `sandbox`.
inline CQVX2App::Options sandboxOptions(const testutils::Sandbox &sandbox)
{
    CQVX2App::Options options;
    options.instanceFolder = sandbox.mkdir(QStringLiteral("run"));
    options.profilePath = sandbox.filePath(QStringLiteral("QVX2.INI"));
    return options;
}

} // namespace editortest
