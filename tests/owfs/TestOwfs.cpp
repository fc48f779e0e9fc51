/*
 * Tests the OWFS link at three depths. The listing parser and the problem texts are checked as
 * plain function calls. OwfsWorker is driven directly, with FakeKey or a null Api behind it, so
 * its signals are in the spies as soon as a call returns. OwfsAdapter runs against torvane-sim
 * through a Rig, where results come by signal and have to be awaited; where the key's contents
 * matter, the simulator is stopped last and its memory dump is compared. Tests that need the
 * plugin skip themselves when it does not load.
 */
#include "OwfsTests.h"
#include "SimProcess.h"
#include "TestSupport.h"
#include "owfs/Api.h"
#include "owfs/OwfsAdapter.h"
#include "owfs/OwfsWorker.h"
#include "owfs/Problems.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>
#include <unistd.h>
#include <memory>
#include <optional>

using onewire::ProbeResult;
using owfs::OwfsAdapter;
using testsupport::OwServer;
using testsupport::SimProcess;

using owfs_tests::dumpedMemory;
using owfs_tests::Rig;
using owfs_tests::testImage;
using owfs_tests::WaitMs;

using owfs_tests::addWays;

namespace {

// One DS1993 behind a fake OWFS, with the faults a real key can have.
class FakeKey : public owfs::Api {
public:
    // 16 pages of 32 bytes, blank at the start: page 5 of testImage() begins with 0x84, so a write
    // that is lost there shows as a difference on reading back.
    QByteArray memory = QByteArray(512, '\0');
    int ignoresOnce = 0;    // the first write of this page (from 1) is lost
    int keepsWrong = 0;     // this page never takes what is written
    int disturbedReads = 0; // this many reads of the whole memory come back with one bit flipped
    // Counts the writes that are lost as well, because put() counts before it decides whether to
    // store.
    QMap<int, int> writes;  // per page

    bool init(const QByteArray&) override { return true; }
    void finish() override {}
    // Answers two kinds of path: the root listing, with one key of family 06 in it, and the whole
    // memory of a key. Any other path fails, so a worker that reads something else is noticed.
    bool get(const QByteArray& path, QByteArray* data) override {
        if (path == "/uncached/") {
            *data = "06.665544332211/,bus.0/,settings/,system/";
        } else if (path.endsWith("/memory")) {
            *data = memory;
            // The bit is flipped in the caller's copy, not in `memory`, so the next read can come
            // back right without a new write. Byte 100 lies in page 4 (100 / 32 = 3, counted from
            // 0).
            if (disturbedReads > 0 && disturbedReads--)
                (*data)[100] = char((*data)[100] ^ 0x04);
        } else {
            return false;
        }
        return true;
    }
    // Reports success for a lost write too, so the worker can learn of the loss by reading back
    // and in no other way.
    bool put(const QByteArray& path, const QByteArray& data) override {
        const int n = page(path) + 1;
        ++writes[n];
        // The count was raised just above, so 1 means this is the first write of the page: with
        // ignoresOnce 5 that one is dropped and the second one is stored.
        if (n == keepsWrong || (n == ignoresOnce && writes[n] == 1))
            return true;
        // Page 5 replaces bytes 128 to 159. The data has to be exactly 32 bytes, or the memory
        // would change length and the later pages would shift.
        memory.replace((n - 1) * 32, 32, data);
        return true;
    }

private:
    // Takes the number after the last dot, counted from 0, so a path ending in ".4" is page 5 in
    // put(). Without a number there toInt() gives 0, which put() counts as page 1.
    static int page(const QByteArray& path) { return path.mid(path.lastIndexOf('.') + 1).toInt(); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named X_data fills the
// rows for X. A new test therefore needs its slot here, and its rows under exactly that name.
class TestOwfs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listing_data();
    void listing();
    void problems_data();
    void problems();
    void withoutPlugin();
    void capture_data();
    void capture();
    void twoKeysAreNoKey_data();
    void twoKeysAreNoKey();
    void writesAndVerifies_data();
    void writesAndVerifies();
    void verifiedByReadBack_data();
    void verifiedByReadBack();
    void keyRemovedMidway_data();
    void keyRemovedMidway();
    void noAdapter_data();
    void noAdapter();
    void serverGoesAway();
    void helperKilledMidTransfer();
    void ds1994Refused_data();
    void ds1994Refused();
};

// Without this check a plugin that was built but fails to load would make the tests below skip,
// and the run would still pass. A failure here keeps the test functions from running at all.
void TestOwfs::initTestCase() {
#ifdef TORVANE_OWFS_PLUGIN
    QVERIFY2(OwfsAdapter::available(), "the plugin was built but does not load");
#endif
}

// The ROM code has the bytes of the OWFS name in reverse: 01.23456789ABCD gives CDAB89674523. The
// family loses its leading zero, so 06 becomes 6.
void TestOwfs::listing_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("romCode"); // of the first candidate
    QTest::addColumn<QString>("family");
    // These entries stand in the root beside the devices. "bus.0/" has a dot as well, so a dot
    // alone must not make an entry a candidate.
    const QByteArray rest = "bus.0/,uncached/,settings/,system/,statistics/,structure/";
    QTest::newRow("one key") << QByteArray("01.23456789ABCD/," + rest) << QStringList{QStringLiteral("01.23456789ABCD")}
                             << "CDAB89674523"
                             << "1";
    // The device of family 81 comes first in the listing, so taking simply the first entry with a
    // device name would fail this row.
    QTest::newRow("the adapter's own device left out")
        << QByteArray("81.0E2A2C000000/,06.665544332211/," + rest) << QStringList{QStringLiteral("06.665544332211")}
        << "112233445566"
        << "6";
    // Both names have to come back, in the order of the listing; choosing between them, or
    // refusing, is not the parser's work.
    QTest::newRow("two keys") << QByteArray("01.23456789ABCD/,04.0102030405AA/," + rest)
                              << QStringList{QStringLiteral("01.23456789ABCD"), QStringLiteral("04.0102030405AA")}
                              << "CDAB89674523"
                              << "1";
    QTest::newRow("nothing") << rest << QStringList{} << ""
                             << "";
    QTest::newRow("no listing") << QByteArray() << QStringList{} << ""
                                << "";
}

// RomCode is OWFS's r_id, and so the key code is the passive link's.
void TestOwfs::listing() {
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, candidates);
    QFETCH(QString, romCode);
    QFETCH(QString, family);
    const QStringList got = owfs::OwfsWorker::candidates(listing);
    QCOMPARE(got, candidates);
    // The rows without candidates end here: there is no first name to take, and their last two
    // columns stay unused.
    if (got.isEmpty())
        return;
    const ProbeResult r = owfs::OwfsWorker::keyResult(got.first());
    QVERIFY(r.found());
    QCOMPARE(r.serial, romCode);
    QCOMPARE(r.familyText, family);
}

// Each row is a situation in which OWFS could not start. `says` and `remedy` are fragments that
// must both occur in the one message: what is wrong, and what the user can do about it.
void TestOwfs::problems_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("usb");    // a DS2490 in the fake sysfs
    QTest::addColumn<bool>("rights"); // the user may read and write the devices
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("remedy");
    QTest::newRow("owserver") << "-s 127.0.0.1:1" << false << true << "Geen owserver bereikbaar op 127.0.0.1:1"
                              << "systemctl start owserver";
    QTest::newRow("owserver, long") << "--server=host:4304" << false << true << "op host:4304"
                                    << "systemctl start owserver";
    QTest::newRow("no usb adapter") << "-u" << false << true << "Geen USB-1-Wire-adapter"
                                    << "Steek de adapter in";
    // The fake adapter has busnum 2 and devnum 7, which the path shows in three digits each:
    // 002/007. DEV stands for the temporary dev directory, whose name is known only when the test
    // runs.
    QTest::newRow("usb without rights") << "-u" << true << false
                                        << "Geen rechten op de USB-adapter (DEV/bus/usb/002/007)"
                                        << "ATTRS{idVendor}==\"04fa\"";
    // The adapter is there and the rights are in order, so what remains as the reason is that
    // something else holds it.
    QTest::newRow("usb busy") << "--usb=1" << true << true << "bezet"
                              << "systemctl stop owserver";
    QTest::newRow("missing serial") << "/dev/ttyUSB9" << false << true << "/dev/ttyUSB9 bestaat niet"
                                    << "Sluit de adapter aan";
    QTest::newRow("serial without rights") << "/dev/null" << false << false << "Geen rechten op de adapter (/dev/null)"
                                           << "sudo usermod -aG";
    QTest::newRow("missing passive") << "--passive=/dev/ttyS99" << false << true << "/dev/ttyS99 bestaat niet"
                                     << "Sluit de adapter aan";
    // The same device as in the row "serial without rights", but with the rights given, so the
    // message has to move on from the rights to the silence of the device.
    QTest::newRow("nothing answers") << "-d /dev/null" << false << true << "/dev/null antwoordt niet"
                                     << "owserver";
    QTest::newRow("unknown") << "--fake=10" << false << true << "geen adapter openen"
                             << "-u voor een USB-adapter";
    QTest::newRow("empty") << "  " << false << true << "geen argumenten"
                           << "-s localhost:4304";
}

void TestOwfs::problems() {
    QFETCH(QString, arguments);
    QFETCH(bool, usb);
    QFETCH(bool, rights);
    QFETCH(QString, says);
    QFETCH(QString, remedy);
    // The USB tree comes from an empty temporary directory and the rights from the callback, which
    // gives the same answer for every path. So an adapter plugged into the test machine, or
    // running as root, does not change the outcome.
    QTemporaryDir root;
    owfs::Places places{root.filePath(QStringLiteral("sys")), root.filePath(QStringLiteral("dev")),
                        [&](const QString&) { return rights; }};
    // The values end in a newline, as they do in the real sysfs. Without `usb` not even the
    // directory exists.
    if (usb) {
        const QString dev = places.sys + QStringLiteral("/bus/usb/devices/2-1/");
        testsupport::writeFile(dev + QStringLiteral("idVendor"), "04fa\n");
        testsupport::writeFile(dev + QStringLiteral("idProduct"), "2490\n");
        testsupport::writeFile(dev + QStringLiteral("busnum"), "2\n");
        testsupport::writeFile(dev + QStringLiteral("devnum"), "7\n");
    }
    says.replace(QStringLiteral("DEV"), places.dev);
    const QString message = owfs::initProblem(arguments, places);
    QVERIFY2(message.contains(says), qPrintable(message));
    QVERIFY2(message.contains(remedy), qPrintable(message));
}

// Without the plugin every request says which package is missing, and nothing is found.
void TestOwfs::withoutPlugin() {
    // A null Api stands for the plugin that is not there.
    owfs::OwfsWorker worker(nullptr, QStringLiteral("-u"));
    QSignalSpy problem(&worker, &owfs::OwfsWorker::problem);
    QSignalSpy found(&worker, &owfs::OwfsWorker::found);
    worker.probe();
    worker.probe();
    QCOMPARE(problem.size(), 1); // said once, not at every poll
    QVERIFY(problem.first().first().toString().contains(QStringLiteral("torvane-owfs")));
    // Each probe still gets its answer, although the message came once: whoever asked must not be
    // left waiting.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.first().first().value<ProbeResult>().outcome, ProbeResult::Outcome::NotConnected);
}

// The two ways to reach the simulator; the other tests that run over both call this function for
// their rows.
void TestOwfs::capture_data() {
    addWays();
}

void TestOwfs::capture() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    QFETCH(QString, way);
    // The simulator takes the code in the order in which `serial` shows it. OWFS would name this
    // key 01.CDAB89674523, so the comparison below also proves that the bytes are turned round.
    Rig rig(way, {QStringLiteral("--key"), QStringLiteral("01:23456789ABCD")});
    QVERIFY(rig.ready());
    const ProbeResult r = rig.probe();
    QVERIFY(r.found());
    QCOMPARE(r.serial, QStringLiteral("23456789ABCD")); // what the passive link reads from this key
    QCOMPARE(r.familyText, QStringLiteral("1"));
}

void TestOwfs::twoKeysAreNoKey_data() {
    capture_data();
}

void TestOwfs::twoKeysAreNoKey() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    QFETCH(QString, way);
    // One plain key and one programming key on the same line: the difference in family does not
    // help to choose between them.
    Rig rig(way, {QStringLiteral("--key"), QStringLiteral("01:23456789ABCD"), QStringLiteral("--prog"),
                  QStringLiteral("06:112233445566")});
    QVERIFY(rig.ready());
    // Neither is taken, and the reason is told.
    QCOMPARE(rig.probe().outcome, ProbeResult::Outcome::TwoKeys);
}

void TestOwfs::writesAndVerifies_data() {
    capture_data();
}

void TestOwfs::writesAndVerifies() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    QFETCH(QString, way);
    Rig rig(way, {QStringLiteral("--prog"), QStringLiteral("06:112233445566")});
    QVERIFY(rig.ready());
    const ProbeResult r = rig.probe();
    QVERIFY(r.found());
    QCOMPARE(r.familyText, QStringLiteral("6"));

    // The spies are made after the probe and before the request, so they hold the signals of this
    // write from its first page on.
    QSignalSpy pages(rig.adapter.get(), &OwfsAdapter::pageDone);
    QSignalSpy written(rig.adapter.get(), &OwfsAdapter::written);
    const QByteArray image = testImage();
    QVERIFY(rig.adapter->writeImage(image, this));
    // Checked before the event loop runs again, so the write cannot have been reported as finished
    // yet.
    QVERIFY(rig.adapter->busy());
    QVERIFY(!rig.adapter->probeKey(this)); // one request at a time
    QVERIFY(written.wait(WaitMs));
    QCOMPARE(written.first().at(0).toBool(), true);
    // 512 bytes in pages of 32 make 16 reports, numbered from 1, in order and each once.
    QCOMPARE(pages.size(), 16);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(pages[i].at(0).toInt(), i + 1);
        QCOMPARE(pages[i].at(1).toBool(), true);
    }
    // The server, if there is one, and the adapter go first, so that nothing uses the simulated
    // line any more when the simulator stops and dumps its memory. In the way without a server the
    // first reset does nothing.
    rig.server.reset();
    rig.adapter.reset();
    QCOMPARE(dumpedMemory(rig.sim.stop(), QStringLiteral("06:112233445566")), image);
}

// `writesOfPage5` counts all writes of that page, the first included, and so shows whether the
// worker repeated a write or only a read.
void TestOwfs::verifiedByReadBack_data() {
    QTest::addColumn<int>("ignoresOnce");
    QTest::addColumn<int>("keepsWrong");
    QTest::addColumn<int>("disturbedReads");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("writesOfPage5");
    QTest::newRow("good key") << 0 << 0 << 0 << true << "" << 1;
    QTest::newRow("a lost write is written again") << 5 << 0 << 0 << true << "" << 2;
    // One write and two repeats make 3; after that the worker gives up and names the page.
    QTest::newRow("a page that stays wrong") << 0 << 5 << 0 << false << "(pagina 5)" << 3;
    // The second read is right, so no page needs writing again.
    QTest::newRow("a disturbed read-back is read again") << 0 << 0 << 1 << true << "" << 1;
    // The flipped byte is in page 4, so that is the page written again; page 5 keeps its single
    // write.
    QTest::newRow("two disturbed read-backs: that page is written again") << 0 << 0 << 2 << true << "" << 1;
}

// After the 16 pages the key is read back; what differs is written again, twice at most, and
// only a key whose every byte reads back right counts as written.
void TestOwfs::verifiedByReadBack() {
    QFETCH(int, ignoresOnce);
    QFETCH(int, keepsWrong);
    QFETCH(int, disturbedReads);
    QFETCH(bool, ok);
    QFETCH(QString, why);
    QFETCH(int, writesOfPage5);
    FakeKey key;
    key.ignoresOnce = ignoresOnce;
    key.keepsWrong = keepsWrong;
    key.disturbedReads = disturbedReads;
    owfs::OwfsWorker worker(&key, QStringLiteral("-u"));
    QSignalSpy found(&worker, &owfs::OwfsWorker::found);
    QSignalSpy pages(&worker, &owfs::OwfsWorker::pageDone);
    QSignalSpy written(&worker, &owfs::OwfsWorker::written);
    // The worker gets its key from a probe first, as it does in the program; FakeKey's listing has
    // exactly one.
    worker.probe();
    QVERIFY(found.first().first().value<ProbeResult>().found());
    const QByteArray image = owfs_tests::testImage();
    worker.write(image);
    worker.close();
    // Still 16 when page 5 was written two or three times: the repeats during verification are not
    // reported as pages.
    QCOMPARE(pages.size(), 16);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().at(0).toBool(), ok);
    const QString reason = written.first().at(1).toString();
    // A good write has to come with an empty reason, not merely without a page number in it.
    QVERIFY2(why.isEmpty() ? reason.isEmpty() : reason.contains(why), qPrintable(reason));
    QCOMPARE(key.writes.value(5), writesOfPage5);
    // After a failure the memory is not compared, since page 5 never took its data.
    if (ok)
        QCOMPARE(key.memory, image);
}

void TestOwfs::keyRemovedMidway_data() {
    capture_data();
}

// The key leaves after some pages: the write fails, and says why, and the key holds only part.
void TestOwfs::keyRemovedMidway() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    QFETCH(QString, way);
    // The moment of removal is set by the build as a string literal. It has to fall after page 1
    // and before the end of page 16, or the checks on the first and last page below fail.
    Rig rig(way, {QStringLiteral("--prog"), QStringLiteral("06:112233445566"), QStringLiteral("--remove-after"),
                  QStringLiteral(TORVANE_OWFS_REMOVE_AFTER)});
    QVERIFY(rig.ready());
    QVERIFY(rig.probe().found());
    QSignalSpy pages(rig.adapter.get(), &OwfsAdapter::pageDone);
    QSignalSpy written(rig.adapter.get(), &OwfsAdapter::written);
    QVERIFY(rig.adapter->writeImage(testImage(), this));
    QVERIFY(written.wait(WaitMs));
    QCOMPARE(written.first().at(0).toBool(), false);
    QVERIFY(!written.first().at(1).toString().isEmpty());
    // The pages after the removal are reported too, as failed. The number of reports therefore
    // says nothing about success; the flag in each of them does.
    QCOMPARE(pages.size(), 16);
    QCOMPARE(pages.first().at(1).toBool(), true);
    QCOMPARE(pages.last().at(1).toBool(), false);
    // The adapter itself still answers, so this is NoKey and not NotConnected.
    QCOMPARE(rig.probe().outcome, ProbeResult::Outcome::NoKey);
}

void TestOwfs::noAdapter_data() {
    owfs_tests::addNoAdapters();
}

void TestOwfs::noAdapter() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    QFETCH(QString, arguments);
    QFETCH(QString, says);
    OwfsAdapter adapter(arguments);
    QSignalSpy problem(&adapter, &OwfsAdapter::problem);
    QSignalSpy found(&adapter, &OwfsAdapter::found);
    // The request is accepted although nothing can be reached: the failure comes later, through
    // the signals.
    QVERIFY(adapter.probeKey(this));
    QVERIFY(found.wait(WaitMs));
    QCOMPARE(found.first().first().value<ProbeResult>().outcome, ProbeResult::Outcome::NotConnected);
    // Counted as soon as `found` is in, so the message must not arrive later than the result.
    QCOMPARE(problem.size(), 1);
    QVERIFY2(problem.first().first().toString().contains(says), qPrintable(problem.first().first().toString()));
}

// The owserver stops between two probes: the next probe says that none can be reached, once.
void TestOwfs::serverGoesAway() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    // Only the owserver way has a server that can stop while the adapter lives on.
    Rig rig(QStringLiteral("owserver"), {QStringLiteral("--key"), QStringLiteral("01:23456789ABCD")});
    QVERIFY(rig.ready());
    QVERIFY(rig.probe().found());
    QSignalSpy problem(rig.adapter.get(), &OwfsAdapter::problem);
    // The adapter keeps its arguments, and with them the address where nobody listens now.
    rig.server.reset();
    QCOMPARE(rig.probe().outcome, ProbeResult::Outcome::NotConnected);
    QCOMPARE(problem.size(), 1);
    QVERIFY2(problem.first().first().toString().contains(QStringLiteral("Geen owserver bereikbaar op 127.0.0.1:")),
             qPrintable(problem.first().first().toString()));
    QCOMPARE(rig.probe().outcome, ProbeResult::Outcome::NotConnected);
    QCOMPARE(problem.size(), 1); // said once
}

// The helper processes this test has started: children whose name is the helper's.
static QList<pid_t> helpers() {
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries of /proc that are no process have no such file to open, and a process may have
        // ended since the directory was listed; both are passed over.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name stands in brackets and may itself hold spaces or brackets, so the fields are
        // counted from the last closing one. "42 (torvane-owfs-he) S 17 ..." leaves "S", "17" and
        // so on, and fields[1] is the parent.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // Linux keeps 15 characters of a process name, hence the cut-off "he". The size check
        // covers a file that could be opened but gave nothing to read.
        if (line.contains("(torvane-owfs-he") && fields.size() > 1 && fields[1].toInt() == ::getpid())
            found << pid_t(entry.toInt());
    }
    return found;
}

// libow crashing inside the helper (here: the helper killed at page 3) ends that process only:
// the transfer fails with the reason, and the next request starts a new helper.
void TestOwfs::helperKilledMidTransfer() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    Rig rig(QStringLiteral("inprocess"), {QStringLiteral("--prog"), QStringLiteral("06:112233445566")});
    QVERIFY(rig.ready());
    QVERIFY(rig.probe().found());
    QCOMPARE(helpers().size(), 1);
    QSignalSpy written(rig.adapter.get(), &OwfsAdapter::written);
    // The slot runs while written.wait() spins the event loop, so the kill falls in the middle of
    // the transfer.
    connect(rig.adapter.get(), &OwfsAdapter::pageDone, this, [](int page, bool) {
        if (page == 3)
            for (const pid_t pid : helpers())
                ::kill(pid, SIGKILL);
    });
    QVERIFY(rig.adapter->writeImage(testImage(), this));
    QVERIFY(written.wait(WaitMs));
    QCOMPARE(written.first().at(0).toBool(), false);
    QVERIFY2(written.first().at(1).toString().contains(QStringLiteral("de OWFS-bibliotheek is gestopt")),
             qPrintable(written.first().at(1).toString()));
    // The second transfer reaches page 3 as well, and would otherwise kill the new helper too.
    disconnect(rig.adapter.get(), &OwfsAdapter::pageDone, this, nullptr);
    QVERIFY(rig.probe().found());
    // Exactly one again: a killed helper that had not been cleaned up would still be listed in
    // /proc as a child and make this 2.
    QCOMPARE(helpers().size(), 1);
    // Drops the failed result, so that first() below is that of the second transfer.
    written.clear();
    QVERIFY(rig.adapter->writeImage(testImage(), this));
    QVERIFY(written.wait(WaitMs));
    QCOMPARE(written.first().at(0).toBool(), true);
}

void TestOwfs::ds1994Refused_data() {
    capture_data();
}

// OWFS cannot write a DS1994's pages: refused before any write, naming the Probe.
void TestOwfs::ds1994Refused() {
    if (!OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
    QFETCH(QString, way);
    Rig rig(way, {QStringLiteral("--prog"), QStringLiteral("04:0000DEADBEEF")});
    QVERIFY(rig.ready());
    QCOMPARE(rig.probe().familyText, QStringLiteral("4"));
    QSignalSpy pages(rig.adapter.get(), &OwfsAdapter::pageDone);
    QSignalSpy written(rig.adapter.get(), &OwfsAdapter::written);
    QVERIFY(rig.adapter->writeImage(testImage(), this));
    QVERIFY(written.wait(WaitMs));
    QCOMPARE(written.first().at(0).toBool(), false);
    QVERIFY(written.first().at(1).toString().contains(QStringLiteral("met de Probe")));
    // No page is even reported as failed, so the refusal came before the first one.
    QCOMPARE(pages.size(), 0);
    rig.server.reset();
    rig.adapter.reset();
    // The full 512 bytes are compared: a key absent from the dump would give an empty array and
    // fail here.
    QCOMPARE(dumpedMemory(rig.sim.stop(), QStringLiteral("04:0000DEADBEEF")), QByteArray(512, '\0'));
}

// Gives back the result of qExec(), which is 0 when no test failed.
int runTestOwfs(int argc, char** argv) {
    TestOwfs t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestOwfs.moc"
