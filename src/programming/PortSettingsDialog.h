#pragma once

#include "adapters/AdapterKind.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace program {
class Program;
}

namespace programming {

// The port settings dialog "properties": the kind of adapter (the Probe on a serial port, or an
// adapter through OWFS with its device arguments), which serial port the Probe hangs on, and the
// device each port number stands for. Opening it closes the port and withdraws the port grants;
// only "OK" opens the port again, and only for the Probe.
class PortSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PortSettingsDialog(program::Program& program, QWidget* parent = nullptr);

    void LoadPropertySettings();
    void cmdOK_Click();

private:
    void Form_Load();
    void storeDevicePaths();
    void warnAboutBitRate();
    void showKind();
    adapters::Kind chosenKind() const; // cboSoort lists the kinds in their order
    bool chooseOwfs();

    program::Program& m_program;
    QTabWidget* propertiesTab;
    QComboBox* Cboport;
    QLabel* Label1;
    QComboBox* cboCom1;
    QComboBox* cboCom2;
    QPushButton* cmdOK;
    QComboBox* cboSoort;
    QLabel* lblArgs;
    QLineEdit* txtOwfs;
    QLabel* lblOwfs;
    QList<QWidget*> m_probeOnly;
};

} // namespace programming
