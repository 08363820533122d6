/*
 * Supplies time and waiting through one replaceable object: the installed clock, or a shared
 * SystemClock when none is set.
 */
#include "clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {
Clock *g_clock = nullptr;
}

Clock *Clock::instance()
{
    static SystemClock system;
    return g_clock ? g_clock : &system;
}

void Clock::setInstance(Clock *clock)
{
    g_clock = clock;
}

qint64 SystemClock::nowMs() const
{
    // Started by the first call, which therefore returns about 0.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

void SystemClock::wait(int ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QThread::msleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Timers and repaints still run, so other code may execute before wait returns; clicks and
    // keys are held back.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
