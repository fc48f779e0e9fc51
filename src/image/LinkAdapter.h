#pragma once

#include "onewire/Adapter.h"
#include "onewire/Link.h"

namespace image {

// The passive link as an adapter. Each request runs inside the call, on the caller's timer tick
// as it always did, and its answer is given before the call returns.
class LinkAdapter : public onewire::Adapter {
    Q_OBJECT
public:
    explicit LinkAdapter(onewire::Link* link = nullptr, QObject* parent = nullptr)
        : onewire::Adapter(parent), m_link(link) {}
    void setLink(onewire::Link* link) { m_link = link; }
    onewire::Link* link() const { return m_link; }

    bool probeKey(const void* owner) override;
    bool readRom(const void* owner) override;
    bool writeImage(const QByteArray& image, const void* owner) override;
    bool readMemory(const void* owner) override;
    void release(const void* owner) override;
    bool busy() const override { return m_link && m_link->busy(); }
    bool claimedByOther(const void* owner) const override;

private:
    onewire::Link* m_link;
};

} // namespace image
