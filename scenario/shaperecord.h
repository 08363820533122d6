#pragma once

#include "cellrecord.h"

#include <QImage>
#include <QRect>
#include <QString>

// One data line of an animation scenario: the slide itself (first line) or one animation
// step, with its picture's place on the slide and the transition that shows it. The side
// view also keeps here where it drew the picture, the loaded picture and the selection.
//
// Two row forms are understood:
//   animation scenario row: file,mode,time,code,x,y,cx,cy
//   scenario file row:      file,thumbnail,shown,mode,time,code
class CShapeRecord
{
public:
    CShapeRecord(const QString &line = QString(), bool firstLine = false, bool rvxRow = true);
    virtual ~CShapeRecord();

    // Stores the line and parses it; the result of ParseLine.
    int SetLine(const QString &line);
    // 0, or -1 for a broken row: no "," after the file (in scenario-file form also none after
    // the thumbnail), or a file or thumbnail that is not a plain name. A broken row keeps the
    // default fields for what could not be read, so its file name is never a path.
    int ParseLine(const QString &line);
    // The record as an animation scenario row; the animation code is normalised first.
    QString FormatLine();

    // Fewer than four characters are left-filled with "0"; longer texts are kept as given.
    void SetTime(const QString &time);
    void SetAnimation(const QString &code);
    QString GetAnimationCode();

    void SetFileName(const QString &name) { m_cell.SetFile(name); }
    QString GetFileName() const { return m_cell.m_strFile; }
    QString GetThumbnailName() const { return m_cell.m_strThumb; }

    void SetRect(const QRect &rect) { m_rcScreen = rect; }
    QRect GetRect() const { return m_rcScreen; }
    // Installs a picture and hands back the one it replaces.
    QImage SetPicture(const QImage &picture);
    const QImage &GetPicture() const { return m_picture; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool IsSelected() const { return m_bSelected; }

    CCellRecord m_cell;
    int m_bFirstLine = 0;  // 1 for the slide line
    QString m_strLine;     // the source line
    int m_bRvxRow = 1;     // 1: animation scenario row form, 0: scenario file row form
    int m_x = 0;           // place and size on the slide, output pixels
    int m_y = 0;
    int m_cx = 0;
    int m_cy = 0;

private:
    QRect m_rcScreen;
    QImage m_picture;      // null until the side view loads it
    bool m_bSelected = false;
};
