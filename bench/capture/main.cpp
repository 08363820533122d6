// Prints, per presentation and capture library: the time of a whole capture through the
// library's entry point, per slide and per captured step (a slide picture or a build), next
// to the converter's own time estimate for that deck and to the office's time for exporting
// the same deck to pictures, measured in the same run. The capture's time is split into the
// fixed waits of the converter, the office's fixed cost (start, load, show start, first
// slide, close), the time each slide and each build took to settle in the show (their own
// transition or effect included), and the rest; show restarts and first-slide re-shows are
// counted.
// The preparation passes (what runs between opening the deck and starting the show) are timed
// on their own, and the capture's time beyond the converter's fixed waits is set against the
// office's own export of the deck to pictures.
// Usage: bench_capture [-n runs] [-o folder] [deck ...]
//   (default: a few small corpus decks and a generated 50-slide deck, one run; "generated"
//   names the generated deck). With -o, every capture's output (pictures, .RVX, .SIT) is kept
//   in folder/<deck>.<library>/, so that the outputs of two builds can be compared.
// The waits between steps are the capture settings in use (the defaults unless changed).
// The office runs on a private display of its own; the program's windows go to the Qt
// platform in use (offscreen unless QT_QPA_PLATFORM says otherwise).

#include "applicationfactory.h"
#include "benchdeck.h"
#include "automation.h"
#include "automationconstants.h"
#include "libreofficebackend.h"
#include "slidecap.h"
#include "slideconverter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLibrary>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace automation;

namespace {

using CaptureFn = int (*)(const char *, const char *, const char *, unsigned long, int,
                          const char *, ASPECTRATE *, const CAPSIZE *, const CAPSIZE *);

const CAPSIZE kCaptureSizes[2] = {{1024, 768}, {1280, 800}};
const CAPSIZE kThumbSizes[2] = {{160, 120}, {160, 100}};

struct Library
{
    const char *file;
    const char *entry;
    ObjectModel model;
};

const Library kLibraries[] = {
    {"libslidecapxp.so", "CaptureXP", ObjectModel::Newer},
    {"libslidecap2k.so", "Capture", ObjectModel::Older},
};

struct Prepared
{
    bool ok = false;
    int slides = 0;
    int estimateSeconds = 0;
    int waitFirstSlide = 0;
    qint64 passesMs = 0;
    qint64 passMs[4] = {};   // count, incompatible effects, transitions, animations
    QList<qint64> exportMs;
};

// Medians over the runs of one deck and library.
struct Figures
{
    QList<qint64> preparationMs, slideMs, buildMs, beyondMs, exportMs;
};
std::map<QString, Figures> g_figures;
QStringList g_order;

// Phases the office backend reports ("office-start 1234"), collected per measured call.
std::map<QString, QList<qint64>> g_phases;
QtMessageHandler g_previousHandler = nullptr;

void collectPhases(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "qvx.office.timing") == 0) {
        const int space = message.indexOf(u' ');
        if (space > 0)
            g_phases[message.left(space)] << message.mid(space + 1).toLongLong();
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

qint64 total(const QString &phase)
{
    qint64 sum = 0;
    for (qint64 ms : g_phases[phase])
        sum += ms;
    return sum;
}

double median(QList<qint64> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2) / 1000.0;
}

// Opens the deck as a capture does and runs the preparation that ends in the time estimate;
// before that, exports every slide once at the capture size (what the office alone needs
// per slide). No show is run.
Prepared prepare(const Library &library, const QString &deck, const QString &scratch)
{
    Prepared result;
    ApplicationFactory::Scoped backend([&library] {
        lo::BackendOptions options;
        options.version = QString::fromLatin1(library.model == ObjectModel::Older ? kVersionOlder
                                                                                  : kVersionNewer);
        return lo::createApplication(options);
    });
    CSlideConverter conv(library.model);
    try {
        if (!conv.Init(nullptr, scratch + u'/', QStringLiteral("estimate"), 0, 20, nullptr)
            || !conv.OpenPresentation(deck))
            return result;
        result.waitFirstSlide = conv.m_nWaitTimeFirstSlide;
        const SlidesPtr slides = conv.m_presentation->Slides();
        result.slides = slides->Count();
        const QString picture = QDir(scratch).filePath(QStringLiteral("floor.bmp"));
        for (int i = 1; i <= result.slides; ++i) {
            QElapsedTimer t;
            t.start();
            slides->Item(i)->Export(picture, QString::fromLatin1(kExportFilterBmp),
                                    kCaptureSizes[0].cx, kCaptureSizes[0].cy);
            result.exportMs << t.elapsed();
        }
        QElapsedTimer passes;
        passes.start();
        const auto timed = qScopeGuard([&] { result.passesMs = passes.elapsed(); });
        QElapsedTimer pass;
        pass.start();
        if (!conv.CheckAnimationCount())
            return result;
        result.passMs[0] = pass.restart();
        if (library.model == ObjectModel::Newer)
            conv.RemoveIncompatibleEffects();
        result.passMs[1] = pass.restart();
        conv.PrepareTransitions();
        result.passMs[2] = pass.restart();
        conv.PrepareAnimations();
        result.passMs[3] = pass.restart();
        result.ok = conv.m_nResult == 0;
        result.estimateSeconds = conv.m_nEstimate;
    } catch (const std::exception &error) {
        std::printf("  preparation failed: %s\n", error.what());
    }
    return result;
}

// Pictures the show captured: one per slide, one per build step (SHAPEnnn.JPG).
int capturedSteps(const QString &folder, int *builds)
{
    int slides = 0;
    *builds = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QLatin1String("SHAPE")))
            ++*builds;
        else if (name.endsWith(QLatin1String(".JPG")))
            ++slides;
    }
    return slides;
}

// The split of a capture's time, from the phases the backend reported. The converter's own
// fixed waits: 1 s in Init, 1 s at the end of the entry point, the first slide's wait plus 3 s.
qint64 converterWaitsMs(int waitFirstSlide)
{
    return 1000 + 1000 + waitFirstSlide * 1000 + 3000;
}

void printCaptureSplit(double seconds, int waitFirstSlide)
{
    const qint64 converterWaits = converterWaitsMs(waitFirstSlide);
    const qint64 fixed = total(QStringLiteral("office-start")) + total(QStringLiteral("load"))
                         + total(QStringLiteral("show-start")) + total(QStringLiteral("first-slide"))
                         + total(QStringLiteral("close"));
    const qint64 stepping = total(QStringLiteral("slide")) + total(QStringLiteral("build"));
    std::printf("  converter waits   %.2f s\n", converterWaits / 1000.0);
    std::printf("  fixed cost        %.2f s (office start %.2f, load %.2f, show start %.2f, first slide %.2f, close %.2f)\n",
                fixed / 1000.0, total(QStringLiteral("office-start")) / 1000.0, total(QStringLiteral("load")) / 1000.0,
                total(QStringLiteral("show-start")) / 1000.0, total(QStringLiteral("first-slide")) / 1000.0,
                total(QStringLiteral("close")) / 1000.0);
    std::printf("  per slide         %.2f s median to settle (%lld slides after the first), per build %.2f s (%lld builds)\n",
                median(g_phases[QStringLiteral("slide")]), qint64(g_phases[QStringLiteral("slide")].size()),
                median(g_phases[QStringLiteral("build")]), qint64(g_phases[QStringLiteral("build")].size()));
    std::printf("  rest              %.2f s (converter passes, screen copies, pictures written)\n",
                seconds - (converterWaits + fixed + stepping) / 1000.0);
    std::printf("  show restarts     %lld, first-slide re-shows %lld, pictures taken again %lld\n",
                qint64(g_phases[QStringLiteral("show-restarted")].size()),
                qint64(g_phases[QStringLiteral("first-slide-reshown")].size()),
                qint64(g_phases[QStringLiteral("grab-retaken")].size()));
}

void measure(const Library &library, const QString &deck, const QString &keep)
{
    std::printf("%s, %s\n", qPrintable(QFileInfo(deck).fileName()), library.file);
    QLibrary loaded(QStringLiteral(QVX_LIBRARY_DIR "/") + QLatin1String(library.file));
    const auto capture = reinterpret_cast<CaptureFn>(loaded.resolve(library.entry));
    if (!capture) {
        std::printf("  not available: %s\n", qPrintable(loaded.errorString()));
        return;
    }
    QTemporaryDir work;
    const QString out = keep.isEmpty() ? QDir(work.path()).filePath(QStringLiteral("out"))
                                       : QDir(keep).filePath(QFileInfo(deck).fileName() + u'.'
                                                             + QFileInfo(QLatin1String(library.file)).baseName());
    if (!keep.isEmpty())
        QDir(out).removeRecursively();
    QDir().mkpath(out);

    QElapsedTimer t;
    t.start();
    g_phases.clear();
    const Prepared prepared = prepare(library, deck, work.path());
    const qint64 prepareMs = t.elapsed();
    if (prepared.slides == 0) {
        std::printf("  cannot be opened\n");
        return;
    }
    qint64 exportAll = 0;
    for (qint64 ms : prepared.exportMs)
        exportAll += ms;
    const qint64 exportStart = total(QStringLiteral("office-start"));
    const qint64 exportLoad = total(QStringLiteral("load"));
    const qint64 exportClose = total(QStringLiteral("close"));
    const qint64 effectWrites = total(QStringLiteral("effect-written"));
    const qint64 effectsWritten = g_phases[QStringLiteral("effect-written")].size();
    g_phases.clear();

    ASPECTRATE aspect = ASPECTRATE_XGA;
    t.restart();
    const int result = capture(QFile::encodeName(out).constData(), "bench",
                               QFile::encodeName(deck).constData(), 0, 20, "WXGA?", &aspect,
                               kCaptureSizes, kThumbSizes);
    const double seconds = t.elapsed() / 1000.0;
    int builds = 0;
    const int slides = capturedSteps(QDir(out).filePath(QStringLiteral("BENCH")), &builds);
    const int steps = slides + builds;

    QList<qint64> exports = prepared.exportMs;
    std::sort(exports.begin(), exports.end());
    const double floor = exports.isEmpty() ? 0 : exports.at(exports.size() / 2) / 1000.0;

    std::printf("  capture           %.1f s, result %d, %d slides, %d build steps\n", seconds,
                result, slides, builds);
    if (prepared.ok || prepared.passesMs > 0)
        std::printf("  preparation       %.2f s (the passes before the show: count %.2f, incompatible effects %.2f, "
                    "transitions %.2f, animations %.2f; %lld effects written in %.2f)\n",
                    prepared.passesMs / 1000.0, prepared.passMs[0] / 1000.0, prepared.passMs[1] / 1000.0,
                    prepared.passMs[2] / 1000.0, prepared.passMs[3] / 1000.0, effectsWritten, effectWrites / 1000.0);
    if (result != 0 || slides == 0)
        return;
    std::printf("  per slide         %.2f s   per step %.2f s\n", seconds / slides, seconds / steps);
    printCaptureSplit(seconds, prepared.waitFirstSlide);
    if (prepared.ok) {
        const double estimate = prepared.estimateSeconds;
        std::printf("  estimate          %.0f s: %.2f s per slide, %.2f s per step; capture/estimate %.2f\n",
                    estimate, estimate / slides, estimate / steps,
                    estimate > 0 ? seconds / estimate : 0.0);
    } else {
        std::printf("  estimate          - (the preparation stopped)\n");
    }
    std::printf("  export floor      %.3f s per slide (median of %lld, max %.3f s); capture per slide %.0fx\n",
                floor, qint64(exports.size()), exports.isEmpty() ? 0 : exports.last() / 1000.0,
                floor > 0 ? seconds / slides / floor : 0.0);
    std::printf("  (estimate pass    %.1f s, office start and load included)\n", prepareMs / 1000.0);
    const qint64 officeExport = exportStart + exportLoad + exportAll + exportClose;
    std::printf("  office export     %.2f s for the deck (start %.2f, load %.2f, %d pictures %.2f, close %.2f)\n",
                officeExport / 1000.0, exportStart / 1000.0, exportLoad / 1000.0, int(prepared.exportMs.size()),
                exportAll / 1000.0, exportClose / 1000.0);
    const qint64 beyond = qint64(seconds * 1000) - converterWaitsMs(prepared.waitFirstSlide);
    std::printf("  beyond the waits  %.2f s = %.1fx the office's own export\n", beyond / 1000.0,
                officeExport > 0 ? double(beyond) / officeExport : 0.0);

    const QString key = QFileInfo(deck).fileName() + QLatin1String(", ") + QLatin1String(library.file);
    if (!g_figures.count(key))
        g_order << key;
    Figures &f = g_figures[key];
    f.preparationMs << prepared.passesMs;
    if (!g_phases[QStringLiteral("slide")].isEmpty())
        f.slideMs << qint64(median(g_phases[QStringLiteral("slide")]) * 1000);
    if (!g_phases[QStringLiteral("build")].isEmpty())
        f.buildMs << qint64(median(g_phases[QStringLiteral("build")]) * 1000);
    f.beyondMs << beyond;
    f.exportMs << officeExport;
}

void printSummary()
{
    std::printf("\nmedians (runs): preparation, slide settle, build settle, beyond the waits, office export, ratio\n");
    for (const QString &key : std::as_const(g_order)) {
        const Figures &f = g_figures[key];
        const double beyond = median(f.beyondMs), floor = median(f.exportMs);
        std::printf("%s (%lld): %.2f s, %.2f s, %.2f s, %.1f s, %.1f s, %.1fx\n", qPrintable(key),
                    qint64(f.beyondMs.size()), median(f.preparationMs), median(f.slideMs), median(f.buildMs),
                    beyond, floor, floor > 0 ? beyond / floor : 0.0);
    }
}


} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList decks = app.arguments().mid(1);
    int runs = 1;
    QString keep;
    while (decks.size() >= 2 && (decks.first() == QLatin1String("-n") || decks.first() == QLatin1String("-o"))) {
        if (decks.first() == QLatin1String("-n"))
            runs = qMax(1, decks.at(1).toInt());
        else
            keep = QFileInfo(decks.at(1)).absoluteFilePath();
        decks = decks.mid(2);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    g_previousHandler = qInstallMessageHandler(collectPhases);
    QLoggingCategory::setFilterRules(QStringLiteral("qvx.office.timing.debug=true"));
    if (decks.isEmpty()) {
        for (const char *name : {"poi/bug68703.pptx", "poi/52244.ppt", "poi/45541_Header.pptx"}) {
            const QString path = QDir(QStringLiteral(QVX_CORPUS_DIR "/presentation")).filePath(QLatin1String(name));
            if (QFileInfo::exists(path))
                decks << path;
        }
        decks << QStringLiteral("generated");
    }
    QTemporaryDir generatedDir;
    for (QString &deck : decks) {
        if (deck != QLatin1String("generated"))
            continue;
        QString error;
        deck = benchdeck::write(generatedDir.path(), QStringLiteral("pptx"), &error);
        if (deck.isEmpty()) {
            std::printf("generated deck: %s\n", qPrintable(error));
            return 1;
        }
    }
    // A capture's questions get their default answer and its failure reports are printed,
    // so that an unattended run never waits on a window.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            std::printf("  message: %s\n", qPrintable(box->text()));
            box->close();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->accept();
        }
    });
    answer.start();
    for (const QString &deck : decks)
        for (const Library &library : kLibraries)
            for (int run = 0; run < runs; ++run)
                measure(library, QFileInfo(deck).absoluteFilePath(), keep);
    printSummary();
    return 0;
}
