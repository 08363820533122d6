#pragma once

#include "cellrecord.h"
#include "scenarioheader.h"

#include <QList>
#include <QString>
#include <QStringList>

// The scenario file (.SIT): its header lines and its data rows. The only place that knows
// the syntax of either; everything else reads and writes CScenarioHeader and CCellRecord.
//
//   [Project]
//   NAME
//   VERSION=02.00                 (03.00 for WXGA)
//   BG_COLOR=RRGGBB
//   PLAY_MODE=MAIN
//   BG_MUSIC=OFF                  (or the music file's name)
//   [/Project]
//   [Data]
//   DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE        picture: file, thumbnail, shown,
//   DCSD0002.MPG,1                                             mode, seconds, code
//   *ANIMATION=SUBD0001.RVX,1                         movie and animation: file, shown
//   [/Data]
class CScenarioFile
{
public:
    enum Result { Ok = 0, Broken = -1, WrongVersion = -2 };

    // Reads the header from `lines` into `header` (name, version and aspect, colour index,
    // play mode, music) and gives the data rows after it as written, comment and blank lines
    // left out, up to and including the end line. Ok, Broken or WrongVersion.
    static int Parse(const QStringList &lines, CScenarioHeader &header, QStringList *dataLines);
    // Reads a file: Parse plus the rows turned into records. Broken when it cannot be read.
    static int Read(const QString &path, CScenarioHeader &header, QList<CCellRecord> *rows);

    // A data row as a record. A picture row's missing fields keep the record's defaults; an
    // animation row gives "*ANIMATION=name" (no ".RVX") and its shown flag.
    static CCellRecord ParseRow(const QString &line);
    static bool IsEndRow(const QString &line) { return CScenarioHeader::IsDataEnd(line); }

    // The header lines, "[Project]" to "[Data]". `color` is the colour itself, not an index.
    static QStringList HeaderLines(const QString &name, const QString &versionText, quint32 color,
                                   const QString &playMode, const QString &music);
    static QStringList HeaderLines(const CScenarioHeader &header);
    static QString ComposeRow(const CCellRecord &cell);
    static QString EndLine() { return QStringLiteral("[/Data]"); }
    // The whole file for a header and its rows.
    static QStringList ComposeLines(const CScenarioHeader &header, const QList<CCellRecord> &rows);
};
