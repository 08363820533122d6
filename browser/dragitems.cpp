/*
 * Builds and checks the byte strings that carry cell rows, slide numbers and file names through a
 * drag. The slide and file list builders return an empty array for input they cannot carry whole,
 * and the parsers return an empty result rather than the valid part of a damaged one. Files of the
 * browser travel as two formats in one QMimeData, and BrowserFilesOf accepts the pair if both name
 * the same first path. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "dragitems.h"

#include <QFile>
#include <QMimeData>

namespace DragItems {

namespace {

bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// A path carried in a payload must name a place, not smuggle line breaks or relative parts.
bool isAcceptablePath(const QString &path)
{
    if (!path.startsWith(u'/') || hasControlCharacters(path))
        return false;
    // Splitting gives empty parts for the leading slash and for doubled ones, and those pass:
    // "/a//b" is accepted, while "/a/../b" is refused for its third part.
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (part == u"." || part == u"..")
            return false;
    }
    return true;
}

// A four-character decimal field as "%4d" writes it: blanks, then digits without a leading
// zero (but for zero itself), nothing else.
int parseField(const QByteArray &field)
{
    // "  12" gives 12 and "   0" gives 0, while "0012", "1 2 " and four blanks give -1. Callers
    // pass four characters, so the value stays at or below 9999 and cannot overflow.
    int i = 0;
    while (i < field.size() && field.at(i) == ' ')
        ++i;
    if (i == field.size() || (field.at(i) == '0' && i + 1 < field.size()))
        return -1;
    int value = 0;
    for (; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QByteArray MakeGlobalText(const QString &text)
{
    QByteArray bytes = QFile::encodeName(text);
    bytes.append('\0');
    return bytes;
}

QByteArray MakeRowsPayload(const QString &dataFolder)
{
    return MakeGlobalText(QLatin1String(kRowsMarker) + dataFolder);
}

QByteArray MakeSlidesPayload(const QList<int> &slides)
{
    if (slides.isEmpty() || slides.size() > kMaxSlides)
        return {};
    // The slides 0, 4 and 12 become the marker, "   3   0   4  12" and a zero byte, 27 bytes in
    // all. The order is not checked here, but Parse refuses a list that is not strictly ascending,
    // so the caller has to pass sorted indices without duplicates.
    QByteArray bytes(kSlidesMarker);
    bytes += QByteArray::number(slides.size()).rightJustified(4, ' ');
    for (int index : slides) {
        if (index < 0 || index > 9999)
            return {};
        bytes += QByteArray::number(index).rightJustified(4, ' ');
    }
    bytes.append('\0');
    return bytes;
}

QByteArray MakeBrowserFilePayload(const QString &path)
{
    return MakeGlobalText(QLatin1String(kBrowserFilesMarker) + path);
}

QByteArray MakeFileListPayload(const QStringList &paths)
{
    if (paths.isEmpty() || paths.size() > kMaxFiles)
        return {};
    QByteArray bytes;
    for (const QString &path : paths) {
        const QByteArray name = QFile::encodeName(path);
        if (!isAcceptablePath(path) || name.contains('\0') || QFile::decodeName(name) != path)
            return {};
        bytes += name;
        bytes.append('\0');
    }
    if (bytes.size() > kMaxFileListBytes)
        return {};
    return bytes;
}

QStringList ParseFileList(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxFileListBytes || !bytes.endsWith('\0'))
        return {};
    // The last zero is cut off first, since split would otherwise add an empty name after it. Two
    // zeros in a row still give an empty name, which fails the leading slash test and refuses the
    // whole list.
    const QList<QByteArray> names = bytes.left(bytes.size() - 1).split('\0');
    if (names.size() > kMaxFiles)
        return {};
    QStringList paths;
    for (const QByteArray &name : names) {
        const QString path = QFile::decodeName(name);
        // A name that does not survive the round trip would name another file.
        if (QFile::encodeName(path) != name || !isAcceptablePath(path))
            return {};
        paths << path;
    }
    return paths;
}

Payload Parse(const QByteArray &bytes)
{
    // Kind stays None until every check has passed, so each early return below hands back an empty
    // payload and never a half-filled one.
    Payload result;
    if (bytes.size() > kMaxPayloadBytes)
        return result;
    QByteArray text = bytes;
    if (text.endsWith('\0'))
        text.chop(1);
    if (text.contains('\0') || text.size() < kMarkerLength)
        return result;
    const QByteArray marker = text.left(kMarkerLength);
    const QByteArray body = text.mid(kMarkerLength);

    if (marker == kSlidesMarker) {
        if (body.size() < 4 || body.size() % 4 != 0)
            return result;
        const int count = parseField(body.left(4));
        // The size must match the count exactly: a count of 2 needs 4 + 4 * 2 = 12 bytes after the
        // marker.
        if (count < 1 || count > kMaxSlides || body.size() != 4 + 4 * count)
            return result;
        QList<int> slides;
        for (int i = 0; i < count; ++i) {
            const int index = parseField(body.mid(4 + 4 * i, 4));
            if (index < 0 || (!slides.isEmpty() && index <= slides.last()))
                return result;
            slides << index;
        }
        result.kind = Kind::Slides;
        result.slides = slides;
        return result;
    }

    const QString path = QFile::decodeName(body);
    // A name that does not survive the round trip would name another file.
    if (QFile::encodeName(path) != body)
        return result;
    if (marker == kRowsMarker) {
        if (!isAcceptablePath(path))
            return result;
        result.kind = Kind::Rows;
    } else if (marker == kBrowserFilesMarker) {
        if (!isAcceptablePath(path))
            return result;
        result.kind = Kind::BrowserFiles;
    } else {
        return result;
    }
    result.text = path;
    return result;
}

QMimeData *MakeMimeData(const QByteArray &payload)
{
    auto *data = new QMimeData;
    data->setData(QLatin1String(kMimeType), payload);
    return data;
}

bool HasPayload(const QMimeData *data)
{
    return data && data->hasFormat(QLatin1String(kMimeType));
}

QByteArray PayloadOf(const QMimeData *data)
{
    return HasPayload(data) ? data->data(QLatin1String(kMimeType)) : QByteArray();
}

QMimeData *MakeBrowserFilesMimeData(const QStringList &paths)
{
    // The list comes first because it checks every path, which MakeBrowserFilePayload does not do,
    // and because an empty `paths` has to be turned away before first() is called.
    const QByteArray list = MakeFileListPayload(paths);
    if (list.isEmpty())
        return nullptr;
    QMimeData *data = MakeMimeData(MakeBrowserFilePayload(paths.first()));
    data->setData(QLatin1String(kFileListMimeType), list);
    return data;
}

QStringList BrowserFilesOf(const QMimeData *data)
{
    // Null data gives an empty payload and so Kind None, which is why `data` can be used without a
    // test of its own below.
    const Payload payload = Parse(PayloadOf(data));
    if (payload.kind != Kind::BrowserFiles)
        return {};
    if (!data->hasFormat(QLatin1String(kFileListMimeType)))
        return {payload.text};
    const QStringList paths = ParseFileList(data->data(QLatin1String(kFileListMimeType)));
    if (paths.isEmpty() || paths.first() != payload.text)
        return {};
    return paths;
}

} // namespace DragItems
