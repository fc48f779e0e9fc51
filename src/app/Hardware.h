#pragma once

#include "onewire/Clock.h"
#include "onewire/Link.h"
#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"

#include <memory>

class QSettings;

// What the program talks to the 1-Wire adapter through.
struct Hardware {
    std::unique_ptr<onewire::SerialChannel> serial;
    std::unique_ptr<onewire::PortIo> ports;
    std::unique_ptr<onewire::Clock> clock;
    std::unique_ptr<onewire::Link> link;
};

// The serial channel, port I/O and 1-Wire link of this build.
Hardware createHardware(QSettings& settings);
