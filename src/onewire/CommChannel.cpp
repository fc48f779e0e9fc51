#include "CommChannel.h"

#include "settings/Settings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(onewire::CommChannel)
};
} // namespace

namespace onewire {

namespace {
constexpr quint32 WriteGuardMs = 2000; // a write that long stuck means the port is gone
constexpr qint64 ReadChunk = 64 * 1024;
} // namespace

CommChannel::CommChannel(CommApi& api, QSettings& settings, int port)
    : m_api(api), m_settings(settings), m_port(port) {}

CommChannel::~CommChannel() {
    close();
}

int CommChannel::portNumberOf(const QString& name) {
    // The prefix is optional and the number has one to three digits without a leading zero:
    // "com12" gives 12, while "COM0" and "COM1234" give 0.
    static const QRegularExpression re(QStringLiteral("^(\\\\\\\\\\.\\\\)?COM([1-9][0-9]{0,2})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name.trimmed());
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

QString CommChannel::devicePath(QSettings& settings, int port) {
    const QString named = settings::text(settings, settings::PortDevice, port);
    const int number = named.isEmpty() ? port : portNumberOf(named);
    // The \\.\ form is the only one that reaches COM10 and above.
    return number > 0 ? QStringLiteral("\\\\.\\COM%1").arg(number) : named;
}

QStringList CommChannel::portList(CommApi& api) {
    // These two are listed even when the system does not report them. Reported ports COM10, COM3
    // and COM1 give COM1, COM2, COM3, COM10: sorting the numbers, not the names, puts 3 before 10.
    QList<int> numbers{1, 2};
    QList<int> found;
    for (const QString& name : api.ports())
        if (const int n = portNumberOf(name); n > 0 && !numbers.contains(n) && !found.contains(n))
            found << n;
    std::sort(found.begin(), found.end());
    QStringList list;
    for (const int n : numbers + found)
        list << QStringLiteral("COM%1").arg(n);
    return list;
}

CommState CommChannel::lineState(CommState s, int bitsPerSecond) {
    s.baudRate = quint32(bitsPerSecond);
    s.byteSize = 8;
    s.parity = CommState::NoParity;
    s.stopBits = CommState::OneStopBit;
    s.binary = true;
    s.parityCheck = s.errorReplace = false;
    s.outX = s.inX = false;
    s.discardNulls = false;
    s.abortOnError = false;
    s.ctsFlow = s.dsrFlow = s.dsrSensitivity = false;
    // Both lines stay on through a rate change too, since a passive adapter draws its power from
    // them.
    s.dtrOn = s.rtsOn = true;
    return s;
}

bool CommChannel::open(QString* error) {
    // An open channel keeps its port: a number given to setPortNumber() meanwhile counts only
    // after close().
    if (m_handle)
        return true;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_port < 1)
        return fail(Text::tr("Poort COM%1 bestaat niet").arg(m_port));
    const QString path = devicePath(m_settings, m_port);
    const QString head = Text::tr("Poort COM%1 (%2) kan niet worden geopend: ").arg(m_port).arg(path);
    CommApi::OpenError why = CommApi::OpenError::None;
    QString detail;
    const CommApi::Handle h = m_api.open(path, why, detail);
    if (!h) {
        if (why == CommApi::OpenError::NotFound) {
            const QString where =
                m_where.isEmpty() ? Text::tr("kies onder \"I/O poort instellen\" de poort waarop hij zit") : m_where;
            return fail(head + Text::tr("deze computer heeft die poort niet. Sluit de adapter aan, of %1.").arg(where));
        }
        if (why == CommApi::OpenError::Busy)
            return fail(head + Text::tr("de poort is in gebruik bij een ander programma. Sluit dat programma en "
                                        "probeer het opnieuw."));
        return fail(head + detail);
    }
    CommState state;
    CommTimeouts timeouts;
    timeouts.readInterval = CommTimeouts::MaxWait; // a read returns what has arrived, at once
    timeouts.writeConstant = WriteGuardMs;
    if (!m_api.getState(h, state) || !m_api.setState(h, lineState(state, 115200)) || !m_api.setTimeouts(h, timeouts)) {
        // m_handle is not set yet, so close() would not release this handle.
        m_api.close(h);
        return fail(head + Text::tr("de poort laat zich niet instellen op 115200 bit/s, 8 databits, geen "
                                    "pariteit en 1 stopbit."));
    }
    m_state = lineState(state, 115200);
    // Matches the timeouts just set, so a first waitAtMost(0) needs no call to the port.
    m_readWaitMs = 0;
    m_api.purge(h, true, true);
    m_handle = h;
    m_failed = false;
    startCounting(path);
    return true;
}

void CommChannel::close() {
    if (m_handle)
        m_api.close(m_handle);
    m_handle = nullptr;
    stopCounting();
}

// Sets the read timeout so that a read on an empty port waits up to `ms` for the first byte and
// returns as soon as one is there; 0: a read returns at once.
void CommChannel::waitAtMost(int ms) {
    if (ms == m_readWaitMs)
        return;
    CommTimeouts timeouts;
    timeouts.readInterval = CommTimeouts::MaxWait;
    // With the interval at MaxWait, a multiplier of MaxWait and a constant of 50 make the driver
    // wait up to 50 ms for a byte; with both at 0 it does not wait.
    timeouts.readMultiplier = ms > 0 ? CommTimeouts::MaxWait : 0;
    timeouts.readConstant = quint32(qMax(ms, 0));
    timeouts.writeConstant = WriteGuardMs;
    // Remembered only on success, so a refused setting is tried again at the next call.
    if (m_api.setTimeouts(m_handle, timeouts))
        m_readWaitMs = ms;
}

// Waits only when the queue is empty, and then for the first bytes; the loop below collects
// whatever else has arrived by then, counting the queue again after each read.
QByteArray CommChannel::readDevice(int waitMs) {
    QByteArray got;
    quint32 in = 0, out = 0;
    if (!m_api.queues(m_handle, in, out)) {
        m_failed = true;
        return got;
    }
    if (in == 0 && waitMs > 0) {
        waitAtMost(waitMs);
        got.resize(ReadChunk);
        const qint64 n = m_api.read(m_handle, got.data(), got.size());
        m_failed = n < 0;
        // Cuts the buffer to what was read; a failed read (-1) leaves it empty.
        got.resize(qMax(n, qint64(0)));
        if (!m_api.queues(m_handle, in, out))
            return got;
    }
    // Bytes that are there come at once whatever the timeout.
    while (in > 0) {
        // Asks for no more than the queue holds, in pieces of at most ReadChunk: 100000 waiting
        // bytes take a read of 65536 and then one of 34464.
        QByteArray more(qMin(qint64(in), ReadChunk), Qt::Uninitialized);
        const qint64 n = m_api.read(m_handle, more.data(), more.size());
        if (n <= 0) {
            m_failed = n < 0;
            break;
        }
        got += more.left(n);
        if (!m_api.queues(m_handle, in, out))
            break;
    }
    return got;
}

void CommChannel::writeDevice(const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        // The driver may take only part: if 60 of 100 bytes are accepted, the next call offers the
        // remaining 40.
        const qint64 n = m_api.write(m_handle, bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            m_failed = n < 0;
            return;
        }
        done += n;
    }
}

int CommChannel::deviceOutQueue() {
    quint32 in = 0, out = 0;
    return m_api.queues(m_handle, in, out) ? int(out) : 0;
}

void CommChannel::purgeDeviceInput() {
    m_api.purge(m_handle, true, false);
}

void CommChannel::applyBitRate(int bitsPerSecond) {
    // The echoes are in; the driver's own queue must be empty too before the rate changes.
    m_api.flush(m_handle);
    const CommState next = lineState(m_state, bitsPerSecond);
    // m_state follows only a rate the port accepted, so it stays the base for the next change.
    if (m_api.setState(m_handle, next))
        m_state = next;
}

void CommChannel::drainDevice() {
    m_api.flush(m_handle);
}

// Asks the port itself instead of trusting m_state; 0 means that it gave no answer.
int CommChannel::deviceBitRate() {
    CommState state;
    return m_api.getState(m_handle, state) ? int(state.baudRate) : 0;
}

} // namespace onewire
