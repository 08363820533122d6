#pragma once

#include <QPixmap>
#include <QWidget>

// The start-up picture, centred over the main window while the program starts. It goes
// after 750 ms or at the first key or mouse press anywhere in the program (that press does
// nothing else), and deletes itself. At most one exists at a time.
class CSplashWindow : public QWidget
{
    Q_OBJECT
public:
    static void EnableSplashScreen(bool enable);
    static bool IsEnabled();
    static void ShowSplashScreen(QWidget *parentFrame);
    static void HideSplashScreen();
    // The splash that is up, or null.
    static CSplashWindow *current();

    static constexpr int kShowMs = 750;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    explicit CSplashWindow(QWidget *parentFrame);
    ~CSplashWindow() override;
    bool Create();

    QPixmap m_bitmap;
    QWidget *m_owner;
    int m_timerId = 0;
};
