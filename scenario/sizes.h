#pragma once

#include <QSize>

// Picture sizes per output aspect: [0] XGA 4:3, [1] WXGA 16:10.
extern const QSize g_sizeOutput[2];       // cell pictures, capture size, preview frame
extern const QSize g_sizeThumbCanvas[2];  // canvas of every .JPS thumbnail
extern const QSize g_sizeThumbImage[2];   // picture inside the thumbnail canvas
extern const QSize g_sizeListIcon[2];     // cell list icons
extern const QSize g_sizeSideView[2];     // side view picture box
extern const QSize g_sizePreview[2];      // preview player picture

// Entry of a per-aspect table. An aspect that is not set yet (99) must not index past the
// table, so everything but WXGA reads the XGA entry.
inline QSize AspectSize(const QSize (&table)[2], int aspect)
{
    return table[aspect == 1 ? 1 : 0];
}
