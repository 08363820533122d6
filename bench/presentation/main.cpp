// Prints, for a generated deck of 20 slides (or the decks given):
//   preview    the thumbnails of every slide exported through the capture library and listed
//              in the slide thumbnail list, against the office exporting every slide picture
//              itself from one opened presentation;
//   insertion  a whole insertion into an empty scenario (capture, import, list rows), against
//              the capture alone into a scratch folder.
// Usage: bench_presentation [deck ...]
// The show's waits are set to 1 s each; the office runs on a private display of its own.

#include "applicationfactory.h"
#include "automationconstants.h"
#include "capsettings.h"
#include "capturecalls.h"
#include "filebrowsdlg.h"
#include "libreofficebackend.h"
#include "qvx2doc.h"
#include "qvx2view.h"
#include "slideconverter.h"
#include "slidethumblist.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace automation;

namespace {

// Compares the capture library with the office doing the same work directly. When no deck is
// given, makeDeck writes a flat document and has the office at this path convert it; main refuses
// to run if that program is absent. main writes the capture settings and starts a timer that
// answers dialogs before the first deck, since measure relies on both. For each deck, measure then
// times the preview, the office's own export through officeExportMs, a capture alone and a full
// insertion, one after another.
const QString kOffice = QStringLiteral("/usr/lib/libreoffice/program/soffice");

// A flat presentation of `count` slides, each with a coloured box, saved as .ppt by the office.
QString makeDeck(const QString &folder, int count)
{
    QByteArray pages;
    // The box moves 1 cm to the right per slide and starts over after 15, so neighbouring slides
    // differ. Slide 15 has it at 15 cm, ending at 21 cm inside the 25.4 cm page; slide 16 is back
    // at 1 cm.
    for (int i = 0; i < count; ++i) {
        pages += QStringLiteral("<draw:page draw:name=\"S%1\" draw:master-page-name=\"Default\">"
                                "<draw:rect draw:style-name=\"gr1\" svg:x=\"%2cm\" svg:y=\"3cm\" "
                                "svg:width=\"6cm\" svg:height=\"6cm\"/></draw:page>\n")
                     .arg(i + 1)
                     .arg(1 + i % 15)
                     .toUtf8();
    }
    // The whole presentation is one XML file. The names have to agree across its parts: the pages
    // refer to master page "Default" and style "gr1", and the master page to layout "PM1".
    const QByteArray flat =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
        "<office:automatic-styles><style:page-layout style:name=\"PM1\"><style:page-layout-properties "
        "fo:page-width=\"25.4cm\" fo:page-height=\"19.05cm\"/></style:page-layout>"
        "<style:style style:name=\"gr1\" style:family=\"graphic\"><style:graphic-properties "
        "draw:fill=\"solid\" draw:fill-color=\"#c00000\" draw:stroke=\"none\"/></style:style>"
        "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
        "style:page-layout-name=\"PM1\"/></office:master-styles><office:body><office:presentation>\n"
        + pages + "</office:presentation></office:body></office:document>\n";
    const QString source = QDir(folder).filePath(QStringLiteral("deck%1.fodp").arg(count));
    QFile file(source);
    // A short write counts as a failure too. The empty string returned here is what main reports
    // as "no deck".
    if (!file.open(QIODevice::WriteOnly) || file.write(flat) != flat.size())
        return QString();
    // Closing flushes the buffered text to disk; without it the office, a separate process, could
    // read an incomplete document.
    file.close();
    QTemporaryDir profile;
    QProcess office;
    // A profile folder of its own keeps this office from handing the job to one already running
    // under the user's profile. The folder has to outlive the process, which is why it is declared
    // before it.
    office.start(kOffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), "--headless",
                           "--norestore", "--convert-to", "ppt", "--outdir", folder, source});
    office.waitForFinished(300000);
    const QString deck = QDir(folder).filePath(QStringLiteral("deck%1.ppt").arg(count));
    // The outcome is judged by the converted file and not by the exit code. The office keeps the
    // base name, so deck20.fodp becomes deck20.ppt, and a missing file has size 0 and yields the
    // empty string.
    return QFileInfo(deck).size() > 0 ? deck : QString();
}

// The office alone: one opened presentation, every slide exported as a picture of the list's size.
qint64 officeExportMs(const QString &deck, const QString &scratch, int *slides)
{
    // Set up before the converter is initialised and kept until the function returns, so the
    // backend outlasts conv, which is declared later and therefore destroyed first.
    ApplicationFactory::Scoped backend([] {
        lo::BackendOptions options;
        options.version = QString::fromLatin1(kVersionNewer);
        return lo::createApplication(options);
    });
    // Starting before Init puts the office's start and the opening of the deck into the measured
    // time. The closing stays out, because the elapsed time is read before the locals are
    // destroyed.
    QElapsedTimer t;
    t.start();
    CSlideConverter conv(ObjectModel::Newer);
    if (!conv.Init(nullptr, scratch + u'/', QStringLiteral("officeexp"), 0, 10, nullptr) || !conv.OpenPresentation(deck))
        return -1;
    const SlidesPtr all = conv.m_presentation->Slides();
    *slides = all->Count();
    // Slides are numbered from 1, so the loop includes the count itself. The pictures get the box
    // size of the capture library's slide list, which keeps the two exports comparable.
    for (int i = 1; i <= *slides; ++i)
        all->Item(i)->Export(QDir(scratch).filePath(QStringLiteral("S%1.jpg").arg(i)), QStringLiteral("jpg"),
                             CCaptureCalls::kSlideListBox.width(), CCaptureCalls::kSlideListBox.height());
    return t.elapsed();
}

void measure(const QString &deck, const QString &scratch)
{
    std::printf("%s\n", qPrintable(QFileInfo(deck).fileName()));
    CCaptureCalls &calls = CCaptureCalls::instance();

    CFileBrowsDlg bar;
    bar.resize(240, 700);
    bar.InitControls();
    QElapsedTimer t;
    t.start();
    // Clearing, exporting and listing are timed as one. The order matters: the export fills the
    // folder that has just been cleared, and the list is filled after it. Building the dialog is
    // left out of the time.
    bar.ClearThumbnailFolder();
    calls.ExportThumbnails(deck, CFileBrowsDlg::ThumbFolder());
    const int listed = bar.FillSlideList();
    const qint64 previewMs = t.elapsed();
    // officeExportMs sets this only once the deck is open, so it stays 0 after a failure. The time
    // is then -1 and the ratio prints as 0.00; otherwise 6000 ms against 4000 ms prints 1.50.
    int slides = 0;
    const qint64 officeMs = officeExportMs(deck, scratch, &slides);
    std::printf("  preview   %6.1f s for %d thumbnails listed; office's own export %6.1f s for %d slides;"
                " ratio %.2f\n",
                previewMs / 1000.0, listed, officeMs / 1000.0, slides,
                officeMs > 0 ? double(previewMs) / double(officeMs) : 0.0);

    // A folder apart from the scenario's, so the files of this capture do not mix with those of
    // the insertion below.
    const QString alone = QDir(scratch).filePath(QStringLiteral("alone"));
    QDir().mkpath(alone);
    int aspect = 0;
    t.restart();
    const int captured = calls.CaptureScenario(QStringLiteral("PPT_CONV"), alone, deck, 0, 20, &aspect);
    const qint64 captureMs = t.elapsed();

    CQVX2Doc doc;
    const QString folder = QDir(scratch).filePath(QStringLiteral("SCN0001"));
    // The data folder lies inside the scenario folder and has the same name. This one call creates
    // both levels, which must exist before the insertion.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("SCN0001")));
    doc.m_header.SetName(QStringLiteral("SCN0001"));
    doc.m_header.m_strScenarioFolder = folder;
    doc.m_header.m_strDataFolder = QDir(folder).filePath(QStringLiteral("SCN0001"));
    doc.m_header.m_nAspect = 0;
    doc.m_header.m_nJpegGrade = 20;
    doc.SetPathName(QDir(folder).filePath(QStringLiteral("SCN0001.SIT")), false);
    CQVX2View view(&doc);
    view.SetThumbnailSize(0);
    t.restart();
    const int rows = view.InsertPresentation(deck, -1);
    // Thumbnail work may outlast InsertPresentation, so the clock is read only after this wait;
    // otherwise the insertion would look faster than it is.
    view.WaitForThumbnails();
    const qint64 insertMs = t.elapsed();
    std::printf("  insertion %6.1f s for %d rows; capture alone %6.1f s (result %d); ratio %.2f\n",
                insertMs / 1000.0, rows, captureMs / 1000.0, captured,
                captureMs > 0 ? double(insertMs) / double(captureMs) : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!QFileInfo::exists(kOffice)) {
        std::printf("LibreOffice is not installed\n");
        return 1;
    }
    CCapSettings::WriteCapSetting(CCapSettings::kIsDispAlert, 0);
    for (const char *key : {CCapSettings::kWaitTimeFirstSlide, CCapSettings::kWaitTimeNextSlide,
                            CCapSettings::kWaitTimeNextAnimation})
        CCapSettings::WriteCapSetting(key, 1);
    // Whatever asks (the transfer is not reached here) is answered as offered.
    QTimer answer;
    // There is no exec() in main; the timer fires while something else runs an event loop, as a
    // modal dialog does. When no modal dialog is open the cast gives null and nothing happens.
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    answer.start(50);

    QTemporaryDir scratch;
    QStringList decks = app.arguments().mid(1);
    if (decks.isEmpty())
        decks << makeDeck(scratch.path(), 20);
    for (const QString &deck : decks) {
        if (deck.isEmpty()) {
            std::printf("no deck\n");
            return 1;
        }
        // Each deck gets a new folder that is removed at the end of the round, so the fixed names
        // used by measure do not meet files of the previous deck.
        QTemporaryDir work;
        measure(deck, work.path());
    }
    return 0;
}
