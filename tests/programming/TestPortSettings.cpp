/*
 * Drives the port settings dialog against fake hardware and checks what it does to the serial
 * port, the port I/O grants, the stored device paths and the messages. Building the dialog closes
 * the port and withdraws both port ranges; OK then tries the chosen port, grants its range and
 * opens it, or reports the failure and goes back to the old port. The tests read these effects
 * from the fake channel's open count and the recorder's call list, so these are cleared where
 * earlier steps would disturb a check. The last test replaces the fakes with the simulated
 * adapter, to show that a key can still be written after a change of port.
 */
#include "LabelTest.h"
#include "ProgramFixture.h"
#include "ProgrammingTests.h"
#include "StoredSettings.h"
#include "image/KeyTransfer.h"
#include "onewire/Clock.h"
#include "onewire/Link.h"
#include "programming/PortSettingsDialog.h"
#include "sim/SimChannel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using testsupport::FakeSerialChannel;

namespace {

// A channel on which some ports cannot be opened, and whose driver may run another rate.
class Channel : public FakeSerialChannel {
public:
    QList<int> missing;
    int realSlowRate = 0; // 0: the driver cannot tell
    // A missing port fails before the base class is reached, so the attempt has to be counted here
    // for openCount to cover failures too. The text carries both names of the port, the device
    // number being one lower: port 2 gives COM2 and /dev/ttyS1. The caller may pass null when it
    // wants no text.
    bool open(QString* error) override {
        if (missing.contains(port)) {
            ++openCount;
            if (error)
                *error = QStringLiteral("Poort COM%1 (/dev/ttyS%2) kan niet worden geopend: No such file")
                             .arg(port)
                             .arg(port - 1);
            return false;
        }
        return FakeSerialChannel::open(error);
    }
    // Only rates below 20000 report realSlowRate; at a fast rate such as 115200 the answer is 0,
    // so a test can upset the slow rate alone.
    int actualBitRate() const override { return bitRate < 20000 ? realSlowRate : 0; }
};

// Member order matters: members are built from top to bottom and destroyed in reverse, so the
// directories, channel, recorder and clock must stay above the settings, link and program that
// refer to them.
struct Fixture {
    QTemporaryDir appDir;
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat};
    Channel serial;
    testsupport::RecordingPortIo ports;
    ui::ScriptedMessageService messages;
    onewire::FakeClock clock;
    onewire::Link link{serial, ports, clock};
    program::Program program{settings, store::Folders(appDir.path()), serial, ports, &link, messages};

    // The port is set and opened before a test builds its dialog, which therefore finds an open
    // port to close. Zeroing openCount afterwards leaves only the dialog's own attempts in the
    // count.
    explicit Fixture(int port = 1) {
        serial.port = port;
        (void)serial.open(nullptr);
        serial.openCount = 0;
    }
    // Keeps just the recorded calls that begin with Enable or Disable, in the order made, so other
    // port I/O does not disturb the comparisons.
    QStringList grants() const { return ports.calls.filter(QRegularExpression(QStringLiteral("^(Enable|Disable)"))); }
};

// Finds a descendant by type and exact object name. The result is null when either differs, and
// the tests use it unchecked, so renaming a widget in the dialog means changing the name here as
// well.
template <typename T> T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// click() runs the connected slots before it returns, so the outcome can be checked on the next
// line without an event loop.
void clickOk(programming::PortSettingsDialog& d) {
    child<QPushButton>(d, "cmdOK")->click();
}

} // namespace

// Qt Test runs the private slots one by one, and bitRateWarning once for each row of its _data
// slot. The class has no fields: a test builds its own fixture, so none depends on what an earlier
// one left behind.
class TestPortSettings : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void choosePort2();
    void missingPortRestoresOld();
    void okWithoutChangeReopens();
    void notNtFamilyNoGrants();
    void typedTextIsNoEntry();
    void unknownPortNumberSelectsNothing();
    void closeBoxLeavesPortClosed();
    void devicePaths();
    void windowsPorts();
    void bitRateWarning_data();
    void bitRateWarning();
    void switchingPortsKeepsTheBus();
};

void TestPortSettings::opening() {
    Fixture f;
    // Set beforehand, so that the check below proves that opening the dialog clears it.
    f.link.SlowMode = true;
    programming::PortSettingsDialog d(f.program);
    QCOMPARE(d.objectName(), QStringLiteral("properties"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Poort instelling"));
    QCOMPARE(child<QTabWidget>(d, "propertiesTab")->tabText(0), QStringLiteral("properties"));
    const QLabel* compoort = nullptr;
    for (const QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Compoort"))
            compoort = l;
    QVERIFY(compoort);
    QVERIFY(testsupport::textFits(compoort));
    // Both positions are relative to the parent widget, so this holds as a test for overlap only
    // while label and box share one parent.
    QVERIFY(compoort->geometry().right() < child<QComboBox>(d, "Cboport")->x());
    auto* box = child<QComboBox>(d, "Cboport");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("Com1"));
    QCOMPARE(box->itemText(1), QStringLiteral("Com2"));
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(!f.serial.isOpen());
    QVERIFY(!f.link.SlowMode);
    // Both ranges are withdrawn, although only port 1 was open.
    QCOMPARE(f.grants(), QStringList({QStringLiteral("Disable 3F8-3FF"), QStringLiteral("Disable 2F8-2FF")}));
}

void TestPortSettings::choosePort2() {
    Fixture f;
    programming::PortSettingsDialog d(f.program);
    // Drops the two Disable calls made by opening the dialog; what is compared below comes from OK
    // alone.
    f.ports.calls.clear();
    child<QComboBox>(d, "Cboport")->setCurrentIndex(1);
    clickOk(d);
    QCOMPARE(f.serial.port, 2);
    QVERIFY(f.serial.isOpen());
    QCOMPARE(f.grants(), QStringList({QStringLiteral("Enable 2F8-2FF")}));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(f.messages.shown().isEmpty());
}

void TestPortSettings::missingPortRestoresOld() {
    Fixture f;
    f.serial.missing = {2};
    programming::PortSettingsDialog d(f.program);
    f.ports.calls.clear();
    child<QComboBox>(d, "Cboport")->setCurrentIndex(1);
    clickOk(d);
    QCOMPARE(f.messages.shown().size(), 1);
    QCOMPARE(f.messages.shown().first().text,
             QStringLiteral("Poort COM2 (/dev/ttyS1) kan niet worden geopend: No such file"));
    QCOMPARE(f.messages.shown().first().icon, ui::MessageService::Icon::Exclamation);
    QCOMPARE(f.serial.port, 1);
    QVERIFY(f.serial.isOpen());
    // No Enable for 2F8-2FF comes first: a range is granted only after its port has opened, so the
    // failed try leaves no grant behind.
    QCOMPARE(f.grants(), QStringList({QStringLiteral("Enable 3F8-3FF")}));
}

void TestPortSettings::okWithoutChangeReopens() {
    Fixture f(2);
    programming::PortSettingsDialog d(f.program);
    QCOMPARE(child<QComboBox>(d, "Cboport")->currentIndex(), 1);
    clickOk(d);
    QCOMPARE(f.serial.port, 2);
    QVERIFY(f.serial.isOpen());
    QCOMPARE(f.serial.openCount, 2); // the try, then the reopening after the grant
}

void TestPortSettings::notNtFamilyNoGrants() {
    Fixture f;
    f.ports.winNT = 0;
    // Must precede the dialog, so that both its opening and OK see a system outside the NT family.
    // The port still changes, only without grants.
    programming::PortSettingsDialog d(f.program);
    f.ports.calls.clear();
    child<QComboBox>(d, "Cboport")->setCurrentIndex(1);
    clickOk(d);
    QCOMPARE(f.grants(), QStringList());
    QCOMPARE(f.serial.port, 2);
    QVERIFY(f.serial.isOpen());
}

void TestPortSettings::typedTextIsNoEntry() {
    Fixture f(2);
    programming::PortSettingsDialog d(f.program);
    // Sets the edit text without choosing an entry. Text that merely begins like "Com2" must not
    // count as port 2: the try fails with one message and the old port 2 is opened again.
    child<QComboBox>(d, "Cboport")->lineEdit()->setText(QStringLiteral("Com2x"));
    clickOk(d);
    QCOMPARE(f.messages.shown().size(), 1); // port 0 cannot be opened
    QCOMPARE(f.serial.port, 2);
    QVERIFY(f.serial.isOpen());
}

// Port 3 has no entry in the list, so the box stays without a selection and shows its own text
// instead of silently pointing at Com1.
void TestPortSettings::unknownPortNumberSelectsNothing() {
    Fixture f(3);
    programming::PortSettingsDialog d(f.program);
    auto* box = child<QComboBox>(d, "Cboport");
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QStringLiteral("cboPort"));
}

void TestPortSettings::closeBoxLeavesPortClosed() {
    Fixture f;
    programming::PortSettingsDialog d(f.program);
    d.show();
    f.ports.calls.clear();
    d.close();
    QVERIFY(!f.serial.isOpen());
    QCOMPARE(f.grants(), QStringList());
    // Closing the dialog without OK makes no attempt to open a port, not even the one that was
    // open before.
    QCOMPARE(f.serial.openCount, 0);
}

void TestPortSettings::devicePaths() {
#ifdef Q_OS_WIN
    QSKIP("Windows names its ports itself: no device per port");
#endif
    Fixture f;
    // Stored for port 2 before the dialog is built, because the boxes are filled during
    // construction. Port 1 has nothing stored and shows /dev/ttyS0.
    f.program.setSetting(settings::PortDevice, QStringLiteral("/dev/ttyACM3"), 2);
    programming::PortSettingsDialog d(f.program);
    auto* com1 = child<QComboBox>(d, "cboCom1");
    auto* com2 = child<QComboBox>(d, "cboCom2");
    QCOMPARE(com1->currentText(), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(com2->currentText(), QStringLiteral("/dev/ttyACM3"));
    QVERIFY(com1->isEditable());
    // The spaces around the path must be gone from the stored value.
    com1->lineEdit()->setText(QStringLiteral(" /dev/ttyUSB0 "));
    com2->lineEdit()->clear(); // an emptied entry keeps the path it had
    clickOk(d);
    QCOMPARE(testsupport::storedText(f.settings, settings::PortDevice.place, 1), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(testsupport::storedText(f.settings, settings::PortDevice.place, 2), QStringLiteral("/dev/ttyACM3"));
}

// On Windows the dialog offers the Probe only, on COM1 and COM2 first and then the other COM
// ports the system knows; a port above 2 is chosen by its number.
void TestPortSettings::windowsPorts() {
#ifndef Q_OS_WIN
    QSKIP("Windows only");
#else
    Fixture f;
    programming::PortSettingsDialog d(f.program);
    d.show();
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->count(), 1);
    QVERIFY(!child<QComboBox>(d, "cboCom1")->isVisible());
    auto* port = child<QComboBox>(d, "Cboport");
    QVERIFY(port->count() >= 2);
    QCOMPARE(port->itemText(0), QStringLiteral("Com1"));
    QCOMPARE(port->itemText(1), QStringLiteral("Com2"));
    port->addItem(QStringLiteral("Com12")); // as a port the system announced
    port->setCurrentIndex(port->count() - 1);
    clickOk(d);
    // The fake channel has no COM12: the dialog tried to open it, said so and kept the old port.
    QVERIFY(!f.messages.shown().isEmpty());
    QVERIFY2(f.messages.shown().last().text.contains(QStringLiteral("COM12")),
             qPrintable(f.messages.shown().last().text));
#endif
}

// The rows bracket the tolerance around the wanted 10473: 10630 is 1.5 % off and passes, 10150 is
// 3.1 % off and warns. A rate of 0 means the driver cannot tell, which gives no warning.
void TestPortSettings::bitRateWarning_data() {
    QTest::addColumn<int>("realRate");
    QTest::addColumn<bool>("warned");
    QTest::newRow("CP210x rounds to 14400") << 14400 << true;
    QTest::newRow("3 % slow") << 10150 << true;
    QTest::newRow("exact") << 10473 << false;
    QTest::newRow("1.5 % off") << 10630 << false;
    QTest::newRow("unknown") << 0 << false;
}

void TestPortSettings::bitRateWarning() {
    QFETCH(int, realRate);
    QFETCH(bool, warned);
    Fixture f;
    f.serial.realSlowRate = realRate;
    // The register model a real system has: closing the divisor latch sets the channel's rate.
    struct Uart : testsupport::RecordingPortIo {
        onewire::SerialChannel* channel = nullptr;
        quint8 low = 1;
        // Masking with 7 gives the register's offset, so the model works for either base: 3F8 and
        // 2F8 both give 0, 3FB and 2FB both give 3. The last value written to offset 0 serves as
        // divisor when 0x03 reaches offset 3; a divisor of 11 sets 115200 / 11 = 10472, which is
        // below 20000 and so makes the channel report realSlowRate.
        void Outport(quint16 address, quint8 value) override {
            RecordingPortIo::Outport(address, value);
            if ((address & 7) == 0)
                low = value;
            if ((address & 7) == 3 && value == 0x03)
                channel->setBitRate(115200 / low);
        }
    } uart;
    // Has to be set before the link or dialog writes a register, since Outport follows this
    // pointer. The link and program below replace the fixture's own, which write to the plain
    // recorder and would never change the channel's rate.
    uart.channel = &f.serial;
    onewire::Link link(f.serial, uart, f.clock);
    program::Program program(f.settings, store::Folders(f.appDir.path()), f.serial, uart, &link, f.messages);
    programming::PortSettingsDialog d(program);
    clickOk(d);
    QCOMPARE(f.messages.shown().size(), warned ? 1 : 0);
    if (warned)
        QVERIFY2(f.messages.shown().first().text.contains(QStringLiteral("resetpuls")),
                 qPrintable(f.messages.shown().first().text));
}

// Com1 to Com2 and back, on a port I/O that drops writes outside its grants as the real one
// does: the open port's UART gets the slow rate, nothing is reported, and the key on the new
// port is found and programmed.
void TestPortSettings::switchingPortsKeepsTheBus() {
    QTemporaryDir appDir, settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    sim::SimulatedLink s;
    s.ports.DisablePorts(0x2F8, 0x2FF); // start-up granted the open port's range only
    const int key = s.bus().addMemoryKey(0x06, 0x665544332211);
    ui::ScriptedMessageService messages;
    program::Program program(settings, store::Folders(appDir.path()), s.channel, s.ports, &s.link, messages);
    // The second round starts from the port, grants and key contents the first one left, which is
    // why link, program and key are made once, outside the loop.
    for (const int port : {2, 1}) {
        // A poll on the old port first: it leaves its base behind.
        (void)s.link.DOW_ProbeKey(this);
        s.wait(100000);
        programming::PortSettingsDialog d(program);
        child<QComboBox>(d, "Cboport")->setCurrentIndex(port - 1);
        clickOk(d);
        // value(0) yields an empty message when the list is empty, where first() needs an entry;
        // the text argument can be evaluated even when the check passes.
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.shown().value(0).text));
        QCOMPARE(s.channel.portNumber(), port);
        bool found = false;
        // Up to four probes, as one poll need not find the key. The wait is in the loop's step
        // expression, so it also follows the successful probe, before the transfer starts.
        for (int step = 0; step < 4 && !found; ++step, s.wait(100000))
            found = s.link.DOW_ProbeKey(this).found();
        QVERIFY(found);
        // The probe must leave the channel at the fast rate again, not at the slow one used for
        // the reset.
        QCOMPARE(s.channel.bitRate(), 115200);
        QByteArray image(512, '\0');
        // Adding the port number makes every byte differ between the rounds: byte 0 is 2 in the
        // first and 1 in the second. A key still holding the first round's image would fail the
        // comparison below.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + port);
        QString why;
        QVERIFY2(image::writeKey(s.link, image, this, {}, &why), qPrintable(why));
        QCOMPARE(s.bus().memory(key), image);
    }
}

// Returns qExec's result, 0 when all tests passed; argc and argv carry the Qt Test options
// through.
int runTestPortSettings(int argc, char** argv) {
    TestPortSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestPortSettings.moc"
