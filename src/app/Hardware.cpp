/*
 * Builds one of two adapter back ends and points `serial`, `ports` and `link` at its parts, so
 * users need not know which. The pointers stay valid when a Hardware is moved, because the parts
 * lie on the heap.
 */
#include "Hardware.h"

#include "onewire/PortChannel.h"
#include "onewire/UartPortIo.h"
#include "sim/SimChannel.h"

#include <QSettings>

namespace app {

Hardware::Hardware() = default;
Hardware::Hardware(Hardware&&) noexcept = default;
Hardware::~Hardware() = default;

Hardware createHardware(QSettings& settings, bool simulate) {
    Hardware h;
    if (simulate) {
        h.m_simulated = std::make_unique<sim::SimulatedLink>(true);
        h.serial = &h.m_simulated->channel;
        h.ports = &h.m_simulated->ports;
        h.link = &h.m_simulated->link;
        return h;
    }
    h.m_serial = std::make_unique<onewire::PortChannel>(settings);
    h.m_ports = std::make_unique<onewire::UartPortIo>(*h.m_serial);
    h.m_clock = std::make_unique<onewire::SteadyClock>();
    // The link works on the three objects above; m_link is declared after them and so is destroyed
    // first.
    h.m_link = std::make_unique<onewire::Link>(*h.m_serial, *h.m_ports, *h.m_clock);
    h.serial = h.m_serial.get();
    h.ports = h.m_ports.get();
    h.link = h.m_link.get();
    return h;
}

} // namespace app
