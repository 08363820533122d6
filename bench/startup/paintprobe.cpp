// A paint probe, loaded into a program with LD_PRELOAD: it notes the monotonic time at which
// the program's first frame of a chosen window is painted, writes it to the file named by
// QVX_PROBE_OUT and ends the program. Nothing of the program is changed to be measured.
//
//   QVX_PROBE_OUT    the file that receives "app <ns>" (the application object is made),
//                    "paint <ns>" and, with QVX_PROBE_IDLE, "peak <kB>"
//   QVX_PROBE_CLASS  the first paint that counts: a window of this class ("QMainWindow"), or
//                    the viewport of an item view of this class whose model holds rows
//   QVX_PROBE_IDLE   set: after the paint, wait until the program has spent no processor time
//                    for 400 ms, then note its peak memory (VmHWM) and end it
//   QVX_PROBE_SHOT   a PNG to save of the window at the moment of the paint
//   QVX_PROBE_SIZE   "W,H": for the picture, the window is first resized (the smallest size)
//   QVX_PROBE_SCROLL a row: for the picture, the list is first scrolled to it (thumbnails that
//                    are still being made)

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "0";
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    return "0";
}

void finish(const QByteArray &text)
{
    QFile out(qEnvironmentVariable("QVX_PROBE_OUT"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        out.write(text);
        out.close();
    }
}

class Probe : public QObject
{
public:
    explicit Probe(QObject *parent)
        : QObject(parent)
        , m_class(qgetenv("QVX_PROBE_CLASS"))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!counts(widget))
            return false;
        m_seen = true;
        m_window = widget->window();
        m_view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        // The rest of this frame is painted within the same turn of the event loop: the
        // queued call runs once the whole frame is done.
        QMetaObject::invokeMethod(this, [this] { framePainted(); }, Qt::QueuedConnection);
        return false;
    }

private:
    bool counts(QWidget *widget) const
    {
        if (widget->isWindow() && widget->inherits(m_class.constData()))
            return true;
        auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        return view && view->viewport() == widget && view->inherits(m_class.constData()) && view->model()
               && view->model()->rowCount() > 0;
    }

    void framePainted()
    {
        const qint64 at = nowNs();
        const QString shot = qEnvironmentVariable("QVX_PROBE_SHOT");
        if (!shot.isEmpty() && m_window) {
            const QStringList size = qEnvironmentVariable("QVX_PROBE_SIZE").split(u',');
            if (size.size() == 2) {
                m_window->resize(size[0].toInt(), size[1].toInt());
                QCoreApplication::processEvents();
            }
            bool scroll = false;
            const int row = qEnvironmentVariableIntValue("QVX_PROBE_SCROLL", &scroll);
            if (scroll && m_view && m_view->model())
                m_view->scrollTo(m_view->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            m_window->grab().save(shot);
        }
        finish("paint " + QByteArray::number(at) + '\n');
        if (qEnvironmentVariableIsEmpty("QVX_PROBE_IDLE"))
            ::_exit(0);
        m_lastCpu = cpuSeconds();
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            const double cpu = cpuSeconds();
            // Less than 2 ms of processor time in 400 ms: the program has nothing left to do.
            if (cpu - m_lastCpu < 0.002) {
                finish("peak " + peakKb() + '\n');
                ::_exit(0);
            }
            m_lastCpu = cpu;
        });
        timer->start(400);
    }

    QByteArray m_class;
    bool m_seen = false;
    QPointer<QWidget> m_window;
    QPointer<QAbstractItemView> m_view;
    double m_lastCpu = 0;
};

void install()
{
    if (qEnvironmentVariableIsEmpty("QVX_PROBE_OUT") || qEnvironmentVariableIsEmpty("QVX_PROBE_CLASS"))
        return;
    finish("app " + QByteArray::number(nowNs()) + '\n');
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
