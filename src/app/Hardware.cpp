#include "Hardware.h"

#include <QSettings>

namespace {

// Stand-ins until the serial port and the UART register model are part of the build: the port
// never opens, so the program runs and says that no adapter answers.
class NoSerialChannel : public onewire::SerialChannel {
public:
    int portNumber() const override { return m_port; }
    void setPortNumber(int port) override { m_port = port; }
    bool open(QString* error) override {
        if (error)
            *error = QStringLiteral("Deze versie van Torvane heeft nog geen toegang tot de seriële poort.");
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    int inBufferCount() override { return 0; }
    int outBufferCount() override { return 0; }
    void send(const QByteArray&) override {}
    int takeByte() override { return -1; }
    void discardInput() override {}
    void setBitRate(int) override {}

private:
    int m_port = 1;
};

class NoPortIo : public onewire::PortIo {
public:
    int IsWinNT() override { return 0; }
    void EnablePorts(quint16, quint16) override {}
    void DisablePorts(quint16, quint16) override {}
    void Outport(quint16, quint8) override {}
};

} // namespace

Hardware createHardware(QSettings&) {
    Hardware h;
    h.serial = std::make_unique<NoSerialChannel>();
    h.ports = std::make_unique<NoPortIo>();
    return h;
}
