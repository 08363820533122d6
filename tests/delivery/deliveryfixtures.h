#pragma once

// Small scenarios on disk and scratch volumes for the delivery tests.

#include "transfersource.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sched.h>
#include <sys/mount.h>

namespace deliveryfixtures {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A scenario folder <parent>/<name> with its scenario file and data folder:
// a picture, a movie, an animation cell with two pictures, and music.
struct Scenario
{
    QString scenarioFolder;
    QString dataFolder;
    QString name;

    QString data(const QString &relative) const { return QDir(dataFolder).filePath(relative); }
    QString sit() const { return dataFolder + QLatin1String(".SIT"); }

    static Scenario make(const QString &parent, const QString &name = QStringLiteral("SHOW"),
                         bool withMusic = true)
    {
        Scenario s;
        s.name = name;
        s.scenarioFolder = QDir(parent).filePath(name);
        s.dataFolder = QDir(s.scenarioFolder).filePath(name);
        QByteArray sit = "[Project]\n" + name.toLatin1() + "\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=MAIN\n";
        sit += withMusic ? "BG_MUSIC=DCSD0003.WAV\n" : "BG_MUSIC=OFF\n";
        sit += "[/Project]\n[Data]\n"
               "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     \n"
               "DCSD0001.MPG,1\n"
               "*ANIMATION=SUBD0002.RVX,1\n"
               "[/Data]\n";
        writeFile(s.sit(), sit);
        writeFile(QDir(s.scenarioFolder).filePath(QStringLiteral("JPEGGRADE.DAT")), "4\r\n");
        writeFile(s.data(QStringLiteral("DCSD0000.JPG")), "picture");
        writeFile(s.data(QStringLiteral("DCSD0000.JPS")), "thumbnail");
        writeFile(s.data(QStringLiteral("DCSD0001.MPG")), "movie");
        writeFile(s.data(QStringLiteral("DCSD0001.JPS")), "movie thumbnail");
        if (withMusic)
            writeFile(s.data(QStringLiteral("DCSD0003.WAV")), "music");
        writeFile(s.data(QStringLiteral("SUBD0002.RVX")),
                  "[Project]\nSUBD0002\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=ANIMATION\n"
                  "BG_MUSIC=OFF\n[/Project]\n[Data]\n"
                  "SLIDE001.JPG,MANU,0000,NONE     ,0000,0000,1024,0768\n"
                  "SHAPE001.JPG,AUTO,0001,FADE     ,0010,0020,0100,0050\n"
                  "[/Data]\n");
        writeFile(s.data(QStringLiteral("SUBD0002.JPS")), "animation thumbnail");
        writeFile(s.data(QStringLiteral("SUBD0002/SLIDE001.JPG")), "slide");
        writeFile(s.data(QStringLiteral("SUBD0002/SHAPE001.JPG")), "shape");
        return s;
    }

    // What the cell list collects for this scenario.
    ReferencedFiles references(bool withMusic = true) const
    {
        ReferencedFiles refs;
        refs.folders << dataFolder << data(QStringLiteral("SUBD0002"));
        refs.files << QDir(scenarioFolder).filePath(QStringLiteral("JPEGGRADE.DAT")) << sit();
        if (withMusic)
            refs.files << data(QStringLiteral("DCSD0003.WAV"));
        refs.files << data(QStringLiteral("DCSD0000.JPG")) << data(QStringLiteral("DCSD0000.JPS"))
                   << data(QStringLiteral("DCSD0001.MPG")) << data(QStringLiteral("DCSD0001.MPS"))
                   << data(QStringLiteral("SUBD0002.RVX")) << data(QStringLiteral("SUBD0002/SLIDE001.JPG"))
                   << data(QStringLiteral("SUBD0002.JPS")) << data(QStringLiteral("SUBD0002/SHAPE001.JPG"));
        return refs;
    }
};

// Every file below `root`, relative, sorted.
inline QStringList tree(const QString &root)
{
    QStringList files;
    QDir dir(root);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            for (const QString &inner : tree(entry.filePath()))
                files << entry.fileName() + QLatin1Char('/') + inner;
        } else {
            files << entry.fileName();
        }
    }
    files.sort();
    return files;
}

// Moves the test into a mount namespace of its own (once), so that the scratch volumes
// below are never seen by, nor propagated to, the rest of the machine. False when that is
// not permitted: then nothing is mounted.
inline bool privateMounts()
{
    static const bool ok = ::unshare(CLONE_NEWNS) == 0
                           && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// A volume mounted for one test and unmounted at its end. A read-only bind mount is made
// in two steps, as the kernel wants it.
class ScratchMount
{
public:
    ScratchMount(const QString &where, const QByteArray &type, const QByteArray &options,
                 const QByteArray &source = "tmpfs", unsigned long flags = 0)
        : m_where(where)
    {
        QDir().mkpath(where);
        if (!privateMounts())
            return;
        const QByteArray target = QFile::encodeName(where);
        m_mounted = ::mount(source.constData(), target.constData(), type.constData(), flags,
                            options.isEmpty() ? nullptr : options.constData())
                    == 0;
        if (m_mounted && (flags & MS_BIND) && (flags & MS_RDONLY)
            && ::mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            unmount();
    }
    ~ScratchMount() { unmount(); }
    void unmount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_where).constData(), MNT_DETACH);
        m_mounted = false;
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_where;
    bool m_mounted = false;
};

// A drive operation that hangs, as on a drive that stopped answering, until released.
struct Stall
{
    QSemaphore entered, released, returned;
    void hang()
    {
        entered.release();
        released.acquire();
        returned.release();
    }
    // Lets the hung call return and waits until it has.
    bool release()
    {
        released.release();
        return returned.tryAcquire(1, 60000);
    }
};

// Clicks the Cancel button of `dialog` as soon as `stall` has hung, while `dialog` runs.
inline void cancelWhenStalled(QDialog *dialog, Stall *stall)
{
    auto *poll = new QTimer(dialog);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, stall, poll] {
        if (!stall->entered.tryAcquire())
            return;
        poll->stop();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    poll->start();
}

} // namespace deliveryfixtures

#define DELIVERY_MOUNT_OR_SKIP(mount)                                                          \
    if (!(mount).mounted())                                                                   \
        QSKIP("mounting a scratch volume is not permitted here");
