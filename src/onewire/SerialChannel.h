#pragma once

#include <QByteArray>
#include <QString>

namespace onewire {

// The program's one serial channel to the 1-Wire adapter: the subset of a serial port the
// link uses. Port numbers 1 and 2 keep their meaning; each stands for a device path.
class SerialChannel {
public:
    virtual ~SerialChannel() = default;

    virtual int portNumber() const = 0;             // 1 or 2 (any other number opens nothing)
    virtual void setPortNumber(int port) = 0;        // takes effect at the next open
    virtual bool open(QString* error = nullptr) = 0; // error: the port's own description
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual int inBufferCount() = 0;              // received bytes waiting
    virtual int outBufferCount() = 0;             // handed over, not yet sent
    virtual void send(const QByteArray& bytes) = 0; // one write, however many characters
    virtual int takeByte() = 0;                   // oldest waiting byte, -1 when none
    virtual void discardInput() = 0;

    virtual void setBitRate(int bitsPerSecond) = 0;
};

} // namespace onewire
