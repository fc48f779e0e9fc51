#include "ProgramFixture.h"
#include "ProgrammingTests.h"
#include "StoredSettings.h"
#include "image/LinkAdapter.h"
#include "onewire/Clock.h"
#include "owfs/OwfsAdapter.h"
#include "programming/PortSettingsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

namespace {

struct Fixture : testsupport::ProgramFixture {
    onewire::FakeClock clock;
    onewire::Link link{serial, ports, clock};
    Fixture() { program.setLink(&link); }
    QString setting(const settings::Text& row) const { return testsupport::storedText(settings, row.place); }
    onewire::Adapter* current() { return static_cast<onewire::ChosenAdapter&>(program.adapter()).current(); }
};

// Finds a widget by object name and type, and gives null when either differs. Most callers use the
// result at once, so the names here must follow those in the dialog.
template <typename T> T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

} // namespace

// The port dialog's choice of adapter: the Probe on a serial port or an adapter through OWFS.
class TestAdapterChoice : public QObject {
    Q_OBJECT
private slots:
    void owfsChosen();
    void owfsWithoutArguments();
    void backToProbe();
    void withoutPlugin();
    void simulatedProbeOnly();
    void madeAgainOnlyWhenChanged();
};

// "OWFS-adapter" with arguments: stored, the OWFS adapter in use, the serial port left closed.
void TestAdapterChoice::owfsChosen() {
#ifdef Q_OS_WIN
    QSKIP("OWFS is not built for Windows");
#endif
    Fixture f;
    f.program.owfsInstalled = [] { return true; };
    programming::PortSettingsDialog d(f.program);
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->currentText(), QStringLiteral("Probe (seri\u00eble poort)"));
    QVERIFY(!child<QLineEdit>(d, "txtOwfs")->isVisibleTo(&d));
    kind->setCurrentIndex(int(adapters::Kind::Owfs));
    QCOMPARE(kind->currentText(), QStringLiteral("OWFS-adapter"));
    QVERIFY(child<QLineEdit>(d, "txtOwfs")->isVisibleTo(&d));
    QVERIFY(!child<QComboBox>(d, "Cboport")->isVisibleTo(&d));
    child<QLineEdit>(d, "txtOwfs")->setText(QStringLiteral("  -s localhost:4304 "));
    f.serial.openCount = 0;
    child<QPushButton>(d, "cmdOK")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(f.setting(settings::AdapterKind), QStringLiteral("owfs"));
    QCOMPARE(f.setting(settings::OwfsArguments), QStringLiteral("-s localhost:4304"));
    QCOMPARE(f.serial.openCount, 0);
    QVERIFY(!f.serial.isOpen());
    auto* owfs = qobject_cast<owfs::OwfsAdapter*>(f.current());
    QVERIFY(owfs);
    QCOMPARE(owfs->arguments(), QStringLiteral("-s localhost:4304"));
}

void TestAdapterChoice::owfsWithoutArguments() {
#ifdef Q_OS_WIN
    QSKIP("OWFS is not built for Windows");
#endif
    Fixture f;
    f.program.owfsInstalled = [] { return true; };
    programming::PortSettingsDialog d(f.program);
    d.show();
    child<QComboBox>(d, "cboSoort")->setCurrentIndex(int(adapters::Kind::Owfs));
    child<QPushButton>(d, "cmdOK")->click();
    QVERIFY(d.isVisible()); // the user can still type them
    QCOMPARE(f.messages.shown().size(), 1);
    QVERIFY(f.messages.shown().first().text.contains(QStringLiteral("geen argumenten")));
    QVERIFY(f.setting(settings::AdapterKind).isEmpty());
    QVERIFY(qobject_cast<image::LinkAdapter*>(f.current()));
}

// The dialog opens on what is stored; "Probe" lets OWFS go and opens the serial port again.
void TestAdapterChoice::backToProbe() {
#ifdef Q_OS_WIN
    QSKIP("OWFS is not built for Windows");
#endif
    Fixture f;
    f.program.owfsInstalled = [] { return true; };
    settings::setText(f.settings, settings::AdapterKind, QStringLiteral("owfs"));
    settings::setText(f.settings, settings::OwfsArguments, QStringLiteral("-u"));
    f.program.chooseAdapter();
    QVERIFY(qobject_cast<owfs::OwfsAdapter*>(f.current()));
    programming::PortSettingsDialog d(f.program);
    QCOMPARE(child<QComboBox>(d, "cboSoort")->currentIndex(), int(adapters::Kind::Owfs));
    QCOMPARE(child<QLineEdit>(d, "txtOwfs")->text(), QStringLiteral("-u"));
    child<QComboBox>(d, "cboSoort")->setCurrentIndex(int(adapters::Kind::Probe));
    QVERIFY(child<QComboBox>(d, "Cboport")->isVisibleTo(&d));
    child<QPushButton>(d, "cmdOK")->click();
    QCOMPARE(f.setting(settings::AdapterKind), QStringLiteral("probe"));
    QCOMPARE(f.setting(settings::OwfsArguments), QStringLiteral("-u")); // kept for the next time
    QVERIFY(f.serial.isOpen());
    QVERIFY(qobject_cast<image::LinkAdapter*>(f.current()));
}

// Without the plugin the OWFS choice cannot be made, and the dialog says what to install.
void TestAdapterChoice::withoutPlugin() {
#ifdef Q_OS_WIN
    QSKIP("OWFS is not built for Windows");
#endif
    Fixture f;
    f.program.owfsInstalled = [] { return false; };
    settings::setText(f.settings, settings::AdapterKind, QStringLiteral("owfs"));
    programming::PortSettingsDialog d(f.program);
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->currentIndex(), int(adapters::Kind::Probe));
    auto* model = qobject_cast<QStandardItemModel*>(kind->model());
    QVERIFY(model);
    QVERIFY(!model->item(int(adapters::Kind::Owfs))->isEnabled());
    QVERIFY(model->item(int(adapters::Kind::Probe))->isEnabled());
    QVERIFY(
        kind->itemData(int(adapters::Kind::Owfs), Qt::ToolTipRole).toString().contains(QStringLiteral("torvane-owfs")));
    auto* hint = child<QLabel>(d, "lblOwfs");
    QVERIFY(hint->isVisibleTo(&d));
    QVERIFY(hint->text().contains(QStringLiteral("torvane-owfs")));
}

// With --simulate the simulated Probe is the adapter, also when the settings name OWFS.
void TestAdapterChoice::simulatedProbeOnly() {
#ifdef Q_OS_WIN
    QSKIP("OWFS is not built for Windows");
#endif
    Fixture f;
    f.program.owfsInstalled = [] { return true; };
    f.program.probeOnly = true;
    settings::setText(f.settings, settings::AdapterKind, QStringLiteral("owfs"));
    settings::setText(f.settings, settings::OwfsArguments, QStringLiteral("-u"));
    QCOMPARE(f.program.adapterKind(), adapters::Kind::Probe);
    QVERIFY(qobject_cast<image::LinkAdapter*>(f.current()));
    programming::PortSettingsDialog d(f.program);
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->currentIndex(), int(adapters::Kind::Probe));
    QVERIFY(!qobject_cast<QStandardItemModel*>(kind->model())->item(int(adapters::Kind::Owfs))->isEnabled());
}

// The chosen adapter stays the same object while the choice stays; the Probe's follows a new
// link; other OWFS arguments make another OWFS adapter.
void TestAdapterChoice::madeAgainOnlyWhenChanged() {
    Fixture f;
    QPointer<onewire::Adapter> probe = f.current();
    QVERIFY(qobject_cast<image::LinkAdapter*>(probe));
    onewire::Link other{f.serial, f.ports, f.clock};
    f.program.setLink(&other);
    f.program.chooseAdapter();
    QCOMPARE(f.current(), probe.data());
    QCOMPARE(qobject_cast<image::LinkAdapter*>(probe)->link(), &other);

    f.settings.setValue(QStringLiteral("poorten/soort"), QStringLiteral("owfs"));
    f.settings.setValue(QStringLiteral("poorten/owfs"), QStringLiteral("-u"));
    f.program.chooseAdapter();
    QVERIFY(!probe); // the Probe's adapter lets go before OWFS opens
    QPointer<onewire::Adapter> owfs = f.current();
    QCOMPARE(qobject_cast<owfs::OwfsAdapter*>(owfs)->arguments(), QStringLiteral("-u"));
    f.program.chooseAdapter();
    QCOMPARE(f.current(), owfs.data());
    f.settings.setValue(QStringLiteral("poorten/owfs"), QStringLiteral(" -s host:4304 "));
    f.program.chooseAdapter();
    QVERIFY(!owfs);
    QCOMPARE(qobject_cast<owfs::OwfsAdapter*>(f.current())->arguments(), QStringLiteral("-s host:4304"));
}

int runTestAdapterChoice(int argc, char** argv) {
    TestAdapterChoice t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestAdapterChoice.moc"
