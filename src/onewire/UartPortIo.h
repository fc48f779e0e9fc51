#pragma once

#include "onewire/PortIo.h"

#include <QList>
#include <QPair>

namespace onewire {

class SerialChannel;

// Port I/O without raw port access: a model of the UART registers at base + 0, 1 and 3 of
// ports 1 and 2. When the divisor latch closes on the channel's own port, the serial driver
// runs the channel at 115200 / divisor bit/s. Writes outside a granted range are ignored.
class UartPortIo : public PortIo {
public:
    explicit UartPortIo(SerialChannel& channel) : m_channel(channel) {}

    int IsWinNT() override { return 1; }
    void EnablePorts(quint16 first, quint16 last) override;
    void DisablePorts(quint16 first, quint16 last) override;
    void Outport(quint16 address, quint8 value) override;

    bool granted(quint16 address) const override;
    int divisor(int port) const; // the divisor last latched on port 1 or 2, 0 when none

private:
    struct Uart {
        quint8 lcr = 0x03, ier = 0, dll = 1, dlm = 0;
        int latched = 0;
    };
    Uart* uartAt(quint16 address, quint16& offset);

    SerialChannel& m_channel;
    QList<QPair<quint16, quint16>> m_grants;
    Uart m_uart[2];
};

} // namespace onewire
