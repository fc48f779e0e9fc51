/*
 * Carries out the adapter's requests directly on the link. Each request records its owner, does
 * its work and emits an answer even without a link, so a caller that waits for the signal before
 * its next step is not left waiting.
 */
#include "image/LinkAdapter.h"

#include "image/KeyTransfer.h"
#include "onewire/Crc8.h"

namespace image {

bool LinkAdapter::probeKey(const void* owner) {
    setRequester(owner);
    onewire::ProbeResult probe;
    if (m_link)
        probe = m_link->DOW_ProbeKey(owner);
    else
        probe.outcome = onewire::ProbeResult::Outcome::NotConnected;
    emit found(probe);
    return true;
}

bool LinkAdapter::readRom(const void* owner) {
    setRequester(owner);
    onewire::ProbeResult r;
    if (m_link && m_link->DOW_ReadRom(owner)) {
        const QByteArray rom = m_link->romBytes();
        // The first ROM byte is the family, shown without padding: 0x04 becomes "4".
        const int family = rom.isEmpty() ? 0 : quint8(rom.at(0));
        r.outcome = onewire::ProbeResult::Outcome::Key;
        r.serial = m_link->RomCode;
        r.typeText = onewire::FamilyNames(family);
        r.familyText = QString::number(family, 16).toUpper();
    }
    emit found(r);
    return true;
}

bool LinkAdapter::writeImage(const QByteArray& image, const void* owner) {
    setRequester(owner);
    // This text survives only without a link; writeKey otherwise replaces it, with an empty string
    // on success.
    QString why = QStringLiteral("Mislukt: geen Probe");
    const bool ok =
        m_link && writeKey(
                      *m_link, image, owner, [this](int page, bool done) { emit pageDone(page, done); }, &why);
    emit written(ok, why);
    return true;
}

bool LinkAdapter::readMemory(const void* owner) {
    setRequester(owner);
    QByteArray memory;
    // True means the bytes were read, not that their CRC-8 is right: readWholeKey also accepts a
    // second read that fails the check.
    const bool ok = m_link && readWholeKey(*m_link, owner, memory);
    emit memoryRead(ok, memory, ok ? QString() : QStringLiteral("de sleutel kon niet worden gelezen"));
    return true;
}

void LinkAdapter::release(const void* owner) {
    if (m_link)
        m_link->releasePolling(owner);
}

bool LinkAdapter::claimedByOther(const void* owner) const {
    return m_link && m_link->pollingClaimed() && !m_link->pollingOwnedBy(owner);
}

} // namespace image
