#pragma once

#include <QString>
#include <memory>

namespace onewire {
class Adapter;
class Link;
} // namespace onewire

namespace adapters {

// The kinds of adapter, in the order the port dialog lists them: the Probe on a serial port
// (the passive link) and an adapter that OWFS drives.
enum class Kind { Probe, Owfs };

// The kind a stored "soort" names: "owfs" is OWFS; anything else, also nothing, the Probe.
Kind kindOf(const QString& stored);
QString storedName(Kind kind); // "probe", "owfs"

// Whether this kind can be used in this installation: OWFS needs its plugin.
bool installed(Kind kind);

// The adapter of `kind`: the Probe's over `link` (an image::LinkAdapter, which may be given
// another link later), or OWFS's with its device arguments.
std::unique_ptr<onewire::Adapter> make(Kind kind, onewire::Link* link, const QString& owfsArguments);

} // namespace adapters
