/*
 * Sorts paths into media types by what MediaKindOf reports, and bases both the type text and the
 * list filter on that one result, so they agree on what is unsupported. Finding an extension's
 * place in the list is a separate lookup on the file name alone.
 */
#include "mediafiletypes.h"

#include "mediakind.h"
#include "messageids.h"
#include "stringtable.h"

const QString &CMediaFileTypes::Extensions()
{
    // Each entry, the last included, must end in ';': GetExtensionIndex steps from one to the next
    // and would not finish without it.
    static const QString extensions = QStringLiteral("bmp;jpg;jpeg;mpg;mpeg;ppt;") + QStringLiteral("pptx;");
    return extensions;
}

int CMediaFileTypes::GetExtensionIndex(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const int dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return -1;
    QString extension = name.mid(dot + 1);
    if (extension.isEmpty())
        return -1;
    // ASCII lower-casing only: "ＪＰＧ" is not a JPEG name.
    for (QChar &c : extension) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    const QString entry = extension + u';';
    const QString &list = Extensions();
    // Whole entries are compared, so "ppt" does not match "pptx;". The result is a character
    // offset, not a count: "a.JPG" gives 4 and "a.jpeg" gives 8.
    for (int at = 0; at < list.size();) {
        const int end = list.indexOf(u';', at);
        if (list.mid(at, end + 1 - at) == entry)
            return at;
        at = end + 1;
    }
    return -1;
}

int CMediaFileTypes::GetFileType(const QString &path)
{
    switch (MediaKindOf(path)) {
    case MediaKind::Bitmap:
        return Bmp;
    case MediaKind::Jpeg:
        return Jpeg;
    case MediaKind::Movie:
        return Mpeg;
    case MediaKind::Presentation:
        return Presentation;
    default:
        return Unsupported;
    }
}

QString CMediaFileTypes::GetTypeText(const QString &path)
{
    const int type = GetFileType(path);
    // The messages must be numbered in the order of the type values.
    return type == Unsupported ? QString() : StringTable::text(MessageId::kFirstFileType + type);
}

bool CMediaFileTypes::PassesFilter(const QString &path, int filter)
{
    const int type = GetFileType(path);
    if (type == Unsupported)
        return false;
    switch (filter) {
    case 0:
        return true;
    case 1:
        return type == Bmp;
    case 2:
        return type == Jpeg;
    case 3:
        return type == Mpeg;
    case 4:
        return type == Presentation;
    default:
        return false;
    }
}
