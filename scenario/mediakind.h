#pragma once

#include <QString>

// What a file name or a cell's file text stands for. This is the one place that knows which
// extensions are pictures, movies and presentations, and how an animation cell is written.
enum class MediaKind {
    Other,        // nothing the program takes in
    Bitmap,       // .bmp
    Jpeg,         // .jpg, .jpeg
    Movie,        // .mpg, .mpeg
    Presentation, // .ppt, .pptx
    Animation,    // a cell text beginning "*" ("*ANIMATION=SUBD0001"): never a file of its own
};

// The kind of `name`, a path or a bare name; extensions are compared in ASCII without regard
// to letter case ("ＪＰＧ" is no JPEG name).
MediaKind MediaKindOf(const QString &name);

// A picture the program converts: a bitmap or a JPEG.
inline bool IsPictureKind(MediaKind kind)
{
    return kind == MediaKind::Bitmap || kind == MediaKind::Jpeg;
}
