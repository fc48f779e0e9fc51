#include "Link.h"

#include "Commands.h"
#include "Crc8.h"

#include <QCoreApplication>
#include <utility>

namespace onewire {

using namespace cmd;

namespace {

constexpr qint64 ResetWaitUs = 100000;    // 0.1 s for a presence
constexpr qint64 RetryWindowUs = 1000000; // 1 s per page half
constexpr quint8 WholePage = 0x1F;        // ending offset 31, no flag
constexpr int MemorySize = 512;

bool isPresence(int echo) {
    return echo > 0x00 && echo < 0xF0;
}

QByteArray bytes(std::initializer_list<quint8> list) {
    QByteArray b;
    for (const quint8 v : list)
        b += char(v);
    return b;
}

// While set, the link is inside a transfer; a poll or a second transfer from the event-loop
// step of one of its waits must not reach the port.
class BusyGuard {
public:
    explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

Link::Link(SerialChannel& serial, PortIo& ports, Clock& clock)
    : m_serial(serial), m_ports(ports), m_clock(clock), m_step([this] { eventStep(); }) {
    yieldEvents = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
}

// ---- speeds -------------------------------------------------------------------------------

bool Link::writeRegister(int offset, quint8 value) {
    quint16 first = 0, last = 0;
    if (!portRange(m_serial.portNumber(), first, last))
        return true; // no UART behind this port number: nothing written, nothing dropped
    // The base follows the port open now: the dialog may have switched it since the last poll.
    PortBase = first;
    const quint16 address = quint16(PortBase + offset);
    const bool reaches = m_ports.granted(address);
    m_ports.Outport(address, value);
    return reaches;
}

bool Link::writeRegisters(std::initializer_list<std::pair<int, quint8>> writes) {
    bool all = true;
    for (const auto& [offset, value] : writes)
        all = writeRegister(offset, value) && all;
    return all;
}

void Link::eventStep() {
    if (m_busy && yieldEvents)
        yieldEvents();
}

// The characters sent must have left the line before the rate changes under them: their
// echoes are the proof. Without it the rate stays and the link starts afresh.
bool Link::drained() {
    if (m_serial.drainEchoes(m_step))
        return true;
    SlowMode = false;
    m_serial.discardInput();
    return false;
}

bool Link::DOW_SlowSpeed() {
    if (SlowMode)
        return true;
    if (!drained())
        return false;
    m_serial.discardInput();
    if (driverSetsRate(SlowRate)) {
        SlowMode = true;
        return true;
    }
    // Only a divisor that reached the UART makes the line slow; otherwise the next request
    // tries again instead of sending resets at the fast rate.
    SlowMode = writeRegisters({{1, 0x00}, {3, 0x83}, {1, 0x00}, {0, 11}, {3, 0x03}, {1, 0x0D}});
    return SlowMode;
}

bool Link::DOW_FastSpeed() {
    SlowMode = false;
    if (!drained())
        return false;
    if (!driverSetsRate(FastRate))
        writeRegisters({{1, 0x00}, {3, 0x83}, {0, 1}, {3, 0x03}, {1, 0x0D}});
    return true;
}

// A port without a UART at a known address (COM3 and above, which only Windows opens) gets its
// rate from the serial driver itself; no register is written.
bool Link::driverSetsRate(int bitsPerSecond) {
    quint16 first = 0, last = 0;
    if (portRange(m_serial.portNumber(), first, last) || !m_serial.isOpen())
        return false;
    m_serial.setBitRate(bitsPerSecond);
    return true;
}

QString Link::slowRateProblem() {
    SlowMode = false;
    DOW_SlowSpeed();
    return bitRateProblem(SlowRate, m_serial.actualBitRate());
}

// ---- bus primitives -----------------------------------------------------------------------

bool Link::DOW_Reset() {
    if (!DOW_SlowSpeed())
        return false;
    const qint64 t0 = m_clock.nowUs();
    m_serial.discardInput();
    m_serial.send(bytes({0xF0}));
    m_serial.waitForEchoes(m_step);
    // Without a presence the reset still takes its 0.1 s.
    for (;;) {
        if (m_serial.inBufferCount() > 0 && isPresence(m_serial.takeByte()))
            return true;
        const qint64 left = ResetWaitUs - (m_clock.nowUs() - t0);
        if (left <= 0)
            return false;
        eventStep();
        m_clock.pauseUs(qMin(left, EchoSliceUs));
    }
}

// The slot characters of `data`, least significant bit first, then `readSlots` read slots.
static QByteArray slotCharacters(const QByteArray& data, int readSlots) {
    QByteArray out;
    out.reserve(data.size() * 8 + readSlots);
    for (const char c : data)
        for (int mask = 1; mask < 256; mask <<= 1)
            out += char((quint8(c) & mask) ? 0xFF : 0x00);
    out += QByteArray(readSlots, char(0xFF));
    return out;
}

// The `count` bytes that read-slot echoes stand for, from slot `from` on: an echo of 0xFF is
// a 1, anything else a 0 (the device held the line low).
static QByteArray slotBytes(const QByteArray& echoes, int from, int count) {
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i) {
        quint8 b = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (quint8(echoes[from + i * 8 + bit]) == 0xFF)
                b |= quint8(1 << bit);
        out[i] = char(b);
    }
    return out;
}

void Link::DOW_WriteByte(quint8 value) {
    m_serial.send(slotCharacters(bytes({value}), 0));
}

quint8 Link::DOW_ReadByte() {
    quint8 result = 0;
    for (int mask = 1; mask < 256; mask <<= 1)
        if (m_serial.inBufferCount() > 0 && m_serial.takeByte() == 0xFF)
            result |= quint8(mask);
    return result;
}

void Link::DOW_Crc8(quint8 b) {
    CrcValue = Crc8Table()[CrcValue ^ b];
}

// ---- poll steps ---------------------------------------------------------------------------

bool Link::claimPolling(const void* owner) {
    if (!m_claimed) {
        m_claimed = true;
        m_owner = owner;
        return true;
    }
    return m_owner == owner;
}

void Link::releasePolling(const void* owner) {
    if (!pollingOwnedBy(owner))
        return;
    m_claimed = false;
    m_owner = nullptr;
    // The next owner must not take this owner's reset echo for its own.
    SlowMode = false;
}

bool Link::mayUse(const void* owner) const {
    return !m_busy && (!m_claimed || m_owner == owner);
}

bool Link::DOW_ReadRom(const void* owner) {
    return pollStep(nullptr, owner);
}

ProbeResult Link::DOW_ProbeKey(const void* owner) {
    ProbeResult probe;
    pollStep(&probe, owner);
    return probe;
}

// `probe`, when given, receives what a probe step shows; a probe step reads with 0x33 only.
bool Link::pollStep(ProbeResult* probe, const void* owner) {
    if (m_busy || !claimPolling(owner))
        return false;
    quint16 first = 0, last = 0;
    if (portRange(m_serial.portNumber(), first, last))
        PortBase = first;
    if (!m_serial.isOpen() && !m_serial.reopen()) {
        SlowMode = false;
        m_resetOut = false;
        if (probe)
            probe->outcome = m_serial.vanished() ? ProbeResult::Outcome::Gone : ProbeResult::Outcome::NotConnected;
        return false;
    }
    if (!DOW_SlowSpeed())
        return false;
    const bool resetOut = std::exchange(m_resetOut, false);
    int waiting = m_serial.inBufferCount();
    if (waiting > 1) {
        m_serial.discardInput();
        waiting = 0;
    } else if (waiting == 0 && resetOut && m_serial.echoesPending()) {
        // The last reset's echo is on its way (a USB adapter holds it): a second reset now
        // would only make two echoes to discard.
        m_resetOut = true;
        return false;
    } else if (waiting == 0 && resetOut && probe && m_serial.outBufferCount() == 0) {
        probe->outcome = ProbeResult::Outcome::Silent;
    }
    if (waiting == 1) {
        const int echo = m_serial.takeByte();
        if (probe && echo == 0xF0)
            probe->outcome = ProbeResult::Outcome::NoKey;
        if (probe && echo == 0x00)
            probe->outcome = ProbeResult::Outcome::HeldLow;
        else if (probe && echo != 0xF0 && !isPresence(echo))
            probe->outcome = ProbeResult::Outcome::OtherEcho;
        if (isPresence(echo)) {
            quint8 command = ReadRom;
            if (!probe) {
                command = RomCmdToggle == 1 ? ReadRom : OldReadRom;
                RomCmdToggle = RomCmdToggle == 1 ? 0 : 1;
            }
            return readRom(probe, command);
        }
    }
    if (m_serial.outBufferCount() == 0) {
        m_serial.send(bytes({0xF0}));
        m_resetOut = true;
    }
    return false;
}

bool Link::readRom(ProbeResult* probe, quint8 command) {
    if (!DOW_FastSpeed())
        return false;
    // The command and the 64 read slots go out in one write; the echoes are counted only once
    // all 72 have had time to come back.
    m_serial.send(slotCharacters(bytes({command}), 64));
    m_serial.waitForEchoes(m_step);
    RomCode.clear();
    CrcValue = 0;
    if (m_serial.inBufferCount() != 72) {
        DOW_ReadByte(); // the command's echoes; an incomplete answer is left alone
        return false;
    }
    const QByteArray rom = slotBytes(m_serial.takeAll(), 8, 8);
    for (const char b : rom)
        DOW_Crc8(quint8(b));
    // Eight zero bytes pass the CRC; they are a line held low (a key still bouncing), no key.
    if (CrcValue != 0 || rom.count('\0') == rom.size()) {
        if (probe)
            probe->outcome = ProbeResult::Outcome::Unreadable;
        return false;
    }
    for (int i = 6; i >= 1; --i)
        RomCode += QStringLiteral("%1").arg(quint8(rom[i]), 2, 16, QChar(u'0')).toUpper();
    m_rom = rom;
    if (probe) {
        const int family = quint8(rom[0]);
        probe->outcome = ProbeResult::Outcome::Key;
        probe->serial = RomCode;
        probe->typeText = FamilyNames(family);
        probe->familyText = QString::number(family, 16).toUpper();
    }
    return true;
}

// ---- page transfer ------------------------------------------------------------------------

void Link::pageAddress(int page, quint8& ta1, quint8& ta2) {
    const int address = (page - 1) * 32;
    ta1 = quint8(address & 0xFF);
    ta2 = quint8(address >> 8);
}

bool Link::withinSecond(qint64 t0) {
    return m_clock.nowUs() - t0 <= RetryWindowUs;
}

void Link::giveUp() {
    emit pageWriteGaveUp();
}

// One command sequence at the fast speed, in one write. With `answer`, waits for the echoes
// and fills it with the `readSlots` / 8 bytes read, decoded from one read of them; false when
// echoes are missing.
bool Link::sequence(const QByteArray& command, int readSlots, QByteArray* answer) {
    if (!DOW_FastSpeed())
        return false;
    m_serial.send(slotCharacters(command, readSlots));
    if (!answer)
        return true;
    m_serial.waitForEchoes(m_step);
    const QByteArray echoes = m_serial.takeAll();
    if (echoes.size() != command.size() * 8 + readSlots)
        return false;
    *answer = slotBytes(echoes, int(command.size()) * 8, readSlots / 8);
    return true;
}

// A reset that finds the key, tried for up to 1 second.
bool Link::resetWithinSecond() {
    const qint64 t0 = m_clock.nowUs();
    do {
        if (DOW_Reset()) {
            keyAnswered = true;
            return true;
        }
    } while (withinSecond(t0) && m_serial.isOpen()); // a port that vanished answers no more
    return false;
}

// Sends `command` and compares the echo of every slot with the bit sent: a slot that the line
// or the key garbled reads back as the other bit. False too when echoes are missing.
bool Link::echoedAsSent(const QByteArray& command) {
    if (!DOW_FastSpeed())
        return false;
    const QByteArray sent = slotCharacters(command, 0);
    m_serial.send(sent);
    m_serial.waitForEchoes(m_step);
    const QByteArray echoes = m_serial.takeAll();
    if (echoes.size() != sent.size())
        return false;
    for (qsizetype i = 0; i < sent.size(); ++i)
        if ((quint8(echoes[i]) == 0xFF) != (quint8(sent[i]) == 0xFF))
            return false;
    return true;
}

static bool validPage(int page, const QByteArray& pageBuf) {
    return page >= 1 && page <= 16 && pageBuf.size() == 32;
}

bool Link::DOW_WriteScratchpad(int page, const QByteArray& pageBuf, const void* owner) {
    if (!mayUse(owner))
        return false;
    BusyGuard busy(m_busy);
    quint8 ta1 = 0, ta2 = 0;
    pageAddress(page, ta1, ta2);
    keyAnswered = !validPage(page, pageBuf); // a bad page is no sign of a missing key
    const qint64 t0 = m_clock.nowUs();
    while (validPage(page, pageBuf)) {
        if (!resetWithinSecond())
            break;
        // The echoes are there before the copy's reset anyway: checking them costs no wire time.
        if (echoedAsSent(bytes({SkipRom, WriteScratchpad, ta1, ta2}) + pageBuf))
            return true;
        if (!withinSecond(t0))
            break;
    }
    giveUp();
    return false;
}

bool Link::DOW_CopyScratchpad(int page, const void* owner) {
    if (!mayUse(owner))
        return false;
    BusyGuard busy(m_busy);
    quint8 ta1 = 0, ta2 = 0;
    pageAddress(page, ta1, ta2);
    keyAnswered = false;
    if (page >= 1 && page <= 16 && resetWithinSecond()) {
        // The authorization: the page's address and E/S = 0x1F, as a whole page written gives.
        sequence(bytes({SkipRom, CopyScratchpad, ta1, ta2, WholePage}), 0, nullptr);
        return true;
    }
    giveUp();
    return false;
}

bool Link::DOW_WritePage(int page, const QByteArray& pageBuf, const void* owner) {
    if (!mayUse(owner))
        return false;
    // A scratchpad that did not get its data is not copied into the page.
    return DOW_WriteScratchpad(page, pageBuf, owner) && DOW_CopyScratchpad(page, owner);
}

// Each ROM bit is two read slots (the bit and its complement, wired-AND over the keys) and a
// write slot choosing the branch; a discrepancy (both 0) is taken 0 first, 1 the next pass.
bool Link::DOW_SearchRom(QList<QByteArray>& roms, int most, const void* owner) {
    roms.clear();
    if (!mayUse(owner))
        return false;
    BusyGuard busy(m_busy);
    QByteArray last(8, '\0');
    int lastBranch = -1;
    do {
        QByteArray none;
        if (!DOW_Reset() || !sequence(bytes({SearchRom}), 0, &none))
            return false;
        QByteArray rom(8, '\0');
        int zeroBranch = -1;
        QByteArray choice;
        for (int bit = 0; bit < 64; ++bit) {
            m_serial.send(choice + QByteArray(2, char(0xFF)));
            m_serial.waitForEchoes(m_step);
            const QByteArray answer = m_serial.takeAll();
            if (answer.size() != choice.size() + 2)
                return false;
            const bool id = quint8(answer[choice.size()]) == 0xFF, complement = quint8(answer[choice.size() + 1]) == 0xFF;
            if (id && complement)
                return !roms.isEmpty(); // no key took part
            bool take = id;
            if (!id && !complement) {
                take = bit < lastBranch ? (quint8(last[bit / 8]) >> (bit % 8)) & 1 : bit == lastBranch;
                if (!take)
                    zeroBranch = bit;
            }
            if (take)
                rom[bit / 8] = char(quint8(rom[bit / 8]) | (1 << (bit % 8)));
            choice = QByteArray(1, take ? char(0xFF) : char(0x00));
        }
        m_serial.send(choice);
        m_serial.waitForEchoes(m_step);
        m_serial.takeAll();
        if (crc8(rom) != 0)
            return !roms.isEmpty();
        roms << rom;
        last = rom;
        lastBranch = zeroBranch;
    } while (lastBranch >= 0 && roms.size() < most);
    return true;
}

bool Link::DOW_ReadMemory(QByteArray& memory, const void* owner) {
    return DOW_ReadMemory(0, MemorySize, memory, owner);
}

bool Link::DOW_ReadMemory(int address, int length, QByteArray& memory, const void* owner) {
    if (!mayUse(owner) || address < 0 || length <= 0 || address + length > MemorySize)
        return false;
    BusyGuard busy(m_busy);
    const qint64 t0 = m_clock.nowUs();
    do {
        QByteArray read;
        if (DOW_Reset() &&
            sequence(bytes({SkipRom, ReadMemory, quint8(address & 0xFF), quint8(address >> 8)}), length * 8, &read)) {
            memory = read;
            return true;
        }
    } while (withinSecond(t0));
    return false;
}

} // namespace onewire
