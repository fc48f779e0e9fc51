#pragma once

#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"

#include <memory>

class QSettings;

// What the program talks to the 1-Wire adapter through.
struct Hardware {
    std::unique_ptr<onewire::SerialChannel> serial;
    std::unique_ptr<onewire::PortIo> ports;
};

// The serial channel and port I/O of this build.
Hardware createHardware(QSettings& settings);
