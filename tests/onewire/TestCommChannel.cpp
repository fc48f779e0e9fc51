#include "FakeComm.h"
#include "onewire/Clock.h"
#include "onewire/CommChannel.h"
#include "onewire/Link.h"
#include "onewire/UartPortIo.h"
#include "settings/Settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using onewire::CommChannel;
using onewire::CommState;
using onewire::CommTimeouts;
using testsupport::FakeCommApi;

// The Windows serial channel against a fake of the communications API.
class TestCommChannel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;

private slots:
    void init() {
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
        m_settings->clear();
    }

    // The line as the adapter needs it, whatever the driver had: 8N1, every byte through as it
    // is (no XON/XOFF, no dropped zero bytes, no replacement), DTR and RTS on for its power.
    void openSetsTheLine() {
        FakeCommApi api;
        CommChannel channel(api, *m_settings, 1);
        QVERIFY(channel.open());
        QCOMPARE(api.opened, QStringLiteral("\\\\.\\COM1"));
        const CommState& s = api.state;
        QCOMPARE(s.baudRate, 115200u);
        QCOMPARE(s.byteSize, quint8(8));
        QCOMPARE(s.parity, CommState::NoParity);
        QCOMPARE(s.stopBits, CommState::OneStopBit);
        QVERIFY(s.binary && !s.parityCheck && !s.errorReplace && !s.abortOnError);
        QVERIFY(!s.outX && !s.inX && !s.discardNulls);
        QVERIFY(!s.ctsFlow && !s.dsrFlow && !s.dsrSensitivity);
        QVERIFY(s.dtrOn && s.rtsOn);
        QCOMPARE(api.timeouts.readInterval, CommTimeouts::MaxWait); // a read returns what is there
        QVERIFY(api.calls.contains(QStringLiteral("purge in out")));
        QCOMPARE(channel.inBufferCount(), 0); // the noise from before is gone
        QCOMPARE(channel.actualBitRate(), 115200);
    }

    // Every byte value comes back as it went, 0x00, 0x11 and 0x13 too.
    void everyByteEchoed() {
        FakeCommApi api;
        CommChannel channel(api, *m_settings, 1);
        QVERIFY(channel.open());
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        channel.send(all);
        QVERIFY(channel.waitForEchoes());
        QCOMPARE(channel.takeAll(), all);
        QCOMPARE(api.written, all);
    }

    void ports_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("uart"); // a UART at a known address, driven through the registers
        QTest::newRow("COM1") << 1 << true;
        QTest::newRow("COM2") << 2 << true;
        QTest::newRow("COM12") << 12 << false;
    }

    // A reset runs at the slow rate and the slots at the fast one, on COM1 and COM2 through the
    // UART's registers and on a higher port through the driver; before each change the echoes
    // are in and the driver's queue is flushed; what was received is discarded for the slow rate.
    void ports() {
        QFETCH(int, port);
        QFETCH(bool, uart);
        FakeCommApi api;
        CommChannel channel(api, *m_settings, port);
        onewire::UartPortIo io(channel);
        io.EnablePorts(0x3F8, 0x3FF);
        io.EnablePorts(0x2F8, 0x2FF);
        onewire::FakeClock clock;
        onewire::Link link(channel, io, clock);
        QVERIFY(channel.open());
        QCOMPARE(api.opened, QStringLiteral("\\\\.\\COM%1").arg(port));
        api.calls.clear();
        link.DOW_Reset();
        QCOMPARE(api.rates.last(), quint32(onewire::Link::SlowRate));
        QCOMPARE(api.calls.mid(0, 4), (QStringList{QStringLiteral("purge in"), QStringLiteral("flush"),
                                                   QStringLiteral("rate 10473"), QStringLiteral("purge in")}));
        link.DOW_FastSpeed();
        QCOMPARE(api.rates.last(), 115200u);
        QCOMPARE(api.calls.mid(api.calls.size() - 2),
                 (QStringList{QStringLiteral("flush"), QStringLiteral("rate 115200")}));
        QCOMPARE(io.divisor(port), uart ? 1 : 0);
    }

    // Echoes that take their time are waited for by reads that return as soon as one is there,
    // never by a read that waits for a full buffer.
    void lateEchoesWaitedFor() {
        FakeCommApi api;
        api.late = true;
        CommChannel channel(api, *m_settings, 1);
        QVERIFY(channel.open());
        channel.send(QByteArray(8, char(0xFF)));
        QCOMPARE(channel.inBufferCount(), 0);
        QVERIFY(channel.waitForEchoes());
        QCOMPARE(channel.takeAll(), QByteArray(8, char(0xFF)));
        QVERIFY(!api.waitedForFull);
        QCOMPARE(api.timeouts.readMultiplier, CommTimeouts::MaxWait);
        QVERIFY(api.timeouts.readConstant > 0 && api.timeouts.readConstant <= 9);
    }

    // An echo of a character from before a discard is no answer to what is sent after it.
    void discardDropsLateEchoes() {
        FakeCommApi api;
        api.late = true;
        CommChannel channel(api, *m_settings, 1);
        QVERIFY(channel.open());
        channel.send(QByteArray(1, char(0xF0)));
        channel.discardInput();
        QVERIFY(api.calls.contains(QStringLiteral("purge in")));
        channel.send(QByteArray(1, char(0x33)));
        QVERIFY(channel.waitForEchoes());
        QCOMPARE(channel.takeAll(), QByteArray(1, char(0x33)));
    }

    // A port whose calls fail (a USB adapter pulled out) is closed and reopened, at the rate it
    // had, once the device is back.
    void vanishedPortReopened() {
        FakeCommApi api;
        CommChannel channel(api, *m_settings, 1);
        QVERIFY(channel.open());
        channel.setBitRate(onewire::Link::SlowRate);
        api.pulledOut = true;
        channel.send("x");
        QVERIFY(!channel.isOpen());
        QVERIFY(channel.vanished());
        api.present.clear();
        QVERIFY(!channel.reopen());
        api.present << QStringLiteral("\\\\.\\COM1");
        api.pulledOut = false;
        QVERIFY(channel.reopen());
        QVERIFY(channel.isOpen() && !channel.vanished());
        QCOMPARE(api.state.baudRate, quint32(onewire::Link::SlowRate));
    }

    void outputQueueFromTheDriver() {
        FakeCommApi api;
        CommChannel channel(api, *m_settings, 1);
        QCOMPARE(channel.outBufferCount(), 0);
        QVERIFY(channel.open());
        api.outQueue = 5;
        QCOMPARE(channel.outBufferCount(), 5);
    }

    void openFailures_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << 3 << false
                                 << "COM3 (\\\\.\\COM3) kan niet worden geopend: deze computer heeft die "
                                    "poort niet. Sluit de adapter aan, of kies onder \"I/O poort "
                                    "instellen\" de poort waarop hij zit.";
        QTest::newRow("busy") << 2 << true
                              << "COM2 (\\\\.\\COM2) kan niet worden geopend: de poort is in gebruik bij "
                                 "een ander programma.";
        QTest::newRow("no port") << 0 << false << "Poort COM0 bestaat niet";
    }

    void openFailures() {
        QFETCH(int, port);
        QFETCH(bool, busy);
        QFETCH(QString, message);
        FakeCommApi api;
        if (busy)
            api.busy << QStringLiteral("\\\\.\\COM%1").arg(port);
        CommChannel channel(api, *m_settings, port);
        QString error;
        QVERIFY(!channel.open(&error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!channel.isOpen());
        channel.send("x"); // nothing reaches a port that is not open
        QVERIFY(api.written.isEmpty());
    }

    // COM1 and COM2 first, then the others by number, each once.
    void portList() {
        FakeCommApi api;
        api.announced = {QStringLiteral("COM12"), QStringLiteral("COM3"), QStringLiteral("COM1"),
                         QStringLiteral("LPT1"), QStringLiteral("COM3")};
        QCOMPARE(CommChannel::portList(api), (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"),
                                                          QStringLiteral("COM3"), QStringLiteral("COM12")}));
    }

    void devicePaths_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("default") << "" << 1 << "\\\\.\\COM1";
        QTest::newRow("above 9") << "" << 10 << "\\\\.\\COM10";
        QTest::newRow("named") << "COM5" << 1 << "\\\\.\\COM5";
        QTest::newRow("device form") << "\\\\.\\com7" << 2 << "\\\\.\\COM7";
    }

    void devicePaths() {
        QFETCH(QString, setting);
        QFETCH(int, port);
        QFETCH(QString, path);
        if (!setting.isEmpty())
            settings::setText(*m_settings, settings::PortDevice, setting, port);
        QCOMPARE(CommChannel::devicePath(*m_settings, port), path);
    }
};

QTEST_GUILESS_MAIN(TestCommChannel)
#include "TestCommChannel.moc"
