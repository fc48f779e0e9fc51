#include "Hardware.h"

#include "onewire/SerialPortChannel.h"
#include "onewire/UartPortIo.h"

#include <QSettings>

Hardware createHardware(QSettings& settings) {
    Hardware h;
    h.serial = std::make_unique<onewire::SerialPortChannel>(settings);
    h.ports = std::make_unique<onewire::UartPortIo>(*h.serial);
    h.clock = std::make_unique<onewire::SteadyClock>();
    h.link = std::make_unique<onewire::Link>(*h.serial, *h.ports, *h.clock);
    return h;
}
