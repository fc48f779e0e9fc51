#pragma once

#include <QtGlobal>

namespace onewire {

// A monotonic clock for the bus time-outs: it never restarts, not at midnight either.
class Clock {
public:
    virtual ~Clock() = default;

    virtual qint64 nowUs() = 0;          // microseconds since some fixed moment
    virtual void pauseUs(qint64 us) = 0; // lets about `us` pass inside a waiting loop
};

// The real one, on the system's steady clock.
class SteadyClock final : public Clock {
public:
    qint64 nowUs() override;
    void pauseUs(qint64 us) override;
};

// A clock that only moves when told to; every pause moves it on by the pause.
class FakeClock final : public Clock {
public:
    qint64 now = 0;

    qint64 nowUs() override { return now; }
    void pauseUs(qint64 us) override { now += us > 0 ? us : 1; }
    void advance(qint64 us) { now += us; }
};

} // namespace onewire
