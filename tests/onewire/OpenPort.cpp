// Opens the device given as port 1 and prints why it did not open; exit code 0 when it opened.
// The serial-port test runs it as another user, to meet the kernel's refusal.
#include "onewire/SerialPortChannel.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    settings::setText(settings, settings::PortDevice, QString::fromLocal8Bit(argv[1]), 1);
    onewire::SerialPortChannel serial(settings, 1);
    QString error;
    const bool opened = serial.open(&error);
    QTextStream(stdout) << error << '\n';
    return opened ? 0 : 1;
}
