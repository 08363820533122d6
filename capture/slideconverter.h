#pragma once

#include "automation.h"
#include "objectmodel.h"
#include "slideinfo.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class CShowEventSink;
class IConvertProgress;

// The conversion of one entry-point call: starts (or attaches to) the presentation program,
// opens a working copy of the presentation, drops hidden and excess slides, exports slide
// pictures, normalises transitions and animations so that the show advances by itself and
// shows only what the scenario player can reproduce, and runs the show whose events capture
// the slides. The working copy is never saved. Failures set the result (a CapResult) and the
// step returns false; every later step stops on a set result.
class CSlideConverter
{
public:
    explicit CSlideConverter(ObjectModel model);
    // Disconnects the events and quits the program unless somebody else was using it.
    ~CSlideConverter();
    CSlideConverter(const CSlideConverter &) = delete;
    CSlideConverter &operator=(const CSlideConverter &) = delete;

    bool Init(QWidget *host, const QString &folder, const QString &name, quint32 backgroundColour,
              int jpegGrade, IConvertProgress *progress);
    bool OpenPresentation(const QString &path);
    void RemoveHiddenSlides();
    bool ExportThumbnails(const QString &extension, const QSize &canvas);
    bool ExportOneSlide(const QString &extension, int index, const QSize &canvas);
    // The slide size in pixels of the show's screen resolution (96 per inch).
    QSize GetSlidePixelSize();

    // Normalises the working copy and starts the show.
    void RunCapture(int aspect, const QSize &captureSize);
    bool CheckAnimationCount();
    void RemoveIncompatibleEffects();
    bool FixEffect(const automation::EffectPtr &effect);
    void PrepareTransitions();
    void PrepareAnimations();
    // True to go on; the dialog's time text is EstimateText(seconds).
    bool ShowEstimate(int seconds);

    // Lets the show run until it ended, failed or stopped moving. A Cancel in the progress
    // window ends the show as its user would (the conversion is then interrupted).
    void WaitForShowEnd();
    // True once the user asked, in the progress window, to stop the running show.
    bool StopRequested();
    // Waits `ms` milliseconds, or less when the user asks to stop meanwhile.
    void Pause(int ms);
    // The show's handlers report each picture they took, for the progress window.
    void ReportCapture(int slide, int step, int steps, const QImage &picture);
    bool IsShowFinished() const;
    bool ShowStarted() const;
    // After a show: the result that the captured output deserves (see the entry points).
    void CheckCaptureComplete();

    QString GetErrorText() const;
    // Removes <folder><NAME>/ and <folder><NAME>.SIT.
    void DeleteOutput();

    // The scenario name as the generated names spell it.
    QString OutputName() const;
    QString PictureFolder() const;   // <folder><NAME>/
    QString ScenarioPath() const;    // <folder><NAME>.SIT

    ObjectModel model() const { return m_model; }

    // --- state shared with the show events ---
    QString m_strVersion;
    int m_nMajor = 0;
    int m_nMinor = 0;
    int m_nBuild = 0;
    int m_nResult = 0;
    int m_bInUse = 0;
    QPointer<QWidget> m_host;
    QString m_strFolder;
    QString m_strName;
    quint32 m_colour = 0;
    int m_nJpegGrade = 2;
    IConvertProgress *m_progress = nullptr;
    int m_nAspect = 0;
    QString m_strPresentation;
    float m_hostVersion = 1.12f;
    int m_nEstimate = 0;
    int m_bLastSlideShown = 0;
    int m_nNumOfMaxSlide = 100;
    int m_nNumOfMaxAnimation = 100;
    int m_nWaitTimeFirstSlide = 5;
    int m_nWaitTimeNextSlide = 3;
    int m_nWaitTimeNextAnimation = 3;
    int m_nSecondsPerAnimationNewer = 5;
    int m_bManualOutput = 1;
    int m_nSubstituteAnimation = 257;
    CSlideInfoArray m_slides;

    automation::ApplicationPtr m_app;
    automation::PresentationPtr m_presentation;

private:
    void SetResult(int result)
    {
        if (m_nResult == 0)
            m_nResult = result;
    }
    bool Cancelled();
    void Progress(int phaseText, int upper);
    void Position(int position);
    // Master shapes of a slide in this object model (Design.SlideMaster or Master).
    automation::ShapesPtr MasterShapes(const automation::SlidePtr &slide);
    automation::MasterPtr SlideMaster(const automation::SlidePtr &slide);
    int CountAllShapes(const automation::SlidesPtr &slides);
    bool ExportSlidePicture(const automation::SlidePtr &slide, int number, const QString &extension,
                            const QSize &exportSize, const QSize &fitted, const QSize &canvas);
    void ApplyShapeRule(const automation::ShapePtr &shape, int order, bool writeOrderBack,
                        CSlideInfo *record, int *count);

    ObjectModel m_model;
    std::unique_ptr<CShowEventSink> m_sink;
    bool m_bStopRequested = false;
    bool m_bShowExited = false;
    int m_nCaptured = 0;
    int m_nCookie = -1;
    bool m_bAdvised = false;
};
