#pragma once

#include <QString>

// "Is this the same folder, or inside it?" answered by device and inode, never by the text of
// the paths: a link, a bind mount or a case-insensitive volume can spell one folder in many
// ways, and a copy or a clean-up that misses that deletes the source.
class PathOverlap
{
public:
    // True when `inner` is `outer` or lies anywhere below it. The part of `inner` that does
    // not exist yet is new and so cannot be `outer`; its existing ancestors decide.
    static bool sameOrInside(const QString &inner, const QString &outer);
    // True when either folder lies in the other (or they are one).
    static bool overlap(const QString &a, const QString &b)
    {
        return sameOrInside(a, b) || sameOrInside(b, a);
    }
    // True when both paths exist and name one file (links followed).
    static bool sameFile(const QString &a, const QString &b);
};
