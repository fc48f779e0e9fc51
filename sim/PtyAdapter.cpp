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
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    tcsetattr(m_slave, TCSANOW, &t);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyAdapter::serve(const char* data, int size) {
    // The client waits for its echoes before it changes the rate, so one read has one rate.
    int rate = onewire::tty::bitRate(m_slave);
    if (rate <= 0)
        rate = 115200;
    const qint64 charNs = 10 * 1000000000LL / rate;
    for (int i = 0; i < size; ++i) {
        const std::optional<quint8> echo = m_bus.character(quint8(data[i]), rate);
        m_lineFreeNs = qMax(m_lineFreeNs, nowUs() * 1000) + charNs;
        if (echo)
            m_queue.append({m_paced ? (m_lineFreeNs + 999) / 1000 : 0, char(*echo)});
    }
}

void PtyAdapter::writeDue(bool all) {
    QByteArray out;
    const qint64 now = nowUs();
    while (!m_queue.isEmpty() && (all || m_queue.first().dueUs <= now))
        out += m_queue.takeFirst().value;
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

void PtyAdapter::run(const volatile std::sig_atomic_t& stop) {
    char buffer[4096];
    while (!stop) {
        int timeoutMs = 100;
        if (!m_queue.isEmpty())
            timeoutMs = int(qBound(qint64(0), (m_queue.first().dueUs - nowUs()) / 1000, qint64(100)));
        pollfd p{m_master, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                serve(buffer, int(n));
        }
        // Paced echoes are due within a millisecond: a short spin keeps them on time.
        while (m_paced && !m_queue.isEmpty() && m_queue.first().dueUs - nowUs() < 1000 &&
               m_queue.first().dueUs > nowUs())
            steady.pauseUs(50);
        writeDue(!m_paced);
    }
}

} // namespace sim
