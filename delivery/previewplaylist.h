#pragma once

#include <QList>
#include <QString>

class CCellRecord;
class CScenarioHeader;

// One step of the preview: a cell's picture or movie, or one picture of an animated slide.
struct PreviewCell
{
    QString path;          // full path of the picture or movie
    quint16 x = 0;         // overlay position in output pixels; 0,0 for a full step
    quint16 y = 0;
    quint8 automatic = 0;  // 1: advances after `seconds`; 0: playback pauses on it
    quint16 seconds = 0;
    quint8 effect = 0;     // transition number (AnimationIndex), 63 random

    // Laid over the picture built so far rather than replacing it.
    bool IsOverlay() const { return x != 0 || y != 0; }
    bool IsMovie() const;

    bool operator==(const PreviewCell &) const = default;
};

// Everything the player needs of a scenario; it never goes back to the scenario files.
struct PreviewPlayList
{
    QList<PreviewCell> cells;
    QString music;         // full path of the looping music; empty for none
    int red = 0;
    int green = 0;
    int blue = 0;
    int aspect = 0;        // 0 XGA, 1 WXGA
};

// Turns the shown cells of a scenario into play steps: every picture or movie cell one step,
// an animation cell one step for its slide and one for each shape line of its animation
// scenario. False when an animation scenario cannot be opened or is broken before its data;
// the reason has been shown and the preview must not run.
bool BuildPreviewPlayList(const CScenarioHeader &header, const QList<CCellRecord> &cells,
                          PreviewPlayList *list);
