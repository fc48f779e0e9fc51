#pragma once

#include "onewire/EchoAllowance.h"
#include "onewire/SerialChannel.h"

#include <QHash>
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

    // What is known of a device that did not open.
    struct OpenFailure {
        int port = 1;
        QString path;
        QSerialPort::SerialPortError error = QSerialPort::UnknownError;
        QString detail;        // the driver's own words
        bool noRights = false; // the user may not read and write the device
        QString group;         // the group that owns the device
        QString user;
        QString where; // where the user names the device; empty: the port settings dialog
    };
    // The Dutch message for it, with the usual remedy where there is one.
    static QString openFailureText(const OpenFailure& failure);

    int portNumber() const override { return m_port; }
    void setPortNumber(int port) override { m_port = port; }
    bool open(QString* error = nullptr) override;
    void close() override;
    bool isOpen() const override;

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
    // Where a user names the device, for the message of a device that does not exist
    // ("met --port" on the command line); empty for the port settings dialog.
    void setDeviceHint(const QString& where) { m_where = where; }
    qint64 latencyAllowanceUs() const { return m_allowance->us(); } // what a wait allows beyond the line's time
    // The allowance learned for the device at `path` in this process; kept across reopening.
    static EchoAllowance& allowanceFor(const QString& path);

private:
    void pump(int waitMs = 0);
    bool waitUntil(qint64 deadlineUs, const std::function<void()>& step);
    void checkVanished();
    qint64 charTimeNs() const;

    QSettings& m_settings;
    int m_port;
    QSerialPort m_serial;
    QString m_where;
    QByteArray m_in;
    // Echo n belongs to character n: counting both tells a late echo from a new one.
    qint64 m_sent = 0;      // characters handed over since open
    qint64 m_received = 0;  // echoes received since open
    qint64 m_dropUntil = 0; // echoes of the characters before this one are dropped
    int m_rate = 115200;
    int m_actualRate = 0;
    QHash<int, int> m_actualFor; // the rate the driver ran for each rate asked, learned once
    qint64 m_lineFreeNs = 0;     // when the line will be done with the characters handed over
    EchoAllowance* m_allowance;  // this device's, from allowanceFor
    bool m_vanished = false;
};

} // namespace onewire
