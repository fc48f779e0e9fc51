#pragma once

#include "Bus.h"

#include <QString>
#include <csignal>

namespace sim {

// The simulated adapter behind a pseudo-terminal: what a client writes to the slave side is
// classified at the bit rate the client set on it, and the echoes go back the same way.
class PtyAdapter {
public:
    explicit PtyAdapter(Bus& bus) : m_bus(bus) {}
    ~PtyAdapter();

    bool open(QString* error);
    QString slavePath() const { return m_slavePath; }
    void setPaced(bool paced) { m_paced = paced; }

    // Serves the client until `stop` becomes nonzero.
    void run(const volatile std::sig_atomic_t& stop);

private:
    void serve(const char* data, int size);
    void writeDue(bool all);

    Bus& m_bus;
    int m_master = -1;
    int m_slave = -1; // kept open so the master side never sees the line hung up
    QString m_slavePath;
    bool m_paced = false;
    struct Echo {
        qint64 dueUs;
        char value;
    };
    QList<Echo> m_queue;
    qint64 m_lineFreeNs = 0;
};

} // namespace sim
