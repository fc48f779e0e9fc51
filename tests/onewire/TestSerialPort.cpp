#include "LinkHelpers.h"
#include "onewire/Link.h"
#include "onewire/SerialPortChannel.h"
#include "onewire/UartPortIo.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace testsupport;

namespace {

// torvane-sim on a pseudo-terminal, stopped (and its dump written) when the test ends.
class SimProcess {
public:
    QTemporaryDir dir;
    QProcess process;
    QString slave;

    bool start(const QStringList& args) {
        process.setProgram(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/sim/torvane-sim"));
        process.setArguments(args + QStringList{QStringLiteral("--dump"), dumpPath()});
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return false;
        slave = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !slave.isEmpty();
    }
    bool stop() {
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString dumpPath() const { return dir.filePath(QStringLiteral("dump.txt")); }
    ~SimProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

// The real channel, port I/O model and link on one pseudo-terminal.
struct RealLink {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat};
    onewire::SteadyClock clock;
    onewire::SerialPortChannel serial{settings};
    onewire::UartPortIo ports{serial};
    onewire::Link link{serial, ports, clock};

    explicit RealLink(const QString& path) {
        settings.setValue(QStringLiteral("poorten/com1"), path);
        ports.EnablePorts(0x3F8, 0x3FF);
        serial.setLatencyUs(5000);
    }
    // Poll steps 100 ms apart, as the programming window makes them, until one reads a key.
    bool probe(onewire::ProbeView& view, int steps) {
        for (int i = 0; i < steps; ++i) {
            if (link.DOW_ProbeKey(view, this))
                return true;
            QTest::qWait(20);
        }
        return false;
    }
};

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void devicePaths();
    void openErrors();
    void romReadThroughPty();
    void wholeKeyThroughPty();
};

void TestSerialPort::devicePaths() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    QCOMPARE(onewire::SerialPortChannel::devicePath(settings, 1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(onewire::SerialPortChannel::devicePath(settings, 2), QStringLiteral("/dev/ttyS1"));
    settings.setValue(QStringLiteral("poorten/com2"), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(onewire::SerialPortChannel::devicePath(settings, 2), QStringLiteral("/dev/ttyUSB0"));
}

void TestSerialPort::openErrors() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("poorten/com1"), dir.filePath(QStringLiteral("geen-poort")));
    onewire::SerialPortChannel serial(settings, 3);
    QString error;
    QVERIFY(!serial.open(&error));
    QCOMPARE(error, QStringLiteral("Poort COM3 bestaat niet"));
    serial.setPortNumber(1);
    QVERIFY(!serial.open(&error));
    QVERIFY2(error.startsWith(QStringLiteral("Poort COM1 (")), qPrintable(error));
    QVERIFY(!serial.isOpen());
    // A closed port: sends go nowhere, nothing waits.
    serial.send(bytesOf({0xF0}));
    QCOMPARE(serial.inBufferCount(), 0);
    QCOMPARE(serial.takeByte(), -1);
}

void TestSerialPort::romReadThroughPty() {
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--key"), QStringLiteral("01:CDAB89674523")}));
    RealLink real(sim.slave);
    QString error;
    QVERIFY2(real.serial.open(&error), qPrintable(error));
    RecordingProbeView view;
    QVERIFY(real.probe(view, 20));
    QCOMPARE(real.link.RomCode, QStringLiteral("CDAB89674523"));
    QCOMPARE(view.label2, QStringLiteral("DS1990A"));
    // The driver reports the rate it really runs; a pseudo-terminal takes any.
    QVERIFY(real.link.slowRateProblem().isEmpty());
    QCOMPARE(real.serial.actualBitRate(), 10473);
    real.serial.close();
    QVERIFY(sim.stop());
}

void TestSerialPort::wholeKeyThroughPty() {
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--prog"), QStringLiteral("06:665544332211")}));
    RealLink real(sim.slave);
    QVERIFY(real.serial.open());
    RecordingProbeView view;
    QVERIFY(real.probe(view, 20));
    QCOMPARE(view.label3, QStringLiteral("6"));

    QByteArray image(512, '\0');
    for (char& c : image)
        c = char(QRandomGenerator::global()->bounded(256));
    for (int page = 1; page <= 16; ++page)
        QVERIFY2(real.link.DOW_WritePage(page, image.mid((page - 1) * 32, 32), &real),
                 qPrintable(QString::number(page)));
    QByteArray back;
    QVERIFY(real.link.DOW_ReadMemory(back, &real));
    QCOMPARE(back, image);
    real.serial.close();
    QVERIFY(sim.stop());

    QFile dump(sim.dumpPath());
    QVERIFY(dump.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected{QStringLiteral("06:665544332211")};
    for (int page = 0; page < 16; ++page)
        expected << QString::fromLatin1(image.mid(page * 32, 32).toHex().toUpper());
    QCOMPARE(QString::fromLatin1(dump.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "TestSerialPort.moc"
