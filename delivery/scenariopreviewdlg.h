#pragma once

#include "previewplaylist.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class CPreviewMovie;
class CPreviewMusic;
class QProgressBar;
class QPushButton;
class QTimer;

// The preview player: plays a play list in a small picture area with its transitions, movies
// and looping music, under five play buttons, a volume button and a progress bar.
//
// A 50 ms timer acts once a second (by the clock): it counts a picture step's seconds or
// watches a movie for its end, and advances. Playback starts by itself one second after the
// window opens. Transitions draw pass by pass with waits through the clock; nothing else of
// the player runs meanwhile.
class CScenarioPreviewDlg : public QDialog
{
    Q_OBJECT

public:
    enum PreviewPlayState {
        PLAY_IDLE = 0,
        PLAY_PICTURES = 1,
        PLAY_MOVIE = 2,
        PLAY_PAUSED_AFTER_MOVIE = 3,
        PLAY_MOVIE_PAUSED = 4,
    };
    enum PreviewButtonMode {
        BUTTONS_STOPPED = 5,
        BUTTONS_PLAYING = 6,
        BUTTONS_PAUSED = 7,
    };
    enum ControlId {
        IDC_PLAY = 1000,
        IDC_PREVIOUS = 1001,
        IDC_NEXT = 1002,
        IDC_PAUSE = 1003,
        IDC_STOP = 1004,
        IDC_PROGRESS = 1005,
        IDC_VOLUME = 1007,
    };

    explicit CScenarioPreviewDlg(const PreviewPlayList &list, QWidget *parent = nullptr);
    ~CScenarioPreviewDlg() override;

    // The timer's work, once per tick.
    void OnTimer();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnNext();
    void OnPrevious();
    void OnVolume();

    // What the player is doing, for the window's tests.
    PreviewPlayState State() const { return m_nState; }
    int Current() const { return m_nCurrent; }
    bool Started() const { return m_bStarted != 0; }
    int Pages() const { return m_nPages; }
    int Progress() const;
    QPushButton *Button(int id) const;
    const QImage &Screen() const { return m_screen; }
    QPoint PictureOrigin() const { return m_ptPicture; }
    QSize PictureSize() const { return m_sizePicture; }
    CPreviewMovie *Movie() const { return m_movie; }
    CPreviewMusic *Music() const { return m_music; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    class PictureArea;

    void ShowCell(bool animate, bool present, bool reset);
    void ShowMovie(bool animate, bool present);
    void ShowPicture(bool animate, bool present);
    void RunTransition(int effect, const QRect &region, bool overlay);
    void Present();
    void ShowPlaceholder();
    void SetButtons(int mode);
    void FocusButton(int id);
    void ResetStepTimer();
    void UpdateProgress();
    int CountPages(int steps) const;
    void StartMusicIfWanted();
    void StopMusic();
    void Shutdown();
    QColor Background() const;

    QList<PreviewCell> m_cells;
    int m_nCells = 0;
    PreviewPlayState m_nState = PLAY_IDLE;
    int m_nCurrent = 0;
    int m_nSeconds = 0;
    int m_nElapsed = 0;
    int m_nRed = 0;
    int m_nGreen = 0;
    int m_nBlue = 0;
    int m_nPages = 0;
    int m_nPage = 0;
    int m_bStarted = 0;
    int m_nAspect = 0;
    QString m_szMusic;
    int m_nFocusId = IDC_PLAY;
    QPoint m_ptPicture;
    QSize m_sizePicture;
    QRect m_rcMovie;

    qint64 m_lastTick = 0;      // clock time of the last one-second step; 0: act at the next tick
    bool m_bMusicExists = false;
    bool m_bDrawing = false;    // a transition or a movie load is running
    bool m_bShutDown = false;

    QImage m_back;              // the composition of the steps shown so far
    QImage m_screen;            // what the picture area shows
    PictureArea *m_area = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_timer = nullptr;
    CPreviewMovie *m_movie = nullptr;
    CPreviewMusic *m_music = nullptr;
};
