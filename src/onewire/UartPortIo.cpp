/*
 * Turns register writes meant for a UART into a bit rate on the serial channel. A write must fall
 * in a granted range, is mapped to one of two modelled UARTs and an offset, and changes that
 * model. The caller grants the range, sets bit 7 of the register at offset 3, writes the divisor
 * bytes and clears the bit, in that order.
 */
#include "UartPortIo.h"

#include "SerialChannel.h"

#include <QtMath>

namespace onewire {

void UartPortIo::EnablePorts(quint16 first, quint16 last) {
    if (!m_grants.contains(qMakePair(first, last)))
        m_grants.append(qMakePair(first, last));
}

void UartPortIo::DisablePorts(quint16 first, quint16 last) {
    // Only the exact pair matches: part of a granted range cannot be withdrawn.
    m_grants.removeAll(qMakePair(first, last));
}

bool UartPortIo::granted(quint16 address) const {
    for (const auto& g : m_grants)
        if (address >= g.first && address <= g.second)
            return true;
    return false;
}

int UartPortIo::divisor(int port) const {
    return port == 1 || port == 2 ? m_uart[port - 1].latched : 0;
}

UartPortIo::Uart* UartPortIo::uartAt(quint16 address, quint16& offset) {
    for (int port = 1; port <= 2; ++port) {
        quint16 first = 0, last = 0;
        portRange(port, first, last);
        if (address >= first && address <= last) {
            offset = quint16(address - first);
            return &m_uart[port - 1];
        }
    }
    return nullptr;
}

void UartPortIo::Outport(quint16 address, quint8 value) {
    quint16 offset = 0;
    Uart* uart = granted(address) ? uartAt(address, offset) : nullptr;
    if (!uart)
        return;
    // Read before the write, so that case 3 can see the latch close.
    const bool latchOpen = uart->lcr & 0x80;
    switch (offset) {
    case 0:
        if (latchOpen)
            uart->dll = value;
        break;
    case 1:
        (latchOpen ? uart->dlm : uart->ier) = value;
        break;
    case 3:
        uart->lcr = value;
        if (latchOpen && !(value & 0x80)) {
            // With dlm 0 and dll 12 the divisor is 12, giving 9600 bit/s; 0 keeps the divisor
            // latched before.
            const int divisor = uart->dlm * 256 + uart->dll;
            if (divisor > 0) {
                uart->latched = divisor;
                // Only the UART behind the channel's own port drives its rate.
                if (int(uart - m_uart) + 1 == m_channel.portNumber())
                    m_channel.setBitRate(qRound(115200.0 / divisor));
            }
        }
        break;
    default:
        break;
    }
}

} // namespace onewire
