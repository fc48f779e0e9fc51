#include "PortSettingsDialog.h"

#include "onewire/Link.h"
#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"
#include "onewire/SerialPortChannel.h"
#include "program/Program.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTabWidget>

namespace {

QComboBox* devicePathBox(QWidget* parent, const QString& name, const QString& path) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        box->addItem(info.systemLocation());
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

} // namespace

PortSettingsDialog::PortSettingsDialog(Program& program, QWidget* parent) : QDialog(parent), m_program(program) {
    setObjectName(QStringLiteral("properties"));
    setWindowTitle(QStringLiteral("Poort instelling"));
    setFixedSize(ui::toPixels(4680), ui::toPixels(3390));

    propertiesTab = new QTabWidget(this);
    propertiesTab->setObjectName(QStringLiteral("propertiesTab"));
    ui::setGeometryTwips(propertiesTab, 120, 360, 4365, 2895);
    propertiesTab->addTab(new QWidget, QStringLiteral("properties"));
    // The controls lie over the tab's page, placed in the dialog's coordinates.
    QWidget* page = this;

    Cboport = new QComboBox(page);
    Cboport->setObjectName(QStringLiteral("Cboport"));
    Cboport->setEditable(true);
    ui::setGeometryTwips(Cboport, 1440, 1200, 1215, 315);
    Label1 = label(page, QStringLiteral("Compoort"), 360, 1200, 1035, 375);

    label(page, QStringLiteral("Com1 is"), 360, 1680, 1000, 315);
    cboCom1 =
        devicePathBox(page, QStringLiteral("cboCom1"), onewire::SerialPortChannel::devicePath(program.settings(), 1));
    ui::setGeometryTwips(cboCom1, 1440, 1680, 2880, 315);
    label(page, QStringLiteral("Com2 is"), 360, 2040, 1000, 315);
    cboCom2 =
        devicePathBox(page, QStringLiteral("cboCom2"), onewire::SerialPortChannel::devicePath(program.settings(), 2));
    ui::setGeometryTwips(cboCom2, 1440, 2040, 2880, 315);

    cmdOK = new QPushButton(QStringLiteral("OK"), page);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    ui::setGeometryTwips(cmdOK, 2880, 2400, 1215, 495);
    connect(cmdOK, &QPushButton::clicked, this, &PortSettingsDialog::cmdOK_Click);

    setTabOrder(propertiesTab, Cboport);
    setTabOrder(Cboport, cboCom1);
    setTabOrder(cboCom1, cboCom2);
    setTabOrder(cboCom2, cmdOK);
    Form_Load();
}

void PortSettingsDialog::Form_Load() {
    onewire::SerialChannel& serial = m_program.serial();
    if (serial.isOpen())
        serial.close();
    m_program.link().SlowMode = false; // the speed is the driver's again once the port reopens
    onewire::PortIo& ports = m_program.ports();
    ports.DisablePorts(0x3F8, 0x3FF);
    ports.DisablePorts(0x2F8, 0x2FF);
    LoadPropertySettings();
}

void PortSettingsDialog::LoadPropertySettings() {
    Cboport->clear();
    Cboport->addItem(QStringLiteral("Com1"));
    Cboport->addItem(QStringLiteral("Com2"));
    const int port = m_program.serial().portNumber();
    Cboport->setCurrentIndex(port == 1 || port == 2 ? port - 1 : -1);
    if (Cboport->currentIndex() < 0)
        Cboport->setEditText(QStringLiteral("cboPort"));
}

void PortSettingsDialog::cmdOK_Click() {
    onewire::SerialChannel& serial = m_program.serial();
    const int old = serial.portNumber();
    // Text typed over the entry counts as no entry chosen.
    const int index = Cboport->currentIndex();
    const int chosen = index >= 0 && Cboport->currentText() == Cboport->itemText(index) ? index + 1 : 0;
    storeDevicePaths();

    serial.close();
    serial.setPortNumber(chosen);
    QString error;
    if (!serial.open(&error)) {
        m_program.messages().report(this, QStringLiteral("Torvane"), error, ui::MessageService::Icon::Exclamation);
        serial.setPortNumber(old);
    }
    serial.close();
    quint16 first = 0, last = 0;
    if (m_program.ports().IsWinNT() && onewire::portRange(serial.portNumber(), first, last))
        m_program.ports().EnablePorts(first, last);
    if (serial.open())
        warnAboutBitRate();
    accept();
}

void PortSettingsDialog::storeDevicePaths() {
    const QComboBox* boxes[] = {cboCom1, cboCom2};
    for (int port = 1; port <= 2; ++port) {
        const QString path = boxes[port - 1]->currentText().trimmed();
        if (!path.isEmpty())
            m_program.setSetting(QStringLiteral("poorten"), QStringLiteral("com%1").arg(port), path);
    }
}

void PortSettingsDialog::warnAboutBitRate() {
    const QString problem = m_program.link().slowRateProblem();
    if (!problem.isEmpty())
        m_program.messages().report(this, QStringLiteral("Torvane"), problem, ui::MessageService::Icon::Exclamation);
}
