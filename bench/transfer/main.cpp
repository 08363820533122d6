// Times the copy engine on a scenario of 200 cells (198 pictures with thumbnails and two
// 100 MB movies) against "cp -r" of the same scenario folder, with and without a final
// sync, since the engine flushes every file before it reports success.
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
#include <unistd.h>

namespace {

class NoWaitClock : public Clock
{
public:
    qint64 nowMs() const override { return 0; }
    void wait(int) override {}
};

class SilentBoxes : public MessageBoxService
{
public:
    QMessageBox::StandardButton show(const Request &request) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    }
};

bool writeRandom(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (qint64 done = 0; done < size;) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const qint64 chunk = qMin<qint64>(block.size(), size - done);
        if (file.write(block.constData(), chunk) != chunk)
            return false;
        done += chunk;
    }
    return true;
}

double runCommand(const QString &program, const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(program, args) != 0)
        return -1;
    return timer.elapsed() / 1000.0;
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
    NoWaitClock clock;
    Clock::setInstance(&clock);
    SilentBoxes boxes;
    MessageBoxService::setInstance(&boxes);

    const QString scenarioFolder = QDir(work.path()).filePath(QStringLiteral("BENCH"));
    const QString data = QDir(scenarioFolder).filePath(QStringLiteral("BENCH"));
    QDir().mkpath(data);
    QByteArray sit("[Project]\nBENCH\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=MAIN\nBG_MUSIC=OFF\n[/Project]\n[Data]\n");
    ReferencedFiles refs;
    refs.folders << data;
    refs.files << QDir(scenarioFolder).filePath(QStringLiteral("BENCH.SIT"));
    qint64 bytes = 0;
    for (int cell = 0; cell < 200; ++cell) {
        const QString stem = QStringLiteral("DCSD%1").arg(cell, 4, 10, QLatin1Char('0'));
        if (cell == 60 || cell == 140) {
            const qint64 size = 100ll << 20;
            if (!writeRandom(QDir(data).filePath(stem + QLatin1String(".MPG")), size))
                return 1;
            bytes += size;
            sit += stem.toLatin1() + ".MPG,1\n";
            refs.files << QDir(data).filePath(stem + QLatin1String(".MPG"));
            continue;
        }
        const qint64 picture = 350 * 1024, thumbnail = 12 * 1024;
        if (!writeRandom(QDir(data).filePath(stem + QLatin1String(".JPG")), picture)
            || !writeRandom(QDir(data).filePath(stem + QLatin1String(".JPS")), thumbnail))
            return 1;
        bytes += picture + thumbnail;
        sit += stem.toLatin1() + ".JPG," + stem.toLatin1() + ".JPS,1,AUTO,0030,NONE     \n";
        refs.files << QDir(data).filePath(stem + QLatin1String(".JPG"))
                   << QDir(data).filePath(stem + QLatin1String(".JPS"));
    }
    sit += "[/Data]\n";
    QFile sitFile(QDir(scenarioFolder).filePath(QStringLiteral("BENCH.SIT")));
    if (!sitFile.open(QIODevice::WriteOnly) || sitFile.write(sit) != sit.size())
        return 1;
    sitFile.close();
    ::sync();

    const QString engineDest = QDir(work.path()).filePath(QStringLiteral("dest-engine"));
    QDir().mkpath(engineDest);
    QElapsedTimer timer;
    timer.start();
    TransferEngine engine(data, engineDest, refs);
    if (!engine.prepare())
        return 1;
    TransferEngine::Step step;
    do {
        step = engine.copyNext();
    } while (step == TransferEngine::Step::More);
    const double engineSeconds = timer.elapsed() / 1000.0;
    if (step != TransferEngine::Step::Finished)
        return 1;

    const double cpSeconds = runCommand(QStringLiteral("cp"), {QStringLiteral("-r"), scenarioFolder,
                                                                QDir(work.path()).filePath(QStringLiteral("dest-cp"))});
    timer.restart();
    ::sync();
    const double syncSeconds = timer.elapsed() / 1000.0;

    const double mib = bytes / double(1 << 20);
    std::printf("scenario: 200 cells, %d files, %.1f MiB, in %s\n", engine.fileCount(), mib, qPrintable(work.path()));
    std::printf("copy engine (each file flushed):  %7.3f s  %7.1f MiB/s\n", engineSeconds, mib / engineSeconds);
    std::printf("cp -r:                            %7.3f s  %7.1f MiB/s\n", cpSeconds, mib / cpSeconds);
    std::printf("cp -r then sync:                  %7.3f s  %7.1f MiB/s\n", cpSeconds + syncSeconds,
                mib / (cpSeconds + syncSeconds));
    std::printf("the progress window adds one 100 ms tick per file: at least %.1f s\n", engine.fileCount() * 0.1);
    return 0;
}
