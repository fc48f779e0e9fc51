#pragma once

#include <QtGlobal>

namespace onewire {

// Direct access to the UART's registers, with the grants some systems ask for first.
class PortIo {
public:
    virtual ~PortIo() = default;

    virtual int IsWinNT() = 0; // nonzero when grants are needed before Outport
    virtual void EnablePorts(quint16 first, quint16 last) = 0;
    virtual void DisablePorts(quint16 first, quint16 last) = 0;
    virtual void Outport(quint16 address, quint8 value) = 0;
    // Whether a write to `address` reaches the UART now; a layer that needs grants drops the
    // writes outside them.
    virtual bool granted(quint16 address) const {
        Q_UNUSED(address);
        return true;
    }
};

// The I/O range of port 1 (0x3F8..0x3FF) or 2 (0x2F8..0x2FF); false for any other port.
inline bool portRange(int port, quint16& first, quint16& last) {
    if (port == 1) {
        first = 0x3F8;
        last = 0x3FF;
        return true;
    }
    if (port == 2) {
        first = 0x2F8;
        last = 0x2FF;
        return true;
    }
    return false;
}

} // namespace onewire
