/*
 * Lets the user choose between the Probe on a serial port and an adapter through OWFS, and puts
 * the choice into effect. The constructor builds the controls of both kinds, partly in the same
 * place, and showKind() shows the set that fits the chosen one. Form_Load() closes the serial port
 * before anything is chosen. On OK, the OWFS path stores its arguments and leaves the port closed,
 * while the Probe path first switches the adapter, then tries the chosen port and opens it for
 * use.
 */
#include "PortSettingsDialog.h"

#include "onewire/Link.h"
#include "onewire/PortChannel.h"
#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"
#include "owfs/Problems.h"
#include "program/Program.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#ifndef Q_OS_WIN
#include <QSerialPortInfo>
#endif

namespace programming {

namespace {

#ifdef Q_OS_WIN
// Windows names its ports itself: port n is COMn, and there is no device to choose.
constexpr bool DevicePerPort = false;
#else
// Also decides whether the OWFS entry exists at all, since both are left out on Windows.
constexpr bool DevicePerPort = true;
#endif

// The entries of "Compoort": Com1 and Com2, and on Windows every other COM port found.
QStringList portEntries() {
#ifdef Q_OS_WIN
    QStringList entries;
    for (const QString& name : onewire::CommChannel::portList(onewire::systemCommApi()))
        entries << QStringLiteral("Com%1").arg(onewire::CommChannel::portNumberOf(name));
    return entries;
#else
    // Each entry has to be "Com" and a number: LoadPropertySettings() looks the port up by that
    // text, and cmdOK_Click() reads the number from what follows the first three characters.
    return {QStringLiteral("Com1"), QStringLiteral("Com2")};
#endif
}

QComboBox* devicePathBox(QWidget* parent, const QString& name, const QString& path) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
#ifndef Q_OS_WIN
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        box->addItem(info.systemLocation());
#endif
    // Adding items to an empty box selects the first one. Clearing that and setting the text shows
    // the stored path even when its device is not plugged in now.
    box->setCurrentIndex(-1);
    box->setEditText(path);
    box->setToolTip(QStringLiteral("Het apparaat van deze poort, bijvoorbeeld /dev/ttyUSB0"));
    return box;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* l = new QLabel(text, parent);
    ui::setGeometryTwips(l, left, top, width, height);
    return l;
}

// These texts are only marked for translation here; tr() looks them up when used, so the context
// must stay the class name.
const char* const OwfsExamples = QT_TRANSLATE_NOOP(
    "programming::PortSettingsDialog", "Bijvoorbeeld -u (USB-adapter), /dev/ttyUSB0 (DS2480B), --passive=/dev/ttyS0 "
                                       "(passieve adapter) of -s localhost:4304 (owserver)");
const char* const OwfsMissing = QT_TRANSLATE_NOOP(
    "programming::PortSettingsDialog", "Installeer het pakket torvane-owfs om een adapter via OWFS te gebruiken");
const char* const OwfsSimulated =
    QT_TRANSLATE_NOOP("programming::PortSettingsDialog", "Met --simulate is de gesimuleerde Probe de adapter");

} // namespace

PortSettingsDialog::PortSettingsDialog(program::Program& program, QWidget* parent)
    : QDialog(parent), m_program(program) {
    setObjectName(QStringLiteral("properties"));
    setWindowTitle(tr("Poort instelling"));
    setFixedSize(ui::toPixels(4680), ui::toPixels(3390));

    propertiesTab = new QTabWidget(this);
    propertiesTab->setObjectName(QStringLiteral("propertiesTab"));
    ui::setGeometryTwips(propertiesTab, 120, 360, 4365, 2895);
    propertiesTab->addTab(new QWidget, QStringLiteral("properties"));
    // The controls lie over the tab's page, placed in the dialog's coordinates.
    QWidget* page = this;

    label(page, tr("Adapter"), 360, 780, 1000, 315);
    cboSoort = new QComboBox(page);
    cboSoort->setObjectName(QStringLiteral("cboSoort"));
    // The row of each entry must equal its adapters::Kind value, because the constructor and
    // chosenKind() convert between the two by a plain cast.
    cboSoort->addItem(tr("Probe (seriële poort)"));
    if (DevicePerPort) // OWFS is not built for Windows
        cboSoort->addItem(tr("OWFS-adapter"));
    ui::setGeometryTwips(cboSoort, 1440, 780, 2880, 315);
    const bool owfsInstalled = program.owfsAvailable();
    // The entry stays in the list but cannot be picked, with the reason as its tooltip. With
    // --simulate that reason comes first, even when the plugin is missing too. Without
    // DevicePerPort there is no such row to disable.
    if ((!owfsInstalled || program.probeOnly) && DevicePerPort) {
        const QString why = program.probeOnly ? tr(OwfsSimulated) : tr(OwfsMissing);
        if (auto* model = qobject_cast<QStandardItemModel*>(cboSoort->model()))
            model->item(int(adapters::Kind::Owfs))->setEnabled(false);
        cboSoort->setItemData(int(adapters::Kind::Owfs), why, Qt::ToolTipRole);
        cboSoort->setToolTip(why);
    }

    Cboport = new QComboBox(page);
    Cboport->setObjectName(QStringLiteral("Cboport"));
    Cboport->setEditable(true);
    ui::setGeometryTwips(Cboport, 1440, 1200, 1215, 315);
    Label1 = label(page, tr("Compoort"), 360, 1200, 1035, 375);

    QLabel* com1 = label(page, tr("Com1 is"), 360, 1680, 1000, 315);
    cboCom1 = devicePathBox(page, QStringLiteral("cboCom1"), onewire::PortChannel::devicePath(program.settings(), 1));
    ui::setGeometryTwips(cboCom1, 1440, 1680, 2880, 315);
    QLabel* com2 = label(page, tr("Com2 is"), 360, 2040, 1000, 315);
    cboCom2 = devicePathBox(page, QStringLiteral("cboCom2"), onewire::PortChannel::devicePath(program.settings(), 2));
    ui::setGeometryTwips(cboCom2, 1440, 2040, 2880, 315);

    // The arguments take the place of the "Compoort" row, so the two must not be visible together;
    // showKind() sees to that.
    lblArgs = label(page, tr("Argumenten"), 360, 1200, 1200, 375);
    txtOwfs = new QLineEdit(program.setting(settings::OwfsArguments), page);
    txtOwfs->setObjectName(QStringLiteral("txtOwfs"));
    txtOwfs->setPlaceholderText(QStringLiteral("-u"));
    txtOwfs->setToolTip(tr(OwfsExamples));
    ui::setGeometryTwips(txtOwfs, 1560, 1200, 2760, 315);
    // The examples under the arguments; without the plugin its hint beside "OK", clear of the ports.
    lblOwfs = owfsInstalled ? label(page, tr(OwfsExamples), 360, 1560, 3960, 800)
                            : label(page, tr(OwfsMissing), 360, 2400, 2400, 600);
    lblOwfs->setObjectName(QStringLiteral("lblOwfs"));
    lblOwfs->setWordWrap(true);
    lblOwfs->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont hintFont = lblOwfs->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 0.85);
    lblOwfs->setFont(hintFont);
    m_probeOnly = {Cboport, Label1, com1, cboCom1, com2, cboCom2};
    // The device rows are hidden once and kept out of m_probeOnly; if they were in it, showKind()
    // would bring them back for the Probe.
    if (!DevicePerPort) {
        m_probeOnly = {Cboport, Label1};
        for (QWidget* w : {static_cast<QWidget*>(com1), static_cast<QWidget*>(cboCom1), static_cast<QWidget*>(com2),
                           static_cast<QWidget*>(cboCom2)})
            w->hide();
    }
    // A stored OWFS choice without the plugin is shown as Probe, and OK then stores Probe.
    const bool owfs = program.adapterKind() == adapters::Kind::Owfs && owfsInstalled;
    cboSoort->setCurrentIndex(int(owfs ? adapters::Kind::Owfs : adapters::Kind::Probe));
    connect(cboSoort, &QComboBox::currentIndexChanged, this, &PortSettingsDialog::showKind);
    // Called by hand because the index was set before the connection, and setting an index that is
    // already current gives no signal. It needs the controls above to exist.
    showKind();

    cmdOK = new QPushButton(tr("OK"), page);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    ui::setGeometryTwips(cmdOK, 2880, 2400, 1215, 495);
    connect(cmdOK, &QPushButton::clicked, this, &PortSettingsDialog::cmdOK_Click);

    // One chain serves both kinds: Tab passes over hidden controls, so from cboSoort it reaches
    // either txtOwfs or the ports.
    setTabOrder(propertiesTab, cboSoort);
    setTabOrder(cboSoort, txtOwfs);
    setTabOrder(txtOwfs, Cboport);
    setTabOrder(Cboport, cboCom1);
    setTabOrder(cboCom1, cboCom2);
    setTabOrder(cboCom2, cmdOK);
    // Comes last because it fills Cboport, which has to exist by then.
    Form_Load();
}

void PortSettingsDialog::Form_Load() {
    onewire::SerialChannel& serial = m_program.serial();
    if (serial.isOpen())
        serial.close();
    // link() dereferences the program's pointer, so a link must be set before this dialog is made.
    m_program.link().SlowMode = false; // the speed is the driver's again once the port reopens
    onewire::PortIo& ports = m_program.ports();
    // Both ranges are disabled here; cmdOK_Click() enables only the range of the port it ends up
    // with.
    ports.DisablePorts(0x3F8, 0x3FF);
    ports.DisablePorts(0x2F8, 0x2FF);
    LoadPropertySettings();
}

void PortSettingsDialog::LoadPropertySettings() {
    Cboport->clear();
    Cboport->addItems(portEntries());
    const int port = m_program.serial().portNumber();
    // Port 2 selects "Com2". A port that is not listed, say 5 where only Com1 and Com2 are, gives
    // index -1, and the box then shows a text that OK reads as no port chosen.
    Cboport->setCurrentIndex(Cboport->findText(QStringLiteral("Com%1").arg(port)));
    if (Cboport->currentIndex() < 0)
        Cboport->setEditText(QStringLiteral("cboPort"));
}

adapters::Kind PortSettingsDialog::chosenKind() const {
    return cboSoort->currentIndex() == int(adapters::Kind::Owfs) ? adapters::Kind::Owfs : adapters::Kind::Probe;
}

void PortSettingsDialog::showKind() {
    const bool owfs = chosenKind() == adapters::Kind::Owfs;
    for (QWidget* w : m_probeOnly)
        w->setVisible(!owfs);
    lblArgs->setVisible(owfs);
    txtOwfs->setVisible(owfs);
    // Without the plugin the label holds the installation hint, which has to show beside the Probe
    // controls too; with it, the label holds the examples and belongs to OWFS alone.
    lblOwfs->setVisible(owfs || (!m_program.owfsAvailable() && DevicePerPort));
}

// Stores the OWFS choice; false (after saying why) when there are no arguments to store.
bool PortSettingsDialog::chooseOwfs() {
    const QString arguments = txtOwfs->text().trimmed();
    // Nothing has been stored yet at this point, so the earlier choice stays in force and the
    // dialog stays open.
    if (arguments.isEmpty()) {
        m_program.messages().report(this, tr("Torvane"), owfs::noArguments(), ui::MessageService::Icon::Exclamation);
        return false;
    }
    // Both settings are stored before chooseAdapter(), which reads them back to decide what to
    // make.
    m_program.setSetting(settings::AdapterKind, adapters::storedName(adapters::Kind::Owfs));
    m_program.setSetting(settings::OwfsArguments, arguments);
    m_program.chooseAdapter();
    return true;
}

void PortSettingsDialog::cmdOK_Click() {
    if (chosenKind() == adapters::Kind::Owfs) {
        // OWFS opens its own adapter: the serial port stays closed.
        if (chooseOwfs())
            accept();
        return;
    }
    m_program.setSetting(settings::AdapterKind, adapters::storedName(adapters::Kind::Probe));
    m_program.chooseAdapter(); // an OWFS engine lets go of the adapter before the port opens
    onewire::SerialChannel& serial = m_program.serial();
    const int old = serial.portNumber();
    // Text typed over the entry counts as no entry chosen.
    const int index = Cboport->currentIndex();
    // With "Com2" selected and unchanged, mid(3) leaves "2" and the port is 2. If the text differs
    // from the selected entry, or nothing is selected, the port is 0.
    const int chosen =
        index >= 0 && Cboport->currentText() == Cboport->itemText(index) ? Cboport->itemText(index).mid(3).toInt() : 0;
    // Done before the port is opened, so the settings already hold the paths entered here.
    storeDevicePaths();

    serial.close();
    serial.setPortNumber(chosen);
    QString error;
    // This first open is a trial that yields the error text. When it fails, the former port number
    // returns and the steps below go on with that one.
    if (!serial.open(&error)) {
        m_program.messages().report(this, tr("Torvane"), error, ui::MessageService::Icon::Exclamation);
        serial.setPortNumber(old);
    }
    // Closed again so that the port's range is enabled before the open that lasts.
    serial.close();
    quint16 first = 0, last = 0;
    // Asks for the number anew instead of using `chosen`, as it may have gone back to the old one.
    if (m_program.ports().IsWinNT() && onewire::portRange(serial.portNumber(), first, last))
        m_program.ports().EnablePorts(first, last);
    // The bit rate is checked only on a port that did open; the dialog closes in either case.
    if (serial.open())
        warnAboutBitRate();
    accept();
}

void PortSettingsDialog::storeDevicePaths() {
    if (!DevicePerPort)
        return;
    const QComboBox* boxes[] = {cboCom1, cboCom2};
    for (int port = 1; port <= 2; ++port) {
        const QString path = boxes[port - 1]->currentText().trimmed();
        // An empty box leaves the stored path as it was. The port number picks the numbered key,
        // so port 2 stores the text of cboCom2.
        if (!path.isEmpty())
            m_program.setSetting(settings::PortDevice, path, port);
    }
}

void PortSettingsDialog::warnAboutBitRate() {
    const QString problem = m_program.link().slowRateProblem();
    // An empty text means there is nothing to warn about. The warning does not undo the choice:
    // the port stays open.
    if (!problem.isEmpty())
        m_program.messages().report(this, tr("Torvane"), problem, ui::MessageService::Icon::Exclamation);
}

} // namespace programming
