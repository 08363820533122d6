#pragma once

#include "objectmodel.h"

#include <QSize>
#include <QString>

class QWidget;

// The four calls the capture libraries offer, for either object model. Each call owns its
// conversion and progress window, reports its own failure in a message box, removes partial
// output and returns a result code (captureresult.h). The exported C functions are thin
// wrappers over these.
namespace captureentry {

// Host version argument that means "ask the running program" (CCapSettings::GetHostVersion).
constexpr float kHostVersionFromHost = -1.0f;

// Converts a presentation into <folder><NAME>.SIT and <folder><NAME>/. `aspect` is read and
// written (99: the user chooses); the size pairs are indexed by aspect.
int Capture(ObjectModel model, const QString &folder, const QString &name,
            const QString &presentation, quint32 backgroundColour, int jpegGrade,
            const QString &wxgaQuestion, int *aspect, const QSize captureSizes[2],
            const QSize thumbnailSizes[2], float hostVersion = kHostVersionFromHost);

// Every slide as SLIDEnnn.JPS into the slide export folder.
int ExportAllSlides(ObjectModel model, const QString &presentation, int jpegGrade,
                    const QSize &canvas);

// Slide `index` (from 0) as SLIDEnnn.JPS and SLIDEnnn.JPG into the slide export folder.
int ExportSlide(ObjectModel model, const QString &presentation, int index, int jpegGrade,
                const QSize &pictureSize, const QSize &thumbnailSize);

// Slide size in screen pixels; (0, 0) on any failure, silently.
QSize GetDocumentSize(ObjectModel model, const QString &presentation);

// The folder the exports write to: the private temporary folder's "QVX TEMP/". Empty when
// there is no safe temporary folder.
QString SlideExportFolder();

// The program's main window: the first visible top-level window without a parent whose
// title begins with the product title (and is not its help window's title); nullptr when
// there is none.
QWidget *FindHostWindow();

} // namespace captureentry
