#pragma once

// The serial channel on this system's own ports, chosen when building: QSerialPort on Linux,
// the Win32 communications API on Windows. Both take (settings, port) and name their device
// with devicePath(settings, port).
#ifdef _WIN32
#include "onewire/CommChannel.h"

namespace onewire {
class PortChannel : public CommChannel {
public:
    explicit PortChannel(QSettings& settings, int port = 1) : CommChannel(systemCommApi(), settings, port) {}
};
} // namespace onewire
#else
#include "onewire/SerialPortChannel.h"

namespace onewire {
using PortChannel = SerialPortChannel;
} // namespace onewire
#endif
