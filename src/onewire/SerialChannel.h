#pragma once

#include <QByteArray>
#include <QString>

namespace onewire {

// The program's one serial channel to the 1-Wire adapter: the subset of a serial port the
// link uses. Port numbers 1 and 2 keep their meaning; each stands for a device path.
class SerialChannel {
public:
    virtual ~SerialChannel() = default;

    virtual int portNumber() const = 0;              // 1 or 2 (any other number opens nothing)
    virtual void setPortNumber(int port) = 0;        // takes effect at the next open
    virtual bool open(QString* error = nullptr) = 0; // error: the port's own description
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual int inBufferCount() = 0;                // received bytes waiting
    virtual int outBufferCount() = 0;               // handed over, not yet sent
    virtual void send(const QByteArray& bytes) = 0; // one write, however many characters
    virtual int takeByte() = 0;                     // oldest waiting byte, -1 when none
    virtual void discardInput() = 0;

    virtual void setBitRate(int bitsPerSecond) = 0;

    // Waits until every character handed over has come back as an echo, bounded by a few
    // character times plus the port's latency. True when all echoes are in; the missing ones
    // are then given up, so a port without adapter does not make later waits longer.
    virtual bool waitForEchoes() { return true; }
    // The bit rate the driver really runs since the last setBitRate; 0 when it cannot tell.
    virtual int actualBitRate() const { return 0; }
};

// The Dutch report of an adapter that cannot run `asked` bit/s closely enough (more than 2 %
// off, which makes the reset pulse too short or too long); empty when `actual` is fine or unknown.
QString bitRateProblem(int asked, int actual);

} // namespace onewire
