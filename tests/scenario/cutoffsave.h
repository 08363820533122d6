#pragma once

// Runs a save and ends it at its n-th write point (a file staged or put in place), as a
// process killed at that moment would end it: nothing of the save runs after that point.

#include "scenarioutil.h"

#include <functional>

struct CutOffSave
{
    int points = 0;  // write points the save reached
    bool ended = false;

    // `endsAt` 0 lets the save run to its end.
    CutOffSave(int endsAt, const std::function<void()> &save)
    {
        struct Ended {};
        CScenarioUtil::SaveStepHook = [&](const QString &, CScenarioUtil::SaveStep) {
            if (++points == endsAt)
                throw Ended();
        };
        try {
            save();
        } catch (const Ended &) {
            ended = true;
        }
        CScenarioUtil::SaveStepHook = nullptr;
    }
};
