#pragma once

#include "objectmodel.h"

#include <QString>

// The capture libraries' own texts, apart from the program's string table: each library
// speaks its own language under the same ids (slidecapxp Italian, slidecap2k Spanish).
// Dialog texts are keyed dialog id x 10000 + control id; + 0 is the caption and + 9999 the
// control without an id.
class CCaptureStrings
{
public:
    static QString text(ObjectModel model, int id);

    static int dialogText(int dialog, int control) { return dialog * 10000 + control; }
    static constexpr int kUnnumbered = 9999;

    static constexpr int kProgressTitle = 7001;
    static constexpr int kThumbnailsPhase = 7002;
    static constexpr int kTransitionsPhase = 7003;
    static constexpr int kAnimationsPhase = 7004;
    static constexpr int kTimelinePhase = 7005;
    static constexpr int kCountPhase = 7006;
    static constexpr int kHiddenSlidesPhase = 7007;
    // While the show runs: "slide %1 of %2" and "animation %1 of %2".
    static constexpr int kSlidePhase = 7010;
    static constexpr int kStepPhase = 7011;
    static constexpr int kCaption = 7100;
    static constexpr int kEstimateText = 7101;
    // The message of a result code is this plus the code.
    static constexpr int kResultTextBase = 7900;
};
