#pragma once

#include <QDialog>

class Program;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// The port settings dialog "properties": which serial port the adapter hangs on, and the device
// each port number stands for. Opening it closes the port and withdraws the port grants; only
// "OK" opens the port again.
class PortSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PortSettingsDialog(Program& program, QWidget* parent = nullptr);

    void LoadPropertySettings();
    void cmdOK_Click();

private:
    void Form_Load();
    void storeDevicePaths();
    void warnAboutBitRate();

    Program& m_program;
    QTabWidget* propertiesTab;
    QComboBox* Cboport;
    QLabel* Label1;
    QComboBox* cboCom1;
    QComboBox* cboCom2;
    QPushButton* cmdOK;
};
