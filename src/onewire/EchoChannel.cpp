#include "EchoChannel.h"

#include <QElapsedTimer>

#include <chrono>
#include <map>
#include <thread>
#include <utility>

namespace onewire {

namespace {

qint64 nowNs() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed();
}

qint64 nowUs() {
    return nowNs() / 1000;
}
} // namespace

EchoAllowance& EchoChannel::allowanceFor(const QString& path) {
    static std::map<QString, EchoAllowance> learned; // entries never move
    return learned[path];
}

void EchoChannel::startCounting(const QString& path) {
    m_in.clear();
    m_sent = m_received = m_dropUntil = 0;
    m_lineFreeNs = 0;
    m_allowance = &allowanceFor(path);
    m_vanished = false;
    m_rate = 115200;
    m_actualFor.clear();
    m_actualRate = deviceBitRate();
    m_actualFor.insert(m_rate, m_actualRate);
}

void EchoChannel::pump(int waitMs) {
    if (!isOpen())
        return;
    const QByteArray got = readDevice(waitMs);
    checkVanished();
    // Echoes of characters from before the last discard or give-up are no answer of today's.
    const qint64 late = qBound(qint64(0), m_dropUntil - m_received, qint64(got.size()));
    m_received += got.size();
    m_in += got.mid(late);
}

int EchoChannel::inBufferCount() {
    pump();
    return int(m_in.size());
}

int EchoChannel::outBufferCount() {
    return isOpen() ? deviceOutQueue() : 0;
}

void EchoChannel::send(const QByteArray& bytes) {
    if (!isOpen() || bytes.isEmpty())
        return;
    // Echoes missing long after their line time are lost, not late: count on from here.
    pump();
    if (m_received < m_sent && nowUs() - m_lineFreeNs / 1000 > 2 * latencyAllowanceUs())
        m_received = m_dropUntil = m_sent;
    writeDevice(bytes);
    checkVanished();
    if (!isOpen())
        return;
    m_sent += bytes.size();
    m_lineFreeNs = qMax(m_lineFreeNs, nowNs()) + bytes.size() * charTimeNs();
}

int EchoChannel::takeByte() {
    if (m_in.isEmpty())
        pump();
    if (m_in.isEmpty())
        return -1;
    const int b = quint8(m_in[0]);
    m_in.remove(0, 1);
    return b;
}

QByteArray EchoChannel::takeAll() {
    pump();
    return std::exchange(m_in, QByteArray());
}

void EchoChannel::discardInput() {
    // What has arrived is counted before it goes; the driver's rest goes with it.
    pump();
    purgeDeviceInput();
    m_in.clear();
    m_dropUntil = m_sent;
}

qint64 EchoChannel::charTimeNs() const {
    const int rate = m_actualRate > 0 ? m_actualRate : m_rate;
    return 10 * 1000000000LL / qMax(rate, 1);
}

// A read or write that failed (or a device that went away) leaves a port that only looks open:
// closed, so that every window shows it, and reopened once the device is back.
void EchoChannel::checkVanished() {
    if (!isOpen() || !deviceFailed())
        return;
    close();
    m_vanished = true;
}

bool EchoChannel::reopen() {
    if (!m_vanished || !deviceThere())
        return false;
    const int rate = m_rate;
    if (!open())
        return false;
    setBitRate(rate);
    return true;
}

// Pumps until every character handed over has its echo or `deadlineUs` has passed.
bool EchoChannel::waitUntil(qint64 deadlineUs, const std::function<void()>& step) {
    const qint64 lineDoneUs = m_lineFreeNs / 1000;
    qint64 now = nowUs();
    while (isOpen() && m_received < m_sent && now < deadlineUs) {
        if (now < lineDoneUs) {
            // Not all can be there before the line is done: sleep instead of waking for each echo.
            std::this_thread::sleep_for(std::chrono::microseconds(qMin(lineDoneUs - now, EchoSliceUs)));
            pump();
        } else {
            pump(int(qBound(qint64(1), (qMin(deadlineUs - now, EchoSliceUs) + 999) / 1000, EchoSliceUs / 1000)));
        }
        if (step)
            step();
        now = nowUs();
    }
    return m_received >= m_sent;
}

bool EchoChannel::waitForEchoes(const std::function<void()>& step) {
    if (step)
        step();
    pump();
    if (m_received >= m_sent)
        return true;
    // The line is done with the last character at m_lineFreeNs; its echo follows within the
    // adapter's latency (a USB adapter's latency timer holds the tail of every batch).
    const qint64 lineDoneUs = m_lineFreeNs / 1000;
    if (waitUntil(lineDoneUs + latencyAllowanceUs(), step)) {
        m_allowance->inTime(nowUs() - lineDoneUs);
        return true;
    }
    m_allowance->gaveUp();
    m_dropUntil = m_sent;
    return false;
}

bool EchoChannel::echoesPending() {
    pump();
    return m_received < m_sent && nowUs() - m_lineFreeNs / 1000 <= latencyAllowanceUs();
}

bool EchoChannel::drainEchoes(const std::function<void()>& step) {
    if (waitForEchoes(step))
        return true;
    if (!isOpen())
        return false;
    drainDevice();
    if (waitUntil(nowUs() + EchoAllowance::DrainUs, step))
        return true;
    m_received = m_dropUntil = m_sent; // lost: what comes from here on is new
    return false;
}

void EchoChannel::setBitRate(int bitsPerSecond) {
    if (!isOpen() || bitsPerSecond <= 0 || bitsPerSecond == m_rate)
        return;
    // One settings call: on a USB adapter each is a control transfer. The link has waited for
    // the line to drain.
    applyBitRate(bitsPerSecond);
    m_rate = bitsPerSecond;
    auto known = m_actualFor.constFind(bitsPerSecond);
    if (known == m_actualFor.constEnd())
        known = m_actualFor.insert(bitsPerSecond, deviceBitRate());
    m_actualRate = *known;
}

} // namespace onewire
