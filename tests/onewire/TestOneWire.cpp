#include "LinkHelpers.h"
#include "onewire/EchoAllowance.h"
#include "onewire/Link.h"
#include "onewire/UartPortIo.h"
#include "sim/SimChannel.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace testsupport;
using onewire::Link;

namespace {

// A link on a scripted channel, a recording port I/O and a fake clock.
struct Scripted {
    onewire::FakeClock clock;
    ScriptedChannel serial;
    RecordingPortIo ports;
    Link link{serial, ports, clock};
};

const QStringList slowWrites1 = {QStringLiteral("Out 3F9=00"), QStringLiteral("Out 3FB=83"),
                                 QStringLiteral("Out 3F9=00"), QStringLiteral("Out 3F8=0B"),
                                 QStringLiteral("Out 3FB=03"), QStringLiteral("Out 3F9=0D")};
const QStringList fastWrites1 = {QStringLiteral("Out 3F9=00"), QStringLiteral("Out 3FB=83"),
                                 QStringLiteral("Out 3F8=01"), QStringLiteral("Out 3FB=03"),
                                 QStringLiteral("Out 3F9=0D")};

QStringList onPort2(QStringList writes) {
    for (QString& w : writes)
        w.replace(QStringLiteral("Out 3F"), QStringLiteral("Out 2F"));
    return writes;
}

// The reply of a ROM read of `rom`: the command's own 8 echoes, then the 64 read slots.
QByteArray romReply(quint8 command, const QByteArray& rom) {
    QByteArray e;
    for (int i = 0; i < 8; ++i)
        e += char((command >> i) & 1 ? 0xFF : 0x00);
    return e + readEchoes(rom);
}

const QByteArray rom06 = withCrc(bytesOf({0x06, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));

QByteArray randomImage() {
    QByteArray image(512, '\0');
    for (char& c : image)
        c = char(QRandomGenerator::global()->bounded(256));
    return image;
}

} // namespace

class TestOneWire : public QObject {
    Q_OBJECT

private slots:
    // ---- speeds and port I/O ----
    void slowSpeedWrites_data();
    void slowSpeedWrites();
    void doubleSlowRequest();
    void slowAfterFastDiscards();
    void registerModelRunsChannel();
    void registerModelNeedsGrant();

    // ---- primitives ----
    void resetPresence_data();
    void resetPresence();
    void resetDiscardsEarlierInput();
    void writeByte();
    void readByte_data();
    void readByte();
    void crcTable();
    void crcOfText();
    void familyNames_data();
    void familyNames();

    // ---- poll steps ----
    void pollNoAdapter();
    void pollPortClosed();
    void pollAdapterWithoutKey();
    void probeReadsRom_data();
    void probeReadsRom();
    void wrongCrc();
    void missingEcho();
    void staleBytesDiscarded();
    void readRomAlternates();
    void keyFoundWithinTwoSteps();
    void memoryKeyIgnoresOldReadRom();
    void allZeroRomIsNoKey_data();
    void allZeroRomIsNoKey();
    void captureThroughLatency_data();
    void captureThroughLatency();
    void captureThroughLatencyTimer_data();
    void captureThroughLatencyTimer();
    void portGoneShown();
    void searchRomFindsTwo_data();
    void searchRomFindsTwo();

    // ---- polling claim ----
    void otherOwnerRefused();
    void releaseFreesForNext();
    void leaseReleases();
    void noPollDuringTransfer();

    // ---- transfer ----
    void pageAddress_data();
    void pageAddress();
    void pageSequence();
    void wholeKeyWritten();
    void wholeKeyThroughLatency_data();
    void wholeKeyThroughLatency();
    void keyRemovedBeforeWrite();
    void deviceIgnoringWrites();
    void flippedEchoRetried();
    void keyLostDuringCopy();
    void badPageRefused();
    void slowRateReport();
    void garbledWriteSlotRewritten_data();
    void garbledWriteSlotRewritten();
    void laggingAdapterKeepsRate_data();
    void laggingAdapterKeepsRate();
    void allowanceWidensAndNarrows();
    void lostEchoesFailTheRateChange();
};

// ---- speeds and port I/O -----------------------------------------------------------------

void TestOneWire::slowSpeedWrites_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("slow");
    QTest::addColumn<QStringList>("fast");
    QTest::newRow("port 1") << 1 << slowWrites1 << fastWrites1;
    QTest::newRow("port 2") << 2 << onPort2(slowWrites1) << onPort2(fastWrites1);
    QTest::newRow("port 3") << 3 << QStringList() << QStringList();
}

// A poll step derives the UART base from the port and programs the slow speed there; the
// ROM read that follows a presence switches to the fast speed.
void TestOneWire::slowSpeedWrites() {
    QFETCH(int, port);
    QFETCH(QStringList, slow);
    QFETCH(QStringList, fast);
    Scripted s;
    s.serial.port = port;
    s.serial.replies = {bytesOf({0xE0}), romReply(0x0F, rom06)};
    QVERIFY(!s.link.DOW_ReadRom(this));
    QCOMPARE(s.ports.calls, slow);
    QVERIFY(s.link.DOW_ReadRom(this));
    QCOMPARE(s.ports.calls, slow + fast);
    QCOMPARE(s.link.PortBase, quint16(port == 2 ? 0x2F8 : 0x3F8));
}

void TestOneWire::doubleSlowRequest() {
    Scripted s;
    s.link.DOW_SlowSpeed();
    s.serial.input = bytesOf({0x12, 0x34});
    s.link.DOW_SlowSpeed();
    QCOMPARE(s.ports.calls, slowWrites1);
    QCOMPARE(s.serial.input, bytesOf({0x12, 0x34}));
    QVERIFY(s.link.SlowMode);
}

void TestOneWire::slowAfterFastDiscards() {
    Scripted s;
    s.link.DOW_SlowSpeed();
    s.link.DOW_FastSpeed();
    QVERIFY(!s.link.SlowMode);
    s.serial.input = bytesOf({0xFF, 0x00});
    s.ports.calls.clear();
    s.link.DOW_SlowSpeed();
    QCOMPARE(s.ports.calls, slowWrites1);
    QVERIFY(s.serial.input.isEmpty());
    QVERIFY(s.link.SlowMode);
}

void TestOneWire::registerModelRunsChannel() {
    FakeSerialChannel serial;
    serial.port = 2;
    onewire::UartPortIo ports(serial);
    onewire::FakeClock clock;
    Link link(serial, ports, clock);
    link.PortBase = 0x2F8;
    QVERIFY(ports.IsWinNT() != 0);
    ports.EnablePorts(0x2F8, 0x2FF);
    link.DOW_SlowSpeed();
    QCOMPARE(serial.bitRate, 10473);
    QCOMPARE(ports.divisor(2), 11);
    link.DOW_FastSpeed();
    QCOMPARE(serial.bitRate, 115200);
    // The registers written are those of the open port, whatever base the last poll left.
    ports.EnablePorts(0x3F8, 0x3FF);
    link.PortBase = 0x3F8;
    link.DOW_SlowSpeed();
    QCOMPARE(serial.bitRate, 10473);
    QCOMPARE(ports.divisor(1), 0);
    QCOMPARE(link.PortBase, quint16(0x2F8));
}

void TestOneWire::registerModelNeedsGrant() {
    FakeSerialChannel serial;
    onewire::UartPortIo ports(serial);
    onewire::FakeClock clock;
    Link link(serial, ports, clock);
    link.DOW_SlowSpeed();
    QCOMPARE(serial.bitRate, 115200);
    ports.EnablePorts(0x3F8, 0x3FF);
    ports.DisablePorts(0x3F8, 0x3FF);
    link.SlowMode = false;
    link.DOW_SlowSpeed();
    QCOMPARE(serial.bitRate, 115200);
    QVERIFY(!ports.granted(0x3FB));
}

// ---- primitives --------------------------------------------------------------------------

void TestOneWire::resetPresence_data() {
    QTest::addColumn<int>("echo");
    QTest::addColumn<bool>("presence");
    for (const int e : {0xE0, 0x80, 0x01, 0xEF})
        QTest::addRow("%02X", e) << e << true;
    for (const int e : {0xF0, 0x00, 0xF8, 0xFF})
        QTest::addRow("%02X", e) << e << false;
}

void TestOneWire::resetPresence() {
    QFETCH(int, echo);
    QFETCH(bool, presence);
    Scripted s;
    s.serial.replies = {bytesOf({echo})};
    const qint64 t0 = s.clock.now;
    QCOMPARE(s.link.DOW_Reset(), presence);
    QCOMPARE(s.serial.sent, bytesOf({0xF0}));
    const qint64 waited = s.clock.now - t0;
    if (presence)
        QVERIFY(waited < 1000);
    else
        QVERIFY2(waited >= 100000 && waited < 101000, qPrintable(QString::number(waited)));
}

void TestOneWire::resetDiscardsEarlierInput() {
    Scripted s;
    s.link.SlowMode = true;
    s.serial.input = bytesOf({0xE0});
    s.serial.replies = {bytesOf({0xF0})};
    QVERIFY(!s.link.DOW_Reset());
}

void TestOneWire::writeByte() {
    Scripted s;
    s.link.DOW_WriteByte(0x33);
    QCOMPARE(s.serial.sent, bytesOf({0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
    QVERIFY(s.serial.input.isEmpty());
}

void TestOneWire::readByte_data() {
    QTest::addColumn<QByteArray>("echoes");
    QTest::addColumn<int>("value");
    QTest::newRow("eight") << bytesOf({0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}) << 0x7B;
    QTest::newRow("three") << bytesOf({0xFF, 0xFF, 0xFF}) << 0x07;
    QTest::newRow("none") << QByteArray() << 0x00;
}

void TestOneWire::readByte() {
    QFETCH(QByteArray, echoes);
    QFETCH(int, value);
    Scripted s;
    s.serial.input = echoes;
    QCOMPARE(int(s.link.DOW_ReadByte()), value);
    QVERIFY(s.serial.input.isEmpty());
    QVERIFY(s.serial.sent.isEmpty());
}

void TestOneWire::crcTable() {
    const auto& t = onewire::Crc8Table();
    QCOMPARE(t[0], quint8(0x00));
    QCOMPARE(t[1], quint8(0x5E));
    QCOMPARE(t[2], quint8(0xBC));
    QCOMPARE(t[127], quint8(0xB9));
    QCOMPARE(t[128], quint8(0x8C));
    QCOMPARE(t[255], quint8(0x35));
}

void TestOneWire::crcOfText() {
    Scripted s;
    for (const char c : QByteArray("123456789"))
        s.link.DOW_Crc8(quint8(c));
    QCOMPARE(s.link.CrcValue, quint8(0xA1));
    QCOMPARE(onewire::crc8("123456789"), quint8(0xA1));
    QCOMPARE(onewire::crc8(rom06), quint8(0));
}

void TestOneWire::familyNames_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("text");
    QTest::newRow("01") << 0x01 << QStringLiteral("DS1990A");
    QTest::newRow("04") << 0x04 << QStringLiteral("DS1994(klok)");
    QTest::newRow("06") << 0x06 << QStringLiteral("DS1993(prog)");
    QTest::newRow("05") << 0x05 << QStringLiteral("5");
    QTest::newRow("80") << 0x80 << QStringLiteral("128");
    QTest::newRow("81") << 0x81 << QStringLiteral("129");
    QTest::newRow("89") << 0x89 << QStringLiteral("DS1982 U");
    QTest::newRow("ED") << 0xED << QStringLiteral("Prox kaart");
    QTest::newRow("F1") << 0xF1 << QStringLiteral("241");
}

void TestOneWire::familyNames() {
    QFETCH(int, family);
    QFETCH(QString, text);
    QCOMPARE(onewire::FamilyNames(family), text);
}

// ---- poll steps --------------------------------------------------------------------------

void TestOneWire::pollNoAdapter() {
    Scripted s;
    RecordingProbeView view;
    for (int step = 1; step <= 3; ++step) {
        QVERIFY(!view.probe(s.link, this));
        QCOMPARE(s.serial.sent, QByteArray(step, char(0xF0)));
    }
    // The step after a reset that got no echo says so.
    QCOMPARE(s.link.DOW_ProbeKey(this).outcome, onewire::ProbeResult::Outcome::Silent);
    s.serial.replies = {bytesOf({0x00})};
    s.link.DOW_ProbeKey(this);
    QCOMPARE(s.link.DOW_ProbeKey(this).outcome, onewire::ProbeResult::Outcome::HeldLow);
    QCOMPARE(view.imgTip, QStringLiteral("Geen Probe"));
    QVERIFY(view.calls.isEmpty());
    // Slow speed programmed once: later steps find it in force.
    QCOMPARE(s.ports.calls, slowWrites1);
}

void TestOneWire::pollPortClosed() {
    Scripted s;
    RecordingProbeView view;
    view.imgVisible = false;
    s.serial.opened = false;
    s.link.SlowMode = true;
    QVERIFY(!view.probe(s.link, this));
    QVERIFY(view.imgVisible);
    QVERIFY(!s.link.SlowMode);
    QVERIFY(s.ports.calls.isEmpty());
    QVERIFY(s.serial.sent.isEmpty());
}

void TestOneWire::pollAdapterWithoutKey() {
    Scripted s;
    RecordingProbeView view;
    s.serial.replies = {bytesOf({0xF0}), bytesOf({0xF0})};
    QVERIFY(!view.probe(s.link, this));
    QCOMPARE(view.imgTip, QStringLiteral("Geen Probe"));
    QVERIFY(!view.probe(s.link, this));
    QCOMPARE(view.imgTip, QStringLiteral("geen sleutel"));
    QCOMPARE(s.serial.sent, bytesOf({0xF0, 0xF0}));
}

void TestOneWire::probeReadsRom_data() {
    QTest::addColumn<QByteArray>("rom");
    QTest::addColumn<QString>("romCode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("family");
    QTest::newRow("06") << rom06 << QStringLiteral("665544332211") << QStringLiteral("DS1993(prog)")
                        << QStringLiteral("6");
    QTest::newRow("01") << withCrc(bytesOf({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}))
                        << QStringLiteral("CDAB89674523") << QStringLiteral("DS1990A") << QStringLiteral("1");
    QTest::newRow("05") << withCrc(bytesOf({0x05, 1, 2, 3, 4, 5, 6})) << QStringLiteral("060504030201")
                        << QStringLiteral("5") << QStringLiteral("5");
    QTest::newRow("80") << withCrc(bytesOf({0x80, 1, 2, 3, 4, 5, 6})) << QStringLiteral("060504030201")
                        << QStringLiteral("128") << QStringLiteral("80");
    QTest::newRow("81") << withCrc(bytesOf({0x81, 1, 2, 3, 4, 5, 6})) << QStringLiteral("060504030201")
                        << QStringLiteral("129") << QStringLiteral("81");
}

// The step after the reset finds the presence, reads the ROM with 0x33 and fills the labels.
void TestOneWire::probeReadsRom() {
    QFETCH(QByteArray, rom);
    QFETCH(QString, romCode);
    QFETCH(QString, type);
    QFETCH(QString, family);
    Scripted s;
    RecordingProbeView view;
    s.serial.replies = {bytesOf({0xE0}), romReply(0x33, rom)};
    QVERIFY(!view.probe(s.link, this));
    QVERIFY(view.probe(s.link, this));
    QCOMPARE(s.link.RomCode, romCode);
    QCOMPARE(view.label1, romCode);
    QVERIFY(!view.imgVisible);
    QCOMPARE(view.label2, type);
    QCOMPARE(view.label3, family);
    QCOMPARE(view.label3Tip, QStringLiteral("Family code"));
    QCOMPARE(s.link.romBytes(), rom);
    // The ROM read was one write: the command, then 64 read slots.
    QCOMPARE(s.serial.sends, 2);
    QCOMPARE(s.serial.sent.mid(1), romReply(0x33, QByteArray(8, char(0xFF))));
    QVERIFY(s.serial.input.isEmpty());
}

void TestOneWire::wrongCrc() {
    Scripted s;
    RecordingProbeView view;
    QByteArray rom = rom06;
    rom[7] = char(rom[7] ^ 0x01);
    s.link.RomCode = QStringLiteral("OUD");
    s.serial.replies = {bytesOf({0xE0}), romReply(0x33, rom)};
    view.probe(s.link, this);
    QVERIFY(!view.probe(s.link, this));
    QVERIFY(s.link.RomCode.isEmpty());
    QVERIFY(view.calls.isEmpty());
}

void TestOneWire::missingEcho() {
    Scripted s;
    RecordingProbeView view;
    s.serial.replies = {bytesOf({0xE0}), romReply(0x33, rom06).chopped(1)};
    view.probe(s.link, this);
    QVERIFY(!view.probe(s.link, this));
    QCOMPARE(s.serial.input.size(), 63);
    QVERIFY(view.calls.isEmpty());
}

void TestOneWire::staleBytesDiscarded() {
    Scripted s;
    s.link.SlowMode = true;
    s.serial.input = bytesOf({0xE0, 0xE0});
    QVERIFY(!s.link.DOW_ReadRom(this));
    QVERIFY(s.serial.input.isEmpty());
    QCOMPARE(s.serial.sent, bytesOf({0xF0}));
}

// The editor's poll step tries the old Read ROM first, then 0x33, and so on.
void TestOneWire::readRomAlternates() {
    Scripted s;
    const quint8 expected[] = {0x0F, 0x33, 0x0F};
    for (const quint8 command : expected) {
        s.serial.sent.clear();
        s.serial.replies = {bytesOf({0xE0}), romReply(command, rom06)};
        QVERIFY(!s.link.DOW_ReadRom(this));
        QVERIFY(s.link.DOW_ReadRom(this));
        QCOMPARE(slotBytes(s.serial.sent.mid(1, 8)), bytesOf({command}));
    }
    QCOMPARE(s.link.RomCmdToggle, 1);
}

// Step n sends the reset, n+1 reads the key, n+2 goes back to the slow speed and resets.
void TestOneWire::keyFoundWithinTwoSteps() {
    sim::SimulatedLink s;
    const int key = s.bus().addRomKey(0x01, 0xCDAB89674523, false);
    const auto tick = [&] {
        s.wait(250000);
        return s.link.DOW_ReadRom(this);
    };
    QVERIFY(!tick());
    QVERIFY(!tick());
    s.wait(2000); // the reset has left the line
    s.bus().putOn(key);
    QVERIFY(!tick()); // evaluates the reset sent without the key
    QVERIFY(tick());
    QCOMPARE(s.link.RomCode, QStringLiteral("CDAB89674523"));
    s.channel.resetCounters();
    QVERIFY(!tick());
    QVERIFY(s.link.SlowMode);
    QCOMPARE(s.channel.sentLog(), bytesOf({0xF0}));
    QCOMPARE(s.channel.bitRate(), 10473);
}

void TestOneWire::memoryKeyIgnoresOldReadRom() {
    sim::SimulatedLink s;
    s.bus().addMemoryKey(0x06, 0x665544332211);
    int reads = 0;
    QStringList found;
    for (int step = 0; step < 8; ++step, s.wait(250000))
        if (s.link.DOW_ReadRom(this)) {
            ++reads;
            found << s.link.RomCode;
        }
    // Only every other ROM read (the one with 0x33) gets an answer.
    QCOMPARE(reads, 2);
    QCOMPARE(found.first(), QStringLiteral("665544332211"));
}

// A line held low after the presence (a key still bouncing on the contacts) reads eight zero
// bytes, whose CRC is 0: that is a failed read, not key 000000000000.
void TestOneWire::allZeroRomIsNoKey_data() {
    QTest::addColumn<bool>("probe");
    QTest::newRow("key capture") << false;
    QTest::newRow("programming window") << true;
}

void TestOneWire::allZeroRomIsNoKey() {
    QFETCH(bool, probe);
    sim::SimulatedLink s;
    s.bus().addRomKey(0x01, 0x42);
    s.bus().setHeldLowAfterPresence(true);
    RecordingProbeView view;
    for (int step = 0; step < 8; ++step, s.wait(100000))
        QVERIFY(!(probe ? view.probe(s.link, this) : s.link.DOW_ReadRom(this)));
    QVERIFY(view.label1.isEmpty());
    QVERIFY(s.link.RomCode.isEmpty());
    s.bus().setHeldLowAfterPresence(false);
    bool found = false;
    for (int step = 0; step < 4 && !found; ++step, s.wait(100000))
        found = probe ? view.probe(s.link, this) : s.link.DOW_ReadRom(this);
    QVERIFY(found);
    QCOMPARE(s.link.RomCode, QStringLiteral("000000000042"));
}

void TestOneWire::captureThroughLatency_data() {
    QTest::addColumn<int>("latencyMs");
    for (const int ms : {0, 16, 32, 50})
        QTest::addRow("%d ms", ms) << ms;
}

// The editor's poll every 250 ms finds the key as soon as without latency.
void TestOneWire::captureThroughLatency() {
    QFETCH(int, latencyMs);
    sim::SimulatedLink s;
    s.channel.setLatencyUs(latencyMs * 1000);
    s.bus().addRomKey(0x01, 0xCDAB89674523);
    int steps = 1;
    while (!s.link.DOW_ReadRom(this) && steps < 10) {
        s.wait(250000);
        ++steps;
    }
    QCOMPARE(steps, 2);
    QCOMPARE(s.link.RomCode, QStringLiteral("CDAB89674523"));
}

void TestOneWire::captureThroughLatencyTimer_data() {
    QTest::addColumn<int>("tickMs");
    for (const int ms : {16, 32, 50, 80})
        QTest::addRow("%d ms", ms) << ms;
}

// A latency timer that runs free holds the ten echoes after the first 62 of a ROM read until its
// next tick: later than the one reset taught. The wait widens and the key is still read, and
// read again every time it is asked for.
void TestOneWire::captureThroughLatencyTimer() {
    QFETCH(int, tickMs);
    sim::SimulatedLink s;
    s.channel.setLatencyTimerUs(tickMs * 1000);
    s.bus().addRomKey(0x01, 0xCDAB89674523);
    int reads = 0, steps = 0;
    for (; steps < 40 && reads < 10; ++steps, s.wait(250000))
        reads += s.link.DOW_ReadRom(this) ? 1 : 0;
    QCOMPARE(reads, 10);
    QVERIFY2(steps <= 22, qPrintable(QString::number(steps))); // each read costs two steps, one give-up at most
    QCOMPARE(s.link.RomCode, QStringLiteral("CDAB89674523"));
    QCOMPARE(s.channel.rateChangesWithEchoesOut(), 0);
}

// A port that fails under the program is shown as gone, not as a port never opened.
void TestOneWire::portGoneShown() {
    struct Vanishing : FakeSerialChannel {
        bool gone = false;
        bool back = false;
        bool vanished() const override { return gone; }
        bool reopen() override {
            if (!gone || !back)
                return false;
            gone = false;
            opened = true;
            return true;
        }
    } serial;
    onewire::FakeClock clock;
    RecordingPortIo ports;
    Link link(serial, ports, clock);
    serial.opened = true;
    QCOMPARE(link.DOW_ProbeKey(this).outcome, onewire::ProbeResult::Outcome::Nothing);
    serial.opened = false;
    serial.gone = true;
    QCOMPARE(link.DOW_ProbeKey(this).outcome, onewire::ProbeResult::Outcome::Gone);
    serial.back = true;
    QCOMPARE(link.DOW_ProbeKey(this).outcome, onewire::ProbeResult::Outcome::Nothing);
    QVERIFY(serial.opened);
    serial.opened = false;
    QCOMPARE(link.DOW_ProbeKey(this).outcome, onewire::ProbeResult::Outcome::NotConnected);
}

void TestOneWire::searchRomFindsTwo_data() {
    QTest::addColumn<int>("keys");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three, two asked for") << 3;
}

// The Search ROM that tells two keys at once from bad contact.
void TestOneWire::searchRomFindsTwo() {
    QFETCH(int, keys);
    sim::SimulatedLink s;
    QList<QByteArray> onBus;
    for (int i = 0; i < keys; ++i)
        onBus << s.bus().rom(s.bus().addMemoryKey(0x06, 0x100 + quint64(i) * 0x10101));
    QList<QByteArray> found;
    QCOMPARE(s.link.DOW_SearchRom(found, 2, this), keys > 0);
    QCOMPARE(found.size(), qMin(keys, 2));
    for (const QByteArray& rom : found)
        QVERIFY(onBus.contains(rom));
    if (found.size() == 2)
        QVERIFY(found[0] != found[1]);
}

// ---- polling claim -----------------------------------------------------------------------

void TestOneWire::otherOwnerRefused() {
    Scripted s;
    RecordingProbeView view;
    int editor = 0, window = 0;
    QVERIFY(!s.link.DOW_ReadRom(&editor));
    QVERIFY(s.link.pollingOwnedBy(&editor));
    const QByteArray sent = s.serial.sent;
    const QStringList writes = s.ports.calls;
    s.serial.input = bytesOf({0xE0});
    s.serial.replies = {romReply(0x33, rom06)};
    QVERIFY(!view.probe(s.link, &window));
    QVERIFY(!s.link.claimPolling(&window));
    QVERIFY(!s.link.DOW_WritePage(1, QByteArray(32, '\0'), &window));
    QCOMPARE(s.serial.sent, sent);
    QCOMPARE(s.ports.calls, writes);
    QCOMPARE(s.serial.input, bytesOf({0xE0}));
    QVERIFY(view.calls.isEmpty());
    s.link.releasePolling(&window); // not the owner's: no effect
    QVERIFY(s.link.pollingOwnedBy(&editor));
}

void TestOneWire::releaseFreesForNext() {
    sim::SimulatedLink s;
    s.bus().addRomKey(0x01, 0x0102030405);
    int editor = 0, window = 0;
    QVERIFY(!s.link.DOW_ReadRom(&editor)); // leaves a presence echo waiting
    s.link.releasePolling(&editor);
    QVERIFY(!s.link.pollingClaimed());
    RecordingProbeView view;
    s.wait(100000);
    // The new owner does not take the old owner's echo: it starts with a fresh reset.
    s.channel.resetCounters();
    QVERIFY(!view.probe(s.link, &window));
    QCOMPARE(s.channel.sentLog(), bytesOf({0xF0}));
    s.wait(100000);
    QVERIFY(view.probe(s.link, &window));
    QCOMPARE(view.label2, QStringLiteral("DS1990A"));
}

void TestOneWire::leaseReleases() {
    Scripted s;
    int a = 0, b = 0;
    {
        onewire::PollingLease lease(s.link, &a);
        QVERIFY(lease.held());
        onewire::PollingLease other(s.link, &b);
        QVERIFY(!other.held());
    }
    QVERIFY(!s.link.pollingClaimed());
    QVERIFY(s.link.claimPolling(&b));
}

// The waits of a transfer run the event loop; a timer poll there must not reach the port.
void TestOneWire::noPollDuringTransfer() {
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x06, 0x1234);
    int window = 0, editor = 0;
    QList<bool> results;
    qint64 sentBefore = 0, sentAfter = 0;
    s.link.yieldEvents = [&] {
        const qint64 before = s.channel.charactersSent();
        RecordingProbeView view;
        results << s.link.DOW_ReadRom(&editor) << view.probe(s.link, &window)
                << s.link.DOW_WritePage(2, QByteArray(32, 'x'), &window);
        sentBefore += before;
        sentAfter += s.channel.charactersSent();
    };
    QVERIFY(s.link.claimPolling(&window));
    const QByteArray page(32, 'A');
    QVERIFY(s.link.DOW_WritePage(1, page, &window));
    QVERIFY(!results.isEmpty());
    QVERIFY(!results.contains(true));
    QCOMPARE(sentAfter, sentBefore);
    s.channel.waitForEchoes(); // the copy has left the line
    QCOMPARE(s.bus().memory(key).left(32), page);
    QCOMPARE(s.bus().memory(key).mid(32, 32), QByteArray(32, '\0'));
}

// ---- transfer ----------------------------------------------------------------------------

void TestOneWire::pageAddress_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("ta1");
    QTest::addColumn<int>("ta2");
    QTest::newRow("1") << 1 << 0x00 << 0x00;
    QTest::newRow("2") << 2 << 0x20 << 0x00;
    QTest::newRow("8") << 8 << 0xE0 << 0x00;
    QTest::newRow("9") << 9 << 0x00 << 0x01;
    QTest::newRow("16") << 16 << 0xE0 << 0x01;
}

void TestOneWire::pageAddress() {
    QFETCH(int, page);
    QFETCH(int, ta1);
    QFETCH(int, ta2);
    quint8 a = 0, b = 0;
    Link::pageAddress(page, a, b);
    QCOMPARE(int(a), ta1);
    QCOMPARE(int(b), ta2);
}

// One page: write, then copy with the page's address and E/S 0x1F; each after its own reset,
// nothing read back.
void TestOneWire::pageSequence() {
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x04, 0x42);
    QByteArray page;
    for (int i = 0; i < 32; ++i)
        page += char(i + 1);
    const QString data = QString::fromLatin1(page.toHex(' ').toUpper());
    s.channel.resetCounters();
    QVERIFY(s.link.DOW_WritePage(9, page));
    QCOMPARE(transactions(s.channel.sentLog()),
             QStringList({QStringLiteral("CC 0F 00 01 ") + data, QStringLiteral("CC 55 00 01 1F")}));
    s.channel.waitForEchoes();
    QCOMPARE(s.bus().memory(key).mid(256, 32), page);
    QCOMPARE(s.bus().endingStatus(key), quint8(0x9F));
    QVERIFY(!s.link.SlowMode);
}

void TestOneWire::wholeKeyWritten() {
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x06, 0x665544332211);
    const QByteArray image = randomImage();
    QSignalSpy gaveUp(&s.link, &onewire::Link::pageWriteGaveUp);
    for (int p = 1; p <= 16; ++p)
        QVERIFY(s.link.DOW_WritePage(p, image.mid((p - 1) * 32, 32)));
    s.channel.waitForEchoes();
    QCOMPARE(s.bus().memory(key), image);
    QByteArray back;
    s.channel.resetCounters();
    QVERIFY(s.link.DOW_ReadMemory(back));
    QCOMPARE(back, image);
    QCOMPARE(s.channel.charactersSent(), 1 + 32 + 512 * 8);
    QCOMPARE(gaveUp.count(), 0);
}

void TestOneWire::wholeKeyThroughLatency_data() {
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<int>("tickMs");
    for (const int ms : {0, 16, 32, 50})
        QTest::addRow("%d ms", ms) << ms << 0;
    for (const int ms : {16, 32, 50, 80})
        QTest::addRow("latency timer, %d ms", ms) << 0 << ms;
}

// A USB adapter's latency timer holds the tail of every batch: the waits allow for it, and
// widen when a tail comes later than they had learned, without a rate change under it.
void TestOneWire::wholeKeyThroughLatency() {
    QFETCH(int, latencyMs);
    QFETCH(int, tickMs);
    sim::SimulatedLink s;
    s.channel.setLatencyUs(latencyMs * 1000);
    s.channel.setLatencyTimerUs(tickMs * 1000);
    const int key = s.bus().addMemoryKey(0x06, 0x665544332211);
    const QByteArray image = randomImage();
    for (int p = 1; p <= 16; ++p)
        QVERIFY(s.link.DOW_WritePage(p, image.mid((p - 1) * 32, 32)));
    QByteArray back;
    QVERIFY(s.link.DOW_ReadMemory(back));
    QCOMPARE(back, image);
    QCOMPARE(s.bus().memory(key), image);
    QCOMPARE(s.channel.rateChangesWithEchoesOut(), 0);
}

void TestOneWire::keyRemovedBeforeWrite() {
    sim::SimulatedLink s;
    auto& clock = static_cast<onewire::FakeClock&>(*s.clock);
    const int key = s.bus().addMemoryKey(0x06, 1);
    s.bus().takeOff(key);
    QSignalSpy gaveUp(&s.link, &onewire::Link::pageWriteGaveUp);
    const qint64 t0 = clock.now;
    QVERIFY(!s.link.DOW_WriteScratchpad(1, QByteArray(32, 'x')));
    const qint64 waited = clock.now - t0;
    QVERIFY2(waited > 1000000 && waited < 1200000, qPrintable(QString::number(waited)));
    QCOMPARE(gaveUp.count(), 1);
    QVERIFY(!s.link.DOW_CopyScratchpad(1));
    QCOMPARE(gaveUp.count(), 2);
    // A page whose write failed is not copied: about one second, not two.
    const qint64 t1 = clock.now;
    QVERIFY(!s.link.DOW_WritePage(1, QByteArray(32, 'x')));
    QVERIFY(clock.now - t1 < 1200000);
    QCOMPARE(gaveUp.count(), 3);
    QVERIFY(!s.link.keyAnswered);
}

void TestOneWire::deviceIgnoringWrites() {
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x06, 1);
    s.bus().setIgnoresWrites(key, true);
    QSignalSpy gaveUp(&s.link, &onewire::Link::pageWriteGaveUp);
    // The page write cannot tell; the read-back does.
    QVERIFY(s.link.DOW_WritePage(1, QByteArray(32, 'x')));
    QCOMPARE(gaveUp.count(), 0);
    QByteArray back;
    QVERIFY(s.link.DOW_ReadMemory(back));
    QCOMPARE(back, QByteArray(512, '\0'));
    QCOMPARE(s.bus().memory(key), QByteArray(512, '\0'));
}

void TestOneWire::flippedEchoRetried() {
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x06, 1);
    const QByteArray page(32, char(0x5A));
    // The presence of the first reset reads as no key: the reset is tried again.
    s.bus().flipEcho(1);
    s.channel.resetCounters();
    QVERIFY(s.link.DOW_WritePage(1, page));
    s.channel.waitForEchoes();
    QCOMPARE(s.bus().memory(key).left(32), page);
    QCOMPARE(s.channel.sentLog().count(char(0xF0)), 3);
}

void TestOneWire::keyLostDuringCopy() {
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x06, 1);
    QSignalSpy gaveUp(&s.link, &onewire::Link::pageWriteGaveUp);
    QVERIFY(s.link.DOW_WriteScratchpad(3, QByteArray(32, 'q')));
    s.channel.waitForEchoes();
    // Gone in the middle of the copy command: it went out, the page was not copied, and only
    // a read-back can tell.
    s.bus().removeAfter(key, 1 + 8);
    QVERIFY(s.link.DOW_CopyScratchpad(3));
    QCOMPARE(gaveUp.count(), 0);
    s.channel.waitForEchoes();
    QCOMPARE(s.bus().memory(key).mid(64, 32), QByteArray(32, '\0'));
    QByteArray back;
    QVERIFY(!s.link.DOW_ReadMemory(back));
}

void TestOneWire::badPageRefused() {
    sim::SimulatedLink s;
    s.bus().addMemoryKey(0x06, 1);
    QVERIFY(!s.link.DOW_WritePage(0, QByteArray(32, 'x')));
    QVERIFY(!s.link.DOW_WritePage(17, QByteArray(32, 'x')));
    QVERIFY(!s.link.DOW_WritePage(1, QByteArray(31, 'x')));
    QCOMPARE(s.channel.charactersSent(), 0);
}

void TestOneWire::slowRateReport() {
    QVERIFY(onewire::bitRateProblem(10473, 14400).contains(QStringLiteral("14400")));
    QVERIFY(onewire::bitRateProblem(10473, 10473).isEmpty());
    QVERIFY(onewire::bitRateProblem(10473, 10650).isEmpty());
    QVERIFY(!onewire::bitRateProblem(10473, 10700).isEmpty());
    QVERIFY(onewire::bitRateProblem(10473, 0).isEmpty());
    sim::SimulatedLink s;
    QVERIFY(s.link.slowRateProblem().isEmpty());
    QCOMPARE(s.channel.bitRate(), 10473);

    // An adapter that rounds the slow rate to 14,400 bit/s.
    struct Rounding : FakeSerialChannel {
        int actualBitRate() const override { return bitRate == 10473 ? 14400 : bitRate; }
    } rounding;
    onewire::UartPortIo ports(rounding);
    ports.EnablePorts(0x3F8, 0x3FF);
    onewire::FakeClock clock;
    Link link(rounding, ports, clock);
    QVERIFY(link.slowRateProblem().contains(QStringLiteral("14400")));
}

void TestOneWire::garbledWriteSlotRewritten_data() {
    QTest::addColumn<int>("slot"); // counted from the first slot of the write, from 1
    QTest::newRow("a data 1 seen as 0") << 33;
    QTest::newRow("a data 0 seen as 1") << 34;
    QTest::newRow("a bit of the address") << 21;
}

// The echo of every slot of Write Scratchpad shows what the key saw: a garbled slot has the page
// written again before the copy, so the key holds what was sent, whatever a read-back would say.
void TestOneWire::garbledWriteSlotRewritten() {
    QFETCH(int, slot);
    sim::SimulatedLink s;
    const int key = s.bus().addMemoryKey(0x06, 1);
    const QByteArray page = QByteArray::fromHex("A1B2C3D4") + QByteArray(28, char(0x5A));
    s.bus().garbleSlot(slot);
    s.channel.resetCounters();
    QVERIFY(s.link.DOW_WritePage(1, page));
    s.channel.waitForEchoes();
    QCOMPARE(s.bus().memory(key).left(32), page);
    QCOMPARE(transactions(s.channel.sentLog())
                 .count(QStringLiteral("CC 0F 00 00 ") + QString::fromLatin1(page.toHex(' ').toUpper())),
             2);
}

void TestOneWire::laggingAdapterKeepsRate_data() {
    QTest::addColumn<int>("lagMs");
    QTest::addColumn<int>("every"); // every n-th write lags
    QTest::newRow("45 ms, every second write") << 45 << 2;
    QTest::newRow("200 ms, longer than any allowance, every ninth") << 200 << 9;
}

// A transmit side that lags now and then: echoes later than the allowance. The rate never
// changes under them (the link drains and waits), and the key is written all the same.
void TestOneWire::laggingAdapterKeepsRate() {
    QFETCH(int, lagMs);
    QFETCH(int, every);
    sim::SimulatedLink s;
    s.channel.setLatencyUs(1000);
    s.channel.setLag(lagMs * 1000, every);
    const int key = s.bus().addMemoryKey(0x06, 0x665544332211);
    const QByteArray image = randomImage();
    for (int p = 1; p <= 16; ++p)
        QVERIFY(s.link.DOW_WritePage(p, image.mid((p - 1) * 32, 32)));
    QByteArray back;
    QVERIFY(s.link.DOW_ReadMemory(back));
    QCOMPARE(back, image);
    QCOMPARE(s.bus().memory(key), image);
    QCOMPARE(s.channel.rateChangesWithEchoesOut(), 0);
    if (lagMs * 1000 < onewire::EchoAllowance::MostUs)
        QVERIFY(s.channel.allowance().us() >= lagMs * 1000); // widened to the lag, and kept
}

void TestOneWire::allowanceWidensAndNarrows() {
    onewire::EchoAllowance a;
    QCOMPARE(a.us(), onewire::EchoAllowance::FirstUs);
    a.inTime(2000);
    QCOMPARE(a.us(), qint64(6000));
    a.gaveUp();
    QCOMPARE(a.us(), qint64(12000));
    for (int i = 0; i < 5; ++i)
        a.gaveUp();
    QCOMPARE(a.us(), onewire::EchoAllowance::MostUs);
    a.inTime(2000); // one quick batch undoes little
    QVERIFY(a.us() > 95000);
    for (int i = 0; i < 400; ++i)
        a.inTime(2000);
    QVERIFY2(a.us() < 10000, qPrintable(QString::number(a.us())));
    a.inTime(30000); // a slower batch widens at once
    QCOMPARE(a.us(), qint64(45000));
}

// Echoes that never come (the adapter went away mid-command): the next rate change is refused
// after the drain, and the link starts afresh at the slow speed.
void TestOneWire::lostEchoesFailTheRateChange() {
    sim::SimulatedLink s;
    auto& clock = static_cast<onewire::FakeClock&>(*s.clock);
    s.bus().addMemoryKey(0x06, 1);
    QVERIFY(s.link.DOW_Reset());
    QVERIFY(s.link.DOW_FastSpeed());
    s.bus().setAdapterConnected(false);
    s.link.DOW_WriteByte(0xCC);
    const qint64 t0 = clock.now;
    QVERIFY(!s.link.DOW_SlowSpeed());
    QCOMPARE(s.channel.bitRate(), 115200);
    QVERIFY(!s.link.SlowMode);
    QVERIFY(clock.now - t0 >= onewire::EchoAllowance::DrainUs);
    QCOMPARE(s.channel.rateChangesWithEchoesOut(), 0);
    s.bus().setAdapterConnected(true);
    QVERIFY(s.link.DOW_Reset());
    QCOMPARE(s.channel.bitRate(), 10473);
}

QTEST_GUILESS_MAIN(TestOneWire)
#include "TestOneWire.moc"
