/*
 * Simulates the serial channel in-process, without a thread of its own: time on the line is caught
 * up with whenever a method calls advance(). Characters handed to send() move from m_queue through
 * the bus to m_pending, and their echoes from there to m_in, where the take methods find them.
 * Sequence numbers from m_handed run through all of this and decide whether echoes are still
 * outstanding, late or given up. Paced waits move the clock on in small steps and call advance()
 * after each.
 */
#include "SimChannel.h"

#include <utility>

namespace sim {

SimChannel::SimChannel(onewire::Clock& clock, int port) : m_clock(clock), m_port(port) {
    // The callback captures this object, so the channel must stay at its address as long as the
    // bus can call it.
    m_bus.beforeChange = [this] { advance(); };
}

// The sequence numbers are left alone, because echoes still on their way are matched against them.
void SimChannel::resetCounters() {
    m_wireNs = 0;
    m_charsSent = 0;
    m_charsOut = 0;
    m_roundTrips = 0;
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

bool SimChannel::reopen() {
    if (!m_vanished || !m_back)
        return false;
    m_vanished = m_back = false;
    return open();
}

void SimChannel::close() {
    m_open = false;
    m_queue.clear();
    m_pending.clear();
    m_in.clear();
    // Numbering goes on after a close; raising every mark to m_handed leaves nothing outstanding
    // for the characters just thrown away.
    m_arrivedUpTo = m_forgotUpTo = m_dropUntil = m_handed;
}

qint64 SimChannel::nowNs() const {
    return m_clock.nowUs() * 1000;
}

qint64 SimChannel::charNs() const {
    return 10 * 1000000000LL / m_rate;
}

qint64 SimChannel::lineDoneNs() const {
    if (m_queue.isEmpty())
        return m_lineFreeNs;
    // Takes the queue as one unbroken run: three characters handed over at 0 on an idle line at
    // 115200 bit/s are done at 3 * 86805 = 260415 ns.
    return qMax(m_lineFreeNs, m_queue.first().handedNs) + m_queue.size() * charNs();
}

void SimChannel::advance() {
    const qint64 now = m_paced ? nowNs() : 0;
    while (!m_queue.isEmpty()) {
        const qint64 end = qMax(m_lineFreeNs, m_queue.first().handedNs) + charNs();
        // Unpaced, this never stops the loop, so the whole queue goes out in one call.
        if (m_paced && end > now)
            break;
        // Classified at the rate in force now, at the end of its time on the line.
        const Queued q = m_queue.takeFirst();
        m_lineFreeNs = end;
        m_wireNs += charNs();
        ++m_charsOut;
        if (const std::optional<quint8> echo = m_bus.character(q.value, m_rate))
            m_timing.hold(m_pending, {0, *echo, q.seq}, (end + 999) / 1000 + q.lagUs);
    }
    // In order, as a serial line hands them back: a late one holds up those behind it.
    while (!m_pending.isEmpty() && (!m_paced || m_pending.first().dueUs * 1000 <= now)) {
        const HeldEcho e = m_pending.takeFirst();
        // A dropped echo still counts as arrived. An echo also settles the characters before it:
        // after number 5 the mark is 6, even if number 4 got no echo.
        m_arrivedUpTo = qMax(m_arrivedUpTo, e.seq + 1);
        if (e.seq >= m_dropUntil)
            m_in += char(e.value);
    }
}

void SimChannel::sleepUntil(qint64 us) {
    const qint64 now = m_clock.nowUs();
    if (us > now)
        m_clock.pauseUs(us - now);
}

qint64 SimChannel::charactersOnWire() {
    advance();
    return m_charsOut;
}

int SimChannel::inBufferCount() {
    advance();
    return int(m_in.size());
}

int SimChannel::outBufferCount() {
    advance();
    return int(m_queue.size());
}

void SimChannel::send(const QByteArray& bytes) {
    if (!m_open || bytes.isEmpty())
        return;
    advance();
    // Relies on the advance() above; otherwise echoes already due would make this send look like
    // part of the previous round trip.
    if (m_queue.isEmpty() && m_pending.isEmpty())
        ++m_roundTrips;
    const qint64 handed = m_paced ? nowNs() : 0;
    const qint64 lag = m_lagEvery > 0 && ++m_sends % m_lagEvery == 0 ? m_lagUs : 0;
    for (const char c : bytes) {
        m_queue.append({handed, quint8(c), m_handed++, lag});
        ++m_charsSent;
        // Keeps the log bounded: beyond 1048576 bytes the older half is cut off.
        if (m_log.size() > (1 << 20))
            m_log.remove(0, m_log.size() / 2);
        m_log += c;
    }
    advance();
}

int SimChannel::takeByte() {
    advance();
    if (m_in.isEmpty())
        return -1;
    // Through quint8, so that a byte 0xFF is returned as 255 and not as the -1 that means empty.
    const int b = quint8(m_in[0]);
    m_in.remove(0, 1);
    return b;
}

QByteArray SimChannel::takeAll() {
    advance();
    return std::exchange(m_in, QByteArray());
}

void SimChannel::discardInput() {
    advance();
    m_in.clear();
}

void SimChannel::setBitRate(int bitsPerSecond) {
    if (bitsPerSecond <= 0)
        return;
    // No waiting here: what has not left the line yet goes out at the new rate.
    advance();
    if (bitsPerSecond != m_rate && (!m_queue.isEmpty() || !m_pending.isEmpty()))
        ++m_outstandingRateChanges;
    m_rate = bitsPerSecond;
}

qint64 SimChannel::nextEventUs() const {
    if (!m_pending.isEmpty())
        return m_pending.first().dueUs;
    if (!m_queue.isEmpty())
        return (qMax(m_lineFreeNs, m_queue.first().handedNs) + charNs() + 999) / 1000;
    // Nothing is queued or pending, yet an echo may be outstanding because the bus gave none; the
    // wait then goes on slice by slice to its deadline.
    return m_clock.nowUs() + onewire::EchoSliceUs;
}

// Lets time pass until every echo has arrived or `deadlineUs`.
bool SimChannel::waitUntil(qint64 deadlineUs, const std::function<void()>& step) {
    while (m_paced && outstanding() && m_clock.nowUs() < deadlineUs) {
        const qint64 now = m_clock.nowUs();
        // At least 1 us ahead, so each round asks for some time to pass, and never beyond the
        // deadline or one slice, so `step` is called regularly.
        sleepUntil(qBound(now + 1, nextEventUs(), qMin(deadlineUs, now + onewire::EchoSliceUs)));
        if (step)
            step();
        advance();
    }
    return !outstanding();
}

bool SimChannel::waitForEchoes(const std::function<void()>& step) {
    if (step)
        step();
    advance();
    const qint64 lineDoneUs = (lineDoneNs() + 999) / 1000;
    if (waitUntil(lineDoneUs + m_allowance.us(), step)) {
        if (m_paced)
            m_allowance.inTime(m_clock.nowUs() - lineDoneUs);
        return true;
    }
    m_allowance.gaveUp();
    // Late echoes of these characters no longer reach m_in but stay outstanding. With 10 handed
    // over and 7 arrived, numbers 7 to 9 are dropped when they come.
    m_dropUntil = m_handed;
    return false;
}

bool SimChannel::echoesPending() {
    advance();
    // An echo that will never come is outstanding but in neither queue, so it does not count here.
    return outstanding() && (!m_queue.isEmpty() || !m_pending.isEmpty());
}

bool SimChannel::drainEchoes(const std::function<void()>& step) {
    if (waitForEchoes(step))
        return true;
    if (waitUntil(m_clock.nowUs() + onewire::EchoAllowance::DrainUs, step))
        return true;
    // After the second wait the missing echoes are written off, so later waits no longer wait for
    // them.
    m_forgotUpTo = m_dropUntil = m_handed;
    return false;
}

// The members are built in the order of their declaration, each on references to earlier ones, so
// the clock must stay declared first and the link last.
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
