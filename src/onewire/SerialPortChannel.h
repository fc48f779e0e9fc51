#pragma once

#include "onewire/SerialChannel.h"

#include <QSerialPort>
#include <QSettings>

namespace onewire {

// The serial channel on a real port (a UART, a USB-serial adapter or a pseudo-terminal).
// Port 1 and 2 stand for the device paths in settings section "poorten", keys "com1" and
// "com2" (defaults /dev/ttyS0 and /dev/ttyS1), read at every open.
class SerialPortChannel : public SerialChannel {
public:
    explicit SerialPortChannel(QSettings& settings, int port = 1);
    ~SerialPortChannel() override;

    static QString devicePath(QSettings& settings, int port);

    int portNumber() const override { return m_port; }
    void setPortNumber(int port) override { m_port = port; }
    bool open(QString* error = nullptr) override;
    void close() override;
    bool isOpen() const override;

    int inBufferCount() override;
    int outBufferCount() override;
    void send(const QByteArray& bytes) override;
    int takeByte() override;
    void discardInput() override;

    void setBitRate(int bitsPerSecond) override;
    bool waitForEchoes() override;
    int actualBitRate() const override { return m_actualRate; }

    int bitRate() const { return m_rate; }                                       // the rate last asked for
    QString rateProblem() const { return bitRateProblem(m_rate, m_actualRate); } // empty when it runs it
    void setLatencyUs(qint64 us) { m_latencyUs = us; }

private:
    void pump(int waitMs = 0);
    qint64 charTimeUs() const;

    QSettings& m_settings;
    int m_port;
    QSerialPort m_serial;
    QByteArray m_in;
    qint64 m_sent = 0;     // characters handed over since open
    qint64 m_received = 0; // echoes counted since open
    int m_rate = 115200;
    int m_actualRate = 0;
    qint64 m_lineFreeUs = 0;    // when the line will be done with the characters handed over
    qint64 m_latencyUs = 20000; // a USB adapter without low latency answers in 16 ms
};

} // namespace onewire
