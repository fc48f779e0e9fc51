#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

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
    // Every received byte waiting, oldest first, in one read.
    virtual QByteArray takeAll() {
        QByteArray all;
        for (int b = takeByte(); b >= 0; b = takeByte())
            all += char(b);
        return all;
    }
    virtual void discardInput() = 0;

    virtual void setBitRate(int bitsPerSecond) = 0;

    // Waits until every character handed over has come back as an echo, or until the line's
    // time for them plus the adapter's latency allowance has passed; `step` runs at the start
    // and then at least every EchoSliceUs meanwhile. True when all echoes are in; the missing
    // ones are given up, and should they still come, they are dropped, never taken for the
    // echoes of what is sent later.
    virtual bool waitForEchoes(const std::function<void()>& step = {}) {
        if (step)
            step();
        return true;
    }
    // Before a bit-rate change: waits for every echo still on its way, given-up ones too, for
    // the allowance and then, should they be late, for the driver's drain and DrainUs more.
    // False when they still did not come: the rate must not change under them. The channel
    // then counts them as lost, so that the link can start afresh.
    virtual bool drainEchoes(const std::function<void()>& step = {}) { return waitForEchoes(step); }
    // Echoes of characters sent are still to come within the adapter's allowance.
    virtual bool echoesPending() { return false; }
    // The device failed under the open port (a USB adapter pulled out): the channel closed it
    // and reopen() tries again, quietly, once the device is back.
    virtual bool vanished() const { return false; }
    virtual bool reopen() { return false; }
    // The bit rate the driver really runs since the last setBitRate; 0 when it cannot tell.
    virtual int actualBitRate() const { return 0; }
};

// The longest a wait for echoes goes without its step: 9 ms, about 104 slot characters.
constexpr qint64 EchoSliceUs = 9000;

// The Dutch report of an adapter that cannot run `asked` bit/s closely enough (more than 2 %
// off, which makes the reset pulse too short or too long); empty when `actual` is fine or unknown.
QString bitRateProblem(int asked, int actual);

} // namespace onewire
