#pragma once

#include "onewire/EchoChannel.h"

#include <QSerialPort>
#include <QSettings>

namespace onewire {

// The serial channel on a real port (a UART, a USB-serial adapter or a pseudo-terminal).
// Port 1 and 2 stand for their device paths in the settings (settings::PortDevice, by default
// /dev/ttyS0 and /dev/ttyS1), read at every open.
class SerialPortChannel : public EchoChannel {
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

    // Where a user names the device, for the message of a device that does not exist
    // ("met --port" on the command line); empty for the port settings dialog.
    void setDeviceHint(const QString& where) { m_where = where; }

protected:
    QByteArray readDevice(int waitMs) override;
    void writeDevice(const QByteArray& bytes) override;
    int deviceOutQueue() override;
    void applyBitRate(int bitsPerSecond) override;
    int deviceBitRate() override;
    void drainDevice() override;
    bool deviceFailed() const override;
    bool deviceThere() const override;

private:
    QSettings& m_settings;
    int m_port;
    QSerialPort m_serial;
    QString m_where;
};

} // namespace onewire
