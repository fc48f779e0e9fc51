/*
 * Plays a serial adapter on the master side of a pseudo-terminal. Bytes read from the client are
 * queued with their arrival time, go to the bus once their time on the line is over, and the
 * echoes wait in a second queue until they are due and are written back. Call open() successfully
 * before run(), which repeats these steps until it is told to stop. Line times are kept in
 * nanoseconds, echo times in microseconds.
 */
#include "PtyAdapter.h"

#include "onewire/Clock.h"
#include "onewire/Tty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
onewire::SteadyClock steady;
qint64 nowUs() {
    return steady.nowUs();
}
} // namespace

PtyAdapter::~PtyAdapter() {
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyAdapter::open(QString* error) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // After a failure the descriptors keep their values, and the destructor closes whichever was
    // opened.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = QStringLiteral("geen pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = QStringLiteral("%1: %2").arg(m_slavePath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A raw line at 115,200 bit/s until the client sets its own.
    termios t{};
    tcgetattr(m_slave, &t);
    // Without raw mode the terminal would itself echo what is written to the master, and those
    // bytes would be read back as if the client had sent them.
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    tcsetattr(m_slave, TCSANOW, &t);
    // Non-blocking, so that a client that stops reading shows up in writeDue() as EAGAIN instead
    // of a blocked write.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyAdapter::take(const char* data, int size) {
    const qint64 now = nowUs() * 1000;
    // One read counts as one write of the client; with m_lagEvery 7, the 7th, 14th and 21st reads
    // get the lag on all their characters.
    const qint64 lag = m_lagEvery > 0 && ++m_writes % m_lagEvery == 0 ? m_lagUs : 0;
    for (int i = 0; i < size; ++i)
        m_line.append({m_paced ? now : 0, quint8(data[i]), lag});
}

// Sends out the characters whose time on the line is over, at the rate in force now.
void PtyAdapter::serve() {
    if (m_line.isEmpty())
        return;
    // The slave descriptor shows the settings the client made on the same terminal; when no usable
    // rate comes back, the previous one stays, so the division below never sees zero.
    if (const int rate = onewire::tty::bitRate(m_slave); rate > 0)
        m_rate = rate;
    const qint64 charNs = 10 * 1000000000LL / m_rate;
    const qint64 now = nowUs() * 1000;
    while (!m_line.isEmpty()) {
        const qint64 start = m_paced ? qMax(m_lineFreeNs, m_line.first().arrivedNs) : now;
        if (m_paced && start + charNs > now)
            break;
        m_lineFreeNs = start + charNs;
        const Queued q = m_line.takeFirst();
        const std::optional<quint8> echo = m_bus.character(q.value, m_rate);
        // Rounded up, so no echo is due before its character has left: at 115200 bit/s a character
        // takes 86805 ns, and from time 0 it is out at 87 us.
        if (echo)
            m_timing.hold(m_queue, {0, *echo}, (m_paced ? (m_lineFreeNs + 999) / 1000 : now / 1000) + q.lagUs);
    }
}

void PtyAdapter::writeDue(bool all) {
    QByteArray out;
    const qint64 now = nowUs();
    // Stops at the first echo that is not due, so a late one holds back those behind it and the
    // order is kept.
    while (!m_queue.isEmpty() && (all || m_queue.first().dueUs <= now))
        out += char(m_queue.takeFirst().value);
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(m_master, out.constData() + done, size_t(out.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        } else {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
}

// When the next character leaves the line or the next echo is due; -1 when nothing waits.
qint64 PtyAdapter::nextEventUs() const {
    qint64 next = -1;
    if (!m_line.isEmpty())
        next = (qMax(m_lineFreeNs, m_line.first().arrivedNs) + 10 * 1000000000LL / m_rate) / 1000;
    if (!m_queue.isEmpty() && (next < 0 || m_queue.first().dueUs < next))
        next = m_queue.first().dueUs;
    return next;
}

void PtyAdapter::run(const volatile std::sig_atomic_t& stop) {
    char buffer[4096];
    while (!stop) {
        const qint64 next = nextEventUs();
        const qint64 wait = next < 0 ? 100000 : next - nowUs();
        if (wait < 1000 && next >= 0) {
            // Due within a millisecond: a short spin keeps the line and the echoes on time.
            if (wait > 0)
                steady.pauseUs(qMin(wait, qint64(50)));
        }
        pollfd p{m_master, POLLIN, 0};
        // Rounded down to whole milliseconds: a wait of 2500 us polls for 2 ms and the rest passes
        // in pauses of at most 50 us. The 100 ms limit makes an idle loop look at `stop`
        // regularly.
        const int ready = ::poll(&p, 1, wait < 1000 ? 0 : int(qMin(wait / 1000, qint64(100))));
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                take(buffer, int(n));
        }
        serve();
        writeDue(!m_paced && m_timing.latencyUs == 0 && m_timing.tickUs == 0);
    }
}

} // namespace sim
