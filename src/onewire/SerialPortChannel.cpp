#include "SerialPortChannel.h"

#include "Tty.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(onewire::SerialPortChannel)
};
} // namespace

namespace onewire {

namespace {
QString userName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

// The driver reports a device that another program holds as a permission error too; only
// the rights of the device tell them apart.
bool lacksRights(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    return ::access(p.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}
} // namespace

SerialPortChannel::SerialPortChannel(QSettings& settings, int port) : m_settings(settings), m_port(port) {}

SerialPortChannel::~SerialPortChannel() {
    close();
}

QString SerialPortChannel::devicePath(QSettings& settings, int port) {
    const QString fallback = port == 2 ? QStringLiteral("/dev/ttyS1") : QStringLiteral("/dev/ttyS0");
    const QString path = settings::text(settings, settings::PortDevice, port);
    return path.isEmpty() ? fallback : path;
}

bool SerialPortChannel::open(QString* error) {
    if (m_serial.isOpen())
        return true;
    if (m_port != 1 && m_port != 2) {
        if (error)
            *error = Text::tr("Poort COM%1 bestaat niet").arg(m_port);
        return false;
    }
    const QString path = devicePath(m_settings, m_port);
    m_serial.setPortName(path);
    m_serial.clearError();
    if (!m_serial.open(QIODevice::ReadWrite)) {
        if (error) {
            OpenFailure f;
            f.port = m_port;
            f.path = path;
            f.error = m_serial.error();
            f.detail = m_serial.errorString();
            if (f.error == QSerialPort::PermissionError && lacksRights(path)) {
                f.noRights = true;
                f.group = QFileInfo(path).group();
                f.user = userName();
            }
            f.where = m_where;
            *error = openFailureText(f);
        }
        return false;
    }
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    m_serial.setBaudRate(115200);
    // A USB-serial adapter then answers in about 1 ms instead of 16 ms.
    tty::askLowLatency(int(m_serial.handle()));
    m_serial.clear();
    startCounting(path);
    return true;
}

QString SerialPortChannel::openFailureText(const OpenFailure& f) {
    const QString head = Text::tr("Poort COM%1 (%2) kan niet worden geopend: ").arg(f.port).arg(f.path);
    const QString user = f.user.isEmpty() ? QStringLiteral("$USER") : f.user;
    if (f.error == QSerialPort::PermissionError && f.noRights) {
        const QString group =
            f.group.isEmpty() || f.group == QStringLiteral("root") ? QStringLiteral("dialout") : f.group;
        const QString whose = f.group.isEmpty() || f.group == QStringLiteral("root")
                                  ? Text::tr("de groep die eigenaar is van het apparaat (meestal \"dialout\")")
                                  : Text::tr("de groep \"%1\", die eigenaar is van het apparaat").arg(f.group);
        return head + Text::tr("u hebt geen rechten op dit apparaat. Maak gebruiker \"%1\" lid van %2, "
                               "bijvoorbeeld met \"sudo usermod -aG %3 %1\", en meld u daarna af en opnieuw "
                               "aan.")
                          .arg(user, whose, group);
    }
    if (f.error == QSerialPort::PermissionError)
        return head + Text::tr("het apparaat is in gebruik bij een ander programma. Sluit dat programma en "
                               "probeer het opnieuw.");
    if (f.error == QSerialPort::DeviceNotFoundError) {
        const QString where =
            f.where.isEmpty() ? Text::tr("kies onder \"I/O poort instellen\" het apparaat waarop hij zit") : f.where;
        return head + Text::tr("het apparaat bestaat niet. Sluit de adapter aan, of %1.").arg(where);
    }
    return head + f.detail;
}

void SerialPortChannel::close() {
    if (m_serial.isOpen())
        m_serial.close();
    stopCounting();
}

bool SerialPortChannel::isOpen() const {
    return m_serial.isOpen();
}

QByteArray SerialPortChannel::readDevice(int waitMs) {
    if (m_serial.bytesAvailable() == 0)
        m_serial.waitForReadyRead(waitMs);
    while (m_serial.waitForReadyRead(0)) {
    }
    return m_serial.readAll();
}

int SerialPortChannel::deviceOutQueue() {
    return int(m_serial.bytesToWrite()) + tty::outputQueue(int(m_serial.handle()));
}

void SerialPortChannel::writeDevice(const QByteArray& bytes) {
    m_serial.write(bytes);
    // Hand everything to the driver now: QSerialPort would otherwise wait for the event loop.
    while (m_serial.bytesToWrite() > 0 && m_serial.waitForBytesWritten(100)) {
    }
}

void SerialPortChannel::applyBitRate(int bitsPerSecond) {
    tty::setBitRate(int(m_serial.handle()), bitsPerSecond);
}

int SerialPortChannel::deviceBitRate() {
    return tty::bitRate(int(m_serial.handle()));
}

void SerialPortChannel::drainDevice() {
    tty::drain(int(m_serial.handle()));
}

// A read or write that failed with EIO, or a device node that went away.
bool SerialPortChannel::deviceFailed() const {
    return m_serial.error() == QSerialPort::ResourceError;
}

bool SerialPortChannel::deviceThere() const {
    return QFileInfo::exists(devicePath(m_settings, m_port));
}

} // namespace onewire
