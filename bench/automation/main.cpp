// Prints, per presentation: office start, load, export of each slide, and each show step from
// the call that starts it to its settled screen copy.
// Usage: bench_automation [deck ...]   (default: a generated deck and a few corpus decks)
//        bench_automation --starts N     (office start and quit only, N times, nothing loaded)
// Needs an X display for the program itself only if Qt asks for one; the office runs on a
// private display of its own.

#include "automation.h"
#include "libreofficebackend.h"
#include "lodeckfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace automation;

namespace {

// Collects millisecond timings in the order they were taken. The text is computed from a sorted
// copy, so values keeps its order and can still be appended to afterwards. With nothing collected
// it gives a dash, which also avoids indexing an empty list and dividing by zero.
struct Stats
{
    QList<qint64> values;
    QString text() const
    {
        if (values.isEmpty())
            return QStringLiteral("-");
        QList<qint64> v = values;
        std::sort(v.begin(), v.end());
        qint64 sum = 0;
        for (qint64 x : v)
            sum += x;
        // The median is the element at index size / 2, not an average of two. For 10, 20, 30 and
        // 40 that is index 2, so 30 is printed; the mean would be 25.0.
        return QStringLiteral("n=%1 median=%2 ms max=%3 ms mean=%4 ms")
            .arg(v.size()).arg(v.at(v.size() / 2)).arg(v.last()).arg(double(sum) / v.size(), 0, 'f', 1);
    }
};

// Event sink that times a show. The clock starts when the show begins and restarts at the end of
// every record, so each value spans from the end of one screen copy to the end of the next.
class StepTimer : public ApplicationEvents
{
public:
    QElapsedTimer clock;
    Stats steps;
    bool ended = false;
    // Stays at -1 until the first slide or build event has been recorded, and is printed as -1 if
    // none ever arrives.
    qint64 firstSlideMs = -1;
    void SlideShowBegin(const SlideShowWindowPtr &) override { clock.start(); }
    void SlideShowNextBuild(const SlideShowWindowPtr &w) override { record(w); }
    void SlideShowNextSlide(const SlideShowWindowPtr &w) override { record(w); }
    void SlideShowEnd(const PresentationPtr &) override { ended = true; }

private:
    void record(const SlideShowWindowPtr &window)
    {
        // The copy is taken before the clock is read so that its cost counts towards the step. The
        // picture itself is not used.
        window->GrabClientArea(1024, 768);
        // The first event goes to firstSlideMs and later ones to steps. Events 900 ms after the
        // begin and 400 ms after that give firstSlideMs = 900 and steps = {400}.
        if (firstSlideMs < 0)
            firstSlideMs = clock.elapsed();
        else
            steps.values << clock.elapsed();
        clock.restart();
    }
};

void measure(const QString &path)
{
    std::printf("%s\n", qPrintable(QFileInfo(path).fileName()));
    QElapsedTimer t;
    t.start();
    ApplicationPtr app;
    try {
        app = lo::createApplication();
    } catch (const AutomationError &e) {
        std::printf("  office start failed: %s\n", qPrintable(e.message()));
        return;
    }
    std::printf("  office start      %lld ms\n", t.elapsed());
    try {
        t.restart();
        PresentationPtr p = app->Presentations()->Open(path, kFalse, kTrue, kFalse);
        SlidesPtr slides = p->Slides();
        const int count = slides->Count();
        std::printf("  load              %lld ms (%d slides)\n", t.elapsed(), count);

        QTemporaryDir out;
        Stats exports;
        // Slides are numbered from 1, so the loop runs up to and including count. Each export is
        // written under the same name.
        for (int i = 1; i <= count; ++i) {
            t.restart();
            slides->Item(i)->Export(QDir(out.path()).filePath(QStringLiteral("s.bmp")),
                                    QString::fromLatin1(kExportFilterBmp), 1024, 768);
            exports.values << t.elapsed();
        }
        std::printf("  export 1024x768   %s\n", qPrintable(exports.text()));

        StepTimer sink;
        // The sink has to be registered before Run, because SlideShowBegin is what starts its
        // clock.
        app->Advise(&sink);
        t.restart();
        p->SlideShowSettings()->Run();
        std::printf("  show start        %lld ms\n", t.elapsed());
        QElapsedTimer whole;
        whole.start();
        // Waits for the end event, but gives up after 600000 ms (ten minutes) so that a stuck show
        // cannot hang the bench. The whole-show time starts after Run has returned and so leaves
        // out the show start printed above.
        while (!sink.ended && whole.elapsed() < 600000)
            app->ProcessEvents(100);
        std::printf("  first slide       %lld ms after the show began\n", sink.firstSlideMs);
        std::printf("  show step         %s\n", qPrintable(sink.steps.text()));
        std::printf("  whole show        %lld ms\n", whole.elapsed());
    } catch (const AutomationError &e) {
        std::printf("  failed: %s\n", qPrintable(e.message()));
    }
    // Placed after the catch so that the office is also quit, and the quit timed, when loading,
    // exporting or showing failed.
    t.restart();
    app->Quit();
    std::printf("  quit              %lld ms\n", t.elapsed());
}

// Start and quit of the office alone, as every capture call pays them.
void measureStarts(int count)
{
    Stats start;
    Stats quit;
    // Every round starts a new office and quits it before the next. A failed start returns at
    // once, without printing the rounds already timed.
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        ApplicationPtr app;
        try {
            app = lo::createApplication();
        } catch (const AutomationError &e) {
            std::printf("office start failed: %s\n", qPrintable(e.message()));
            return;
        }
        start.values << t.elapsed();
        t.restart();
        app->Quit();
        quit.values << t.elapsed();
    }
    std::printf("office start to first answer  %s\nquit                          %s\n",
                qPrintable(start.text()), qPrintable(quit.text()));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin while it is
    // constructed. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList decks = app.arguments().mid(1);
    // The option needs exactly one value; otherwise the arguments are taken as deck paths. A value
    // that is not a number converts to 0 and is raised to one round.
    if (decks.size() == 2 && decks.first() == QLatin1String("--starts")) {
        measureStarts(qMax(1, decks.last().toInt()));
        return 0;
    }
    // Holds the generated deck and deletes it on destruction, so it has to live until the loop
    // over the decks is done.
    QTemporaryDir work;
    if (decks.isEmpty()) {
        const QString fodp = QDir(work.path()).filePath(QStringLiteral("deck.fodp"));
        QFile f(fodp);
        if (f.open(QIODevice::WriteOnly))
            f.write(lodeck::threeSlideDeck());
        f.close();
        QString error;
        const QString pptx = lodeck::convert(fodp, QStringLiteral("pptx"), work.path(), &error);
        if (!pptx.isEmpty())
            decks << pptx;
        for (const char *name : {"poi/bug68703.pptx", "poi/52244.ppt", "poi/45541_Header.pptx"}) {
            const QString path = QDir(QStringLiteral(QVX_CORPUS_DIR "/presentation")).filePath(QLatin1String(name));
            if (QFileInfo::exists(path))
                decks << path;
        }
    }
    for (const QString &deck : decks)
        measure(deck);
    return 0;
}
