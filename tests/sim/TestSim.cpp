#include "LinkHelpers.h"
#include "onewire/Crc8.h"
#include "sim/Bus.h"
#include "sim/SimChannel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using testsupport::bytesOf;

namespace {

// A bus master made of the link's primitives on the simulated adapter.
struct Master {
    sim::SimulatedLink s;

    bool reset() { return s.link.DOW_Reset(); }
    // Writes `out`, then reads `count` bytes, in one transaction.
    QByteArray io(const QByteArray& out, int count = 0) {
        s.link.DOW_FastSpeed();
        for (const char c : out)
            s.link.DOW_WriteByte(quint8(c));
        s.channel.send(QByteArray(count * 8, char(0xFF)));
        s.channel.waitForEchoes();
        for (int i = 0; i < out.size(); ++i)
            s.link.DOW_ReadByte();
        QByteArray in;
        for (int i = 0; i < count; ++i)
            in += char(s.link.DOW_ReadByte());
        return in;
    }
    int bit(int value = 1) {
        s.channel.send(QByteArray(1, char(value ? 0xFF : 0x00)));
        s.channel.waitForEchoes();
        return s.channel.takeByte() == 0xFF ? 1 : 0;
    }
    // Every ROM code on the bus, by the Search ROM's walk through the discrepancies.
    QList<QByteArray> search() {
        QList<QByteArray> found;
        QByteArray rom(8, '\0');
        int last = 0;
        do {
            if (!reset())
                break;
            io(bytesOf({0xF0}));
            int lastZero = 0;
            for (int i = 1; i <= 64; ++i) {
                const int id = bit(), complement = bit();
                if (id && complement)
                    return found;
                int dir = id;
                if (id == complement) {
                    dir = i < last ? (quint8(rom[(i - 1) / 8]) >> ((i - 1) % 8)) & 1 : i == last;
                    if (!dir)
                        lastZero = i;
                }
                rom[(i - 1) / 8] = char(dir ? quint8(rom[(i - 1) / 8]) | (1 << ((i - 1) % 8))
                                            : quint8(rom[(i - 1) / 8]) & ~(1 << ((i - 1) % 8)));
                bit(dir);
            }
            found << rom;
            last = lastZero;
        } while (last != 0);
        return found;
    }
};

QByteArray pattern(int seed) {
    QByteArray p;
    for (int i = 0; i < 32; ++i)
        p += char(seed + i * 7);
    return p;
}

} // namespace

class TestSim : public QObject {
    Q_OBJECT

private slots:
    void classification_data();
    void classification();
    void keyText();
    void readRom_data();
    void readRom();
    void readSlotEcho();
    void scratchpadAndCopy();
    void partialByteRefusesCopy();
    void scratchpadOffset();
    void readMemoryFromAddress();
    void readPastTheMemory_data();
    void readPastTheMemory();
    void overflowAndZerosAfterCopy();
    void keyReturns();
    void latencyTimer();
    void matchRomSelects();
    void searchFindsAll();
    void faults();
    void heldLowAfterPresence();
    void pacedEchoes();
    void rateChangeAtCharacter_data();
    void rateChangeAtCharacter();
    void resetWidth_data();
    void resetWidth();
    void latency();
    void roundTrips();
    void simProgram();
};

void TestSim::classification_data() {
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("key");
    QTest::addColumn<int>("echo");
    QTest::newRow("reset, key") << 0xF0 << 10473 << true << 0xE0;
    QTest::newRow("reset, no key") << 0xF0 << 10473 << false << 0xF0;
    QTest::newRow("long reset") << 0x00 << 10473 << true << 0x00;
    QTest::newRow("F0 fast is a write-0") << 0xF0 << 115200 << true << 0xF0;
    QTest::newRow("FF slow is a write-0") << 0xFF << 10473 << true << 0xFF;
    QTest::newRow("write-0") << 0x00 << 115200 << true << 0x00;
    QTest::newRow("write-1") << 0xFF << 115200 << true << 0xFF;
}

void TestSim::classification() {
    QFETCH(int, character);
    QFETCH(int, rate);
    QFETCH(bool, key);
    QFETCH(int, echo);
    sim::Bus bus;
    bus.addMemoryKey(0x06, 1, key);
    QCOMPARE(int(*bus.character(quint8(character), rate)), echo);
    // A write-0 at the slow rate is no reset: a following reset still finds the key.
    QCOMPARE(int(*bus.character(0xF0, 10473)), key ? 0xE0 : 0xF0);
    bus.setPresenceEcho(0x80);
    QCOMPARE(int(*bus.character(0xF0, 10473)), key ? 0x80 : 0xF0);
}

void TestSim::keyText() {
    quint8 family = 0;
    quint64 serial = 0;
    QVERIFY(sim::parseKeyText(QStringLiteral("06:665544332211"), family, serial));
    QCOMPARE(family, quint8(0x06));
    QCOMPARE(serial, quint64(0x665544332211));
    const QByteArray rom = sim::romBytes(family, serial);
    QCOMPARE(rom.left(7), bytesOf({0x06, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    QCOMPARE(onewire::crc8(rom), quint8(0));
    QCOMPARE(sim::keyText(rom), QStringLiteral("06:665544332211"));
    for (const char* bad : {"06:66554433221", "6:665544332211", "06-665544332211", "0G:665544332211", ""})
        QVERIFY(!sim::parseKeyText(QString::fromLatin1(bad), family, serial));
}

void TestSim::readRom_data() {
    QTest::addColumn<bool>("memory");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("answers");
    QTest::newRow("ROM key 33") << false << 0x01 << 0x33 << true;
    QTest::newRow("ROM key 0F") << false << 0x01 << 0x0F << true;
    QTest::newRow("ROM key of another family 0F") << false << 0x02 << 0x0F << false;
    QTest::newRow("memory key 33") << true << 0x06 << 0x33 << true;
    QTest::newRow("memory key 0F") << true << 0x06 << 0x0F << false;
    QTest::newRow("memory key 04 0F") << true << 0x04 << 0x0F << false;
}

void TestSim::readRom() {
    QFETCH(bool, memory);
    QFETCH(int, family);
    QFETCH(int, command);
    QFETCH(bool, answers);
    Master m;
    const quint64 serial = 0xA1B2C3D4E5F6;
    const int key =
        memory ? m.s.bus().addMemoryKey(quint8(family), serial) : m.s.bus().addRomKey(quint8(family), serial);
    QVERIFY(m.reset());
    const QByteArray rom = m.io(bytesOf({command}), 8);
    QCOMPARE(rom, answers ? m.s.bus().rom(key) : QByteArray(8, char(0xFF)));
    QCOMPARE(onewire::crc8(m.s.bus().rom(key)), quint8(0));
}

// A device sending 0 holds the line for about 30 µs: the echo loses its two low bits.
void TestSim::readSlotEcho() {
    Master m;
    m.s.bus().addMemoryKey(0x06, 1);
    QVERIFY(m.reset());
    m.io(bytesOf({0x33}));
    m.s.channel.send(bytesOf({0xFF, 0xFF}));
    m.s.channel.waitForEchoes();
    QCOMPARE(m.s.channel.takeByte(), 0xFC); // family 0x06, bit 0 is 0
    QCOMPARE(m.s.channel.takeByte(), 0xFF); // bit 1 is 1
}

void TestSim::scratchpadAndCopy() {
    Master m;
    const int key = m.s.bus().addMemoryKey(0x06, 1);
    const QByteArray data = pattern(3);
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x0F, 0x20, 0x00}) + data);
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0xCC, 0xAA}), 35), bytesOf({0x20, 0x00, 0x1F}) + data);
    QCOMPARE(m.s.bus().memory(key), QByteArray(512, '\0'));
    // A wrong authorization copies nothing.
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x55, 0x20, 0x00, 0x1E}));
    QCOMPARE(m.s.bus().memory(key), QByteArray(512, '\0'));
    QCOMPARE(m.s.bus().endingStatus(key), quint8(0x1F));
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x55, 0x20, 0x00, 0x1F}));
    QCOMPARE(m.s.bus().memory(key).mid(32, 32), data);
    QCOMPARE(m.s.bus().memory(key).count('\0'), 512 - data.size() + data.count('\0'));
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0xCC, 0xAA}), 3), bytesOf({0x20, 0x00, 0x9F}));
    // A new write clears the AA flag.
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x0F, 0x20, 0x00}) + data);
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0xCC, 0xAA}), 3), bytesOf({0x20, 0x00, 0x1F}));
}

void TestSim::partialByteRefusesCopy() {
    Master m;
    const int key = m.s.bus().addMemoryKey(0x06, 1);
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x0F, 0x00, 0x00, 1, 2, 3}));
    m.s.channel.send(QByteArray(4, char(0xFF))); // half a byte
    QVERIFY(m.reset());
    const QByteArray status = m.io(bytesOf({0xCC, 0xAA}), 3);
    QCOMPARE(status, bytesOf({0x00, 0x00, 0x22}));
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x55}) + status);
    QCOMPARE(m.s.bus().memory(key), QByteArray(512, '\0'));
}

void TestSim::scratchpadOffset() {
    Master m;
    m.s.bus().addMemoryKey(0x04, 1);
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x0F, 0x45, 0x01, 9, 8, 7}));
    QVERIFY(m.reset());
    const QByteArray back = m.io(bytesOf({0xCC, 0xAA}), 3 + 27 + 2);
    QCOMPARE(back.left(6), bytesOf({0x45, 0x01, 0x07, 9, 8, 7}));
    QCOMPARE(back.right(2), bytesOf({0xFF, 0xFF})); // past the scratchpad's end: ones
}

void TestSim::readMemoryFromAddress() {
    Master m;
    const int key = m.s.bus().addMemoryKey(0x06, 1);
    QByteArray memory(512, '\0');
    for (int i = 0; i < 512; ++i)
        memory[i] = char(i * 13);
    m.s.bus().setMemory(key, memory);
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0xCC, 0xF0, 0xF0, 0x01}), 18), memory.mid(0x1F0) + bytesOf({0xFF, 0xFF}));
}

// A DS1994 keeps its clock and control registers after its 512 bytes; a DS1993 has nothing
// there (1s). Neither wraps to page 0.
void TestSim::readPastTheMemory_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("DS1993") << 0x06;
    QTest::newRow("DS1994") << 0x04;
}

void TestSim::readPastTheMemory() {
    QFETCH(int, family);
    Master m;
    const int key = m.s.bus().addMemoryKey(quint8(family), 1);
    m.s.bus().setMemory(key, QByteArray(512, char(0x11)));
    QVERIFY(m.reset());
    const QByteArray back = m.io(bytesOf({0xCC, 0xF0, 0xFE, 0x01}), 8);
    QCOMPARE(back.left(2), bytesOf({0x11, 0x11}));
    QVERIFY(!back.mid(2).contains(char(0x11)));
    if (family == 0x06)
        QCOMPARE(back.mid(2), QByteArray(6, char(0xFF)));
    else
        QVERIFY(back.mid(2) != QByteArray(6, char(0xFF)));
    QVERIFY(m.reset());
    QVERIFY(!m.io(bytesOf({0xCC, 0xF0, 0x00, 0x02}), 4).contains(char(0x11)));
}

// 33 bytes into the scratchpad set the overflow flag: the copy is refused. After a copy the key
// answers 0s until the next reset.
void TestSim::overflowAndZerosAfterCopy() {
    Master m;
    const int key = m.s.bus().addMemoryKey(0x06, 1);
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x0F, 0x00, 0x00}) + pattern(1) + bytesOf({0x77}));
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0xCC, 0xAA}), 3), bytesOf({0x00, 0x00, 0x5F}));
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x55, 0x00, 0x00, 0x1F}));
    QCOMPARE(m.s.bus().memory(key), QByteArray(512, '\0'));
    QVERIFY(m.reset());
    m.io(bytesOf({0xCC, 0x0F, 0x00, 0x00}) + pattern(1));
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0xCC, 0x55, 0x00, 0x00, 0x1F}), 2), bytesOf({0x00, 0x00}));
    QCOMPARE(m.s.bus().memory(key).left(32), pattern(1));
}

// Carried to and fro: the key leaves after n characters and comes back m characters later.
void TestSim::keyReturns() {
    sim::Bus bus;
    const int key = bus.addMemoryKey(0x06, 1);
    bus.removeAfter(key, 3);
    bus.returnAfter(2);
    QList<bool> on;
    for (int i = 0; i < 9; ++i) {
        bus.character(0xFF, 115200);
        on << bus.isOn(key);
    }
    QCOMPARE(on, QList<bool>({true, true, true, false, false, false, true, true, true}));
}

// A latency timer of 16 ms: the echoes wait for its next tick, unless 62 have collected.
void TestSim::latencyTimer() {
    onewire::FakeClock clock;
    sim::SimChannel channel(clock);
    channel.setPaced(true);
    channel.setLatencyTimerUs(16000);
    QVERIFY(channel.open());
    clock.advance(3000);
    channel.send(QByteArray(10, char(0xFF)));
    QVERIFY(channel.waitForEchoes());
    QCOMPARE(clock.now, qint64(16000)); // the tick, not 3 ms + 10 characters
    QCOMPARE(channel.takeAll().size(), 10);
    channel.send(QByteArray(70, char(0xFF)));
    clock.advance(62 * 87);
    QCOMPARE(channel.inBufferCount(), 62); // a full packet goes at once, the rest waits

    QVERIFY(channel.waitForEchoes());
    QCOMPARE(clock.now, qint64(32000));
}

void TestSim::matchRomSelects() {
    Master m;
    const int a = m.s.bus().addMemoryKey(0x06, 0x111111);
    const int b = m.s.bus().addMemoryKey(0x06, 0x222222);
    m.s.bus().setMemory(a, QByteArray(512, 'a'));
    m.s.bus().setMemory(b, QByteArray(512, 'b'));
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0x55}) + m.s.bus().rom(b) + bytesOf({0xF0, 0x00, 0x00}), 4), QByteArray(4, 'b'));
    // Two keys answering Read ROM at once give a code whose CRC is wrong.
    QVERIFY(m.reset());
    QVERIFY(onewire::crc8(m.io(bytesOf({0x33}), 8)) != 0);
}

void TestSim::searchFindsAll() {
    Master m;
    QList<QByteArray> roms;
    roms << m.s.bus().rom(m.s.bus().addRomKey(0x01, 0x00000000A5A5));
    roms << m.s.bus().rom(m.s.bus().addMemoryKey(0x06, 0x665544332211));
    roms << m.s.bus().rom(m.s.bus().addMemoryKey(0x04, 0x00000000A5A4));
    QList<QByteArray> found = m.search();
    std::sort(found.begin(), found.end());
    std::sort(roms.begin(), roms.end());
    QCOMPARE(found, roms);
}

void TestSim::faults() {
    sim::Bus bus;
    const int key = bus.addMemoryKey(0x06, 1);
    bus.setAdapterConnected(false);
    QVERIFY(!bus.character(0xF0, 10473).has_value());
    bus.setAdapterConnected(true);
    bus.removeAfter(key, 2);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xE0);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xE0);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xF0);
    QVERIFY(!bus.isOn(key));
    bus.putOn(key);
    bus.flipEchoBit(2, 0x10);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xE0);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xF0);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xE0);
    // The other value: a 1 reads as 0xFE, anything else as 0xFF.
    bus.flipEcho(1);
    QCOMPARE(int(*bus.character(0xFF, 115200)), 0xFE);
    bus.flipEcho(2);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xE0);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xFF);
    // Every key leaves.
    const int second = bus.addRomKey(0x01, 2);
    bus.removeAfter(-1, 0);
    QCOMPARE(int(*bus.character(0xF0, 10473)), 0xF0);
    QVERIFY(!bus.isOn(key));
    QVERIFY(!bus.isOn(second));
}

// A line held low after the presence reads every slot as 0: eight zero bytes, CRC 0.
void TestSim::heldLowAfterPresence() {
    Master m;
    m.s.bus().addRomKey(0x01, 0x42);
    m.s.bus().setHeldLowAfterPresence(true);
    QVERIFY(m.reset());
    QCOMPARE(m.io(bytesOf({0x33}), 8), QByteArray(8, '\0'));
}

// Paced, an echo is there only once its character has gone over the line (10 bit times).
void TestSim::pacedEchoes() {
    onewire::FakeClock clock;
    sim::SimChannel channel(clock);
    channel.setPaced(true);
    QVERIFY(channel.open());
    channel.send(bytesOf({0xFF, 0xFF}));
    QCOMPARE(channel.inBufferCount(), 0);
    QCOMPARE(channel.outBufferCount(), 2);
    clock.advance(86);
    QCOMPARE(channel.inBufferCount(), 0);
    clock.advance(1);
    QCOMPARE(channel.inBufferCount(), 1);
    QVERIFY(channel.waitForEchoes());
    QCOMPARE(clock.now, 174); // 86.8 µs a character
    QCOMPARE(channel.inBufferCount(), 2);
    QCOMPARE(channel.wireTimeUs(), 173);
    channel.setBitRate(10473);
    channel.send(bytesOf({0xF0}));
    clock.advance(954);
    QCOMPARE(channel.inBufferCount(), 2);
    clock.advance(1);
    QCOMPARE(channel.inBufferCount(), 3);
}

// A rate change applies to every character that has not left the line, as on a real UART: a
// master that does not wait for its echoes sees its fast characters go out slow.
void TestSim::rateChangeAtCharacter_data() {
    QTest::addColumn<bool>("drained");
    QTest::addColumn<QByteArray>("echoes");
    QTest::newRow("drained") << true << bytesOf({0xF0, 0xFF, 0xE0});
    // The write-0 0xF0 went out slow: a reset, which the key answers.
    QTest::newRow("rate changed under them") << false << bytesOf({0xE0, 0xFF, 0xE0});
}

void TestSim::rateChangeAtCharacter() {
    QFETCH(bool, drained);
    QFETCH(QByteArray, echoes);
    onewire::FakeClock clock;
    sim::SimChannel channel(clock);
    channel.setPaced(true);
    channel.bus().addMemoryKey(0x06, 1);
    QVERIFY(channel.open());
    channel.send(bytesOf({0xF0, 0xFF}));
    clock.advance(50); // the first character is still on the line
    if (drained)
        QVERIFY(channel.waitForEchoes());
    channel.setBitRate(10473);
    channel.send(bytesOf({0xF0}));
    QVERIFY(channel.waitForEchoes());
    QByteArray got;
    while (channel.inBufferCount() > 0)
        got += char(channel.takeByte());
    QCOMPARE(got, echoes);
}

void TestSim::resetWidth_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("minimumUs");
    QTest::addColumn<bool>("reset");
    QTest::newRow("10,473 bit/s: 477 µs") << 10473 << sim::Bus::ResetMinimumUs << true;
    QTest::newRow("10,473 bit/s, strict 480 µs") << 10473 << 480.0 << false;
    QTest::newRow("10,870 bit/s: 460 µs") << 10870 << sim::Bus::ResetMinimumUs << true;
    QTest::newRow("11,200 bit/s: 446 µs") << 11200 << sim::Bus::ResetMinimumUs << false;
    QTest::newRow("9,600 bit/s, strict: 521 µs") << 9600 << 480.0 << true;
}

void TestSim::resetWidth() {
    QFETCH(int, rate);
    QFETCH(double, minimumUs);
    QFETCH(bool, reset);
    sim::Bus bus;
    bus.addMemoryKey(0x06, 1);
    bus.setResetMinimumUs(minimumUs);
    QCOMPARE(int(*bus.character(0xF0, rate)), reset ? 0xE0 : 0xF0);
    QCOMPARE(bus.resets(), reset ? 1 : 0);
}

// Each echo is readable the latency after its character has left the line.
void TestSim::latency() {
    onewire::FakeClock clock;
    sim::SimChannel channel(clock);
    channel.setPaced(true);
    channel.setLatencyUs(16000);
    QVERIFY(channel.open());
    channel.send(QByteArray(10, char(0xFF)));
    clock.advance(868 + 15000);
    QCOMPARE(channel.inBufferCount(), 0);
    QCOMPARE(channel.outBufferCount(), 0);
    QVERIFY(channel.waitForEchoes());
    QCOMPARE(clock.now, 869 + 16000); // 10 characters of 86.8 µs, to the microsecond up
    QCOMPARE(channel.inBufferCount(), 10);
}

// A round trip is a send that finds none of the adapter's echoes outstanding.
void TestSim::roundTrips() {
    onewire::FakeClock clock;
    sim::SimChannel channel(clock);
    channel.setPaced(true);
    channel.setLatencyUs(1000);
    QVERIFY(channel.open());
    channel.send(QByteArray(4, char(0xFF)));
    channel.send(QByteArray(4, char(0xFF))); // the first four are still on their way
    QCOMPARE(channel.roundTrips(), 1);
    QVERIFY(channel.waitForEchoes());
    channel.send(QByteArray(1, char(0xFF)));
    QCOMPARE(channel.roundTrips(), 2);
    QCOMPARE(channel.charactersOnWire(), 8);
}

// The command-line adapter: its first line, its refusal of bad arguments, its dump.
void TestSim::simProgram() {
    const QString program = qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/sim/torvane-sim");
    QProcess bad;
    bad.start(program, {QStringLiteral("--key"), QStringLiteral("1:2")});
    QVERIFY(bad.waitForFinished(5000));
    QVERIFY(bad.exitCode() != 0);

    QTemporaryDir dir;
    const QString dumpPath = dir.filePath(QStringLiteral("dump.txt"));
    QProcess sim;
    sim.start(program, {QStringLiteral("--key"), QStringLiteral("01:000000000001"), QStringLiteral("--prog"),
                        QStringLiteral("04:0000000000AB"), QStringLiteral("--presence"), QStringLiteral("80"),
                        QStringLiteral("--dump"), dumpPath});
    QVERIFY(sim.waitForReadyRead(5000));
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(QFileInfo::exists(slave), qPrintable(slave));
    ::kill(pid_t(sim.processId()), SIGINT);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
    QFile dump(dumpPath);
    QVERIFY(dump.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected{QStringLiteral("04:0000000000AB")};
    for (int i = 0; i < 16; ++i)
        expected << QString(64, u'0');
    QCOMPARE(QString::fromLatin1(dump.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
}

QTEST_GUILESS_MAIN(TestSim)
#include "TestSim.moc"
