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
};

// "OWFS-adapter" with arguments: stored, the OWFS adapter in use, the serial port left closed.
void TestAdapterChoice::owfsChosen() {
#ifdef Q_OS_WIN
    QSKIP("OWFS is not built for Windows");
#endif
    Fixture f;
    f.program.owfsInstalled = [] { return true; };
    PortSettingsDialog d(f.program);
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->currentText(), QStringLiteral("Probe (seri\u00eble poort)"));
    QVERIFY(!child<QLineEdit>(d, "txtOwfs")->isVisibleTo(&d));
    kind->setCurrentIndex(PortSettingsDialog::OwfsKind);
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
    PortSettingsDialog d(f.program);
    d.show();
    child<QComboBox>(d, "cboSoort")->setCurrentIndex(PortSettingsDialog::OwfsKind);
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
    PortSettingsDialog d(f.program);
    QCOMPARE(child<QComboBox>(d, "cboSoort")->currentIndex(), PortSettingsDialog::OwfsKind);
    QCOMPARE(child<QLineEdit>(d, "txtOwfs")->text(), QStringLiteral("-u"));
    child<QComboBox>(d, "cboSoort")->setCurrentIndex(PortSettingsDialog::ProbeKind);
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
    PortSettingsDialog d(f.program);
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->currentIndex(), PortSettingsDialog::ProbeKind);
    auto* model = qobject_cast<QStandardItemModel*>(kind->model());
    QVERIFY(model);
    QVERIFY(!model->item(PortSettingsDialog::OwfsKind)->isEnabled());
    QVERIFY(model->item(PortSettingsDialog::ProbeKind)->isEnabled());
    QVERIFY(kind->itemData(PortSettingsDialog::OwfsKind, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("torvane-owfs")));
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
    QVERIFY(!f.program.usesOwfs());
    QVERIFY(qobject_cast<image::LinkAdapter*>(f.current()));
    PortSettingsDialog d(f.program);
    auto* kind = child<QComboBox>(d, "cboSoort");
    QCOMPARE(kind->currentIndex(), PortSettingsDialog::ProbeKind);
    QVERIFY(!qobject_cast<QStandardItemModel*>(kind->model())->item(PortSettingsDialog::OwfsKind)->isEnabled());
}

int runTestAdapterChoice(int argc, char** argv) {
    TestAdapterChoice t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestAdapterChoice.moc"
