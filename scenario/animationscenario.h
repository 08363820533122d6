#pragma once

#include "shaperecord.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CCellRecord;

// The animation scenario (BASE.RVX) of one animation cell and the copies kept beside it.
//
// BASE is the data folder joined with the cell's animation scenario name (SUBD0001). Beside
// BASE.RVX live BASE\ (the pictures its lines name), BASE.RV_ (the state before the last shape
// edit) and BASE.BAK (the state when the scenario was opened or last saved). Every rewrite is
// atomic: a failure leaves the previous file whole, is shown (1007) and returns -1.
//
// An object holds the shape list of the animation the side view shows; the static members
// work on any BASE for callers that hold no list (the cell list, the document).
class CAnimationScenario
{
public:
    using ShapeList = std::vector<std::unique_ptr<CShapeRecord>>;

    CAnimationScenario() = default;
    CAnimationScenario(const CAnimationScenario &) = delete;
    CAnimationScenario &operator=(const CAnimationScenario &) = delete;

    // Chooses the animation: `dataFolder` and the cell's animation scenario name (without
    // extension). False, and no animation chosen, when the name is not a plain name.
    bool SetBase(const QString &dataFolder, const QString &cellName);
    QString GetBase() const;
    // BASE.RVX as found on disk (a different letter case is accepted).
    QString GetRvxPath() const;
    // Where the picture of `shape` lies: inside BASE\, looked up case-insensitively; "" when
    // the record names no usable file.
    QString GetPicturePath(const CShapeRecord &shape) const;

    // Chooses the animation of a cell and reads its shapes, as the side view does when it
    // shows the cell: the number of records; an animation that cannot be read (reported)
    // shows as an empty strip and gives 0.
    int LoadShapes(const QString &dataFolder, const QString &cellName);
    // Scroll extent of the strip of shapes, each shown in a box of `picture`.
    QSize StripExtent(const QSize &picture) const;

    // Replaces the list with the data lines of `rvxPath`; the number read, or -1 (reported)
    // when the file cannot be read or is broken before its data.
    int ReadShapeList(const QString &rvxPath);
    // Rewrites BASE.RVX: its lines up to "[Data]" as they are, then the list, then "[/Data]".
    int WriteShapeList();
    int BackupCurrentShapeList();
    int RestoreCurrentShapeList();
    // Puts back the state before the last shape edit and reads it again: the restore's
    // result when that fails, else the read's.
    int UndoShapeEdit();
    void ClearShapeList() { m_listShapes.clear(); }

    const ShapeList &Shapes() const { return m_listShapes; }
    int ShapeCount() const { return int(m_listShapes.size()); }
    CShapeRecord *ShapeAt(int index) const;

    // BASE.RVX, BASE.RV_ and BASE.BAK of any BASE, found on disk case-insensitively;
    // "" when BASE does not end in a plain name.
    static QString RvxPathOf(const QString &base);
    static QString RvBackupPathOf(const QString &base);
    // The first data line (the slide) of an animation scenario, or nullptr: the file cannot be
    // read (1007), is broken before its data (1010) or has no data line.
    static std::unique_ptr<CShapeRecord> ReadFirstShapeLine(const QString &rvxPath);
    // The lines a preview plays: the line after the data start (the slide, even when it is
    // empty or missing), then every line up to the data end or the end of the file, empty ones
    // included; text as written. A file without a data start gives no lines. -1 when the file
    // cannot be read (1007) or has an empty line before its data (1010), both shown.
    static int ReadPlayLines(const QString &rvxPath, QStringList *lines);
    // Puts a cell's mode and time (`timingChanged`) and code (`animationChanged`) into the
    // first data line of BASE.RVX after backing it up to BASE.RV_. 0 or -1; a file whose
    // first data line is missing or broken is reported (1010) and left alone.
    static int UpdateFirstShapeLine(const QString &base, CCellRecord &cell, bool timingChanged,
                                    bool animationChanged);
    // BASE.RVX -> BASE.RV_ and back; 0 or -1.
    static int BackupShapeList(const QString &base);
    static int RestoreShapeList(const QString &base);
    // Copies a text file line by line; the copy ends every line with a line feed. 0 or -1.
    static int CopyTextFile(const QString &source, const QString &target);

private:
    QString m_strDataFolder;
    QString m_strCellName;
    ShapeList m_listShapes;
};

// Keeps BASE.BAK beside every BASE.RVX directly in `folder` (overwriting older copies, or,
// with `onlyMissing`, only where there is none: those hold what was saved). False when some
// copy could not be made.
bool BackupAnimationFiles(const QString &folder, bool onlyMissing = false);
// Puts every BASE.BAK directly in `folder` back over its BASE.RVX and removes it. A copy that
// cannot be put back stays, and the result is false.
bool RestoreAnimationFiles(const QString &folder);
