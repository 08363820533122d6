/*
 * Shows a start-up picture over the main window and takes it down again. EnableSplashScreen comes
 * first: it sets the flag without which ShowSplashScreen does nothing, and starts decoding the
 * picture on another thread. ShowSplashScreen then builds the one window, which Create fills,
 * places and arms with a timer and an application-wide event filter. Timer and filter both end in
 * HideSplashScreen, and the shared pointer to the current splash is what keeps a second one from
 * appearing or being hidden twice.
 */
#include "splashwindow.h"

#include "menuresource.h"

#include <QApplication>
#include <QEvent>
#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>
#include <QtConcurrent/QtConcurrentRun>

namespace {
bool s_bShowSplash = false;
QPointer<CSplashWindow> s_pSplash;

QString splashPath()
{
    return MenuResource::resolve(QStringLiteral("images/splash.png"));
}

// The picture is decoded on another thread while the main window is being built: the
// splash is up that much sooner.
struct Preload
{
    QString path;
    QFuture<QImage> picture;
};
Preload s_preload;
} // namespace

void CSplashWindow::EnableSplashScreen(bool enable)
{
    s_bShowSplash = enable;
    if (enable && !s_preload.picture.isValid()) {
        s_preload.path = splashPath();
        s_preload.picture = QtConcurrent::run([path = s_preload.path] { return QImage(path); });
    }
}

bool CSplashWindow::IsEnabled()
{
    return s_bShowSplash;
}

CSplashWindow *CSplashWindow::current()
{
    return s_pSplash.data();
}

void CSplashWindow::ShowSplashScreen(QWidget *parentFrame)
{
    if (!s_bShowSplash || s_pSplash)
        return;
    auto *splash = new CSplashWindow(parentFrame);
    if (!splash->Create()) {
        delete splash;
        return;
    }
    s_pSplash = splash;
    // Painted at once rather than through the event loop, which may not run again until start-up
    // work is over.
    splash->repaint();
}

void CSplashWindow::HideSplashScreen()
{
    CSplashWindow *splash = s_pSplash.data();
    if (!splash)
        return;
    // Cleared before the window goes, so a new splash may be shown while this one still awaits
    // deletion. Deletion is deferred because the call can come from the splash's own timerEvent or
    // eventFilter.
    s_pSplash = nullptr;
    QWidget *owner = splash->m_owner;
    splash->hide();
    splash->deleteLater();
    if (owner)
        owner->repaint();
}

CSplashWindow::CSplashWindow(QWidget *parentFrame)
    : QWidget(parentFrame, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_owner(parentFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CSplashWindow::~CSplashWindow()
{
    qApp->removeEventFilter(this);
    if (s_pSplash == this)
        s_pSplash = nullptr;
}

bool CSplashWindow::Create()
{
    const QString path = splashPath();
    QImage picture;
    // The preload is used once, and only if the path still resolves to the same file; result()
    // blocks until decoding ends. Otherwise, or when it gave a null image, the file is read here.
    if (s_preload.picture.isValid()) {
        if (s_preload.path == path)
            picture = s_preload.picture.result();
        s_preload = Preload();
    }
    if (picture.isNull())
        picture = QImage(path);
    m_bitmap = QPixmap::fromImage(picture);
    if (m_bitmap.isNull())
        return false;
    setFixedSize(m_bitmap.size());
    QRect over = m_owner && m_owner->isVisible() ? m_owner->frameGeometry() : QRect();
    if (over.isEmpty()) {
        QScreen *screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
        over = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
    }
    // A 400x300 picture over a frame at (100,100) sized 800x600: the centre is (499,399), so the
    // splash goes to (299,249).
    move(over.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    // Every key or click of the program passes here first while the splash is up.
    qApp->installEventFilter(this);
    m_timerId = startTimer(kShowMs);
    return true;
}

void CSplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
        HideSplashScreen();
    }
}

bool CSplashWindow::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        // A hidden splash keeps filtering until it is deleted; this test lets later presses
        // through.
        if (s_pSplash == this) {
            HideSplashScreen();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
