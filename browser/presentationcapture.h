#pragma once

#include <QString>

// The conversions of presentations that the browser asks for: slide thumbnails for the
// preview and single slides for insertion. The capture libraries answer them; without one
// installed the browser previews no presentation.
class PresentationCapture
{
public:
    virtual ~PresentationCapture() = default;
    // False (after saying why) when this presentation cannot be converted here.
    virtual bool CanConvertPresentation(const QString &path) = 0;
    // Exports every slide of `path` as SLIDEnnn.JPS into `folder`. 1 when the user
    // cancelled, 0 otherwise (errors are shown by the capture itself).
    virtual int ExportThumbnails(const QString &path, const QString &folder) = 0;
    // Exports slide `index` (0-based) of the previewed presentation as SLIDEnnn.JPG and
    // .JPS into `folder`. 1 when the user cancelled, 0 on success, else an error code.
    virtual int ExportOneSlide(const QString &path, const QString &folder, int index, int jpegGrade,
                               int aspect) = 0;
};
