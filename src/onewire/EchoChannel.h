#pragma once

#include "onewire/EchoAllowance.h"
#include "onewire/SerialChannel.h"

#include <QByteArray>
#include <QHash>

namespace onewire {

// What a channel on a real port shares whatever the system: the received bytes, and the count of
// characters sent and echoes received that tells a late echo from a new one. A subclass opens the
// device and moves the bytes.
class EchoChannel : public SerialChannel {
public:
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
    int actualBitRate() const override { return m_actualRate; }

    int bitRate() const { return m_rate; }                                       // the rate last asked for
    QString rateProblem() const { return bitRateProblem(m_rate, m_actualRate); } // empty when it runs it
    qint64 latencyAllowanceUs() const { return m_allowance->us(); } // what a wait allows beyond the line's time
    // The allowance learned for the device at `path` in this process; kept across reopening.
    static EchoAllowance& allowanceFor(const QString& path);

protected:
    // Every byte the device has received, waiting up to `waitMs` for the first when none has.
    virtual QByteArray readDevice(int waitMs) = 0;
    // Hands all of `bytes` to the driver.
    virtual void writeDevice(const QByteArray& bytes) = 0;
    // Characters handed to the driver and not yet sent.
    virtual int deviceOutQueue() = 0;
    // Drops what the driver has received and not yet handed over.
    virtual void purgeDeviceInput() {}
    // Sets the device's bit rate; the rate it then really runs, 0 when it cannot tell.
    virtual void applyBitRate(int bitsPerSecond) = 0;
    virtual int deviceBitRate() = 0;
    // Until the driver has sent everything handed to it.
    virtual void drainDevice() = 0;
    // Whether the device failed under the open port (a USB adapter pulled out).
    virtual bool deviceFailed() const = 0;
    // Whether the device of a port that vanished may be there again.
    virtual bool deviceThere() const { return true; }

    // After the device at `path` opened at 115200 bit/s: nothing received, nothing counted yet.
    void startCounting(const QString& path);
    // After the device closed.
    void stopCounting() {
        m_in.clear();
        m_vanished = false;
    }

private:
    void pump(int waitMs = 0);
    bool waitUntil(qint64 deadlineUs, const std::function<void()>& step);
    void checkVanished();
    qint64 charTimeNs() const;

    QByteArray m_in;
    // Echo n belongs to character n: counting both tells a late echo from a new one.
    qint64 m_sent = 0;      // characters handed over since open
    qint64 m_received = 0;  // echoes received since open
    qint64 m_dropUntil = 0; // echoes of the characters before this one are dropped
    int m_rate = 115200;
    int m_actualRate = 0;
    QHash<int, int> m_actualFor; // the rate the driver ran for each rate asked, learned once
    qint64 m_lineFreeNs = 0;     // when the line will be done with the characters handed over
    EchoAllowance* m_allowance = &allowanceFor(QString()); // this device's, from allowanceFor
    bool m_vanished = false;
};

} // namespace onewire
