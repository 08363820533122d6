#pragma once

#include "cellrecord.h"

#include <QString>

// One data row of a scenario file as the cell list takes it: upper-cased, split into the
// fields of a cell, and checked that every name in it stays inside the data folder. A row
// whose names are not plain names is broken: it must never reach a path.
class CScenarioRow
{
public:
    enum Kind {
        Picture,   // file,thumbnail,shown,mode,time,code
        Movie,     // file,shown (.MPG or .MPEG)
        Animation, // any row starting with "*": *ANIMATION=name[.RVX][,shown]
    };

    static CScenarioRow Parse(const QString &line);

    Kind m_kind = Picture;
    bool m_bBroken = false;
    // The cell as the list shows it: for an animation row the file is the row text without
    // ".RVX" and its shown flag ("*ANIMATION=SUBD0002"); for a movie the mode is "MANU"; a
    // picture's code is cut or blank-filled to nine characters.
    CCellRecord m_cell;
    // Animation rows: the animation scenario's file name (with ".RVX") and thumbnail name,
    // both inside the data folder.
    QString m_strRvxName;
    QString m_strRvxThumb;
};
