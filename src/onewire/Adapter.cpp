/*
 * Passes requests to the adapter now chosen and chains its signals to this object's own; choosing
 * another first cuts the old one's links.
 */
#include "onewire/Adapter.h"

namespace onewire {

void ChosenAdapter::choose(Adapter* adapter) {
    if (adapter == m_current)
        return;
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
    m_current = adapter;
    if (!adapter)
        return;
    connect(adapter, &Adapter::found, this, &Adapter::found);
    connect(adapter, &Adapter::pageDone, this, &Adapter::pageDone);
    connect(adapter, &Adapter::written, this, &Adapter::written);
    connect(adapter, &Adapter::memoryRead, this, &Adapter::memoryRead);
    connect(adapter, &Adapter::problem, this, &Adapter::problem);
}

bool ChosenAdapter::take(const void* owner) {
    if (!m_current || m_current->busy())
        return false;
    // Recorded before the request is forwarded, so answersTo() already holds for an answer emitted
    // during that call.
    setRequester(owner);
    return true;
}

void ChosenAdapter::release(const void* owner) {
    if (m_current)
        m_current->release(owner);
}

} // namespace onewire
