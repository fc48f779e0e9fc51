#pragma once

#include <QByteArray>
#include <QList>

namespace sim {

// A 1-Wire device at the level of time slots: it hears every reset and slot on the bus,
// drives the read slots it answers, and follows the ROM commands every device knows.
class Device {
public:
    explicit Device(const QByteArray& rom) : m_rom(rom) {}
    virtual ~Device() = default;

    const QByteArray& rom() const { return m_rom; }
    bool onBus = true;

    void reset();         // the master's reset pulse; the device answers with its presence
    int drive() const;    // its level in the coming slot: 0 holds the line low, 1 leaves it
    void slot(int level); // the slot's level as every device sees it
    void leaveBus();      // taken away: forgets the transaction it was in

    virtual bool hasMemory() const { return false; }

protected:
    enum class Phase { Idle, RomCommand, Sending, MatchRom, Search, Function, Receiving, Done, Zeros };

    // A memory device takes its function commands here; a ROM-only one has none.
    virtual void functionCommand(quint8) { m_phase = Phase::Idle; }
    virtual void received(quint8) {} // a byte of a function's arguments or data
    virtual void resetDuring(int) {} // a reset came with `bits` of a byte received
    virtual bool answersOldReadRom() const { return false; }

    void send(const QByteArray& bytes, Phase after = Phase::Done);
    void receive() { m_phase = Phase::Receiving; }
    void finish() { m_phase = Phase::Done; }
    void holdLow() { m_phase = Phase::Zeros; } // every read slot reads 0 until the next reset

private:
    void byteIn(quint8 b);
    void romCommand(quint8 command);
    void searchSlot(int level);

    QByteArray m_rom;
    Phase m_phase = Phase::Idle;
    Phase m_after = Phase::Done;
    QList<int> m_tx; // bits still to send, least significant first
    quint8 m_rx = 0;
    int m_rxBits = 0;
    QByteArray m_match;
    int m_searchBit = 0;
    int m_searchStep = 0;
};

// A key with only a ROM code (family 0x01 keys also answer the old Read ROM 0x0F).
class RomKey : public Device {
public:
    using Device::Device;

protected:
    bool answersOldReadRom() const override { return quint8(rom()[0]) == 0x01; }
};

// A memory key: 16 pages of 32 bytes behind a 32-byte scratchpad with target address and E/S.
class MemoryKey : public Device {
public:
    explicit MemoryKey(const QByteArray& rom) : Device(rom), memory(512, '\0'), scratchpad(32, '\0') {}

    bool hasMemory() const override { return true; }

    QByteArray memory;
    QByteArray scratchpad;
    quint16 ta = 0; // target address
    quint8 es = 0;  // AA 0x80, OF 0x40, PF 0x20, ending offset in the low five bits
    bool ignoresWrites = false;
    int ignoredCopy = 0; // fault: the next copy into this page (1 to 16) is lost
    int wrongPage = 0;   // fault: this page (1 to 16) keeps its first byte's bit 0 wrong

    static constexpr quint8 AA = 0x80;
    static constexpr quint8 OF = 0x40;
    static constexpr quint8 PF = 0x20;
    static constexpr int MemorySize = 512;
    // What a read of the memory from `address` on gives: the pages, then on a DS1994 (family
    // 0x04) its clock and control registers at 0x200 to 0x21F; nothing beyond (read as 1s).
    QByteArray readFrom(int address) const;
    qint64 clockTicks = 0; // a DS1994's running clock, moved on by every command

protected:
    void functionCommand(quint8 command) override;
    void received(quint8 b) override;
    void resetDuring(int bits) override;

private:
    quint8 m_command = 0;
    QByteArray m_args;
    int m_offset = 0; // next scratchpad offset a written byte goes to
};

} // namespace sim
