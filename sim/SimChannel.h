#pragma once

#include "Bus.h"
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
// FakeClock makes paced runs instant and exact.
class SimChannel : public onewire::SerialChannel {
public:
    explicit SimChannel(onewire::Clock& clock, int port = 1);

    Bus& bus() { return m_bus; }
    void setPaced(bool paced) { m_paced = paced; }
    bool paced() const { return m_paced; }
    int bitRate() const { return m_rate; }
    void setOpenFails(bool fails) { m_openFails = fails; } // the port cannot be opened
    void setLatencyUs(qint64 us) { m_latencyUs = us; }     // a USB adapter's latency timer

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
    int actualBitRate() const override { return m_rate; }

private:
    struct Echo {
        qint64 dueUs;
        quint8 value;
    };
    struct Queued {
        qint64 handedNs;
        quint8 value;
    };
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
    bool m_paced = false;
    int m_rate = 115200;
    qint64 m_latencyUs = 0;
    qint64 m_lineFreeNs = 0; // when the line was done with the last character that went out
    QList<Queued> m_queue;   // handed over, not yet out
    QList<Echo> m_pending;   // out, echo not yet readable
    bool m_echoMissing = false;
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
