// The exported entry points of one capture library. This file is built twice: with
// SLIDECAP_OLDER_MODEL for slidecap2k (names without the suffix), without it for slidecapxp.
#include "slidecap.h"

#include "applicationfactory.h"
#include "automationconstants.h"
#include "captureentry.h"
#include "captureresult.h"
#ifdef SLIDECAP_WITH_LIBREOFFICE
#include "libreofficebackend.h"
#include "messagependingdelay.h"
#endif

#include <QApplication>
#include <QFile>

namespace {

#ifdef SLIDECAP_OLDER_MODEL
constexpr ObjectModel kModel = ObjectModel::Older;
#define SLIDECAP_NAME(name) name
#else
constexpr ObjectModel kModel = ObjectModel::Newer;
#define SLIDECAP_NAME(name) name##XP
#endif

QString Text(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString Path(const char *path)
{
    return path ? QFile::decodeName(path) : QString();
}

QSize Size(const CAPSIZE &size)
{
    return QSize(size.cx, size.cy);
}

bool EnsureApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    static int argc = 1;
    static char name[] = "slidecap";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return app != nullptr;
}

// The library drives LibreOffice Impress through a private office of its own, answering at
// the object-model level this library is built for.
void EnsureBackend()
{
#ifdef SLIDECAP_WITH_LIBREOFFICE
    automation::ApplicationFactory::Backend current = automation::ApplicationFactory::InstallBackend({});
    if (current.create) {
        automation::ApplicationFactory::InstallBackend(std::move(current));
        return;
    }
    const auto options = [] {
        automation::lo::BackendOptions options;
        options.version = QString::fromLatin1(kModel == ObjectModel::Older
                                                  ? automation::kVersionOlder
                                                  : automation::kVersionNewer);
        // The library keeps its own copy of the program's settings code, so it reads the
        // delay from the same profile file of the start-up folder as the program does.
        options.messagePendingDelayMs =
            MessagePendingDelay::readFromProfile(QStringLiteral("QVX2.INI"));
        return options;
    };
    automation::ApplicationFactory::InstallBackend(
        {[options] { return automation::lo::createApplication(options()); },
         [options] { automation::lo::prestartApplication(options()); }});
#endif
}

// A host without an application object of its own gets one for the library's lifetime, so
// that the dialogs and the event pump have what they need.
bool Prepare()
{
    if (!EnsureApplication())
        return false;
    EnsureBackend();
    return true;
}

} // namespace

extern "C" {

int SLIDECAP_NAME(Capture)(const char *folder, const char *name, const char *presentation,
                           unsigned long bgColor, int jpegGrade, const char *wxgaQuestion,
                           ASPECTRATE *aspect, const CAPSIZE *captureSizes,
                           const CAPSIZE *thumbSizes)
{
    if (!Prepare() || !captureSizes || !thumbSizes)
        return CAPRESULT_START_FAILED;
    const QSize captures[2] = {Size(captureSizes[0]), Size(captureSizes[1])};
    const QSize thumbs[2] = {Size(thumbSizes[0]), Size(thumbSizes[1])};
    int chosen = aspect ? static_cast<int>(*aspect) : 99;
    const int result = captureentry::Capture(kModel, Path(folder), Path(name), Path(presentation),
                                             static_cast<quint32>(bgColor), jpegGrade,
                                             Text(wxgaQuestion), &chosen, captures, thumbs);
    if (aspect)
        *aspect = static_cast<ASPECTRATE>(chosen);
    return result;
}

int SLIDECAP_NAME(ExportAllSlides)(const char *presentation, int jpegGrade, CAPSIZE canvas)
{
    if (!Prepare())
        return CAPRESULT_START_FAILED;
    return captureentry::ExportAllSlides(kModel, Path(presentation), jpegGrade, Size(canvas));
}

int SLIDECAP_NAME(ExportSlide)(const char *presentation, int slideIndex, int jpegGrade,
                               CAPSIZE pictureSize, CAPSIZE thumbSize)
{
    if (!Prepare())
        return CAPRESULT_START_FAILED;
    return captureentry::ExportSlide(kModel, Path(presentation), slideIndex, jpegGrade,
                                     Size(pictureSize), Size(thumbSize));
}

CAPSIZE SLIDECAP_NAME(GetDocumentSize)(const char *presentation)
{
    CAPSIZE size{0, 0};
    if (!Prepare())
        return size;
    const QSize pixels = captureentry::GetDocumentSize(kModel, Path(presentation));
    size.cx = pixels.width();
    size.cy = pixels.height();
    return size;
}

} // extern "C"
