#pragma once

#include <QtGlobal>

namespace onewire {

// How long a wait for echoes allows beyond the line's own time: what this adapter has shown it
// needs. A give-up doubles it (up to the 100 ms a USB latency timer can hold a batch), so a
// late tail is waited for the next time; batches in time let it narrow only slowly, so one
// quick answer does not undo what a slow one taught.
class EchoAllowance {
public:
    static constexpr qint64 FirstUs = 100000; // before the adapter has shown its latency
    static constexpr qint64 MostUs = 100000;
    static constexpr qint64 MarginUs = 4000;
    static constexpr qint64 LeastUs = 2000;
    // After a give-up, before a bit-rate change: the drain and this much more.
    static constexpr qint64 DrainUs = 250000;

    qint64 us() const { return m_us < 0 ? FirstUs : m_us; }
    bool learned() const { return m_us >= 0; }
    void inTime(qint64 tookUs);
    void gaveUp();

private:
    qint64 m_us = -1;
};

} // namespace onewire
