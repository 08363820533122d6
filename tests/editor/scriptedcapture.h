#pragma once

// What the capture libraries leave for a converted presentation, and scripted capture
// libraries that leave it (or fail), for the tests of presentation import and of edit
// sequences.

#include "capturecalls.h"
#include "tst_cellsupport.h"

#include <QColor>
#include <QDir>
#include <QString>
#include <QStringList>

namespace celltest {

inline const QColor kSlideColours[] = {Qt::red, Qt::darkGreen, Qt::blue};

// What the capture leaves in a conversion folder for three slides, the second animated:
// PPT_CONV.SIT with a panorama row among them, and PPT_CONV/ with the pictures. The
// animation scenario is written with carriage returns, as another program might.
inline void writeConversion(const QString &folder)
{
    const QDir conv(QDir(folder).filePath(QStringLiteral("PPT_CONV")));
    QDir().mkpath(conv.filePath(QStringLiteral("SLIDE002")));
    writeBytes(QDir(folder).filePath(QStringLiteral("PPT_CONV.SIT")),
               "[Project]\nPPT_CONV\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=MAIN\nBG_MUSIC=OFF\n"
               "[/Project]\n[Data]\n"
               "SLIDE001.JPG,SLIDE001.JPS,1,AUTO,0030,NONE_NONE\n"
               "*ANIMATION=SLIDE002.RVX,1\n"
               "*PANORAMA=SLIDE009.JPG,1\n"
               "SLIDE003.JPG,SLIDE003.JPS,1,MANU,0010,COVR_LE  \n"
               "[/Data]\n");
    for (int n = 1; n <= 3; ++n) {
        const QString stem = QStringLiteral("SLIDE%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString big = n == 2 ? QStringLiteral("SLIDE002/SLIDE002.JPG") : stem + QStringLiteral(".JPG");
        writePicture(conv.filePath(big), QSize(1024, 768), kSlideColours[n - 1], "JPG");
        writePicture(conv.filePath(stem + QStringLiteral(".JPS")), QSize(160, 120), kSlideColours[n - 1], "JPG");
    }
    writePicture(conv.filePath(QStringLiteral("SLIDE002/SHAPE001.JPG")), QSize(200, 100), Qt::yellow, "JPG");
    writeBytes(conv.filePath(QStringLiteral("SLIDE002.RVX")),
               "[Project]\r\nSLIDE002\r\nVERSION=02.00\r\nBG_COLOR=000000\r\nPLAY_MODE=ANIMATION\r\n"
               "BG_MUSIC=OFF\r\n[/Project]\r\n[Data]\r\n"
               "SLIDE002.JPG,AUTO,0030,NONE_NONE,0000,0000,1024,0768\r\n"
               "SHAPE001.JPG,MANU,0000,FADE_NONE,0100,0100,0200,0100\r\n"
               "[/Data]\r\n");
}

// Scripted capture libraries that write a conversion like the real ones, or fail.
class ScriptedCapture
{
public:
    int result = 0;
    QString version = QStringLiteral("12.0");
    QStringList calls; // name and folder of each capture

    explicit ScriptedCapture()
    {
        CCaptureCalls::Library library;
        library.capture = [this](const QString &folder, const QString &name, const QString &, quint32, int,
                                 const QString &, int *aspect, const QSize *, const QSize *) {
            calls << name << folder;
            if (result == 0) {
                writeConversion(folder);
                if (aspect && *aspect == 99)
                    *aspect = 0;
            }
            return result;
        };
        CCaptureCalls::Backend backend;
        backend.newer = library;
        backend.older = library;
        backend.versionText = [this] { return version; };
        m_previous = CCaptureCalls::Install(backend);
    }
    ~ScriptedCapture() { CCaptureCalls::Install(m_previous); }

private:
    CCaptureCalls::Backend m_previous;
};

} // namespace celltest
