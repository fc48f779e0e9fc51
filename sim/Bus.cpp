/*
 * Turns one character sent by a serial adapter into the echo its sender would read. character()
 * works out how long the character holds the line low, then passes it to the devices on the bus as
 * a reset or as one time slot. In a slot it first gathers what the devices drive and only then
 * shows them the resulting level, so none moves on before the line has settled. Running counts of
 * characters, slots and echoes decide when the injected faults strike. Keys are known by their
 * index in m_devices; an index out of range gives an empty answer or has no effect.
 */
#include "Bus.h"

#include "Device.h"
#include "onewire/Crc8.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace sim {

namespace {
// A low time from here up writes a 0; a shorter one is a 1 or a read, which a device may stretch.
constexpr double WriteZeroFromUs = 15;
constexpr double DeviceHoldUs = 30; // a device sending 0 holds the line low this long

// How long character `c` holds the line low: the start bit and the 0-bits that follow it.
double lowTimeUs(quint8 c, double bitUs) {
    // Serial data goes out least significant bit first after a low start bit, so 0xF0 holds the
    // line for 1 + 4 = 5 bits and 0xFF for the start bit alone.
    int bits = 1;
    for (int i = 0; i < 8 && !((c >> i) & 1); ++i)
        ++bits;
    return bits * bitUs;
}

// The echo of a character while the line is held low until `lowUntilUs`: the receiver reads
// 0 for every bit sampled (at its middle) before then.
quint8 heldLow(quint8 c, double bitUs, double lowUntilUs) {
    // Bit i is sampled 1.5 + i bit times after the start edge. At 115,200 bit/s the first three
    // middles fall at 13.0, 21.7 and 30.4 µs, so a 30 µs hold clears two bits and 0xFF comes back
    // as 0xFC.
    for (int i = 0; i < 8; ++i)
        if ((1.5 + i) * bitUs < lowUntilUs)
            c &= quint8(~(1 << i));
    return c;
}
} // namespace

QByteArray romBytes(quint8 family, quint64 serial) {
    QByteArray rom(1, char(family));
    for (int i = 0; i < 6; ++i)
        rom += char((serial >> (8 * i)) & 0xFF);
    // The CRC covers the seven bytes gathered so far, so it has to come last.
    rom += char(onewire::crc8(rom));
    return rom;
}

// On false, family and serial keep what the caller had in them.
bool parseKeyText(const QString& text, quint8& family, quint64& serial) {
    static const QRegularExpression form(QStringLiteral("^([0-9A-Fa-f]{2}):([0-9A-Fa-f]{12})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    family = quint8(m.captured(1).toUInt(nullptr, 16));
    serial = m.captured(2).toULongLong(nullptr, 16);
    return true;
}

// Needs at least seven bytes in rom; the CRC byte is not looked at.
QString keyText(const QByteArray& rom) {
    QString serial;
    for (int i = 6; i >= 1; --i)
        serial += QStringLiteral("%1").arg(quint8(rom[i]), 2, 16, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(quint8(rom[0]), 2, 16, QChar(u'0')).arg(serial).toUpper();
}

Bus::Bus() = default;
Bus::~Bus() = default;

// The index returned stays the key's number for good: a key taken off remains in the list, so the
// numbers never shift.
int Bus::add(std::unique_ptr<Device> d, bool onBus) {
    d->onBus = onBus;
    m_devices.append(std::shared_ptr<Device>(std::move(d)));
    return int(m_devices.size()) - 1;
}

int Bus::addRomKey(quint8 family, quint64 serial, bool onBus) {
    return add(std::make_unique<RomKey>(romBytes(family, serial)), onBus);
}

int Bus::addMemoryKey(quint8 family, quint64 serial, bool onBus) {
    return add(std::make_unique<MemoryKey>(romBytes(family, serial)), onBus);
}

Device* Bus::device(int key) const {
    return key >= 0 && key < m_devices.size() ? m_devices[key].get() : nullptr;
}

// The cast holds because MemoryKey alone answers true to hasMemory(); another device type that
// does so would break it.
static MemoryKey* memoryKey(Device* d) {
    return d && d->hasMemory() ? static_cast<MemoryKey*>(d) : nullptr;
}

// A key already on the bus is left undisturbed in whatever transaction it is in.
void Bus::putOn(int key) {
    if (beforeChange)
        beforeChange();
    if (Device* d = device(key); d && !d->onBus) {
        d->leaveBus(); // silent until the master's next reset
        d->onBus = true;
    }
}

void Bus::takeOff(int key) {
    if (beforeChange)
        beforeChange();
    leave(key);
}

// Leaves beforeChange to takeOff(), since carry() comes here from inside character().
void Bus::leave(int key) {
    if (Device* d = device(key)) {
        d->onBus = false;
        d->leaveBus();
    }
}

bool Bus::isOn(int key) const {
    const Device* d = device(key);
    return d && d->onBus;
}

QList<int> Bus::keys() const {
    QList<int> all;
    for (int i = 0; i < m_devices.size(); ++i)
        all << i;
    return all;
}

bool Bus::isMemoryKey(int key) const {
    return memoryKey(device(key)) != nullptr;
}

QByteArray Bus::rom(int key) const {
    const Device* d = device(key);
    return d ? d->rom() : QByteArray();
}

QByteArray Bus::memory(int key) const {
    const MemoryKey* m = memoryKey(device(key));
    return m ? m->memory : QByteArray();
}

// Cuts or zero-fills to exactly 512 bytes, the size the page copy in MemoryKey relies on.
void Bus::setMemory(int key, const QByteArray& bytes) {
    if (MemoryKey* m = memoryKey(device(key)))
        m->memory = bytes.left(512).leftJustified(512, '\0');
}

QByteArray Bus::scratchpad(int key) const {
    const MemoryKey* m = memoryKey(device(key));
    return m ? m->scratchpad : QByteArray();
}

quint8 Bus::endingStatus(int key) const {
    const MemoryKey* m = memoryKey(device(key));
    return m ? m->es : 0;
}

void Bus::setIgnoresWrites(int key, bool ignores) {
    if (MemoryKey* m = memoryKey(device(key)))
        m->ignoresWrites = ignores;
}

void Bus::ignoreCopyOnce(int key, int page) {
    if (MemoryKey* m = memoryKey(device(key)))
        m->ignoredCopy = page;
}

void Bus::keepPageWrong(int key, int page) {
    if (MemoryKey* m = memoryKey(device(key)))
        m->wrongPage = page;
}

void Bus::setAdapterConnected(bool connected) {
    m_adapter = connected;
}

// The key still takes part in the next `characters` characters: set to 5 at a count of 100, it
// leaves as character 106 arrives, before that one reaches the bus.
void Bus::removeAfter(int key, int characters) {
    m_removeKey = key;
    m_removeEvery = characters;
    m_removeAt = m_characters + characters;
}

// Takes effect at the next removal, when carry() works out the return time; at 0 the keys stay
// away.
void Bus::returnAfter(int characters) {
    m_returnEvery = characters;
}

void Bus::garbleSlot(int k) {
    m_garbleAt = m_slots + k;
}

void Bus::carry() {
    if (m_removeAt >= 0 && m_characters > m_removeAt) {
        m_removeAt = -1;
        m_carried.clear();
        // Only keys on the bus at this moment are noted, so one that was already off is not
        // brought back later.
        for (const int key : keys())
            if ((m_removeKey < 0 || key == m_removeKey) && isOn(key)) {
                leave(key);
                m_carried << key;
            }
        if (m_returnEvery > 0)
            m_returnAt = m_characters + m_returnEvery;
    }
    if (m_returnAt >= 0 && m_characters > m_returnAt) {
        m_returnAt = -1;
        for (const int key : std::as_const(m_carried))
            if (Device* d = device(key)) {
                d->leaveBus(); // silent until the master's next reset
                d->onBus = true;
            }
        m_removeAt = m_characters + m_removeEvery;
    }
}

// k = 1 is the next echo. Echoes of resets count too; characters sent without an adapter do not.
void Bus::flipEchoBit(int k, quint8 mask) {
    m_flipAt = m_echoes + k;
    m_flipMask = mask;
}

void Bus::flipEcho(int k) {
    flipEchoBit(k, 0);
}

std::optional<quint8> Bus::character(quint8 c, int bitRate) {
    // Counted before the adapter is checked, so removals and returns go on while it is
    // disconnected.
    ++m_characters;
    carry();
    if (!m_adapter)
        return std::nullopt;

    const double bitUs = 1e6 / qMax(bitRate, 1);
    const double lowUs = lowTimeUs(c, bitUs);
    quint8 echo = c;
    if (lowUs >= m_resetFromUs) {
        ++m_resets;
        bool present = false;
        for (const auto& d : m_devices)
            if (d->onBus) {
                d->reset();
                present = true;
            }
        // For 0xF0 the set presence comes back unchanged, even with low bits that masking would
        // clear. With no key on the bus the character returns as sent.
        if (present)
            echo = c == 0xF0 ? m_presence : quint8(c & m_presence);
    } else {
        int level = lowUs >= WriteZeroFromUs ? 0 : 1;
        // The line is a wired AND: one device sending 0 pulls it low for all. This needs its own
        // loop, because slot() below moves a device on to its next bit.
        for (const auto& d : m_devices)
            if (d->onBus)
                level &= d->drive();
        const bool garbled = ++m_slots == m_garbleAt;
        if (garbled)
            level = 1 - level;
        for (const auto& d : m_devices)
            if (d->onBus)
                d->slot(level);
        // When the master itself wrote the 0, neither branch applies and the echo is the character
        // sent.
        if (garbled)
            echo = level ? 0xFF : 0x00;
        else if (!level && lowUs < WriteZeroFromUs)
            echo = heldLow(c, bitUs, DeviceHoldUs);
        if (m_heldLow && std::any_of(m_devices.cbegin(), m_devices.cend(), [](const auto& d) { return d->onBus; }))
            echo = 0x00;
    }
    // Comes last, so the flip acts on the echo after the other faults. With mask 0, 0xFF turns
    // into 0xFE and anything else into 0xFF.
    if (++m_echoes == m_flipAt)
        echo = m_flipMask ? quint8(echo ^ m_flipMask) : echo == 0xFF ? 0xFE : 0xFF;
    return echo;
}

} // namespace sim
