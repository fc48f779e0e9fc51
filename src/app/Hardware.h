#pragma once

#include "onewire/Clock.h"
#include "onewire/Link.h"
#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"

#include <memory>

class QSettings;

namespace sim {
struct SimulatedLink;
}

namespace app {

// What the program talks to the 1-Wire adapter through: the real serial port, or with
// --simulate the simulated adapter in-process, paced at the real wire speed.
struct Hardware {
    Hardware();
    Hardware(Hardware&&) noexcept;
    ~Hardware();

    onewire::SerialChannel* serial = nullptr;
    onewire::PortIo* ports = nullptr;
    onewire::Link* link = nullptr;
    sim::SimulatedLink* simulated() const { return m_simulated.get(); } // null on the real port

private:
    friend Hardware createHardware(QSettings& settings, bool simulate);
    std::unique_ptr<onewire::SerialChannel> m_serial;
    std::unique_ptr<onewire::PortIo> m_ports;
    std::unique_ptr<onewire::Clock> m_clock;
    std::unique_ptr<onewire::Link> m_link;
    std::unique_ptr<sim::SimulatedLink> m_simulated;
};

Hardware createHardware(QSettings& settings, bool simulate);

} // namespace app
