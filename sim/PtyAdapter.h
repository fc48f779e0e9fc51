#pragma once

#include "Bus.h"
#include "Echoes.h"

#include <QList>
#include <QString>
#include <csignal>

namespace sim {

// The simulated adapter behind a pseudo-terminal: what a client writes to the slave side is
// classified at the bit rate the client set on it, and the echoes go back the same way. Paced,
// the characters go out one after the other in real time, each at the rate in force while it
// is on the line, so a client that changes the rate before its characters have left sees
// them go out at the new one, as on a real UART.
class PtyAdapter {
public:
    explicit PtyAdapter(Bus& bus) : m_bus(bus) {}
    ~PtyAdapter();

    bool open(QString* error);
    QString slavePath() const { return m_slavePath; }
    void setPaced(bool paced) { m_paced = paced; }
    void setLatencyUs(qint64 us) { m_timing.latencyUs = us; } // each echo readable this long after its time
    void setLatencyTimerUs(qint64 us) { m_timing.tickUs = us; } // echoes held for a free-running tick
    // A transmit side that lags now and then: the echoes of every `every`-th write come `us` late.
    void setLag(qint64 us, int every) {
        m_lagUs = us;
        m_lagEvery = every;
    }

    // Serves the client until `stop` becomes nonzero.
    void run(const volatile std::sig_atomic_t& stop);

private:
    void take(const char* data, int size);
    void serve();
    void writeDue(bool all);
    qint64 nextEventUs() const;

    Bus& m_bus;
    int m_master = -1;
    int m_slave = -1; // kept open so the master side never sees the line hung up
    QString m_slavePath;
    bool m_paced = false;
    EchoTiming m_timing;
    struct Queued {
        qint64 arrivedNs;
        quint8 value;
        qint64 lagUs;
    };
    qint64 m_lagUs = 0;
    int m_lagEvery = 0;
    qint64 m_writes = 0;
    QList<Queued> m_line; // read from the client, not yet out
    QList<HeldEcho> m_queue; // out, echo not yet written back
    qint64 m_lineFreeNs = 0;
    int m_rate = 115200;
};

} // namespace sim
