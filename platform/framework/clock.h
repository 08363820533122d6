#pragma once

#include <QtGlobal>

// The one source of time for fixed waits and time-outs, so that tests can replace it and
// never sleep.
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point; never goes backwards.
    virtual qint64 nowMs() const = 0;
    // Waits `ms` milliseconds while the event loop keeps running.
    virtual void wait(int ms) = 0;

    static Clock *instance();
    // Installs a clock (not owned); nullptr restores the real one.
    static void setInstance(Clock *clock);
};

class SystemClock : public Clock
{
public:
    qint64 nowMs() const override;
    void wait(int ms) override;
};
