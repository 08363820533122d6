// The drag payload parsers (the marked text and the browser's file list). Whatever they
// accept must be what a writer would have written for the same content, so that no two
// payloads mean one thing.

#include "fuzzsupport.h"

#include "dragitems.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::prepare();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList files = DragItems::ParseFileList(bytes);
    if (!files.isEmpty() && DragItems::MakeFileListPayload(files) != bytes) {
        fprintf(stderr, "accepted a file list that no writer produces\n");
        abort();
    }
    const DragItems::Payload payload = DragItems::Parse(bytes);
    QByteArray written;
    switch (payload.kind) {
    case DragItems::Kind::None:
        return 0;
    case DragItems::Kind::Rows:
        written = DragItems::MakeRowsPayload(payload.text);
        break;
    case DragItems::Kind::Slides:
        written = DragItems::MakeSlidesPayload(payload.slides);
        break;
    case DragItems::Kind::BrowserFiles:
        written = DragItems::MakeBrowserFilePayload(payload.text);
        break;
    }
    QByteArray accepted = bytes;
    if (!accepted.endsWith('\0'))
        accepted.append('\0');
    if (written != accepted) {
        fprintf(stderr, "accepted a payload that no writer produces\n");
        abort();
    }
    return 0;
}
