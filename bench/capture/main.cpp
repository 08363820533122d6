// Prints, per presentation and capture library: the time of a whole capture through the
// library's entry point, per slide and per captured step (a slide picture or a build), next
// to the converter's own time estimate for that deck and to the office's time for exporting
// one slide picture, measured on the same deck in the same run.
// Usage: bench_capture [deck ...]   (default: a few small corpus decks)
// The waits between steps are the capture settings in use (the defaults unless changed).
// The office runs on a private display of its own; the program's windows go to the Qt
// platform in use (offscreen unless QT_QPA_PLATFORM says otherwise).

#include "applicationfactory.h"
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
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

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
    QList<qint64> exportMs;
};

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
        if (!conv.CheckAnimationCount())
            return result;
        if (library.model == ObjectModel::Newer)
            conv.RemoveIncompatibleEffects();
        conv.PrepareTransitions();
        conv.PrepareAnimations();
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

void measure(const Library &library, const QString &deck)
{
    std::printf("%s, %s\n", qPrintable(QFileInfo(deck).fileName()), library.file);
    QLibrary loaded(QStringLiteral(QVX_LIBRARY_DIR "/") + QLatin1String(library.file));
    const auto capture = reinterpret_cast<CaptureFn>(loaded.resolve(library.entry));
    if (!capture) {
        std::printf("  not available: %s\n", qPrintable(loaded.errorString()));
        return;
    }
    QTemporaryDir work;
    const QString out = QDir(work.path()).filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    QElapsedTimer t;
    t.start();
    const Prepared prepared = prepare(library, deck, work.path());
    const qint64 prepareMs = t.elapsed();
    if (prepared.slides == 0) {
        std::printf("  cannot be opened\n");
        return;
    }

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
    if (result != 0 || slides == 0)
        return;
    std::printf("  per slide         %.2f s   per step %.2f s\n", seconds / slides, seconds / steps);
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
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList decks = app.arguments().mid(1);
    if (decks.isEmpty()) {
        for (const char *name : {"poi/bug68703.pptx", "poi/52244.ppt", "poi/45541_Header.pptx"}) {
            const QString path = QDir(QStringLiteral(QVX_CORPUS_DIR "/presentation")).filePath(QLatin1String(name));
            if (QFileInfo::exists(path))
                decks << path;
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
            measure(library, QFileInfo(deck).absoluteFilePath());
    return 0;
}
