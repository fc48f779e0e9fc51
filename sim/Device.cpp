/*
 * Plays the device side of the 1-Wire protocol as a state machine stepped by time slots. For a
 * slot the bus asks drive() for the level, then calls slot(), which drops the bit just sent, takes
 * a search step or collects bits into a byte for byteIn(). A reset opens a transaction: a ROM
 * command selects the device, then a function command reaches MemoryKey, while a device not
 * addressed goes Idle until the next reset. Memory is written by way of the scratchpad, and the
 * copy must repeat the address and status the key holds.
 */
#include "Device.h"

#include "onewire/Commands.h"

namespace sim {

using namespace onewire::cmd;

void Device::reset() {
    // Has to run before the phase and bit count are cleared, since MemoryKey judges from them
    // whether a write stopped in mid-byte.
    if (m_phase == Phase::Receiving)
        resetDuring(m_rxBits);
    m_phase = Phase::RomCommand;
    m_tx.clear();
    m_rx = 0;
    m_rxBits = 0;
}

// Skips resetDuring(), so a memory key's status stays as it was when contact was lost.
void Device::leaveBus() {
    m_phase = Phase::Idle;
    m_tx.clear();
    m_rxBits = 0;
}

int Device::drive() const {
    switch (m_phase) {
    case Phase::Sending:
        return m_tx.isEmpty() ? 1 : m_tx.first();
    case Phase::Zeros:
        return 0;
    case Phase::Search: {
        // Devices with different bits here both pull low, one in each of the first two steps, so
        // the master reads 0 twice and knows of the conflict. In the third step the device only
        // listens.
        const int bit = (quint8(m_rom[m_searchBit / 8]) >> (m_searchBit % 8)) & 1;
        return m_searchStep == 0 ? bit : m_searchStep == 1 ? 1 - bit : 1;
    }
    default:
        return 1;
    }
}

void Device::slot(int level) {
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Done:
    case Phase::Zeros:
        return;
    case Phase::Sending:
        // The bit goes whatever the level was; a device does not notice another one talking over
        // it.
        if (!m_tx.isEmpty())
            m_tx.removeFirst();
        if (m_tx.isEmpty())
            m_phase = m_after;
        return;
    case Phase::Search:
        searchSlot(level);
        return;
    default:
        break;
    }
    if (level)
        m_rx |= quint8(1 << m_rxBits);
    if (++m_rxBits == 8) {
        // The count is back at 0 between bytes, so a reset at that point reports no partial byte.
        const quint8 b = m_rx;
        m_rx = 0;
        m_rxBits = 0;
        byteIn(b);
    }
}

void Device::byteIn(quint8 b) {
    switch (m_phase) {
    case Phase::RomCommand:
        romCommand(b);
        break;
    case Phase::MatchRom:
        m_match += char(b);
        // Judged only once all eight bytes are in; on a mismatch the device is deaf until the next
        // reset.
        if (m_match.size() == 8)
            m_phase = m_match == m_rom ? Phase::Function : Phase::Idle;
        break;
    case Phase::Function:
        functionCommand(b);
        break;
    case Phase::Receiving:
        received(b);
        break;
    default:
        break;
    }
}

void Device::romCommand(quint8 command) {
    if (command == ReadRom || (command == OldReadRom && answersOldReadRom())) {
        send(m_rom, Phase::Function);
    } else if (command == SkipRom) {
        m_phase = Phase::Function;
    } else if (command == MatchRom) {
        m_match.clear();
        m_phase = Phase::MatchRom;
    } else if (command == SearchRom) {
        m_searchBit = 0;
        m_searchStep = 0;
        m_phase = Phase::Search;
    } else {
        m_phase = Phase::Idle;
    }
}

// Each ROM bit takes three slots: the bit, its complement, and the master's choice; a device
// whose bit was not chosen drops out until the next reset.
void Device::searchSlot(int level) {
    // The first two slots carry the device's own answers, so their level is ignored; only the
    // third is the master's choice.
    if (m_searchStep < 2) {
        ++m_searchStep;
        return;
    }
    const int bit = (quint8(m_rom[m_searchBit / 8]) >> (m_searchBit % 8)) & 1;
    m_searchStep = 0;
    if (level != bit) {
        m_phase = Phase::Idle;
        return;
    }
    if (++m_searchBit == 64)
        m_phase = Phase::Function;
}

void Device::send(const QByteArray& bytes, Phase after) {
    m_tx.clear();
    for (const char c : bytes)
        for (int i = 0; i < 8; ++i)
            m_tx.append((quint8(c) >> i) & 1);
    m_after = after;
    // With nothing to send, as for a read past the end of memory, the phase moves on at once and
    // the master reads 1s.
    m_phase = m_tx.isEmpty() ? after : Phase::Sending;
}

// ---- memory key ---------------------------------------------------------------------------

QByteArray MemoryKey::readFrom(int address) const {
    QByteArray all = memory;
    if (quint8(rom()[0]) == 0x04) {
        QByteArray registers(32, '\0');
        for (int i = 0; i < registers.size(); ++i)
            registers[i] = char(i >= 2 && i <= 6 ? quint8(clockTicks >> (8 * (i - 2))) : quint8(0x5A ^ i));
        all += registers;
    }
    // Runs to the end of what is there: from 0x1FE a 512-byte key gives two bytes. An address past
    // the end is clamped and gives none.
    return all.mid(qBound(0, address, int(all.size())));
}

void MemoryKey::functionCommand(quint8 command) {
    ++clockTicks;
    m_command = command;
    m_args.clear();
    switch (command) {
    case WriteScratchpad:
    case CopyScratchpad:
    case ReadMemory:
        receive();
        break;
    case ReadScratchpad: {
        const int offset = ta & 0x1F;
        // The data starts at the target's offset, not at 0: a target of 0x25 sends three header
        // bytes, then scratchpad bytes 5 to 31.
        send(QByteArray(1, char(ta & 0xFF)) + char(ta >> 8) + char(es) + scratchpad.mid(offset));
        break;
    }
    default:
        finish();
        break;
    }
}

void MemoryKey::received(quint8 b) {
    // Two address bytes come first for all three commands, and a copy takes the status as a third.
    // Only Write Scratchpad gets past this block, with its data.
    if (m_args.size() < 2 || (m_command == CopyScratchpad && m_args.size() < 3)) {
        m_args += char(b);
        if (m_args.size() == 2) {
            const quint16 address = quint16(quint8(m_args[0]) | (quint8(m_args[1]) << 8));
            if (m_command == WriteScratchpad && !ignoresWrites) {
                // The target and status outlast this transaction, for the later read-back and
                // copy. Offset 5 gives a status of 0x24; offset 0 wraps to 0x3F, where PF is what
                // bars a copy.
                ta = address;
                m_offset = ta & 0x1F;
                // No byte written yet: the ending offset stays below the start.
                es = quint8(PF | ((m_offset - 1) & 0x1F));
            } else if (m_command == ReadMemory) {
                send(readFrom(address));
            }
        }
        if (m_command == CopyScratchpad && m_args.size() == 3) {
            const bool authorized = m_args == QByteArray(1, char(ta & 0xFF)) + char(ta >> 8) + char(es);
            // Keeps the page's start within 512 bytes: 0x45 gives 0x40, which is page 3 in the
            // faults' counting from 1.
            const int page = ta & 0x1E0;
            const bool lost = ignoredCopy == page / 32 + 1;
            // The fault is used up by the first attempt on its page, even one that would have been
            // refused.
            if (lost)
                ignoredCopy = 0;
            if (authorized && !(es & PF) && !ignoresWrites && !lost) {
                // Both ends are included: target 0x45 with status 0x07 copies scratchpad bytes 5
                // to 7 to 0x45 to 0x47.
                const int start = ta & 0x1F, end = es & 0x1F;
                for (int i = start; i <= end; ++i)
                    memory[page + i] = scratchpad[i];
                if (wrongPage == page / 32 + 1)
                    memory[page] = char(memory[page] ^ 0x01);
                // This changes the status, so repeating the copy with the old status byte no
                // longer matches.
                es |= AA;
                holdLow(); // the copy done: the key answers 0s until the next reset
                return;
            }
            finish();
        }
        return;
    }
    // Write Scratchpad data: bytes past the end of the scratchpad are lost, and the overflow
    // flag then refuses the copy.
    if (m_command != WriteScratchpad || ignoresWrites)
        return;
    if (m_offset > 31) {
        es |= OF;
        return;
    }
    scratchpad[m_offset] = char(b);
    // A whole byte replaces the status outright, which also drops PF: three bytes from offset 5
    // leave 0x07.
    es = quint8(m_offset);
    ++m_offset;
}

void MemoryKey::resetDuring(int bits) {
    // Matters only once both address bytes are in. A reset in mid-byte sets PF and so bars the
    // copy; one on a byte boundary clears it, provided at least one data byte was stored.
    if (m_command == WriteScratchpad && !ignoresWrites && m_args.size() == 2) {
        if (bits != 0)
            es |= PF;
        else if (m_offset > (ta & 0x1F))
            es &= quint8(~PF);
    }
}

} // namespace sim
