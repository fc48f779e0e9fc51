#include "ProgrammingTests.h"
#include "TestSupport.h"
#include "program/Program.h"
#include "programming/RoundWindow.h"
#include "sim/SimChannel.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using State = programming::RoundWindow::State;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr quint64 Serial = 0x112233445566;

// Three marked readers on the simulated adapter (fake clock); the second cannot be built.
struct Round {
    QTemporaryDir appDir;
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat};
    sim::SimulatedLink sim;
    ui::ScriptedMessageService messages;
    program::Program program{settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link,
                             messages};
    int key = -1;

    Round() {
        program.SubDir = QStringLiteral("site");
        QDir().mkpath(program.DataDir());
        writeFile(path(store::ReaderFileName),
                  reader(QStringLiteral("A1B2C3"), 18, 300) + reader(QStringLiteral("A1F")) + reader(QStringLiteral("0C")));
        writeFile(path(store::KeyHolderFileName), holder("1", "1234000000", {1, 3}, {}));
        key = sim.bus().addMemoryKey(0x06, Serial, false);
    }
    QString path(const QString& name) const { return program.DataDir() + name; }
    onewire::FakeClock& clock() { return static_cast<onewire::FakeClock&>(*sim.clock); }
    QString marks() const {
        const QByteArray bytes = readFile(path(store::ReaderFileName));
        QString out;
        for (qsizetype at = 60; at < bytes.size(); at += store::AutonoomRecord::Length)
            out += QChar(char16_t(quint8(bytes.at(at))));
        return out;
    }
};

// Ticks 100 ms apart on the fake clock until the window is in `wanted`, at most `ticks` times.
void tickUntil(Round& r, programming::RoundWindow& w, State wanted, int ticks = 20) {
    for (int i = 0; i < ticks && w.state() != wanted; ++i) {
        r.clock().advance(100000);
        w.Timer_Tick();
    }
}

QString status(programming::RoundWindow& w, int row) {
    return w.findChild<QTableWidget*>(QStringLiteral("rondelijst"))
        ->item(row, int(programming::RoundWindow::Column::Status))
        ->text();
}

} // namespace

class TestRoundWindow : public QObject {
    Q_OBJECT
private slots:
    void roundWithKeyCarriedToAndFro();
    void keyMustLeaveBetweenReaders();
    void skipAndStop();
    void checkKey_data();
    void checkKey();
    void whichKeyForWhichDoorAsPdf();
    void noneMarked();
    void closedDuringTransferWaits();
    void throughLatencyTimer_data();
    void throughLatencyTimer();
    void adapterVanishesAndReturns();
};

// Reader 1 on the key, the key taken away and presented again, reader 2 fails (its code has no
// byte value) without a key being used, reader 3 on the same key: reader 1's image on it is told
// as overwritten. The marks of 1 and 3 are cleared, 2 keeps its mark.
void TestRoundWindow::roundWithKeyCarriedToAndFro() {
    Round r;
    programming::RoundWindow w(r.program);
    QCOMPARE(w.objectName(), QStringLiteral("rondefrm"));
    QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("rondelijst"))->rowCount(), 3);
    QCOMPARE(status(w, 0), QStringLiteral("wachten"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("rondeprompt"))->text(),
             QStringLiteral("Lezer 1 \"deur\": aanbieden Programmeersleutel"));
    tickUntil(r, w, State::Writing, 3);
    QCOMPARE(w.state(), State::WaitingForKey); // no key yet
    r.sim.bus().putOn(r.key);
    tickUntil(r, w, State::WaitingForRemoval);
    QCOMPARE(w.state(), State::WaitingForRemoval);
    QCOMPARE(status(w, 0), QStringLiteral("geprogrammeerd op sleutel 112233445566"));
    QCOMPARE(r.marks(), QStringLiteral(" XX"));
    r.sim.bus().takeOff(r.key);
    tickUntil(r, w, State::WaitingForKey);
    r.sim.bus().putOn(r.key);
    tickUntil(r, w, State::Finished);
    QCOMPARE(w.state(), State::Finished);
    QVERIFY2(status(w, 1).startsWith(QStringLiteral("mislukt: De lezerkode \"A1F\"")), qPrintable(status(w, 1)));
    QCOMPARE(status(w, 2), QStringLiteral("geprogrammeerd op sleutel 112233445566"));
    QCOMPARE(status(w, 0), QStringLiteral("geprogrammeerd op sleutel 112233445566 (overschreven door lezer 3)"));
    QCOMPARE(r.marks(), QStringLiteral(" X "));
    QVERIFY(r.sim.bus().memory(r.key).startsWith(QByteArray::fromHex("0C0000")));
}

// A key left on the Probe after its reader is not written again for the next one.
void TestRoundWindow::keyMustLeaveBetweenReaders() {
    Round r;
    r.sim.bus().putOn(r.key);
    programming::RoundWindow w(r.program);
    tickUntil(r, w, State::WaitingForRemoval);
    const QByteArray first = r.sim.bus().memory(r.key);
    tickUntil(r, w, State::Finished, 30);
    QCOMPARE(w.state(), State::WaitingForRemoval);
    QCOMPARE(r.sim.bus().memory(r.key), first);
    QCOMPARE(r.marks(), QStringLiteral(" XX"));
}

void TestRoundWindow::skipAndStop() {
    Round r;
    programming::RoundWindow w(r.program);
    w.findChild<QPushButton*>(QStringLiteral("overslaanbtn"))->click();
    QCOMPARE(status(w, 0), QStringLiteral("overgeslagen"));
    // Reader 2's image cannot be built: it fails at once, without a key.
    QVERIFY(status(w, 1).startsWith(QStringLiteral("mislukt:")));
    QCOMPARE(w.current(), 2);
    w.findChild<QPushButton*>(QStringLiteral("stoppenbtn"))->click();
    QCOMPARE(w.state(), State::Stopped);
    r.sim.bus().putOn(r.key);
    tickUntil(r, w, State::Writing, 5);
    QCOMPARE(w.state(), State::Stopped);
    // A key checked after the stop does not resume the round.
    w.findChild<QPushButton*>(QStringLiteral("controlebtn"))->click();
    for (int i = 0; i < 10 && r.messages.shown().isEmpty(); ++i) {
        r.clock().advance(100000);
        w.Timer_Tick();
    }
    QCOMPARE(r.messages.shown().size(), 1);
    QCOMPARE(w.state(), State::Stopped);
    QCOMPARE(r.marks(), QStringLiteral("XXX"));
    QCOMPARE(r.sim.bus().memory(r.key), QByteArray(512, '\0'));
}

void TestRoundWindow::checkKey_data() {
    QTest::addColumn<bool>("changed"); // reader 1's access changed after the key was written
    QTest::newRow("current") << false;
    QTest::newRow("out of date") << true;
}

// "Sleutel controleren" reads the key presented next and writes nothing into it or the files.
void TestRoundWindow::checkKey() {
    QFETCH(bool, changed);
    Round r;
    r.sim.bus().putOn(r.key);
    programming::RoundWindow w(r.program);
    tickUntil(r, w, State::WaitingForRemoval);
    if (changed)
        writeFile(r.path(store::KeyHolderFileName),
                  holder("1", "1234000000", {1, 3}, {}) + holder("1", "5678000000", {1}, {}));
    const QByteArray files = readFile(r.path(store::ReaderFileName)) + readFile(r.path(store::ImageFileName));
    const QByteArray memory = r.sim.bus().memory(r.key);
    w.findChild<QPushButton*>(QStringLiteral("controlebtn"))->click();
    r.sim.bus().takeOff(r.key);
    tickUntil(r, w, State::WaitingForKey);
    r.sim.bus().putOn(r.key);
    for (int i = 0; i < 10 && r.messages.shown().isEmpty(); ++i) {
        r.clock().advance(100000);
        w.Timer_Tick();
    }
    QCOMPARE(r.messages.shown().size(), 1);
    const QString text = r.messages.shown().first().text;
    QCOMPARE(r.messages.shown().first().title, QStringLiteral("Sleutel controleren"));
    QVERIFY2(text.contains(changed ? QStringLiteral("niet actueel") : QStringLiteral("lezer 1 \"deur\": actueel")),
             qPrintable(text));
    if (changed)
        QVERIFY2(text.contains(QStringLiteral("eerste lijst, erbij: 5678")), qPrintable(text));
    QCOMPARE(r.sim.bus().memory(r.key), memory);
    QCOMPARE(readFile(r.path(store::ReaderFileName)) + readFile(r.path(store::ImageFileName)), files);
    QCOMPARE(w.state(), State::WaitingForRemoval); // the checked key is not written for reader 3
}

void TestRoundWindow::whichKeyForWhichDoorAsPdf() {
    Round r;
    r.sim.bus().putOn(r.key);
    programming::RoundWindow w(r.program);
    tickUntil(r, w, State::WaitingForRemoval);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("ronde.pdf"));
    w.choosePdfPath = [&] { return pdf; };
    w.findChild<QPushButton*>(QStringLiteral("pdfbtn"))->click();
    QVERIFY(readFile(pdf).startsWith("%PDF"));
    QVERIFY(r.messages.shown().isEmpty());
}

void TestRoundWindow::noneMarked() {
    Round r;
    writeFile(r.path(store::ReaderFileName), QByteArray());
    programming::RoundWindow w(r.program);
    QCOMPARE(w.state(), State::Finished);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("rondeprompt"))->text(), QStringLiteral("Geen gemarkeerde lezers"));
    QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("overslaanbtn"))->isEnabled());
}

// Closing the window while a key is written lets the transfer end first: the key is verified,
// its reader unmarked, and then the window closes.
void TestRoundWindow::closedDuringTransferWaits() {
    Round r;
    r.sim.bus().putOn(r.key);
    programming::RoundWindow w(r.program);
    w.show();
    bool asked = false;
    r.sim.link.yieldEvents = [&] {
        if (!asked && w.state() == State::Writing) {
            asked = true;
            w.reject();
            QVERIFY(w.isVisible());
        }
    };
    tickUntil(r, w, State::WaitingForRemoval);
    QVERIFY(asked);
    QVERIFY(!w.isVisible());
    QCOMPARE(r.marks(), QStringLiteral(" XX"));
    QCOMPARE(r.sim.bus().memory(r.key).left(3), QByteArray::fromHex("A1B2C3"));
}

void TestRoundWindow::throughLatencyTimer_data() {
    QTest::addColumn<int>("tickMs");
    for (const int ms : {16, 50, 80})
        QTest::addRow("%d ms", ms) << ms;
}

// The round polls every 25 ms: with a USB adapter that holds a reset's echo longer than that,
// the poll waits for it instead of sending resets whose echoes it would have to discard.
void TestRoundWindow::throughLatencyTimer() {
    QFETCH(int, tickMs);
    Round r;
    r.sim.channel.setLatencyTimerUs(tickMs * 1000);
    r.sim.bus().putOn(r.key);
    programming::RoundWindow w(r.program);
    for (int i = 0; i < 40 && w.state() != State::WaitingForRemoval; ++i) {
        r.clock().advance(25000);
        w.Timer_Tick();
    }
    QCOMPARE(w.state(), State::WaitingForRemoval);
    QCOMPARE(r.marks(), QStringLiteral(" XX"));
}

// A USB adapter pulled out is said in the prompt; plugged in again, the round goes on by itself.
void TestRoundWindow::adapterVanishesAndReturns() {
    Round r;
    programming::RoundWindow w(r.program);
    auto* prompt = w.findChild<QLabel*>(QStringLiteral("rondeprompt"));
    r.sim.channel.vanish();
    tickUntil(r, w, State::Writing, 2);
    QCOMPARE(prompt->text(), QStringLiteral("Probe weg: controleer de kabel en kies opnieuw de poort"));
    r.sim.channel.comeBack();
    r.sim.bus().putOn(r.key);
    tickUntil(r, w, State::WaitingForRemoval);
    QCOMPARE(w.state(), State::WaitingForRemoval);
    QVERIFY(prompt->text().startsWith(QStringLiteral("Neem de sleutel weg")));
    QCOMPARE(r.marks(), QStringLiteral(" XX"));
}

int runTestRoundWindow(int argc, char** argv) {
    TestRoundWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestRoundWindow.moc"
