#include "SimChannel.h"

namespace sim {

SimChannel::SimChannel(onewire::Clock& clock, int port) : m_clock(clock), m_port(port) {}

void SimChannel::resetCounters() {
    m_wireNs = 0;
    m_charsSent = 0;
    m_log.clear();
}

bool SimChannel::open(QString* error) {
    if (m_open)
        return true;
    if (m_openFails || (m_port != 1 && m_port != 2)) {
        if (error)
            *error = QStringLiteral("Poort COM%1 bestaat niet").arg(m_port);
        return false;
    }
    m_open = true;
    m_rate = 115200;
    return true;
}

void SimChannel::close() {
    m_open = false;
    m_pending.clear();
    m_in.clear();
}

void SimChannel::arrive() {
    const qint64 now = m_paced ? m_clock.nowUs() : 0;
    while (!m_pending.isEmpty() && (!m_paced || m_pending.first().dueUs <= now))
        m_in += char(m_pending.takeFirst().value);
}

void SimChannel::sleepUntil(qint64 us) {
    const qint64 now = m_clock.nowUs();
    if (us > now)
        m_clock.pauseUs(us - now);
}

int SimChannel::inBufferCount() {
    arrive();
    return int(m_in.size());
}

qint64 SimChannel::charNs() const {
    return 10 * 1000000000LL / m_rate;
}

int SimChannel::outBufferCount() {
    if (!m_paced)
        return 0;
    const qint64 left = m_lineFreeNs - m_clock.nowUs() * 1000;
    return left > 0 ? int((left + charNs() - 1) / charNs()) : 0;
}

void SimChannel::send(const QByteArray& bytes) {
    if (!m_open)
        return;
    for (const char c : bytes) {
        const qint64 start = qMax(m_lineFreeNs, m_paced ? m_clock.nowUs() * 1000 : 0);
        m_lineFreeNs = start + charNs();
        m_wireNs += charNs();
        ++m_charsSent;
        if (m_log.size() > (1 << 20))
            m_log.remove(0, m_log.size() / 2);
        m_log += c;
        if (const std::optional<quint8> echo = m_bus.character(quint8(c), m_rate))
            m_pending.append({(m_lineFreeNs + 999) / 1000, *echo});
    }
}

int SimChannel::takeByte() {
    arrive();
    if (m_in.isEmpty())
        return -1;
    const int b = quint8(m_in[0]);
    m_in.remove(0, 1);
    return b;
}

void SimChannel::discardInput() {
    arrive();
    m_in.clear();
}

void SimChannel::setBitRate(int bitsPerSecond) {
    if (bitsPerSecond <= 0)
        return;
    // The new rate applies once the line is done with what was handed over.
    if (m_paced)
        sleepUntil((m_lineFreeNs + 999) / 1000);
    m_rate = bitsPerSecond;
}

bool SimChannel::waitForEchoes() {
    if (m_paced && !m_pending.isEmpty())
        sleepUntil(m_pending.last().dueUs);
    arrive();
    return true;
}

SimulatedLink::SimulatedLink(bool realClock)
    : clock(realClock ? std::unique_ptr<onewire::Clock>(new onewire::SteadyClock)
                      : std::unique_ptr<onewire::Clock>(new onewire::FakeClock)),
      channel(*clock), ports(channel), link(channel, ports, *clock) {
    quint16 first = 0, last = 0;
    for (int port = 1; port <= 2; ++port)
        if (onewire::portRange(port, first, last))
            ports.EnablePorts(first, last);
    // Paced, time passes as on a real line, so the time-outs of a failing write come to an end.
    channel.setPaced(true);
    channel.open();
}

} // namespace sim
