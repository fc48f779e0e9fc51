/*
 * Maps the stored adapter setting to a Kind and back, and builds the matching adapter;
 * settings::AdapterKinds is indexed by the enum's value.
 */
#include "adapters/AdapterKind.h"

#include "image/LinkAdapter.h"
#include "owfs/OwfsAdapter.h"
#include "settings/Settings.h"

#include <iterator>

namespace adapters {

// The stored names are the settings table's, in the enum's order.
static_assert(std::size(settings::AdapterKinds) == int(Kind::Owfs) + 1);

Kind kindOf(const QString& stored) {
    // Surrounding spaces are dropped but case counts: " owfs " gives Owfs, "OWFS" gives Probe.
    return stored.trimmed() == QLatin1StringView(settings::AdapterKinds[int(Kind::Owfs)]) ? Kind::Owfs : Kind::Probe;
}

QString storedName(Kind kind) {
    return QString::fromLatin1(settings::AdapterKinds[int(kind)]);
}

bool installed(Kind kind) {
    return kind != Kind::Owfs || owfs::OwfsAdapter::available();
}

std::unique_ptr<onewire::Adapter> make(Kind kind, onewire::Link* link, const QString& owfsArguments) {
    // Each kind takes one argument and ignores the other; installed() is not asked here.
    if (kind == Kind::Owfs)
        return std::make_unique<owfs::OwfsAdapter>(owfsArguments);
    return std::make_unique<image::LinkAdapter>(link);
}

} // namespace adapters
