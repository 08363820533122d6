// Times the copy loop of a transfer on a scenario of 200 cells (198 pictures with thumbnails
// and two 100 MB movies) against "cp -r" of the same scenario folder followed by "sync", since
// a transfer flushes what it wrote before it reports success. Runs on a tmpfs and on an ext4
// image through a loop device, each mounted in a private mount namespace (needs root);
// without that, in the work folder only.
//
// Usage: bench_transfer [work folder]   (default: the system's temporary folder)

#include "clock.h"
#include "messageboxservice.h"
#include "transferengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Installed as the Clock's instance in main, so a pause asked of the Clock returns at once and the
// timed loop holds copying alone. Its time stands still at 0, so code that polls nowMs() until a
// deadline would not end under it.
class NoWaitClock : public Clock
{
public:
    qint64 nowMs() const override { return 0; }
    void wait(int) override {}
};

// Answers each request with Ok, whatever buttons it offers, so a run does not stop for a user. The
// text goes to stderr, apart from the figures on stdout.
class SilentBoxes : public MessageBoxService
{
public:
    QMessageBox::StandardButton show(const Request &request) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    }
};

// Writes `size` bytes of pseudo-random data in blocks of up to 1 MiB. The seed is fixed, so runs
// are comparable and each file starts with the same bytes: a 12 KiB thumbnail equals the first 12
// KiB of a picture.
bool writeRandom(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (qint64 done = 0; done < size;) {
        // The generator fills 32-bit values, so the 1 MiB block takes 262144 of them. This
        // overwrites the whole block, which is why it may start uninitialized.
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        // The last chunk is cut to what remains: a 350 KiB picture is one short chunk, a 100 MiB
        // movie is 100 full blocks.
        const qint64 chunk = qMin<qint64>(block.size(), size - done);
        if (file.write(block.constData(), chunk) != chunk)
            return false;
        done += chunk;
    }
    return true;
}


struct Figures
{
    // Seconds; -1 stands for a step that has not been timed.
    double engine = -1, cp = -1, sync = -1;
    int files = 0;
};

// Builds the scenario in `work`, then times the engine's copy loop and "cp -r" plus "sync".
bool runOn(const QString &workFolder, qint64 *bytes, Figures *figures)
{
    const QString scenarioFolder = QDir(workFolder).filePath(QStringLiteral("BENCH"));
    const QString data = QDir(scenarioFolder).filePath(QStringLiteral("BENCH"));
    QDir().mkpath(data);
    QByteArray sit("[Project]\nBENCH\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=MAIN\nBG_MUSIC=OFF\n[/Project]\n[Data]\n");
    // The list handed to the engine must name each file made below. It ends with 399 files: the
    // .SIT, 2 movies, and a picture and a thumbnail for each of the other 198 cells.
    ReferencedFiles refs;
    refs.folders << data;
    refs.files << QDir(scenarioFolder).filePath(QStringLiteral("BENCH.SIT"));
    *bytes = 0;
    for (int cell = 0; cell < 200; ++cell) {
        // Padded to four digits: cell 7 becomes DCSD0007.
        const QString stem = QStringLiteral("DCSD%1").arg(cell, 4, 10, QLatin1Char('0'));
        if (cell == 60 || cell == 140) {
            const qint64 size = 100ll << 20;
            if (!writeRandom(QDir(data).filePath(stem + QLatin1String(".MPG")), size))
                return false;
            *bytes += size;
            sit += stem.toLatin1() + ".MPG,1\n";
            refs.files << QDir(data).filePath(stem + QLatin1String(".MPG"));
            continue;
        }
        // Each picture cell adds 362 KiB, so 198 of them and the two movies make about 270.0 MiB.
        // The small .SIT text is not counted in `bytes`.
        const qint64 picture = 350 * 1024, thumbnail = 12 * 1024;
        if (!writeRandom(QDir(data).filePath(stem + QLatin1String(".JPG")), picture)
            || !writeRandom(QDir(data).filePath(stem + QLatin1String(".JPS")), thumbnail))
            return false;
        *bytes += picture + thumbnail;
        sit += stem.toLatin1() + ".JPG," + stem.toLatin1() + ".JPS,1,AUTO,0030,NONE     \n";
        refs.files << QDir(data).filePath(stem + QLatin1String(".JPG"))
                   << QDir(data).filePath(stem + QLatin1String(".JPS"));
    }
    sit += "[/Data]\n";
    QFile sitFile(QDir(scenarioFolder).filePath(QStringLiteral("BENCH.SIT")));
    if (!sitFile.open(QIODevice::WriteOnly) || sitFile.write(sit) != sit.size())
        return false;
    // Closing hands the buffered text to the kernel, and the sync after it writes out the new
    // scenario. Without both, the timed copies would also pay for writing their own source.
    sitFile.close();
    ::sync();

    const QString engineDest = QDir(workFolder).filePath(QStringLiteral("dest-engine"));
    QDir().mkpath(engineDest);
    QElapsedTimer timer;
    // Started before the engine is built, so its construction and prepare() count in the figure.
    timer.start();
    TransferEngine engine(data, engineDest, refs);
    if (!engine.prepare())
        return false;
    TransferEngine::Step step;
    // Each call does one step of the copy and More asks for another; a result other than Finished
    // after the loop fails the run.
    do {
        step = engine.copyNext();
    } while (step == TransferEngine::Step::More);
    figures->engine = timer.elapsed() / 1000.0;
    figures->files = engine.fileCount();
    if (step != TransferEngine::Step::Finished)
        return false;

    timer.restart();
    // dest-cp does not exist yet, so cp creates it as the copy of the scenario folder itself. A
    // non-zero result covers a cp that could not be started as well as one that failed.
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), scenarioFolder,
                                                  QDir(workFolder).filePath(QStringLiteral("dest-cp"))})
        != 0)
        return false;
    figures->cp = timer.elapsed() / 1000.0;
    // Timed apart from cp, which may return while its data is still in memory. sync covers all
    // mounted file systems, so data written by other programs can add to this figure.
    timer.restart();
    ::sync();
    figures->sync = timer.elapsed() / 1000.0;
    return true;
}

void print(const char *where, qint64 bytes, const Figures &f)
{
    const double mib = bytes / double(1 << 20);
    // The engine flushes before it reports success, so its fair counterpart is cp and sync
    // together. A ratio above 1 means the engine was slower.
    const double reference = f.cp + f.sync;
    std::printf("%s: %d files, %.1f MiB\n", where, f.files, mib);
    std::printf("  copy loop (flushed before success): %7.3f s  %7.1f MiB/s\n", f.engine, mib / f.engine);
    std::printf("  cp -r then sync:                    %7.3f s  %7.1f MiB/s\n", reference, mib / reference);
    std::printf("  ratio: %.2fx\n", f.engine / reference);
}

// Mounts a scratch ext4 image on `where` through a loop device. Needs root and mkfs.ext4.
bool mountExt4(const QString &image, const QString &where)
{
    QFile file(image);
    // resize() only sets the length, so the image takes up disk space as blocks are written. Its
    // 1200 MiB must hold the scenario and two copies, about 810 MiB, plus the file system's own
    // data.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(1200) << 20))
        return false;
    file.close();
    QDir().mkpath(where);
    // -F lets mkfs.ext4 work on a plain file instead of a block device. The mount is tried only if
    // the file system was made.
    return QProcess::execute(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}) == 0
           && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, where}) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(QDir(base).filePath(QStringLiteral("bench_transfer-XXXXXX")));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a work folder in %s\n", qPrintable(base));
        return 1;
    }
    // The clock and the boxes must be installed before runOn() builds an engine. Only their
    // addresses are passed on, so they are locals of main and outlive each run.
    NoWaitClock clock;
    Clock::setInstance(&clock);
    SilentBoxes boxes;
    MessageBoxService::setInstance(&boxes);

    // A private mount namespace keeps the scratch volumes away from the rest of the machine.
    const bool canMount = ::unshare(CLONE_NEWNS) == 0
                          && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    qint64 bytes = 0;
    Figures figures;
    // Both steps must succeed: a new namespace can still pass mounts on to the one it came from
    // until its whole tree is made private.
    if (canMount) {
        const QString tmpfs = QDir(work.path()).filePath(QStringLiteral("tmpfs"));
        QDir().mkpath(tmpfs);
        // Sized like the ext4 image, as it too has to hold the scenario and both copies.
        if (::mount("tmpfs", QFile::encodeName(tmpfs).constData(), "tmpfs", 0, "size=1200m") == 0) {
            if (runOn(tmpfs, &bytes, &figures))
                print("tmpfs", bytes, figures);
            ::umount2(QFile::encodeName(tmpfs).constData(), MNT_DETACH);
        }
        const QString ext4 = QDir(work.path()).filePath(QStringLiteral("ext4"));
        // The image lies in the work folder, so the ext4 figures also depend on the disk beneath
        // it.
        if (mountExt4(QDir(work.path()).filePath(QStringLiteral("ext4.img")), ext4)) {
            if (runOn(ext4, &bytes, &figures))
                print("ext4 on a loop device", bytes, figures);
            // Unmounted before `work` goes out of scope and removes the folder with all it
            // contains.
            QProcess::execute(QStringLiteral("umount"), {ext4});
        } else {
            std::printf("ext4 on a loop device: not available (mkfs.ext4, loop devices)\n");
        }
    } else {
        std::printf("no private mount namespace (not root?): timing in %s only\n", qPrintable(work.path()));
        if (runOn(work.path(), &bytes, &figures))
            print(qPrintable(work.path()), bytes, figures);
    }
    // Uses the file count of the last run whose copy loop ended, or 0 if none got that far; 399
    // files would give 39.9 s.
    std::printf("the progress window adds one 100 ms tick per file: at least %.1f s\n", figures.files * 0.1);
    return 0;
}
