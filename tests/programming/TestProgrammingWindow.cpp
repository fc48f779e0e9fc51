#include "site/Operations.h"
#include "LabelTest.h"
#include "ProgrammingTests.h"
#include "TestSupport.h"
#include "image/ImageBuilder.h"
#include "onewire/Crc8.h"
#include "programming/Modal.h"
#include "programming/ProgrammingWindow.h"
#include "programming/SleutelLaden.h"
#include "sim/SimChannel.h"
#include "store/DataFiles.h"
#include "ui/MessageService.h"

#include "program/Program.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <utility>

using State = programming::ProgrammingWindow::State;
using testsupport::writeFile;

namespace {

constexpr quint64 Serial = 0x112233445566;

// A program on the simulated adapter (fake clock), with the data set "site".
struct SimProgram {
    QTemporaryDir appDir;
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat};
    sim::SimulatedLink sim;
    ui::ScriptedMessageService messages;
    program::Program program{settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link,
                             messages};

    // Paced: the fake clock moves with the wire time, so every retry window of the link ends.
    SimProgram() {
        sim.channel.setPaced(true);
        program.SubDir = QStringLiteral("site");
        QDir().mkpath(program.DataDir());
    }
    QString path(const QString& name) const { return program.DataDir() + name; }
    sim::Bus& bus() { return sim.bus(); }
    onewire::FakeClock& clock() { return static_cast<onewire::FakeClock&>(*sim.clock); }

    // Readers 1 and 2 and two key holders for reader 1; the image of reader 1 built.
    void site() {
        writeFile(path(store::ReaderFileName),
                  reader(QStringLiteral("A1B2C3"), 18, 300) + reader(QStringLiteral("02")));
        writeFile(path(store::KeyHolderFileName),
                  holder("1", "1234000000", {1}, {}) + holder("0", "ABCD000000", {}, {1}));
        QVERIFY(site::buildImage(program.DataDir(), 1).status.isOk());
    }
    QByteArray keyImage() const {
        QByteArray bytes;
        (void)image::loadKeyImage(program.DataDir(), bytes);
        return bytes;
    }
};

template <typename T> T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// One Timer2 tick, 100 ms after the last on the fake clock.
void tick(SimProgram& p, programming::ProgrammingWindow& w) {
    p.clock().advance(100000);
    w.Timer2_Timer();
}

// Ticks until the window is in the state wanted, at most `ticks` times.
void tickUntilDecided(SimProgram& p, programming::ProgrammingWindow& w, State wanted, int ticks = 10) {
    for (int i = 0; i < ticks && w.state() != wanted; ++i)
        tick(p, w);
}

} // namespace

class TestProgrammingWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { programming::setModalRunner({}); }
    void opensWaiting();
    void otherFamilyRefusedThenProgrammingKeyAccepted();
    void fullTransfer_data();
    void fullTransfer();
    void keyRemovedAfterPage5();
    void linkGivingUpHidesProgress();
    void eventLoopRunsDuringTransfer_data();
    void eventLoopRunsDuringTransfer();
    void keyIgnoringWritesFails();
    void transferFaults_data();
    void transferFaults();
    void emptyKeyList();
    void checkKeyWritesNothing();
    void adapterGoneShown();
    void disagreeingReadBackReadAgain();
    void throughLatencyTimer_data();
    void throughLatencyTimer();
    void badImageFile_data();
    void badImageFile();
    void closedBeforeAnyKey();
    void actionsDuringTransferWait_data();
    void actionsDuringTransferWait();
    void retryAfterFailure();
    void portSettingsPausePolling();
    void pollingClaimedElsewhere();
    void sleutelLadenRefusal();
    void sleutelLadenWarnsThenOpens();
    void writesTheImageItWasOpenedWith();
    void installWiresProgramReader();
    void minimisedComesBackWithItsOwner();
};

void TestProgrammingWindow::opensWaiting() {
    SimProgram p;
    programming::ProgrammingWindow w(p.program);
    QCOMPARE(w.objectName(), QStringLiteral("probfrm"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Probe Velmora   1.0"));
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("aanbieden Programmeersleutel"));
    QVERIFY(child<QTimer>(w, "Timer2")->isActive());
    QCOMPARE(child<QTimer>(w, "Timer2")->interval(), 100);
    QVERIFY(!child<QTimer>(w, "Timer3")->isActive());
    QCOMPARE(child<QTimer>(w, "Timer3")->interval(), 2000);
    QVERIFY(child<QPushButton>(w, "ladercmd")->isHidden());
    QCOMPARE(child<QPushButton>(w, "Command1")->toolTip(), QStringLiteral("I/O poort instellen"));
    QCOMPARE(child<QLabel>(w, "imgNotConnected")->toolTip(), QStringLiteral("Geen Probe"));
    QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->maximum(), 16);
    QCOMPARE(w.label4Colour(), quint32(255));
    // Adapter without a key.
    tick(p, w);
    tick(p, w);
    QCOMPARE(child<QLabel>(w, "imgNotConnected")->toolTip(), QStringLiteral("geen sleutel"));
    QCOMPARE(w.state(), State::Waiting);
}

void TestProgrammingWindow::otherFamilyRefusedThenProgrammingKeyAccepted() {
    SimProgram p;
    p.site();
    const int button = p.bus().addRomKey(0x01, 0xCDAB89674523);
    const int prog = p.bus().addMemoryKey(0x06, Serial, false);
    programming::ProgrammingWindow w(p.program);
    w.show();
    tickUntilDecided(p, w, State::Refused);
    QCOMPARE(w.state(), State::Refused);
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("CDAB89674523"));
    QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("DS1990A"));
    QCOMPARE(child<QLabel>(w, "Label3")->text(), QStringLiteral("1"));
    QVERIFY(!child<QProgressBar>(w, "ProgressBar1")->isVisible());
    QCOMPARE(w.label4Colour(), quint32(255));
    QVERIFY(child<QPushButton>(w, "ladercmd")->isVisible());
    QVERIFY(child<QTimer>(w, "Timer2")->isActive());
    QCOMPARE(p.bus().memory(prog), QByteArray(512, '\0'));

    // The programming key, without pressing "Opnieuw"; "Opnieuw" stays in view, out of use.
    p.bus().takeOff(button);
    p.bus().putOn(prog);
    bool checkedDuring = false;
    p.sim.link.yieldEvents = [&] {
        if (!checkedDuring) {
            checkedDuring = true;
            QVERIFY(child<QPushButton>(w, "ladercmd")->isVisible());
            QVERIFY(!child<QPushButton>(w, "ladercmd")->isEnabled());
            QCOMPARE(w.label4Colour(), quint32(65280));
            QVERIFY(child<QProgressBar>(w, "ProgressBar1")->isVisible());
        }
    };
    tickUntilDecided(p, w, State::Done);
    QVERIFY(checkedDuring);
    QCOMPARE(w.state(), State::Done);
    QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("DS1993(prog)"));
    QCOMPARE(p.bus().memory(prog), p.keyImage());
}

void TestProgrammingWindow::fullTransfer_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("DS1993") << 0x06;
    QTest::newRow("DS1994") << 0x04;
}

void TestProgrammingWindow::fullTransfer() {
    QFETCH(int, family);
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(quint8(family), Serial);
    programming::ProgrammingWindow w(p.program);
    w.show();
    QList<int> bar;
    connect(child<QProgressBar>(w, "ProgressBar1"), &QProgressBar::valueChanged, [&](int v) { bar << v; });
    bool started = false;
    p.sim.link.yieldEvents = [&] {
        if (!std::exchange(started, true))
            p.sim.channel.resetCounters(); // the transfer's first wait, before it sends anything
    };
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
    QCOMPARE(bar, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // Per page a reset and Write Scratchpad, a reset and Copy Scratchpad; then a reset and the
    // read-back of all 512 bytes. Each reset costs two round trips: the drain before the rate
    // change, and its own echo.
    QCOMPARE(p.sim.channel.sentLog().count(char(0xF0)), 33);
    QCOMPARE(p.sim.channel.charactersSent(), 33 + 16 * (36 + 5) * 8 + (4 + 512) * 8);
    QCOMPARE(p.sim.channel.roundTrips(), 66);

    const QByteArray memory = p.bus().memory(key);
    const QByteArray image = p.keyImage();
    QCOMPARE(memory, image);
    QCOMPARE(memory.left(8), QByteArray::fromHex("A1B2C3000102122C"));
    QCOMPARE(memory.mid(8, 4), QByteArray::fromHex("1234ABCD"));
    QCOMPARE(quint8(memory[511]), onewire::crc8(memory.left(511)));
    QVERIFY(quint8(memory[511]) != 0xAA);

    QVERIFY(!child<QProgressBar>(w, "ProgressBar1")->isVisible());
    QCOMPARE(w.label4Colour(), quint32(65280));
    QVERIFY(child<QTimer>(w, "Timer3")->isActive());
    QVERIFY(!p.program.Prog_Ok);
    w.Timer3_Timer();
    QVERIFY(p.program.Prog_Ok);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!p.sim.link.pollingClaimed());
    QVERIFY(!p.sim.link.SlowMode);
}

void TestProgrammingWindow::keyRemovedAfterPage5() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    programming::ProgrammingWindow w(p.program);
    w.show();
    auto* bar = child<QProgressBar>(w, "ProgressBar1");
    bool hiddenAfter6 = false;
    qint64 takenOffAt = -1;
    connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (v == 5) {
            p.bus().takeOff(key);
            takenOffAt = p.clock().now;
        }
        if (v == 6)
            hiddenAfter6 = !bar->isVisible();
    });
    w.transferred = [&](bool, const QString&) {
        // Told after page 6's second of resets, not after a second for every page left.
        QVERIFY2(p.clock().now - takenOffAt < 1500000, qPrintable(QString::number(p.clock().now - takenOffAt)));
    };
    tickUntilDecided(p, w, State::Failed);
    QCOMPARE(w.state(), State::Failed);
    QVERIFY(hiddenAfter6);
    QCOMPARE(bar->value(), 16); // the remaining pages are named as not written
    QCOMPARE(w.label4Colour(), quint32(255));
    QVERIFY(child<QPushButton>(w, "ladercmd")->isVisible());
    QVERIFY(child<QPushButton>(w, "ladercmd")->isEnabled());
    QVERIFY(!child<QTimer>(w, "Timer2")->isActive());
    QVERIFY(!child<QTimer>(w, "Timer3")->isActive());
    // A text that fits; the whole reason in the tooltip.
    QVERIFY(testsupport::textFits(child<QLabel>(w, "Label4")));
    QVERIFY(child<QLabel>(w, "Label4")->toolTip().contains(QStringLiteral("pagina's 6 tot en met 16 niet geschreven")));
    const QByteArray memory = p.bus().memory(key);
    QCOMPARE(memory.left(160), p.keyImage().left(160));
    QCOMPARE(memory.mid(160), QByteArray(352, '\0'));
    w.close();
    QVERIFY(!p.program.Prog_Ok);
}

// The link's word that a page write gave up hides the progress at once, before the adapter
// answers for the page; once the transfer has ended the window no longer listens to it.
void TestProgrammingWindow::linkGivingUpHidesProgress() {
    SimProgram p;
    p.site();
    p.bus().addMemoryKey(0x06, Serial);
    programming::ProgrammingWindow w(p.program);
    w.show();
    auto* bar = child<QProgressBar>(w, "ProgressBar1");
    bool hiddenAtOnce = false;
    connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (v == 3 && bar->isVisible()) {
            emit p.sim.link.pageWriteGaveUp();
            hiddenAtOnce = !bar->isVisible();
        }
    });
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
    QVERIFY(hiddenAtOnce);
    bar->show();
    emit p.sim.link.pageWriteGaveUp();
    QVERIFY(bar->isVisible());
}

void TestProgrammingWindow::eventLoopRunsDuringTransfer_data() {
    QTest::addColumn<bool>("keyLeaves"); // at page 5
    QTest::newRow("good key") << false;
    QTest::newRow("key leaves") << true;
}

// The window repaints and hears its close box during a transfer, also one that fails: between
// two event-loop steps the line carries no more than 115 slot characters (10 ms) or one reset,
// and no more than 10 ms pass on the clock (a reset's 0.1 s wait included).
void TestProgrammingWindow::eventLoopRunsDuringTransfer() {
    QFETCH(bool, keyLeaves);
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    programming::ProgrammingWindow w(p.program);
    connect(child<QProgressBar>(w, "ProgressBar1"), &QProgressBar::valueChanged, [&](int v) {
        if (keyLeaves && v == 5)
            p.bus().takeOff(key);
    });
    qint64 chars = 0, resets = 0, mostSlots = 0, mostResets = 0, lastUs = -1, mostGapUs = 0;
    int steps = 0;
    const auto interval = [&] {
        const qint64 c = p.sim.channel.charactersOnWire(), r = p.bus().resets();
        mostResets = qMax(mostResets, r - resets);
        mostSlots = qMax(mostSlots, (c - chars) - (r - resets));
        chars = c;
        resets = r;
        if (lastUs >= 0)
            mostGapUs = qMax(mostGapUs, p.clock().now - lastUs);
        lastUs = p.clock().now;
    };
    p.sim.link.yieldEvents = [&] {
        interval();
        ++steps;
    };
    tickUntilDecided(p, w, keyLeaves ? State::Failed : State::Done);
    QCOMPARE(w.state(), keyLeaves ? State::Failed : State::Done);
    interval(); // to the end of the transfer
    QVERIFY(steps > 16);
    QVERIFY2(mostSlots <= 115, qPrintable(QString::number(mostSlots)));
    QVERIFY2(mostResets <= 1, qPrintable(QString::number(mostResets)));
    QVERIFY2(mostGapUs <= 10000, qPrintable(QString::number(mostGapUs)));
}

void TestProgrammingWindow::keyIgnoringWritesFails() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    p.bus().setIgnoresWrites(key, true);
    programming::ProgrammingWindow w(p.program);
    tickUntilDecided(p, w, State::Failed);
    QCOMPARE(w.state(), State::Failed);
    QCOMPARE(p.bus().memory(key), QByteArray(512, '\0'));
    QVERIFY(!p.program.Prog_Ok);
}

void TestProgrammingWindow::transferFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("page"); // where the fault strikes; 17: the read-back
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("reason");
    QTest::newRow("good key") << "" << 0 << true << "";
    QTest::newRow("copy of page 1 ignored") << "ignore copy" << 1 << true << "";
    QTest::newRow("copy of page 3 ignored") << "ignore copy" << 3 << true << "";
    QTest::newRow("copy of page 16 ignored") << "ignore copy" << 16 << true << "";
    QTest::newRow("byte 511 wrong") << "byte 511" << 16 << false << "bevat niet wat erin is geschreven (pagina 16)";
    QTest::newRow("page 7 stays wrong") << "page wrong" << 7 << false << "bevat niet wat erin is geschreven (pagina 7)";
    QTest::newRow("key leaves at page 1") << "leaves" << 1 << false << "pagina's 1 tot en met 16 niet geschreven";
    QTest::newRow("key leaves at page 8") << "leaves" << 8 << false << "pagina's 8 tot en met 16 niet geschreven";
    QTest::newRow("key leaves at page 16") << "leaves" << 16 << false << "antwoordt niet meer, pagina 16 niet geschreven";
    QTest::newRow("key leaves during the read-back") << "leaves" << 17 << false << "kon niet worden teruggelezen";
    QTest::newRow("flipped echo in the read-back") << "flip" << 17 << true << "";
}

// Faults of the key and of the line against the one read-back of the whole key: what it finds
// is read again, written again where it still differs, and the key is good only when every
// byte read back equals the image. The key comes used (all 1s), so every page it fails to take
// differs from the image.
void TestProgrammingWindow::transferFaults() {
    QFETCH(QString, fault);
    QFETCH(int, page);
    QFETCH(bool, good);
    QFETCH(QString, reason);
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    p.bus().setMemory(key, QByteArray(512, char(0xFF)));
    if (fault == u"ignore copy")
        p.bus().ignoreCopyOnce(key, page);
    if (fault == u"byte 511") {
        // Holds the image but for the CRC byte the reader checks, and takes no write.
        QByteArray held = p.keyImage();
        held[511] = char(held[511] ^ 0x01);
        p.bus().setMemory(key, held);
        p.bus().setIgnoresWrites(key, true);
    }
    if (fault == u"page wrong")
        p.bus().keepPageWrong(key, page);
    programming::ProgrammingWindow w(p.program);
    auto* bar = child<QProgressBar>(w, "ProgressBar1");
    bool struck = false;
    p.sim.link.yieldEvents = [&] {
        // The first event-loop step of the page (or of the read-back) after the bar has moved on.
        if (struck || bar->value() != page - 1)
            return;
        struck = true;
        if (fault == u"leaves")
            p.bus().takeOff(key);
        if (fault == u"flip") // a data bit of the read-back, past its reset and command
            p.bus().flipEcho(1 + 32 + 100);
    };
    tickUntilDecided(p, w, good ? State::Done : State::Failed);
    QCOMPARE(w.state(), good ? State::Done : State::Failed);
    QCOMPARE(p.bus().memory(key) == p.keyImage(), good);
    const QLabel* label4 = child<QLabel>(w, "Label4");
    const QString shown = label4->toolTip().isEmpty() ? label4->text() : label4->toolTip();
    QVERIFY2(shown.contains(reason), qPrintable(shown));
    QVERIFY(testsupport::textFits(label4));
    QCOMPARE(child<QTimer>(w, "Timer3")->isActive(), good);
    if (good)
        w.Timer3_Timer();
    else
        w.close();
    QCOMPARE(p.program.Prog_Ok, good); // a failed key keeps the reader's mark
}

// "Sleutel controleren": the next key is read and checked, not written, and only after it has
// been taken away and presented again is a key written.
void TestProgrammingWindow::checkKeyWritesNothing() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    QByteArray held = p.keyImage();
    held[7] = char(held[7] + 1); // another relay time
    held[511] = char(onewire::crc8(held.left(511)));
    p.bus().setMemory(key, held);
    programming::ProgrammingWindow w(p.program);
    child<QPushButton>(w, "controlebtn")->click();
    for (int i = 0; i < 10 && p.messages.shown().isEmpty(); ++i)
        tick(p, w);
    QCOMPARE(p.messages.shown().size(), 1);
    const QString text = p.messages.shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("niet actueel")) && text.contains(QStringLiteral("relaistijd: op de sleutel")),
             qPrintable(text));
    for (int i = 0; i < 5; ++i)
        tick(p, w);
    QCOMPARE(w.state(), State::Waiting);
    QCOMPARE(p.bus().memory(key), held);
    p.bus().takeOff(key);
    tick(p, w);
    tick(p, w);
    p.bus().putOn(key);
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
    QCOMPARE(p.bus().memory(key), p.keyImage());
}

// The adapter pulled out: the picture and its tooltip say so; plugged in again, the key is found
// and written without "I/O poort instellen".
void TestProgrammingWindow::adapterGoneShown() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial, false);
    programming::ProgrammingWindow w(p.program);
    w.show();
    auto* img = child<QLabel>(w, "imgNotConnected");
    p.sim.channel.vanish();
    tick(p, w);
    QVERIFY(img->isVisible());
    QCOMPARE(img->toolTip(), QStringLiteral("Probe weg: controleer de kabel en kies opnieuw de poort"));
    p.sim.channel.comeBack();
    p.bus().putOn(key);
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
    QVERIFY(!img->isVisible());
}

// A read-back that disagrees only by a misread echo is settled by its second read: no page is
// written again (one reset more than a clean transfer, not a round of rewrites).
void TestProgrammingWindow::disagreeingReadBackReadAgain() {
    qint64 clean = 0;
    for (const bool flip : {false, true}) {
        SimProgram p;
        p.site();
        p.bus().addMemoryKey(0x06, Serial);
        programming::ProgrammingWindow w(p.program);
        auto* bar = child<QProgressBar>(w, "ProgressBar1");
        bool struck = false;
        p.sim.link.yieldEvents = [&] {
            if (flip && !struck && bar->value() == 16) {
                struck = true;
                p.bus().flipEcho(1 + 32 + 40 + 3); // bit 3 of page 1's first byte, past page 16's copy
            }
        };
        tickUntilDecided(p, w, State::Done);
        QCOMPARE(w.state(), State::Done);
        if (!flip)
            clean = p.bus().resets();
        else
            QCOMPARE(p.bus().resets(), clean + 1);
        w.Timer3_Timer();
    }
}

void TestProgrammingWindow::throughLatencyTimer_data() {
    QTest::addColumn<int>("tickMs");
    for (const int ms : {16, 32, 50, 80})
        QTest::addRow("%d ms", ms) << ms;
}

// An adapter whose latency timer runs free: the key is found and written every time.
void TestProgrammingWindow::throughLatencyTimer() {
    QFETCH(int, tickMs);
    SimProgram p;
    p.site();
    p.sim.channel.setLatencyTimerUs(tickMs * 1000);
    const int key = p.bus().addMemoryKey(0x06, Serial);
    programming::ProgrammingWindow w(p.program);
    tickUntilDecided(p, w, State::Done, 20);
    QCOMPARE(w.state(), State::Done);
    QCOMPARE(p.bus().memory(key), p.keyImage());
    QCOMPARE(p.sim.channel.rateChangesWithEchoesOut(), 0);
}

void TestProgrammingWindow::emptyKeyList() {
    SimProgram p;
    writeFile(p.path(store::ReaderFileName), reader(QStringLiteral("0A")));
    QVERIFY(site::buildImage(p.program.DataDir(), 1).status.isOk());
    const int key = p.bus().addMemoryKey(0x06, Serial);
    p.bus().setMemory(key, QByteArray(512, char(0xFF)));
    programming::ProgrammingWindow w(p.program);
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
    const QByteArray memory = p.bus().memory(key);
    QCOMPARE(memory.left(8), QByteArray::fromHex("0A00000001FF1200"));
    QCOMPARE(memory.mid(8, 503), QByteArray(503, '\0'));
}

void TestProgrammingWindow::badImageFile_data() {
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing") << QByteArray() << "ontbreekt";
    QTest::newRow("short") << QByteArray(1000, '0') << "te kort";
    QTest::newRow("pair with no byte value") << QByteArray("A1F ").leftJustified(1024, ' ') << "teken 3 en 4";
}

void TestProgrammingWindow::badImageFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, mentions);
    SimProgram p;
    if (!file.isEmpty())
        writeFile(p.path(store::ImageFileName), file);
    const int key = p.bus().addMemoryKey(0x06, Serial);
    p.bus().setMemory(key, QByteArray(512, char(0x55)));
    programming::ProgrammingWindow w(p.program);
    w.show();
    tickUntilDecided(p, w, State::Failed);
    QCOMPARE(w.state(), State::Failed);
    QCOMPARE(w.label4Colour(), quint32(255));
    const QLabel* label4 = child<QLabel>(w, "Label4");
    const QString reason = label4->toolTip().isEmpty() ? label4->text() : label4->toolTip();
    QVERIFY2(reason.contains(mentions), qPrintable(reason));
    QVERIFY(testsupport::textFits(label4));
    QVERIFY(label4->text().size() <= reason.size());
    QVERIFY(child<QPushButton>(w, "ladercmd")->isVisible());
    QCOMPARE(p.bus().memory(key), QByteArray(512, char(0x55)));
}

void TestProgrammingWindow::closedBeforeAnyKey() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial, false);
    auto w = std::make_unique<programming::ProgrammingWindow>(p.program);
    w->show();
    w->Timer2_Timer();
    QVERIFY(p.sim.link.pollingOwnedBy(w.get()));
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(!child<QTimer>(*w, "Timer2")->isActive());
    QVERIFY(!p.program.Prog_Ok);
    QVERIFY(!p.sim.link.pollingClaimed());
    QVERIFY(!p.sim.link.SlowMode);
    p.bus().putOn(key);
    QTest::qWait(250); // the stopped timer does not poll any more
    QCOMPARE(p.bus().memory(key), QByteArray(512, '\0'));
}

void TestProgrammingWindow::actionsDuringTransferWait_data() {
    QTest::addColumn<bool>("keyLeaves"); // at page 5
    QTest::newRow("good key") << false;
    QTest::newRow("key leaves") << true;
}

void TestProgrammingWindow::actionsDuringTransferWait() {
    QFETCH(bool, keyLeaves);
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    programming::ProgrammingWindow w(p.program);
    w.show();
    bool portDialogOpened = false;
    programming::setModalRunner([&](QDialog&) {
        portDialogOpened = true;
        return 0;
    });
    QList<int> bar;
    connect(child<QProgressBar>(w, "ProgressBar1"), &QProgressBar::valueChanged, [&](int v) {
        bar << v;
        if (keyLeaves && v == 5)
            p.bus().takeOff(key);
    });
    bool acted = false;
    p.sim.link.yieldEvents = [&] {
        if (acted || bar.value(bar.size() - 1) < 3)
            return;
        acted = true;
        // In the middle of page 4: every action the user could take.
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(w.closePending());
        child<QPushButton>(w, "ladercmd")->click();
        w.ladercmd_Click();
        w.Command1_Click();
        w.Timer2_Timer();
        QTest::keyClick(&w, Qt::Key_Escape);
    };
    QSignalSpy finished(&w, &QDialog::finished);
    tickUntilDecided(p, w, keyLeaves ? State::Failed : State::Done);
    QVERIFY(acted);
    QCOMPARE(bar, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})); // one transfer
    QVERIFY(!portDialogOpened);
    QCOMPARE(p.bus().memory(key) == p.keyImage(), !keyLeaves);
    // The close the user asked for came once the transfer had ended: a verified key is done,
    // with Prog_Ok, so the main window clears the mark; a failed one keeps it.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(p.program.Prog_Ok, !keyLeaves);
    QCOMPARE(w.result(), int(keyLeaves ? QDialog::Rejected : QDialog::Accepted));
    QVERIFY(!child<QTimer>(w, "Timer3")->isActive());
}

void TestProgrammingWindow::retryAfterFailure() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    p.bus().setIgnoresWrites(key, true);
    programming::ProgrammingWindow w(p.program);
    w.show();
    tickUntilDecided(p, w, State::Failed);
    QCOMPARE(w.state(), State::Failed);
    w.Timer2_Timer(); // no polling in the failed state
    QCOMPARE(w.state(), State::Failed);
    p.bus().setIgnoresWrites(key, false);
    child<QPushButton>(w, "ladercmd")->click();
    QCOMPARE(w.state(), State::Waiting);
    QVERIFY(child<QPushButton>(w, "ladercmd")->isHidden());
    QVERIFY(child<QTimer>(w, "Timer2")->isActive());
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
    QCOMPARE(p.bus().memory(key), p.keyImage());
}

void TestProgrammingWindow::portSettingsPausePolling() {
    SimProgram p;
    programming::ProgrammingWindow w(p.program);
    QString opened;
    bool pollingDuring = true, portOpenDuring = true;
    programming::setModalRunner([&](QDialog& d) {
        opened = d.objectName();
        pollingDuring = child<QTimer>(w, "Timer2")->isActive();
        portOpenDuring = p.sim.channel.isOpen();
        return int(QDialog::Rejected);
    });
    child<QPushButton>(w, "Command1")->click();
    QCOMPARE(opened, QStringLiteral("properties"));
    QVERIFY(!pollingDuring);
    QVERIFY(!portOpenDuring); // the dialog closed the port
    QVERIFY(child<QTimer>(w, "Timer2")->isActive());
    // The port stays closed after the close box: the poll shows that no adapter is there.
    child<QLabel>(w, "imgNotConnected")->hide();
    w.Timer2_Timer();
    QVERIFY(!child<QLabel>(w, "imgNotConnected")->isHidden());
}

void TestProgrammingWindow::pollingClaimedElsewhere() {
    SimProgram p;
    p.site();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    int editor = 0;
    QVERIFY(p.sim.link.claimPolling(&editor));
    programming::ProgrammingWindow w(p.program);
    tickUntilDecided(p, w, State::Done, 5);
    QCOMPARE(w.state(), State::Waiting);
    QVERIFY(child<QLabel>(w, "Label4")->text().contains(QStringLiteral("in gebruik")));
    QCOMPARE(p.bus().memory(key), QByteArray(512, '\0'));
    p.sim.link.releasePolling(&editor);
    tickUntilDecided(p, w, State::Done);
    QCOMPARE(w.state(), State::Done);
}

void TestProgrammingWindow::sleutelLadenRefusal() {
    SimProgram p;
    writeFile(p.path(store::ReaderFileName), reader(QStringLiteral("A1F")));
    bool opened = false;
    programming::setModalRunner([&](QDialog&) {
        opened = true;
        return 0;
    });
    programming::Sleutel_Laden(p.program, 1, nullptr);
    QVERIFY(!opened);
    QCOMPARE(p.messages.shown().size(), 1);
    QVERIFY(p.messages.shown().first().text.contains(QStringLiteral("\"A1F\"")));
    QVERIFY(!QFile::exists(p.path(store::ImageFileName)));
}

void TestProgrammingWindow::sleutelLadenWarnsThenOpens() {
    SimProgram p;
    writeFile(p.path(store::ReaderFileName), reader(QStringLiteral("01")));
    writeFile(p.path(store::KeyHolderFileName), manyHolders(252, 1));
    int messagesWhenOpened = -1;
    programming::setModalRunner([&](QDialog& d) {
        messagesWhenOpened = int(p.messages.shown().size());
        return d.objectName() == QStringLiteral("probfrm") ? 1 : -1;
    });
    programming::Sleutel_Laden(p.program, 1, nullptr);
    QCOMPARE(messagesWhenOpened, 1);
    QVERIFY(p.messages.shown().first().text.contains(QStringLiteral("251")));
    QVERIFY(QFile::exists(p.path(store::ImageFileName)));
}

// The key gets the image built when the window opened, even when "autonoom.hex" has since been
// rebuilt for another reader.
void TestProgrammingWindow::writesTheImageItWasOpenedWith() {
    SimProgram p;
    p.site();
    const QByteArray reader1 = p.keyImage();
    const int key = p.bus().addMemoryKey(0x06, Serial);
    programming::setModalRunner([&](QDialog& d) {
        const bool rebuilt = site::buildImage(p.program.DataDir(), 2).status.isOk();
        if (!rebuilt)
            return -1;
        auto& w = static_cast<programming::ProgrammingWindow&>(d);
        tickUntilDecided(p, w, State::Done);
        return 1;
    });
    programming::Sleutel_Laden(p.program, 1, nullptr);
    QVERIFY(p.keyImage() != reader1);
    QCOMPARE(p.bus().memory(key), reader1);
}

void TestProgrammingWindow::installWiresProgramReader() {
    SimProgram p;
    p.site();
    p.bus().addMemoryKey(0x06, Serial);
    programming::install(p.program);
    QVERIFY(bool(p.program.programReader));
    programming::setModalRunner([&](QDialog& d) {
        auto& w = static_cast<programming::ProgrammingWindow&>(d);
        tickUntilDecided(p, w, State::Done);
        w.Timer3_Timer();
        return d.result();
    });
    const auto marks = [&] {
        const QByteArray file = testsupport::readFile(p.path(store::ReaderFileName));
        return QByteArray() + file[60] + file[128 + 60];
    };
    p.program.programReader(2);
    store::HexRecord h;
    h.setBytes(testsupport::readFile(p.path(store::ImageFileName)));
    QCOMPARE(h.ReaderCode(), QStringLiteral("02    "));
    // The programmed reader's mark is cleared at once, the other reader's stays.
    QVERIFY(!p.program.Prog_Ok);
    QCOMPARE(marks(), QByteArray("X "));

    // Closed before a key came: no mark changes.
    programming::setModalRunner([&](QDialog& d) {
        d.close();
        return d.result();
    });
    p.program.programReader(1);
    QVERIFY(!p.program.Prog_Ok);
    QCOMPARE(marks(), QByteArray("X "));
}

// Like the about box: no minimise button, and minimised anyway with the window it belongs to
// while it is modal, both come back.
void TestProgrammingWindow::minimisedComesBackWithItsOwner() {
    SimProgram p;
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    programming::ProgrammingWindow w(p.program, &owner);
    QCOMPARE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), Qt::WindowFlags());
    w.setWindowModality(Qt::ApplicationModal);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowHandle()->transientParent(), owner.windowHandle());
    owner.setWindowState(Qt::WindowMinimized);
    w.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!(w.windowState() & Qt::WindowMinimized));
    QVERIFY(!(owner.windowState() & Qt::WindowMinimized));
    QVERIFY(w.isVisible());
    w.reject();
}

int runTestProgrammingWindow(int argc, char** argv) {
    TestProgrammingWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestProgrammingWindow.moc"
