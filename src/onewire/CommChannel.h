#pragma once

#include "onewire/CommApi.h"
#include "onewire/EchoChannel.h"

class QSettings;

namespace onewire {

// The serial channel on a Windows communications port through the Win32 API: port n is
// "\\.\COMn" (so COM10 and above work too), unless its device in the settings
// (settings::PortDevice) names another port. The driver's own rate setting switches the two speeds.
class CommChannel : public EchoChannel {
public:
    CommChannel(CommApi& api, QSettings& settings, int port = 1);
    ~CommChannel() override;

    static QString devicePath(QSettings& settings, int port);
    // The line settings the channel gives a port at `bitsPerSecond`, on top of what it had.
    static CommState lineState(CommState state, int bitsPerSecond);
    // COM1 and COM2 first, then every other port the system knows, by number.
    static QStringList portList(CommApi& api);
    // The port number of "COM7" or "\\.\COM7"; 0 for anything else.
    static int portNumberOf(const QString& name);

    int portNumber() const override { return m_port; }
    void setPortNumber(int port) override { m_port = port; }
    bool open(QString* error = nullptr) override;
    void close() override;
    bool isOpen() const override { return m_handle != nullptr; }
    void setDeviceHint(const QString& where) { m_where = where; }

protected:
    QByteArray readDevice(int waitMs) override;
    void writeDevice(const QByteArray& bytes) override;
    int deviceOutQueue() override;
    void purgeDeviceInput() override;
    void applyBitRate(int bitsPerSecond) override;
    int deviceBitRate() override;
    void drainDevice() override;
    bool deviceFailed() const override { return m_failed; }

private:
    void waitAtMost(int ms);

    CommApi& m_api;
    QSettings& m_settings;
    int m_port;
    QString m_where;
    CommApi::Handle m_handle = nullptr;
    CommState m_state;
    qint64 m_readWaitMs = -1; // the read timeout in force
    bool m_failed = false;    // a read, write or count failed: the port is gone
};

} // namespace onewire
