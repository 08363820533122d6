/*
 * Sorts a name by its text alone, without touching the disk: first the leading star, then the
 * extension.
 */
#include "mediakind.h"

#include "scenarioutil.h"

MediaKind MediaKindOf(const QString &name)
{
    if (name.startsWith(u'*'))
        return MediaKind::Animation;
    // Dropping the folders first keeps their dots out of the search: "a.bmp/readme" has no
    // extension and gives Other.
    const QString fileName = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return MediaKind::Other;
    const QString ext = CScenarioUtil::AsciiUpper(fileName.mid(dot + 1));
    if (ext == QLatin1String("BMP"))
        return MediaKind::Bitmap;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        return MediaKind::Jpeg;
    if (ext == QLatin1String("MPG") || ext == QLatin1String("MPEG"))
        return MediaKind::Movie;
    if (ext == QLatin1String("PPT") || ext == QLatin1String("PPTX"))
        return MediaKind::Presentation;
    return MediaKind::Other;
}
