#pragma once

#include <QList>
#include <QtGlobal>

namespace sim {

// An echo on its way back to the client: readable from dueUs on.
struct HeldEcho {
    qint64 dueUs;
    quint8 value;
    qint64 seq = 0; // the character's number since the channel opened
};

// How an adapter hands echoes back. Plainly, each `latencyUs` after its character left the
// line. With a latency timer of `tickUs` (a model of the FTDI-style USB chips), echoes collect
// in the chip and go out together at the next tick of a timer that runs free from time 0, or
// at once when 62 have collected.
struct EchoTiming {
    qint64 latencyUs = 0;
    qint64 tickUs = 0;

    static constexpr int PacketEchoes = 62;

    // Queues the echo of a character that left the line at `readyUs`.
    void hold(QList<HeldEcho>& pending, HeldEcho echo, qint64 readyUs) const;
};

} // namespace sim
