#pragma once

#include <QByteArray>
#include <QString>

// Before a transfer: does every file that the saved scenario file names exist? The file on
// disk is what gets copied, so it is read as written, not the cells in memory.
class ScenarioCompleteness
{
public:
    // `dataFolder` is the scenario's data folder; its scenario file lies beside it with
    // ".SIT" appended. True when the music, every cell's file and thumbnail and every
    // animation scenario with its thumbnail and pictures exist.
    static bool check(const QString &dataFolder);
    // True when every picture that the animation scenario names exists in `pictureFolder`.
    static bool checkAnimation(const QString &rvxPath, const QString &pictureFolder);
};
