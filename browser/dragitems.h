#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The private drag format shared by the cell lists and the file browser: 8-bit text ending in
// a zero byte that starts with a ten-character marker naming the source.
//   "-/?QVX2?/-" + data folder        rows of a cell list (the rows travel in the drag clipboard)
//   "-/?PPTS?/-" + "%4d" count + "%4d" per slide index, ascending
//   "-/?FBID?/-" + path               files of the file browser: the first one
// Files of the file browser also travel whole, beside that text, in a second format: every
// path zero-terminated, in list order, the first one being the path of the text. The drop
// takes the files the drag carried, never what the browser happens to select by then.
// A payload can come from another process, so Parse checks it whole before anyone uses it.
namespace DragItems {

inline constexpr char kMimeType[] = "application/x-quovia-dragitems";
inline constexpr char kFileListMimeType[] = "application/x-quovia-browserfiles";
inline constexpr char kRowsMarker[] = "-/?QVX2?/-";
inline constexpr char kSlidesMarker[] = "-/?PPTS?/-";
inline constexpr char kBrowserFilesMarker[] = "-/?FBID?/-";
inline constexpr int kMarkerLength = 10;
// More slides than a scenario can hold cannot be meant.
inline constexpr int kMaxSlides = 999;
// Larger payloads are refused unread.
inline constexpr int kMaxPayloadBytes = 64 * 1024;
// More files than a scenario can hold cannot be meant; a longer list is refused unread.
inline constexpr int kMaxFiles = 999;
inline constexpr int kMaxFileListBytes = 4 * 1024 * 1024;

enum class Kind { None, Rows, Slides, BrowserFiles };

struct Payload
{
    Kind kind = Kind::None;
    QString text;       // the data folder of rows, the path of browser files
    QList<int> slides;  // 0-based slide indices of a slide payload
};

// The zero-terminated text of `text` (paths keep their bytes on disk).
QByteArray MakeGlobalText(const QString &text);
QByteArray MakeRowsPayload(const QString &dataFolder);
// Empty when the list is empty, too long, or holds an index that four characters cannot hold.
QByteArray MakeSlidesPayload(const QList<int> &slides);
QByteArray MakeBrowserFilePayload(const QString &path);

// Empty when the list is empty, too long or holds a path that no payload may carry.
QByteArray MakeFileListPayload(const QStringList &paths);

// Kind None for anything that is not a complete, well-formed payload of one of the markers.
Payload Parse(const QByteArray &bytes);
// The paths of a file list payload; empty for anything that is not one, whole and well-formed.
QStringList ParseFileList(const QByteArray &bytes);

// The payload offered in the private format; the caller owns the result.
QMimeData *MakeMimeData(const QByteArray &payload);
bool HasPayload(const QMimeData *data);
QByteArray PayloadOf(const QMimeData *data);

// The drag data of files of the file browser, in list order: the first path as the text,
// the whole list beside it. Null when `paths` cannot travel (empty, too many, a bad path).
QMimeData *MakeBrowserFilesMimeData(const QStringList &paths);
// The files a drag of the file browser carries: the whole list when it came with one (its
// first path must be the text's), the text's path alone when not; empty when the data holds
// no browser files or anything in it is malformed.
QStringList BrowserFilesOf(const QMimeData *data);

} // namespace DragItems
