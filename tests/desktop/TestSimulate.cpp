#include "DesktopTests.h"
#include "GridTest.h"
#include "SiteFixture.h"
#include "StoredSettings.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "app/Hardware.h"
#include "app/StartWindow.h"
#include "app/Wiring.h"
#include "demo/DemoSite.h"
#include "demo/VirtualKeys.h"
#include "image/ImageBuilder.h"
#include "image/KeyTransfer.h"
#include "keyholders/PersoonFrm.h"
#include "onewire/SerialPortChannel.h"
#include "programming/Modal.h"
#include "programming/ProgrammingWindow.h"
#include "sim/SimChannel.h"
#include "simwindow/SimProbeWindow.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using simwindow::SimProbeWindow;

using testsupport::topLevel;

namespace {

constexpr int KeyA = 0;           // list rows of the standard keys
constexpr int ProgrammingKey = 3; // family 0x06
constexpr int ClockKey = 4;       // family 0x04

// Poll steps a timer interval apart on the line's clock until one reads a key; its RomCode.
QString readKey(sim::SimulatedLink& sim, const void* owner) {
    for (int i = 0; i < 6; ++i) {
        sim.wait(100000);
        if (sim.link.DOW_ReadRom(owner))
            return sim.link.RomCode;
    }
    return QString();
}

QList<int> keysOn(const sim::Bus& bus) {
    QList<int> on;
    for (const int key : bus.keys())
        if (bus.isOn(key))
            on << key;
    return on;
}

// The 512 bytes the key of reader 1 receives: code A1B2C3, key holder 1234 in the first list.
QByteArray keyImage() {
    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    store::AutonoomRecord r;
    r.setLezerKode(QStringLiteral("A1B2C3"));
    r.setWerking(14);
    r.setRelaisTijd(7);
    store::SleutelRecord h;
    h.setGeldig(QStringLiteral("1"));
    h.setSleutelCode(QStringLiteral("1234000000"));
    h.setToegang1(testsupport::accessSet({1}));
    testsupport::writeFile(data + store::ReaderFileName, r.bytes());
    testsupport::writeFile(data + store::KeyHolderFileName, h.bytes());
    QByteArray image;
    if (site::buildImage(data, 1).status)
        (void)image::loadKeyImage(data, image);
    return image;
}

struct Run {
    int code = -1;
    QString err;
};

// The program started unwatched (--quit-after-start) with `args`, its user folders in `root`.
Run startTorvane(const QString& root, const QStringList& args) {
    QProcess torvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    torvane.setProcessEnvironment(env);
    torvane.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/src/app/torvane"),
                  QStringList{QStringLiteral("--quit-after-start")} + args);
    torvane.waitForFinished(30000);
    return {torvane.exitStatus() == QProcess::NormalExit ? torvane.exitCode() : -1,
            QString::fromUtf8(torvane.readAllStandardError())};
}

// `torvane-tool demo` into `appDir`, settings beside it.
bool makeDemo(const QString& appDir) {
    QProcess tool;
    tool.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool"),
               {QStringLiteral("demo"), appDir});
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// A site "kantoor" with a marked reader and a key holder who has access to it.
void makeSite(const QString& appDir) {
    const QString data = appDir + QStringLiteral("/bestanden/kantoor/");
    QVERIFY(QDir().mkpath(data));
    testsupport::writeFile(data + store::ReaderFileName, readerRecords(1));
    testsupport::writeFile(data + store::KeyHolderFileName, holder("1", "1A2B3C4D5E", {1}, {}));
}

// Every file below `root` with its content.
QMap<QString, QByteArray> contentsBelow(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), testsupport::readFile(path));
    }
    return files;
}

template <class T> T* control(QWidget* w, const char* name) {
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// A click that comes the way the user's does, through the window system, so that a window kept
// out of use by a modal one does not receive it.
void userClick(QWidget* w) {
    QWindow* window = w->window()->windowHandle();
    QVERIFY(window);
    QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
}

// Selects a key in the window's list and presses "Aanbieden", as the user does.
void hold(SimProbeWindow& probe, int row) {
    probe.sleutellst->setCurrentRow(row);
    userClick(probe.aanbiedcmd);
}

} // namespace

class TestSimulate : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void hardware();
    void keysListed();
    void oneKeyOnTheAdapter();
    void newKeyHasItsOwnSerial();
    void memoryShownOnceTransferred();
    void memoryOfTheKeyLastHeld();
    void usableDuringModalWindow();
    void demoSite();
    void demoCommandWorksFromAnyFolder();
    void simulateOnlyOnADemo_data();
    void simulateOnlyOnADemo();
    void desktopActionOnItsOwnDemo();
    void wholeRoad();
};

void TestSimulate::cleanup() {
    programming::setModalRunner({});
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only --simulate brings the simulated adapter; the real port otherwise.
void TestSimulate::hardware() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    const app::Hardware real = app::createHardware(settings, false);
    QVERIFY(!real.simulated());
    QVERIFY(dynamic_cast<onewire::SerialPortChannel*>(real.serial));
    QVERIFY(real.ports && real.link);

    const app::Hardware simulated = app::createHardware(settings, true);
    sim::SimulatedLink* s = simulated.simulated();
    QVERIFY(s);
    QCOMPARE(simulated.serial, &s->channel);
    QCOMPARE(simulated.link, &s->link);
    QVERIFY(s->channel.paced());
    QVERIFY(s->channel.isOpen());
    QVERIFY(dynamic_cast<onewire::SteadyClock*>(s->clock.get())); // real wire time
}

void TestSimulate::keysListed() {
    sim::SimulatedLink sim;
    SimProbeWindow probe(sim);
    QCOMPARE(probe.objectName(), QStringLiteral("simfrm"));
    QCOMPARE(probe.windowTitle(), QStringLiteral("Gesimuleerde Probe"));
    QCOMPARE(probe.sleutellst->count(), 5);
    QCOMPARE(probe.sleutellst->item(KeyA)->text().trimmed(),
             QStringLiteral("Sleutel A - DS1990A 005E4D3C2B1A (sleutelcode 1A2B3C4D5E)"));
    QCOMPARE(probe.sleutellst->item(ProgrammingKey)->text().trimmed(),
             QStringLiteral("Programmeersleutel - DS1993(prog) 000000199306"));
    QVERIFY(probe.sleutellst->item(ClockKey)->text().contains(QStringLiteral("DS1994(klok)")));
    QVERIFY(keysOn(sim.bus()).isEmpty());
    QCOMPARE(probe.probelbl->text(), QStringLiteral("Op de Probe: geen sleutel"));
    QCOMPARE(probe.geheugenlbl->text(), QStringLiteral("Geheugen van Programmeersleutel:"));
    QCOMPARE(probe.geheugentxt->toPlainText(), QStringLiteral("Nog niet beschreven."));
}

void TestSimulate::oneKeyOnTheAdapter() {
    sim::SimulatedLink sim;
    SimProbeWindow probe(sim);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    hold(probe, KeyA);
    QCOMPARE(keysOn(sim.bus()), QList<int>{probe.keyAt(KeyA)});
    QVERIFY(probe.sleutellst->item(KeyA)->text().startsWith(QStringLiteral("\u25CF Sleutel A")));
    QCOMPARE(probe.probelbl->text(), QStringLiteral("Op de Probe: Sleutel A"));
    QCOMPARE(readKey(sim, this), demo::romCode(demo::standardKeys()[KeyA].serial));

    // Another key held against it takes the place of the first.
    QListWidgetItem* item = probe.sleutellst->item(ProgrammingKey);
    emit probe.sleutellst->itemDoubleClicked(item);
    QCOMPARE(keysOn(sim.bus()), QList<int>{probe.keyAt(ProgrammingKey)});
    QVERIFY(!probe.sleutellst->item(KeyA)->text().startsWith(QStringLiteral("\u25CF")));
    QCOMPARE(readKey(sim, this), QStringLiteral("000000199306"));

    QTest::mouseClick(probe.wegneemcmd, Qt::LeftButton);
    QVERIFY(keysOn(sim.bus()).isEmpty());
    QCOMPARE(readKey(sim, this), QString());
    QCOMPARE(probe.probelbl->text(), QStringLiteral("Op de Probe: geen sleutel"));
}

void TestSimulate::newKeyHasItsOwnSerial() {
    sim::SimulatedLink sim;
    SimProbeWindow probe(sim);
    QTest::mouseClick(probe.nieuwcmd, Qt::LeftButton);
    QTest::mouseClick(probe.nieuwcmd, Qt::LeftButton);
    QCOMPARE(probe.sleutellst->count(), 7);
    QCOMPARE(probe.sleutellst->currentRow(), 6);
    QVERIFY(probe.sleutellst->item(6)->text().contains(QStringLiteral("Nieuwe sleutel 2 - DS1990A ")));
    QSet<QByteArray> roms;
    for (int row = 0; row < 7; ++row)
        roms << sim.bus().rom(probe.keyAt(row));
    QCOMPARE(roms.size(), 7);
    const QByteArray rom = sim.bus().rom(probe.keyAt(6));
    QCOMPARE(rom.at(0), char(0x01));
    QVERIFY(keysOn(sim.bus()).isEmpty()); // made, not yet held against the adapter

    QTest::mouseClick(probe.aanbiedcmd, Qt::LeftButton);
    const QString read = readKey(sim, this);
    QCOMPARE(read.size(), 12);
    QVERIFY(probe.sleutellst->item(6)->text().contains(read));
    QVERIFY(read != QStringLiteral("000000000000"));
}

// The memory view follows the programming key, but not in the middle of a transfer.
void TestSimulate::memoryShownOnceTransferred() {
    sim::SimulatedLink sim;
    SimProbeWindow probe(sim);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    hold(probe, ProgrammingKey);
    const QByteArray image = keyImage();
    QCOMPARE(image.size(), 512);
    QStringList during;
    sim.link.yieldEvents = [&] {
        probe.refresh();
        during << probe.geheugentxt->toPlainText();
    };
    QString why;
    QVERIFY2(image::writeKey(sim.link, image, this, {}, &why), qPrintable(why));
    QVERIFY(during.size() >= 16);
    QCOMPARE(during.filter(QStringLiteral("Nog niet beschreven.")).size(), during.size());

    probe.refresh();
    const QStringList lines = probe.geheugentxt->toPlainText().split(u'\n');
    QVERIFY(lines.contains(QStringLiteral("Lezerkode: A1B2C3")));
    QVERIFY(lines.contains(QStringLiteral("Werking: 0x0E (LED Extern Invers, relais Houd)")));
    QVERIFY(lines.contains(QStringLiteral("Relaistijd: 7")));
    const qsizetype first = lines.indexOf(QStringLiteral("Eerste lijst: 1 sleutel(s)"));
    QVERIFY(first > 0);
    QCOMPARE(lines.value(first + 1), QStringLiteral("    1234"));
    QVERIFY(lines.contains(QStringLiteral("Tweede lijst: leeg")));
    const QString crc = QStringLiteral("%1").arg(quint8(image[511]), 2, 16, QChar(u'0')).toUpper();
    QVERIFY(lines.contains(QStringLiteral("Byte 511: %1, de juiste CRC-8").arg(crc)));
}

void TestSimulate::memoryOfTheKeyLastHeld() {
    sim::SimulatedLink sim;
    SimProbeWindow probe(sim);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QByteArray memory = keyImage();
    memory[511] = char(quint8(memory[511]) ^ 0xFF); // not the CRC-8 of the bytes before it
    sim.bus().setMemory(probe.keyAt(ClockKey), memory);
    hold(probe, KeyA); // a ROM-only key leaves the view as it was
    QCOMPARE(probe.geheugenlbl->text(), QStringLiteral("Geheugen van Programmeersleutel:"));
    hold(probe, ClockKey);
    QCOMPARE(probe.geheugenlbl->text(), QStringLiteral("Geheugen van Programmeersleutel (klok):"));
    QVERIFY(probe.geheugentxt->toPlainText().contains(QStringLiteral("NIET de juiste CRC-8")));
    QVERIFY(probe.geheugentxt->toPlainText().contains(QStringLiteral("FOUT: Byte 511")));
}

// A modal window of the programming window keeps only its own window out of use: the simulated
// adapter can still be given a key.
void TestSimulate::usableDuringModalWindow() {
    sim::SimulatedLink sim;
    QWidget main;
    main.show();
    QPointer<SimProbeWindow> probe = simwindow::openSimProbeWindow(sim, &main);
    QVERIFY(QTest::qWaitForWindowExposed(probe));
    probe->sleutellst->setCurrentRow(ProgrammingKey);
    QDialog dialog(&main);
    bool heldDuringModal = false;
    QTimer::singleShot(0, &dialog, [&] {
        userClick(probe->aanbiedcmd);
        heldDuringModal = sim.bus().isOn(probe->keyAt(ProgrammingKey));
        dialog.accept();
    });
    QCOMPARE(programming::runModal(dialog), int(QDialog::Accepted));
    QVERIFY(heldDuringModal);
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    probe->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(probe.isNull());
}

// The demo knows the virtual keys, selects its site, and never lands on existing data.
void TestSimulate::demoSite() {
    QTemporaryDir app;
    const QString ini = app.filePath(QStringLiteral("demo.ini"));
    QProcess tool;
    const QString path = qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool");
    tool.start(path, {QStringLiteral("demo"), app.path(), QStringLiteral("--settings"), ini});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);

    const QString data = app.filePath(QStringLiteral("bestanden/demo/"));
    const QString readers = data + store::ReaderFileName, holders = data + store::KeyHolderFileName;
    QCOMPARE(QFileInfo(readers).size(), 3 * store::AutonoomRecord::Length);
    QCOMPARE(QFileInfo(holders).size(), 5 * store::SleutelRecord::Length);
    const auto location = testsupport::recordInFile<store::LocatieRecord>(
        app.filePath(QStringLiteral("bestanden/")) + store::LocationFileName, 1);
    QCOMPARE(location.Map().trimmed(), QStringLiteral("demo"));
    QCOMPARE(testsupport::storedText(QSettings(ini, QSettings::IniFormat), settings::SubDir.place),
             QStringLiteral("demo"));
    const QList<demo::VirtualKey>& keys = demo::standardKeys();
    QCOMPARE(testsupport::recordInFile<store::SleutelRecord>(holders, 1).SleutelCode(),
             demo::keyCode(keys[KeyA].serial));
    QCOMPARE(testsupport::recordInFile<store::SleutelRecord>(holders, 2).SleutelCode(), demo::keyCode(keys[1].serial));
    QCOMPARE(testsupport::recordInFile<store::SleutelRecord>(holders, 4).SleutelCode().trimmed(), QString());
    for (int n = 1; n <= 3; ++n)
        QVERIFY(site::buildImage(data, n).status.isOk()); // every reader can be programmed

    // A second time it leaves what is there alone.
    const QByteArray before = testsupport::readFile(holders);
    tool.start(path, {QStringLiteral("demo"), app.path(), QStringLiteral("--settings"), ini});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(tool.readAllStandardError().contains("bestaat al"));
    QCOMPARE(testsupport::readFile(holders), before);
    tool.start(path, {QStringLiteral("demo")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 2);
}

// Relative paths given to the demo maker come back absolute in the command it prints.
void TestSimulate::demoCommandWorksFromAnyFolder() {
    QTemporaryDir work;
    QProcess tool;
    tool.setWorkingDirectory(work.path());
    tool.start(
        qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool"),
        {QStringLiteral("demo"), QStringLiteral("app"), QStringLiteral("--settings"), QStringLiteral("demo.ini")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString dir = QDir(work.path()).canonicalPath();
    QVERIFY2(out.contains(QStringLiteral("--home %1/app --settings %1/demo.ini").arg(dir)), qPrintable(out));
    // The command itself starts the demo, here from the build, where no torvane is on PATH.
    QStringList command = QProcess::splitCommand(out.section(QStringLiteral("start met: "), 1).trimmed());
    QVERIFY2(!command.isEmpty() && QFileInfo(command.first()).isAbsolute(), qPrintable(out));
    QProcess torvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    torvane.setProcessEnvironment(env);
    torvane.setWorkingDirectory(QDir::tempPath());
    torvane.start(command.takeFirst(), command << QStringLiteral("--quit-after-start"));
    QVERIFY(torvane.waitForFinished(30000));
    QVERIFY2(torvane.exitStatus() == QProcess::NormalExit && torvane.exitCode() == 0,
             torvane.readAllStandardError().constData());
}

void TestSimulate::simulateOnlyOnADemo_data() {
    QTest::addColumn<QString>("folder"); // what the application folder holds
    QTest::addColumn<bool>("starts");
    QTest::newRow("a real site") << "site" << false;
    QTest::newRow("an empty folder") << "empty" << false;
    QTest::newRow("a demo's data without its mark") << "unmarked demo" << false;
    QTest::newRow("a mark of other text") << "other mark" << false;
    QTest::newRow("a mark that is a link") << "linked mark" << false;
    QTest::newRow("a demo") << "demo" << true;
}

// --simulate refuses every folder that `torvane-tool demo` did not make, before it changes
// anything there: a virtual key would clear a real reader's mark.
void TestSimulate::simulateOnlyOnADemo() {
    QFETCH(QString, folder);
    QFETCH(bool, starts);
    QTemporaryDir root;
    const QString app = root.filePath(QStringLiteral("app"));
    const QString marker = app + u'/' + demo::DemoMarkerName;
    if (folder == u"empty") {
        QVERIFY(QDir().mkpath(app));
    } else if (folder == u"site") {
        makeSite(app);
    } else {
        QVERIFY(makeDemo(app));
        const QByteArray text = testsupport::readFile(marker);
        if (folder != u"demo")
            QVERIFY(QFile::remove(marker));
        if (folder == u"other mark")
            testsupport::writeFile(marker, "demo\n");
        if (folder == u"linked mark") {
            testsupport::writeFile(root.filePath(QStringLiteral("elders.txt")), text);
            QVERIFY(QFile::link(root.filePath(QStringLiteral("elders.txt")), marker));
        }
    }
    const QMap<QString, QByteArray> before = contentsBelow(app);
    const Run run = startTorvane(root.path(), {QStringLiteral("--simulate"), QStringLiteral("--home"), app,
                                               QStringLiteral("--settings"), app + QStringLiteral("/torvane.ini")});
    if (starts) {
        QVERIFY2(run.code == 0, qPrintable(run.err));
        return;
    }
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("\"torvane-tool demo MAP\"")), qPrintable(run.err));
    QCOMPARE(contentsBelow(app), before);
}

// "Proberen zonder adapter" (--demo) makes a demo of its own in the user's data folder the first
// time and opens that one again after: the user's own data folder gets nothing of it.
void TestSimulate::desktopActionOnItsOwnDemo() {
    QTemporaryDir root;
    const QString userData = root.filePath(QStringLiteral("data/torvane"));
    makeSite(userData);
    const QMap<QString, QByteArray> own = contentsBelow(userData);

    const Run first = startTorvane(root.path(), {QStringLiteral("--demo")});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    const QString demoDir = userData + QStringLiteral("/demo");
    QVERIFY(demo::isDemoFolder(demoDir));
    QCOMPARE(QFileInfo(demoDir + QStringLiteral("/bestanden/demo/autonoom.bst")).size(),
             3 * store::AutonoomRecord::Length);
    const QString holders = demoDir + QStringLiteral("/bestanden/demo/asleutel.bst");
    testsupport::writeFile(holders, testsupport::readFile(holders).left(store::SleutelRecord::Length));
    const Run again = startTorvane(root.path(), {QStringLiteral("--demo")});
    QVERIFY2(again.code == 0, qPrintable(again.err));
    QCOMPARE(QFileInfo(holders).size(), store::SleutelRecord::Length); // opened again, not made anew
    QMap<QString, QByteArray> after = contentsBelow(userData);
    for (auto it = after.begin(); it != after.end();)
        it = it.key().startsWith(QStringLiteral("demo/")) ? after.erase(it) : std::next(it);
    QCOMPARE(after, own);
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("config/Torvane/Torvane.conf"))));

    const Run mixed = startTorvane(root.path(), {QStringLiteral("--demo"), QStringLiteral("--home"), userData});
    QCOMPARE(mixed.code, 1);

    // A demo folder that lost its mark is not taken for a demo, nor made anew over its data.
    QVERIFY(QFile::remove(demoDir + u'/' + demo::DemoMarkerName));
    const Run unmarked = startTorvane(root.path(), {QStringLiteral("--demo")});
    QCOMPARE(unmarked.code, 1);
    QVERIFY2(unmarked.err.contains(QStringLiteral("geen demo")), qPrintable(unmarked.err));
    QCOMPARE(QFileInfo(holders).size(), store::SleutelRecord::Length);
}

// The road a newcomer takes in --simulate mode, through the real windows and timers on the
// simulated adapter paced on the real clock: a site, its reader, a key holder whose key is
// captured from a virtual key, access, the reader's mark, programming with the virtual
// programming key, the mark gone and the key's memory holding the key holder's entry.
void TestSimulate::wholeRoad() {
    QTemporaryDir appDir, settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    sim::SimulatedLink sim(true);
    ui::ScriptedMessageService messages;
    program::Program program(settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link,
                             messages);
    app::StartWindow main(program);
    app::wireWindows(program);
    main.Form_Load();
    QPointer<SimProbeWindow> probe = simwindow::openSimProbeWindow(sim, &main);
    QVERIFY(QTest::qWaitForWindowExposed(probe));

    // The site, chosen in the location window that the first start opens.
    QWidget* locations = topLevel(QStringLiteral("Locatiefrm"));
    QVERIFY(locations);
    auto* fg1 = control<ui::Grid>(locations, "fg1");
    locations->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(locations));
    testsupport::clickCell(fg1, 1, 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("K"));
    QLineEdit* siteName = control<QLineEdit>(locations, "txtedit");
    QVERIFY(siteName && siteName->isVisible());
    QTest::keyClicks(siteName, QStringLiteral("antoor"));
    QTest::keyClick(siteName, Qt::Key_Return);
    testsupport::clickCell(fg1, 1, 0);
    QTRY_VERIFY(!topLevel(QStringLiteral("Locatiefrm")));
    const QString data = appDir.path() + QStringLiteral("/bestanden/kantoor/");
    QCOMPARE(main.fg2->textMatrix(1, 2).trimmed(), QStringLiteral("nieuwe lezer"));
    QCOMPARE(main.fg2->textMatrix(1, 0).trimmed(), QString());

    // A new key holder in the access matrix; the editor captures "Sleutel A" from the adapter.
    QTest::mouseClick(main.persoonbtn, Qt::LeftButton);
    accessmatrix::SleutelFrm* matrix = accessmatrix::currentMatrix();
    QVERIFY(matrix);
    QTest::mouseClick(control<QPushButton>(matrix, "Nieuwcmd"), Qt::LeftButton);
    QPointer<keyholders::PersoonFrm> editor = keyholders::currentEditor();
    QVERIFY(editor);
    hold(*probe, KeyA);
    QLineEdit* romtxt = control<QLineEdit>(editor, "Romtxt");
    QTRY_COMPARE_WITH_TIMEOUT(romtxt->text(), QStringLiteral("1A2B3C4D5E"), 5000);
    userClick(probe->wegneemcmd);
    QTest::keyClicks(control<QLineEdit>(editor, "naamtxt"), QStringLiteral("Anna de Vries"));
    QTest::mouseClick(control<QPushButton>(editor, "Applycmd"), Qt::LeftButton);
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
    const int k = int(testsupport::readFile(data + store::KeyHolderFileName).size() / store::SleutelRecord::Length);
    const auto holder = testsupport::recordInFile<store::SleutelRecord>(data + store::KeyHolderFileName, k);
    QCOMPARE(holder.Naam().trimmed(), QStringLiteral("Anna de Vries"));
    QCOMPARE(holder.SleutelCode(), QStringLiteral("1A2B3C4D5E"));

    // Access to reader 1 for that key holder; the reader gets its mark.
    matrix = accessmatrix::currentMatrix();
    QVERIFY(matrix);
    ui::Grid* fg3 = matrix->fg3();
    int row = -1;
    QTRY_VERIFY((row = [&] {
                    for (int r = 1; r < fg3->rows(); ++r)
                        if (fg3->textMatrix(r, 1).trimmed() == QStringLiteral("Anna de Vries"))
                            return r;
                    return -1;
                }()) > 0);
    testsupport::clickCell(fg3, row, 5);
    QCOMPARE(fg3->cellBackColorAt(row, 5), ui::ColorGreen);
    QTest::mouseClick(control<QPushButton>(matrix, "cancelcmd"), Qt::LeftButton);
    QTRY_VERIFY(main.isEnabled());
    QTRY_COMPARE(main.fg2->textMatrix(1, 0), QStringLiteral("X"));

    // Programming: once the programming window asks for the key, the user holds the virtual
    // programming key against the adapter in "Gesimuleerde Probe".
    QPointer<programming::ProgrammingWindow> window;
    bool held = false;
    QTimer present;
    connect(&present, &QTimer::timeout, [&] {
        if (!window)
            window = qobject_cast<programming::ProgrammingWindow*>(QApplication::activeModalWidget());
        if (window && window->isVisible() && !held) {
            hold(*probe, ProgrammingKey);
            held = sim.bus().isOn(probe->keyAt(ProgrammingKey));
        }
    });
    present.start(50);
    // Should the key never reach the adapter, the test fails instead of waiting for ever.
    QTimer::singleShot(20000, &present, [&] {
        if (window)
            window->close();
    });
    testsupport::clickCell(main.fg2, 1, 0);
    present.stop();
    QVERIFY(held);
    QVERIFY(window.isNull()); // closed after the transfer
    QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.shown().value(0).text));

    // The mark is gone, and the key's memory shows the key holder's entry in the first list.
    QTRY_COMPARE(main.fg2->textMatrix(1, 0).trimmed(), QString());
    QCOMPARE(testsupport::recordInFile<store::AutonoomRecord>(data + store::ReaderFileName, 1).Gewijzigd(),
             QStringLiteral(" "));
    QTRY_VERIFY(probe->geheugentxt->toPlainText().contains(QStringLiteral("Eerste lijst: 1 sleutel(s)\n    1A2B\n")));
    QVERIFY(probe->geheugentxt->toPlainText().contains(QStringLiteral("de juiste CRC-8")));
    QCOMPARE(probe->geheugenlbl->text(), QStringLiteral("Geheugen van Programmeersleutel:"));
    main.close();
}

int runTestSimulate(int argc, char** argv) {
    TestSimulate t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestSimulate.moc"
