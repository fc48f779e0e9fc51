#include "adapters/AdapterKind.h"

#include "image/LinkAdapter.h"
#include "owfs/OwfsAdapter.h"

namespace adapters {

Kind kindOf(const QString& stored) {
    return stored.trimmed() == u"owfs" ? Kind::Owfs : Kind::Probe;
}

QString storedName(Kind kind) {
    return kind == Kind::Owfs ? QStringLiteral("owfs") : QStringLiteral("probe");
}

bool installed(Kind kind) {
    return kind != Kind::Owfs || owfs::OwfsAdapter::available();
}

std::unique_ptr<onewire::Adapter> make(Kind kind, onewire::Link* link, const QString& owfsArguments) {
    if (kind == Kind::Owfs)
        return std::make_unique<owfs::OwfsAdapter>(owfsArguments);
    return std::make_unique<image::LinkAdapter>(link);
}

} // namespace adapters
