#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sim {

class Device;

// The ROM code of a key: family, the 48-bit serial number least significant byte first, CRC-8.
QByteArray romBytes(quint8 family, quint64 serial);
// "FF:SSSSSSSSSSSS" (family, serial number most significant digit first) into its parts.
bool parseKeyText(const QString& text, quint8& family, quint64& serial);
QString keyText(const QByteArray& rom); // the same form back from a ROM code

// A passive 1-Wire adapter and the keys on its bus, character by character. Each character is
// classified by how long it holds the line low at the bit rate in force: a reset (from 456 µs)
// answered by a presence, a write-0 slot (from 15 µs) or a write-1/read slot, in which a
// device sending 0 keeps the line low and clears the echo's low bits.
class Bus {
public:
    Bus();
    ~Bus();

    // Keys. A memory key (families 0x04 and 0x06 in use) has 16 pages of 32 bytes, all zero
    // at first; a ROM-only key answers the ROM commands only (family 0x01 also the old 0x0F).
    int addRomKey(quint8 family, quint64 serial, bool onBus = true);
    int addMemoryKey(quint8 family, quint64 serial, bool onBus = true);
    void putOn(int key);
    void takeOff(int key);
    bool isOn(int key) const;
    QList<int> keys() const;
    bool isMemoryKey(int key) const;
    QByteArray rom(int key) const;    // 8 bytes
    QByteArray memory(int key) const; // 512 bytes; empty for a ROM-only key
    void setMemory(int key, const QByteArray& bytes);
    QByteArray scratchpad(int key) const;         // 32 bytes
    quint8 endingStatus(int key) const;           // E/S: AA 0x80, PF 0x20, ending offset
    void setIgnoresWrites(int key, bool ignores); // fault: takes commands, stores nothing
    void ignoreCopyOnce(int key, int page);       // fault: the next copy into page 1..16 is lost
    void keepPageWrong(int key, int page);        // fault: page 1..16 never holds what was copied

    // The adapter.
    void setAdapterConnected(bool connected); // fault: no adapter, no echoes at all
    bool adapterConnected() const { return m_adapter; }
    void setPresenceEcho(quint8 echo) { m_presence = echo; } // 0xE0 unless set
    quint8 presenceEcho() const { return m_presence; }
    void removeAfter(int key, int characters);   // fault: the key (-1: every key) leaves after n more characters
    // With removeAfter: the keys that left come back after n more characters, and leave again
    // `removeAfter` characters later, and so on (a user carrying a key to and fro).
    void returnAfter(int characters);
    void garbleSlot(int k); // fault: the k-th slot from now is seen by the keys as the other level, and echoed so
    void flipEchoBit(int k, quint8 mask = 0x01); // fault: the k-th echo from now has `mask` flipped
    void flipEcho(int k);                        // fault: the k-th echo from now reads as the other value
    void setHeldLowAfterPresence(bool held) { m_heldLow = held; } // fault: every slot reads 0 (contact bounce)
    // The shortest low time that counts as a reset; 480 µs is the datasheets' strict figure.
    void setResetMinimumUs(double us) { m_resetFromUs = us; }
    static constexpr double ResetMinimumUs = 456; // 0xF0 at 10,473 bit/s holds 477 µs

    // Runs before a key is put on or taken off, so what is already on the line is heard first.
    std::function<void()> beforeChange;

    // One character at `bitRate`: its echo, none when no adapter answers.
    std::optional<quint8> character(quint8 c, int bitRate);
    qint64 characters() const { return m_characters; }
    qint64 resets() const { return m_resets; } // characters taken as a reset pulse

private:
    Device* device(int key) const;
    void leave(int key);
    void carry(); // the removals and returns that are due
    int add(std::unique_ptr<Device> d, bool onBus);

    QList<std::shared_ptr<Device>> m_devices;
    bool m_adapter = true;
    quint8 m_presence = 0xE0;
    qint64 m_characters = 0;
    qint64 m_echoes = 0;
    int m_removeKey = -1;
    qint64 m_removeAt = -1;
    qint64 m_removeEvery = 0;
    qint64 m_returnEvery = 0;
    qint64 m_returnAt = -1;
    QList<int> m_carried; // the keys removeAfter took away
    qint64 m_slots = 0;
    qint64 m_garbleAt = -1;
    qint64 m_flipAt = -1;
    quint8 m_flipMask = 0; // 0: the other value
    bool m_heldLow = false;
    double m_resetFromUs = ResetMinimumUs;
    qint64 m_resets = 0;
};

} // namespace sim
