#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

struct PreviewCell;

// Lays a picture step into the player's back buffer: a full step is fitted and centred (the
// margins keep what the buffer held), an overlay is scaled from output pixels to the picture
// area at its place.
class CPreviewComposer
{
public:
    enum Result {
        Composed,
        Missing,    // no such file: nothing drawn
        Unreadable, // the file is there but is not a picture that can be read: nothing drawn
    };

    // `region` receives the part of the buffer the step changes: the whole buffer for a full
    // step, the overlay's place for an overlay, and a null rectangle for an overlay that
    // could not be read (its place is not known).
    static Result Compose(QImage *back, const PreviewCell &step, int aspect, QRect *region);

    // Where an overlay of `picture` pixels lands in a picture area of `area`: the place
    // rounded down, the size rounded up.
    static QRect OverlayRegion(const PreviewCell &step, const QSize &picture, int aspect,
                               const QSize &area);
};
