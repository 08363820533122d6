// Prints how long the program takes from exec to the first paint of its main window, and,
// opening a scenario of 999 picture cells from the command line, to the first paint of its
// cell list, each against a bare Qt program that does the least the same picture needs
// (bench_startup_floor). Program and floor run alternately, so that the load of a shared
// machine falls on both alike; the ratio is the median of the pairs' ratios. The time is taken
// by a paint probe loaded into both (libqvxpaintprobe.so), which changes nothing in them.
// Also prints the peak memory of the open against a list holding every thumbnail once, and
// what the dynamic linker spends (LD_DEBUG=statistics).
//
//   bench_startup [--pairs N] [--photo picture.jpg] [--shots FOLDER] [--work FOLDER]
//                 [--program PATH]
//
// --program times another build of the program (an earlier one, for figures before a change).
//
// --work keeps the scenario, the home folder and the probe's files there (for a profiler).
//
// Runs itself under xvfb-run when no display is set.

#include "../common/bigscenario.h"

#include <QGuiApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

struct Run
{
    double ms = -1;
    double appMs = -1; // until the application object is made (loading and linking included)
    qint64 peakKb = 0;
};

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Bench
{
public:
    QString program = QStringLiteral(QVX_PROGRAM);
    QString floorProgram = QStringLiteral(QVX_FLOOR);
    QString probe = QStringLiteral(QVX_PROBE);
    QString work;
    QString shots;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QDir(work).filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(work).filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LD_PRELOAD"), probe);
        return env;
    }

    // One start, until the probe reports the first paint (and, with `idle`, the peak memory
    // once the program has nothing left to do).
    Run run(const QString &exe, const QStringList &args, const char *probeClass, bool idle = false,
            const QString &shot = QString(), const QStringList &shotSettings = {}) const
    {
        const QString out = QDir(work).filePath(QStringLiteral("probe.txt"));
        QFile::remove(out);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QVX_PROBE_OUT"), out);
        env.insert(QStringLiteral("QVX_PROBE_CLASS"), QString::fromLatin1(probeClass));
        if (idle)
            env.insert(QStringLiteral("QVX_PROBE_IDLE"), QStringLiteral("1"));
        if (!shot.isEmpty())
            env.insert(QStringLiteral("QVX_PROBE_SHOT"), shot);
        for (const QString &setting : shotSettings)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        const qint64 started = nowNs();
        process.start(exe, args);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        Run result;
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("app "))
                result.appMs = (line.mid(4).toLongLong() - started) / 1e6;
            else if (line.startsWith("paint "))
                result.ms = (line.mid(6).toLongLong() - started) / 1e6;
            else if (line.startsWith("peak "))
                result.peakKb = line.mid(5).toLongLong();
        }
        return result;
    }

    // Program and floor alternately, each pair in turned order.
    void pairs(const char *title, int count, const QStringList &programArgs, const char *programClass,
               const QStringList &floorArgs, const char *floorClass, double goal) const
    {
        QList<double> programs, floors, ratios, programApps, floorApps;
        for (int i = 0; i < count; ++i) {
            Run p, f;
            if (i % 2) {
                f = run(floorProgram, floorArgs, floorClass);
                p = run(program, programArgs, programClass);
            } else {
                p = run(program, programArgs, programClass);
                f = run(floorProgram, floorArgs, floorClass);
            }
            if (p.ms < 0 || f.ms < 0) {
                std::printf("  pair %d: no paint seen (%s)\n", i + 1, p.ms < 0 ? "program" : "floor");
                continue;
            }
            programs << p.ms;
            floors << f.ms;
            ratios << p.ms / f.ms;
            programApps << p.appMs;
            floorApps << f.appMs;
        }
        std::printf("%s (median of %d pairs):\n", title, int(ratios.size()));
        std::printf("  program %8.1f ms   floor %8.1f ms   ratio %5.2fx   (goal at most %.1fx)\n",
                    median(programs), median(floors), median(ratios), goal);
        std::printf("    of which until the application object: program %.1f ms, floor %.1f ms\n",
                    median(programApps), median(floorApps));
        std::fflush(stdout);
    }

    void memory(const QString &sit, int count) const
    {
        QList<double> programs, floors, ratios;
        for (int i = 0; i < count; ++i) {
            const Run p = run(program, {sit}, "CQVX2View", true);
            const Run f = run(floorProgram, {QStringLiteral("list-all"), sit}, "QTableView", true);
            if (p.peakKb <= 0 || f.peakKb <= 0)
                continue;
            programs << p.peakKb / 1024.0;
            floors << f.peakKb / 1024.0;
            ratios << double(p.peakKb) / f.peakKb;
        }
        std::printf("Peak memory opening 999 cells until every thumbnail is in, against a list holding every "
                    "thumbnail once (median of %d pairs):\n",
                    int(ratios.size()));
        std::printf("  program %8.1f MB   floor %8.1f MB   ratio %5.2fx   (goal at most 1.5x)\n", median(programs),
                    median(floors), median(ratios));
        std::fflush(stdout);
    }

    // What the dynamic linker reports for one start of each.
    void linker(const QStringList &programArgs) const
    {
        std::printf("Dynamic linker (LD_DEBUG=statistics, one start each):\n");
        const auto show = [this](const char *label, const QString &exe, const QStringList &args) {
            QProcessEnvironment env = environment();
            env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("statistics"));
            env.insert(QStringLiteral("QVX_PROBE_OUT"), QDir(work).filePath(QStringLiteral("probe.txt")));
            env.insert(QStringLiteral("QVX_PROBE_CLASS"), QStringLiteral("QMainWindow"));
            QProcess process;
            process.setProcessEnvironment(env);
            process.setWorkingDirectory(work);
            process.start(exe, args);
            if (!process.waitForFinished(60000))
                process.kill();
            const QString text = QString::fromLocal8Bit(process.readAllStandardError());
            static const QRegularExpression total(QStringLiteral("total startup time in dynamic loader: *([0-9,]+) cycles"));
            static const QRegularExpression relocs(QStringLiteral("number of relocations: *([0-9]+)"));
            static const QRegularExpression objects(QStringLiteral("final number of objects in namespace [^:]*: *([0-9]+)"));
            const auto first = [&text](const QRegularExpression &re) {
                const QRegularExpressionMatch m = re.match(text);
                return m.hasMatch() ? m.captured(1) : QStringLiteral("?");
            };
            std::printf("  %-8s %14s cycles, %6s relocations, %4s objects loaded at start\n", label,
                        qPrintable(first(total)), qPrintable(first(relocs)), qPrintable(first(objects)));
        };
        show("program", program, programArgs);
        show("floor", floorProgram, {QStringLiteral("main")});
        std::fflush(stdout);
    }
};

QString defaultPhotograph()
{
    for (const char *root : {"/usr/share/backgrounds", "/usr/share/ukui-wallpapers"}) {
        QDirIterator it(QString::fromLatin1(root), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort();
        if (!found.isEmpty())
            return found.first();
    }
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QVX_BENCH_UNDER_XVFB")) {
        // A display of our own, so that both programs go through the real window system.
        setenv("QVX_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                 const_cast<char *>("-s"), const_cast<char *>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::printf("no display and no xvfb-run\n");
        return 1;
    }
    // This process only makes the scenario's pictures; the programs it starts get the display.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platform);
    int count = 15;
    QString photo;
    Bench bench;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pairs") && i + 1 < args.size())
            count = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--photo") && i + 1 < args.size())
            photo = args[++i];
        else if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            bench.program = QFileInfo(args[++i]).absoluteFilePath();
        else if (args[i] == QLatin1String("--work") && i + 1 < args.size())
            bench.work = QDir(args[++i]).absolutePath();
        else if (args[i] == QLatin1String("--shots") && i + 1 < args.size())
            bench.shots = QDir(args[++i]).absolutePath();
    }
    if (photo.isEmpty())
        photo = defaultPhotograph();
    QTemporaryDir work;
    if (bench.work.isEmpty())
        bench.work = work.path();
    QDir().mkpath(bench.work);
    // A home like a user's: the folder tree opens it at start.
    for (const char *folder : {"Desktop", "Documents/Scenarios", "Downloads", "Music", "Pictures/Holidays",
                               "Pictures/Products", "Public", "Templates", "Videos"})
        QDir(bench.work).mkpath(QStringLiteral("home/") + QLatin1String(folder));
    QDir(bench.work).mkpath(QStringLiteral("run"));
    QFile::setPermissions(QDir(bench.work).filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (photo.isEmpty())
        photo = MakeSyntheticPhotograph(QDir(bench.work).filePath(QStringLiteral("photo")));
    const QString sit = photo.isEmpty() ? QString() : MakeBigScenario(photo, QDir(bench.work).filePath("scenario"), 999);

    std::printf("%s\n", qPrintable(QStringLiteral("program: %1").arg(bench.program)));
    // One start of each first: the files they read are then in the cache for every pair.
    bench.run(bench.program, {}, "QMainWindow");
    bench.run(bench.floorProgram, {QStringLiteral("main")}, "QMainWindow");
    bench.pairs("Start-up to the first paint of the main window", count, {}, "QMainWindow",
                {QStringLiteral("main")}, "QMainWindow", 1.3);
    if (sit.isEmpty()) {
        std::printf("no photograph for the 999-cell scenario (--photo)\n");
    } else {
        bench.run(bench.program, {sit}, "CQVX2View");
        bench.pairs("Opening 999 picture cells to the first paint of the list", count, {sit}, "CQVX2View",
                    {QStringLiteral("list"), sit}, "QTableView", 1.5);
        bench.memory(sit, 3);
    }
    bench.linker({});
    if (!bench.shots.isEmpty()) {
        // Pictures of the first paint: default and smallest main window, the opened list and
        // the same list scrolled far down while its thumbnails are still being made.
        QDir().mkpath(bench.shots);
        bench.run(bench.program, {}, "QMainWindow", false, QDir(bench.shots).filePath("startup-first-paint.png"));
        bench.run(bench.program, {}, "QMainWindow", false, QDir(bench.shots).filePath("startup-smallest.png"),
                  {QStringLiteral("QVX_PROBE_SIZE=400,480")});
        if (!sit.isEmpty()) {
            bench.run(bench.program, {sit}, "CQVX2View", false, QDir(bench.shots).filePath("open999-first-paint.png"));
            bench.run(bench.program, {sit}, "CQVX2View", false, QDir(bench.shots).filePath("open999-scrolled.png"),
                      {QStringLiteral("QVX_PROBE_SCROLL=600")});
        }
        std::printf("first-paint pictures in %s\n", qPrintable(bench.shots));
    }
    return 0;
}
