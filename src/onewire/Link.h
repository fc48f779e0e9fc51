#pragma once

#include "onewire/Clock.h"
#include "onewire/PortIo.h"
#include "onewire/ProbeResult.h"
#include "onewire/SerialChannel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

namespace onewire {

// The 1-Wire link on the serial channel: speed switching, bus primitives, the poll steps that
// read a key's ROM code, and the page writes and read-back of a programming key's memory
// (image::writeKey makes the verified transfer of them).
//
// Only one owner polls at a time: the first poll step of an owner claims the link, and until
// that owner releases it, the poll steps and transfers of anyone else return false without
// touching the port. Nothing is shown to the user from here; a page write that gives up says so
// by pageWriteGaveUp(), for whatever shows the transfer's progress.
class Link : public QObject {
    Q_OBJECT
public:
    Link(SerialChannel& serial, PortIo& ports, Clock& clock);

    // Module-wide values.
    quint16 PortBase = 0x3F8; // the UART's I/O base, derived at every poll step
    bool SlowMode = false;    // the slow speed is programmed and no fast switch came since
    quint8 CrcValue = 0;      // the running CRC-8
    QString RomCode;          // serial number of the last key read, 12 hex digits
    int RomCmdToggle = 0;     // 0: the next DOW_ReadRom sends 0x0F, 1: 0x33

    // The event-loop step of a transfer, run inside every wait on the bus and at least every
    // EchoSliceUs of a long one; by default the application's pending events.
    std::function<void()> yieldEvents;

    // Speeds. False when echoes were still outstanding after the drain: the rate stayed, and
    // the link starts afresh (SlowMode false, the input discarded).
    bool DOW_SlowSpeed();
    bool DOW_FastSpeed();

    // Bus primitives.
    bool DOW_Reset(); // true when a presence answered within 0.1 s
    void DOW_WriteByte(quint8 value);
    quint8 DOW_ReadByte();   // from echoes already received; never waits, never sends
    void DOW_Crc8(quint8 b); // CrcValue := T[CrcValue XOR b]

    // Poll steps, one per timer tick; they never wait for the bus.
    bool DOW_ReadRom(const void* owner);
    ProbeResult DOW_ProbeKey(const void* owner);
    QByteArray romBytes() const { return m_rom; } // the 8 ROM bytes of the last good read
    // The ROM codes on the bus by Search ROM, up to `most`: one round trip per ROM bit, so only
    // for telling two keys from bad contact, never inside a window's tick.
    bool DOW_SearchRom(QList<QByteArray>& roms, int most = 2, const void* owner = nullptr);

    // The polling claim. claimPolling is true when the link is free or already `owner`'s.
    bool claimPolling(const void* owner);
    void releasePolling(const void* owner); // only the owner frees it; SlowMode := false
    bool pollingClaimed() const { return m_claimed; }
    bool pollingOwnedBy(const void* owner) const { return m_claimed && m_owner == owner; }
    bool busy() const { return m_busy; } // inside a transfer (its waits run the event loop)

    // Page transfer of a memory key (16 pages of 32 bytes). Each half is a reset (retried for up
    // to 1 second) and one write. The echo of every slot of Write Scratchpad shows what the key
    // saw: one that differs from the bit sent has the scratchpad written again at once, within
    // the same second. True when the command went out (and, for the scratchpad, was echoed as
    // sent); keyAnswered tells a failure whose resets found no presence at all.
    static void pageAddress(int page, quint8& ta1, quint8& ta2);
    bool DOW_WritePage(int page, const QByteArray& pageBuf, const void* owner = nullptr);
    bool DOW_WriteScratchpad(int page, const QByteArray& pageBuf, const void* owner = nullptr);
    bool DOW_CopyScratchpad(int page, const void* owner = nullptr);
    // The key's memory read back in one transaction: all 512 bytes, or `length` from `address`.
    bool DOW_ReadMemory(QByteArray& memory, const void* owner = nullptr);
    bool DOW_ReadMemory(int address, int length, QByteArray& memory, const void* owner = nullptr);
    bool keyAnswered = true; // the last page write found a presence

    // Programs the slow speed and reports in Dutch when the channel cannot run it closely
    // enough to make the reset pulse; empty when it can (or cannot tell).
    QString slowRateProblem();

    static constexpr int SlowRate = 10473; // 115200 / 11
    static constexpr int FastRate = 115200;

signals:
    // A page half gave up: no key answered within its second, or the page was not one to write.
    void pageWriteGaveUp();

private:
    bool pollStep(ProbeResult* probe, const void* owner);
    bool readRom(ProbeResult* probe, quint8 command);
    bool mayUse(const void* owner) const;
    bool writeRegister(int offset, quint8 value); // false when the port I/O dropped the write
    bool writeRegisters(std::initializer_list<std::pair<int, quint8>> writes);
    bool driverSetsRate(int bitsPerSecond);
    void eventStep(); // yieldEvents, inside a transfer only
    void sendBytes(const QByteArray& bytes, int readSlots = 0);
    QByteArray readBytes(int count);
    bool sequence(const QByteArray& bytes, int readSlots, QByteArray* answer);
    bool resetWithinSecond();
    bool echoedAsSent(const QByteArray& command);
    bool withinSecond(qint64 t0);
    void giveUp();
    bool drained();

    SerialChannel& m_serial;
    PortIo& m_ports;
    Clock& m_clock;
    QByteArray m_rom;
    bool m_claimed = false;
    const void* m_owner = nullptr;
    bool m_busy = false;
    bool m_resetOut = false; // the last poll step sent a reset
    std::function<void()> m_step;
};

// Holds the polling claim of `owner` for its lifetime (when it could be had).
class PollingLease {
public:
    PollingLease(Link& link, const void* owner) : m_link(link), m_owner(owner), m_held(link.claimPolling(owner)) {}
    ~PollingLease() {
        if (m_held)
            m_link.releasePolling(m_owner);
    }
    PollingLease(const PollingLease&) = delete;
    PollingLease& operator=(const PollingLease&) = delete;
    bool held() const { return m_held; }

private:
    Link& m_link;
    const void* m_owner;
    bool m_held;
};

} // namespace onewire
