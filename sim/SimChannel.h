#pragma once

#include "Bus.h"
#include "Echoes.h"
#include "onewire/EchoAllowance.h"
#include "onewire/Clock.h"
#include "onewire/Link.h"
#include "onewire/SerialChannel.h"
#include "onewire/UartPortIo.h"

#include <QList>
#include <memory>

namespace sim {

// The simulated adapter as the program's serial channel, in-process. Keys are put on and
// taken off the bus through bus(). Unpaced, every echo is there at once; paced, characters go
// out one after the other, 10 bits each at the rate in force while they are on the wire (a
// rate change applies to what is still queued or in flight, as on a real UART), and each echo
// appears the latency after its character has left, measured on the given clock, so a
// FakeClock makes paced runs instant and exact. A paced wait for echoes gives up as the real
// channel does, after the line's time and the allowance this adapter has shown it needs.
class SimChannel : public onewire::SerialChannel {
public:
    explicit SimChannel(onewire::Clock& clock, int port = 1);

    Bus& bus() { return m_bus; }
    void setPaced(bool paced) { m_paced = paced; }
    bool paced() const { return m_paced; }
    int bitRate() const { return m_rate; }
    void setOpenFails(bool fails) { m_openFails = fails; } // the port cannot be opened
    // A USB adapter pulled out (every call fails, the port closed) and plugged in again.
    void vanish() {
        close();
        m_vanished = true;
    }
    void comeBack() { m_back = true; }
    void setLatencyUs(qint64 us) { m_timing.latencyUs = us; } // each echo this long after its character
    void setLatencyTimerUs(qint64 us) { m_timing.tickUs = us; } // echoes held for a free-running tick
    // A transmit side that lags now and then: the echoes of every `every`-th send come `us` late.
    void setLag(qint64 us, int every) {
        m_lagUs = us;
        m_lagEvery = every;
    }
    const onewire::EchoAllowance& allowance() const { return m_allowance; }
    // Rate changes made while characters were still on their way or their echoes not back.
    int rateChangesWithEchoesOut() const { return m_outstandingRateChanges; }

    // Figures of the characters sent since the last resetCounters.
    qint64 wireTimeUs() const { return m_wireNs / 1000; } // 10 bit times each, at the rate in force
    qint64 charactersSent() const { return m_charsSent; }
    QByteArray sentLog() const { return m_log; }       // every character sent, in order
    qint64 roundTrips() const { return m_roundTrips; } // sends that found no echo outstanding
    qint64 charactersOnWire();                         // characters that have left the line by now
    void resetCounters();

    int portNumber() const override { return m_port; }
    void setPortNumber(int port) override { m_port = port; }
    bool open(QString* error = nullptr) override;
    void close() override;
    bool isOpen() const override { return m_open; }

    int inBufferCount() override;
    int outBufferCount() override;
    void send(const QByteArray& bytes) override;
    int takeByte() override;
    QByteArray takeAll() override;
    void discardInput() override;

    void setBitRate(int bitsPerSecond) override;
    bool waitForEchoes(const std::function<void()>& step = {}) override;
    bool drainEchoes(const std::function<void()>& step = {}) override;
    bool echoesPending() override;
    bool vanished() const override { return m_vanished; }
    bool reopen() override;
    int actualBitRate() const override { return m_rate; }

private:
    struct Queued {
        qint64 handedNs;
        quint8 value;
        qint64 seq;
        qint64 lagUs;
    };
    bool outstanding() const { return qMax(m_arrivedUpTo, m_forgotUpTo) < m_handed; }
    bool waitUntil(qint64 deadlineUs, const std::function<void()>& step);
    qint64 nextEventUs() const;
    void advance(); // the characters whose time on the line is over go out, their echoes come
    void sleepUntil(qint64 us);
    qint64 nowNs() const;
    qint64 charNs() const;     // one character's wire time at the rate in force
    qint64 lineDoneNs() const; // when the line will be done with everything queued

    onewire::Clock& m_clock;
    Bus m_bus;
    int m_port;
    bool m_open = false;
    bool m_openFails = false;
    bool m_vanished = false;
    bool m_back = false;
    bool m_paced = false;
    int m_rate = 115200;
    EchoTiming m_timing;
    qint64 m_lagUs = 0;
    int m_lagEvery = 0;
    qint64 m_sends = 0;
    onewire::EchoAllowance m_allowance;
    qint64 m_lineFreeNs = 0;  // when the line was done with the last character that went out
    QList<Queued> m_queue;    // handed over, not yet out
    QList<HeldEcho> m_pending; // out, echo not yet readable
    // Echo n belongs to character n: counting both tells a late echo from a new one.
    qint64 m_handed = 0;     // characters handed over
    qint64 m_arrivedUpTo = 0; // the echoes of the characters before this one have arrived
    qint64 m_dropUntil = 0;  // echoes of the characters before this one are dropped when they come
    qint64 m_forgotUpTo = 0; // given up for lost
    int m_outstandingRateChanges = 0;
    QByteArray m_in;
    qint64 m_wireNs = 0;
    qint64 m_charsSent = 0;
    qint64 m_charsOut = 0;
    qint64 m_roundTrips = 0;
    QByteArray m_log;
};

// A whole simulated link ready for use: clock, adapter channel (open), the UART register model
// with both ranges granted, and the Link on them. Paced on a fake clock by default, so time
// passes as on the wire and nothing sleeps.
struct SimulatedLink {
    explicit SimulatedLink(bool realClock = false);

    std::unique_ptr<onewire::Clock> clock;
    SimChannel channel;
    onewire::UartPortIo ports;
    onewire::Link link;
    Bus& bus() { return channel.bus(); }
    void wait(qint64 us) { clock->pauseUs(us); } // lets time pass, e.g. between timer ticks
};

} // namespace sim
