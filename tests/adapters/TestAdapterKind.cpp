// The kinds of adapter as stored, and what the factory makes for each.
#include "adapters/AdapterKind.h"
#include "image/LinkAdapter.h"
#include "owfs/OwfsAdapter.h"
#include "sim/SimChannel.h"

#include <QtTest>

using adapters::Kind;

// The two factory tests cast the returned adapter to a concrete class, because make() hands back
// only the common interface. The other tests cover how a stored text is read and tie the written
// names to that reading.
class TestAdapterKind : public QObject {
    Q_OBJECT
private slots:
    void kindOf_data();
    void kindOf();
    void storedNamesReadBack();
    void probeWorksOnTheLinkGiven();
    void owfsGetsItsArguments();
};

void TestAdapterKind::kindOf_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("owfs") << QStringLiteral("owfs") << Kind::Owfs;
    // Blanks and tabs around the text are dropped before it is compared. Letter case does count,
    // so "OWFS" below is an unknown text and falls back to Probe.
    QTest::newRow("owfs with blanks") << QStringLiteral(" owfs\t") << Kind::Owfs;
    QTest::newRow("probe") << QStringLiteral("probe") << Kind::Probe;
    QTest::newRow("nothing stored") << QString() << Kind::Probe;
    QTest::newRow("another case") << QStringLiteral("OWFS") << Kind::Probe;
    QTest::newRow("unknown") << QStringLiteral("usb") << Kind::Probe;
}

void TestAdapterKind::kindOf() {
    QFETCH(QString, stored);
    QFETCH(Kind, kind);
    QCOMPARE(adapters::kindOf(stored), kind);
}

void TestAdapterKind::storedNamesReadBack() {
    QCOMPARE(adapters::storedName(Kind::Probe), QStringLiteral("probe"));
    QCOMPARE(adapters::storedName(Kind::Owfs), QStringLiteral("owfs"));
    // A name that is written must be read as the same kind. If one side changed alone, Owfs would
    // silently come back as Probe.
    for (const Kind kind : {Kind::Probe, Kind::Owfs})
        QCOMPARE(adapters::kindOf(adapters::storedName(kind)), kind);
}

// The Probe's adapter asks the link it was made with: a key on that bus is found.
void TestAdapterKind::probeWorksOnTheLinkGiven() {
    sim::SimulatedLink s;
    s.bus().addMemoryKey(0x06, 0x665544332211);
    const std::unique_ptr<onewire::Adapter> adapter = adapters::make(Kind::Probe, &s.link, QStringLiteral("-u"));
    // The cast gives null for any other class, so the check must come before probe->link() is
    // used.
    auto* probe = qobject_cast<image::LinkAdapter*>(adapter.get());
    QVERIFY(probe);
    QCOMPARE(probe->link(), &s.link);
    onewire::ProbeResult result;
    connect(adapter.get(), &onewire::Adapter::found, this, [&](const onewire::ProbeResult& r) { result = r; });
    // Poll steps never wait for the bus: the key is read a few steps after the first reset.
    for (int step = 0; step < 10 && result.outcome != onewire::ProbeResult::Outcome::Key; ++step) {
        // Ten steps at most, so a key that is not found ends in the comparison below instead of an
        // endless loop.
        QVERIFY(adapter->readRom(this));
        s.wait(100000);
    }
    QCOMPARE(result.outcome, onewire::ProbeResult::Outcome::Key);
    QCOMPARE(result.serial, QStringLiteral("665544332211"));
}

void TestAdapterKind::owfsGetsItsArguments() {
    // The link may be null for Owfs; only the argument text has to arrive.
    const std::unique_ptr<onewire::Adapter> adapter =
        adapters::make(Kind::Owfs, nullptr, QStringLiteral("-s host:4304"));
    auto* owfs = qobject_cast<owfs::OwfsAdapter*>(adapter.get());
    QVERIFY(owfs);
    QCOMPARE(owfs->arguments(), QStringLiteral("-s host:4304"));
}

QTEST_GUILESS_MAIN(TestAdapterKind)
#include "TestAdapterKind.moc"
