#include "LinkHelpers.h"
#include "onewire/Link.h"
#include "onewire/SerialPortChannel.h"
#include "onewire/Tty.h"
#include "onewire/UartPortIo.h"
#include "settings/Settings.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

// torvane-sim on a pseudo-terminal, stopped (and its dump written) when the test ends.
class SimProcess {
public:
    // Declared before the process, so it is destroyed after it and the dump's directory exists for
    // as long as the simulator can run.
    QTemporaryDir dir;
    QProcess process;
    QString slave;

    // The simulator is ready once it has printed its first full line, which is the slave path.
    // Each wait has its own limit of 5 seconds, and false means that it did not start, stayed
    // silent or printed a blank line.
    bool start(const QStringList& args) {
        process.setProgram(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/sim/torvane-sim"));
        process.setArguments(args + QStringList{QStringLiteral("--dump"), dumpPath()});
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        // A chunk of output may end in the middle of a line, so the loop goes on until a line end
        // has arrived and the path can't be cut short.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return false;
        slave = QString::fromLocal8Bit(process.readLine()).trimmed();
        return !slave.isEmpty();
    }
    // The simulator must catch SIGTERM and leave with code 0: a process that dies of the signal
    // counts as a crash exit and gives false here. The dump may be read only after this has
    // returned true.
    bool stop() {
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString dumpPath() const { return dir.filePath(QStringLiteral("dump.txt")); }
    // Reached with the process still running when a check failed and the test returned before
    // stop(). It is killed outright then, so no simulator outlives its test.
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
        settings::setText(settings, settings::PortDevice, path, 1);
        ports.EnablePorts(0x3F8, 0x3FF);
    }
    // Poll steps 100 ms apart, as the programming window makes them, until one reads a key.
    bool probe(testsupport::RecordingProbeView& view, int steps) {
        for (int i = 0; i < steps; ++i) {
            if (view.probe(link, this))
                return true;
            QTest::qWait(100);
        }
        return false;
    }
};

// A pseudo-terminal's slave side, there while the object lives.
struct Pty {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QString slave;
    Pty() {
        // The slave can't be opened until it has been granted and unlocked. If a step fails the
        // path stays empty, which is what the tests check. ptsname returns a static buffer, so its
        // text is copied at once.
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty() {
        if (master >= 0)
            ::close(master);
    }
};

using Failure = onewire::SerialPortChannel::OpenFailure;

// Builds a failure from the three values that vary between rows. The rest is fixed and must match
// the expected texts: port 2 and /dev/ttyUSB0 appear in their common head, the user anna in the
// advice on rights, and the detail only in the row for other errors.
Failure failure(QSerialPort::SerialPortError error, bool noRights, const QString& group) {
    Failure f;
    f.port = 2;
    f.path = QStringLiteral("/dev/ttyUSB0");
    f.error = error;
    f.detail = QStringLiteral("driver text");
    f.noRights = noRights;
    f.group = group;
    f.user = QStringLiteral("anna");
    return f;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for its namesake, which then runs once for each row.
class TestSerialPort : public QObject {
    Q_OBJECT

private slots:
    void devicePaths();
    void openErrors();
    void openFailureTexts_data();
    void openFailureTexts();
    void deviceInUse();
    void noRightsOnTheDevice();
    void romReadThroughPty_data();
    void romReadThroughPty();
    void wholeKeyThroughPty_data();
    void wholeKeyThroughPty();
    void lateEchoIsNoAnswer();
    void oneSettingsCallPerRateChange();
    void portVanishesAndReturns();
};

void TestSerialPort::devicePaths() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    QCOMPARE(onewire::SerialPortChannel::devicePath(settings, 1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(onewire::SerialPortChannel::devicePath(settings, 2), QStringLiteral("/dev/ttyS1"));
    settings::setText(settings, settings::PortDevice, QStringLiteral("/dev/ttyUSB0"), 2);
    QCOMPARE(onewire::SerialPortChannel::devicePath(settings, 2), QStringLiteral("/dev/ttyUSB0"));
}

void TestSerialPort::openErrors() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    settings::setText(settings, settings::PortDevice, dir.filePath(QStringLiteral("geen-poort")), 1);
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

// A permission error alone does not settle the text: with noRights set the advice is to join the
// device's group, without it the device is said to be in use. An empty group makes the text fall
// back on dialout as the usual one. The error code travels as an int and is cast back in the test.
void TestSerialPort::openFailureTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("noRights");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("Poort COM2 (/dev/ttyUSB0) kan niet worden geopend: ");
    QTest::newRow("no rights, group known")
        << int(QSerialPort::PermissionError) << true << QStringLiteral("dialout")
        << head + QStringLiteral("u hebt geen rechten op dit apparaat. Maak gebruiker \"anna\" lid van de groep "
                                 "\"dialout\", die eigenaar is van het apparaat, bijvoorbeeld met \"sudo usermod -aG "
                                 "dialout anna\", en meld u daarna af en opnieuw aan.");
    QTest::newRow("no rights, other group")
        << int(QSerialPort::PermissionError) << true << QStringLiteral("uucp")
        << head + QStringLiteral("u hebt geen rechten op dit apparaat. Maak gebruiker \"anna\" lid van de groep "
                                 "\"uucp\", die eigenaar is van het apparaat, bijvoorbeeld met \"sudo usermod -aG "
                                 "uucp anna\", en meld u daarna af en opnieuw aan.");
    QTest::newRow("no rights, group unknown")
        << int(QSerialPort::PermissionError) << true << QString()
        << head + QStringLiteral("u hebt geen rechten op dit apparaat. Maak gebruiker \"anna\" lid van de groep die "
                                 "eigenaar is van het apparaat (meestal \"dialout\"), bijvoorbeeld met \"sudo usermod "
                                 "-aG dialout anna\", en meld u daarna af en opnieuw aan.");
    QTest::newRow("held by another program")
        << int(QSerialPort::PermissionError) << false << QString()
        << head + QStringLiteral("het apparaat is in gebruik bij een ander programma. Sluit dat programma en probeer "
                                 "het opnieuw.");
    QTest::newRow("no such device") << int(QSerialPort::DeviceNotFoundError) << false << QString()
                                    << head + QStringLiteral("het apparaat bestaat niet. Sluit de adapter aan, of kies "
                                                             "onder \"I/O poort instellen\" het apparaat waarop hij "
                                                             "zit.");
    QTest::newRow("other") << int(QSerialPort::OpenError) << false << QString() << head + QStringLiteral("driver text");
}

void TestSerialPort::openFailureTexts() {
    QFETCH(int, error);
    QFETCH(bool, noRights);
    QFETCH(QString, group);
    QFETCH(QString, expected);
    QCOMPARE(onewire::SerialPortChannel::openFailureText(failure(QSerialPort::SerialPortError(error), noRights, group)),
             expected);
}

// The driver calls a device that is already open a permission error too; the user has the rights.
void TestSerialPort::deviceInUse() {
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    settings::setText(settings, settings::PortDevice, pty.slave, 1);
    onewire::SerialPortChannel first(settings, 1), second(settings, 1);
    QVERIFY(first.open());
    QString error;
    QVERIFY(!second.open(&error));
    QVERIFY2(error.contains(QStringLiteral("in gebruik bij een ander programma")), qPrintable(error));
}

// A device the user may not open: the kernel refuses, and the message names the device's group.
void TestSerialPort::noRightsOnTheDevice() {
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    const QString helper = qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tests/onewire/openport");
    QProcess p;
    // Root is not stopped by file modes, so the helper is run as user and group 65534 with no
    // further groups. That user is neither owner nor group member, and the mode gives others
    // nothing.
    if (::geteuid() == 0) {
        // Root may open anything; an unprivileged user without the device's group may not.
        QVERIFY(QFile::setPermissions(pty.slave, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup));
        p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), helper, pty.slave});
    } else {
        // The test user owns the slave, and for an owner only the owner bits count, so the mode is
        // cleared completely.
        QVERIFY(QFile::setPermissions(pty.slave, {}));
        p.start(helper, {pty.slave});
    }
    // Only a program that could not be started skips the test; a helper that ran is judged by its
    // exit code and output below.
    if (!p.waitForFinished(10000) && p.error() == QProcess::FailedToStart)
        QSKIP("setpriv is not available");
    QCOMPARE(p.exitCode(), 1);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("u hebt geen rechten op dit apparaat")), qPrintable(out));
    // The expected group is read from the slave itself: a slave of group tty must give "tty". An
    // unknown group or root must give "dialout" instead, since joining root is not to be advised.
    const QString group = QFileInfo(pty.slave).group();
    QVERIFY2(out.contains(
                 QStringLiteral("\"%1\"").arg(group.isEmpty() || group == u"root" ? QStringLiteral("dialout") : group)),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("meld u daarna af en opnieuw aan")));
}

void TestSerialPort::romReadThroughPty_data() {
    QTest::addColumn<int>("latencyMs");
    for (const int ms : {0, 16, 32, 50})
        QTest::addRow("paced, %d ms latency", ms) << ms;
}

void TestSerialPort::romReadThroughPty() {
    QFETCH(int, latencyMs);
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--key"), QStringLiteral("01:CDAB89674523"), QStringLiteral("--pace"),
                       QStringLiteral("--latency"), QString::number(latencyMs)}));
    RealLink real(sim.slave);
    QString error;
    QVERIFY2(real.serial.open(&error), qPrintable(error));
    RecordingProbeView view;
    QVERIFY(real.probe(view, 20));
    QCOMPARE(real.link.RomCode, QStringLiteral("CDAB89674523"));
    QCOMPARE(view.label2, QStringLiteral("DS1990A"));
    // The key-holder editor's capture, a poll every 250 ms.
    real.link.RomCode.clear();
    bool captured = false;
    // The wait stands in the loop's step, so it also follows a successful read; at most four reads
    // are made.
    for (int step = 0; step < 4 && !captured; ++step, QTest::qWait(250))
        captured = real.link.DOW_ReadRom(&real);
    QVERIFY(captured);
    QCOMPARE(real.link.RomCode, QStringLiteral("CDAB89674523"));
    // The driver reports the rate it really runs; a pseudo-terminal takes any.
    QVERIFY(real.link.slowRateProblem().isEmpty());
    // 10473 is 115200 / 11 = 10472.7, rounded.
    QCOMPARE(real.serial.actualBitRate(), 10473);
    real.serial.close();
    QVERIFY(sim.stop());
}

void TestSerialPort::wholeKeyThroughPty_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("unpaced") << QStringList();
    QTest::newRow("paced, 50 ms latency")
        << QStringList{QStringLiteral("--pace"), QStringLiteral("--latency"), QStringLiteral("50")};
    QTest::newRow("paced, every seventh write 45 ms late")
        << QStringList{QStringLiteral("--pace"), QStringLiteral("--latency"), QStringLiteral("1"),
                       QStringLiteral("--lag"), QStringLiteral("45")};
    for (const char* ms : {"16", "32", "50", "80"})
        QTest::addRow("paced, latency timer %s ms", ms)
            << QStringList{QStringLiteral("--pace"), QStringLiteral("--latency-timer"), QString::fromLatin1(ms)};
}

// Checks a written key in two ways: read back through the link, and in the simulator's dump. The
// dump is needed because a mistake made alike in writing and reading would cancel out in the
// read-back.
void TestSerialPort::wholeKeyThroughPty() {
    QFETCH(QStringList, options);
    SimProcess sim;
    QVERIFY(sim.start(QStringList{QStringLiteral("--prog"), QStringLiteral("06:665544332211")} + options));
    RealLink real(sim.slave);
    QVERIFY(real.serial.open());
    RecordingProbeView view;
    QVERIFY(real.probe(view, 20));
    QCOMPARE(view.label3, QStringLiteral("6"));

    // 512 bytes are 16 pages of 32. Random values from 0 to 255 make it very unlikely that swapped
    // or repeated pages go unnoticed.
    QByteArray image(512, '\0');
    for (char& c : image)
        c = char(QRandomGenerator::global()->bounded(256));
    // The link counts pages from 1 and the image from 0: page 1 takes bytes 0 to 31, page 16 takes
    // 480 to 511.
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
    // The dump holds the key's code on its first line and then one line per page, 64 upper-case
    // hex digits for 32 bytes. Empty parts are skipped on splitting, so a closing line end adds no
    // entry.
    QStringList expected{QStringLiteral("06:665544332211")};
    for (int page = 0; page < 16; ++page)
        expected << QString::fromLatin1(image.mid(page * 32, 32).toHex().toUpper());
    QCOMPARE(QString::fromLatin1(dump.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
}

// An echo that comes after its wait gave up is dropped when it comes, never taken for the echo
// of what was sent later: here a late presence after the next reset.
void TestSerialPort::lateEchoIsNoAnswer() {
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    RealLink real(pty.slave);
    QVERIFY(real.serial.open());
    // The adapter: the first reset's echo, a presence, comes 150 ms late, just before the
    // second reset's own echo; the third reset is answered at once.
    std::thread adapter([&] {
        QByteArray got;
        char c = 0;
        // Three bytes are expected, one for each reset. The 2-second limit on each wait lets the
        // thread end, and the join return, if a byte never comes.
        while (got.size() < 3) {
            pollfd p{pty.master, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0 || ::read(pty.master, &c, 1) != 1)
                return;
            got += c;
            // The first reset gets no answer now, so the link's wait runs out; its echo is sent
            // with the second one.
            if (got.size() == 1)
                continue;
            if (got.size() == 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50)); // 150 ms after the first
                (void)!::write(pty.master, "\xE0\xF0", 2);
            } else {
                (void)!::write(pty.master, "\xE0", 1);
            }
        }
    });
    QVERIFY(!real.link.DOW_Reset()); // no echo within the allowance
    QVERIFY(!real.link.DOW_Reset()); // its own echo says: no key
    QVERIFY(real.link.DOW_Reset());
    adapter.join();
}

// On a USB adapter every terminal-settings call is a control transfer: one per rate change,
// none when the rate stays.
void TestSerialPort::oneSettingsCallPerRateChange() {
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--prog"), QStringLiteral("06:665544332211")}));
    RealLink real(sim.slave);
    QVERIFY(real.serial.open());
    // The counter keeps running and is not tied to one channel, so only the difference counts. It
    // is read after open() so that the calls made while opening are left out.
    const int before = onewire::tty::settingsCalls();
    for (int i = 0; i < 3; ++i) {
        // Each round changes the rate twice: down for the reset and up for the first fast call.
        // The second fast call finds the rate already set and must add nothing, so three rounds
        // give 3 x 2 = 6.
        QVERIFY(real.link.DOW_Reset());
        real.link.DOW_FastSpeed();
        real.link.DOW_FastSpeed();
        QCOMPARE(real.serial.actualBitRate(), 115200);
    }
    QCOMPARE(onewire::tty::settingsCalls() - before, 6);
    real.serial.close();
    QVERIFY(sim.stop());
}

// A USB adapter pulled out: every call fails with EIO. The port is closed and shown as gone,
// and opened again by the poll once the device is back (here a new pseudo-terminal behind the
// same name).
void TestSerialPort::portVanishesAndReturns() {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("ttyUSB0"));
    // Held by pointer so that the first simulator can be destroyed halfway through the test, while
    // the link stays alive.
    auto first = std::make_unique<SimProcess>();
    QVERIFY(first->start({QStringLiteral("--prog"), QStringLiteral("06:665544332211")}));
    // The channel is given only the link's name, so the device behind it can be replaced without
    // touching the settings.
    QVERIFY(QFile::link(first->slave, name));
    RealLink real(name);
    QVERIFY(real.serial.open());
    RecordingProbeView view;
    QVERIFY(real.probe(view, 20));
    QVERIFY(first->stop());
    first.reset();
    // Unplugged, the device's node goes too (a pseudo-terminal's number may be taken again at once).
    QVERIFY(QFile::remove(name));
    onewire::ProbeResult::Outcome seen = onewire::ProbeResult::Outcome::Nothing;
    // The loss may not show at the first poll, so up to 20 are made, and the loop ends at the
    // first one that reports the port gone.
    for (int i = 0; i < 20 && seen != onewire::ProbeResult::Outcome::Gone; ++i, QTest::qWait(100))
        seen = real.link.DOW_ProbeKey(&real).outcome;
    QCOMPARE(seen, onewire::ProbeResult::Outcome::Gone);
    QVERIFY(!real.serial.isOpen());
    // With the name still absent, a further poll can't open the port and must report it gone
    // again, not merely that there is no key.
    QCOMPARE(real.link.DOW_ProbeKey(&real).outcome, onewire::ProbeResult::Outcome::Gone);

    SimProcess second;
    // A different code from the first key's, so the comparison below can't pass on a value left
    // from before the port vanished.
    QVERIFY(second.start({QStringLiteral("--prog"), QStringLiteral("06:0000000000AB")}));
    QVERIFY(QFile::link(second.slave, name));
    // No open() is called here: the polls themselves must reopen the port.
    QVERIFY(real.probe(view, 20));
    QCOMPARE(real.link.RomCode, QStringLiteral("0000000000AB"));
    real.serial.close();
    QVERIFY(second.stop());
}

// The generated main has a core application only, so the tests run without a display. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSerialPort)
#include "TestSerialPort.moc"
