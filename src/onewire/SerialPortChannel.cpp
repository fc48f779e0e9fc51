#include "SerialPortChannel.h"

#include "Tty.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

namespace onewire {

namespace {
qint64 nowUs() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed() / 1000;
}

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
    const QString path = settings.value(QStringLiteral("poorten/com%1").arg(port), fallback).toString().trimmed();
    return path.isEmpty() ? fallback : path;
}

bool SerialPortChannel::open(QString* error) {
    if (m_serial.isOpen())
        return true;
    if (m_port != 1 && m_port != 2) {
        if (error)
            *error = QStringLiteral("Poort COM%1 bestaat niet").arg(m_port);
        return false;
    }
    const QString path = devicePath(m_settings, m_port);
    m_serial.setPortName(path);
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
    m_in.clear();
    m_sent = m_received = 0;
    m_lineFreeUs = 0;
    m_rate = 115200;
    m_actualRate = tty::bitRate(int(m_serial.handle()));
    return true;
}

QString SerialPortChannel::openFailureText(const OpenFailure& f) {
    const QString head = QStringLiteral("Poort COM%1 (%2) kan niet worden geopend: ").arg(f.port).arg(f.path);
    const QString user = f.user.isEmpty() ? QStringLiteral("$USER") : f.user;
    if (f.error == QSerialPort::PermissionError && f.noRights) {
        const QString group =
            f.group.isEmpty() || f.group == QStringLiteral("root") ? QStringLiteral("dialout") : f.group;
        const QString whose = f.group.isEmpty() || f.group == QStringLiteral("root")
                                  ? QStringLiteral("de groep die eigenaar is van het apparaat (meestal \"dialout\")")
                                  : QStringLiteral("de groep \"%1\", die eigenaar is van het apparaat").arg(f.group);
        return head + QStringLiteral("u hebt geen rechten op dit apparaat. Maak gebruiker \"%1\" lid van %2, "
                                     "bijvoorbeeld met \"sudo usermod -aG %3 %1\", en meld u daarna af en opnieuw "
                                     "aan.")
                          .arg(user, whose, group);
    }
    if (f.error == QSerialPort::PermissionError)
        return head + QStringLiteral("het apparaat is in gebruik bij een ander programma. Sluit dat programma en "
                                     "probeer het opnieuw.");
    if (f.error == QSerialPort::DeviceNotFoundError)
        return head + QStringLiteral("het apparaat bestaat niet. Sluit de adapter aan, of kies onder \"I/O poort "
                                     "instellen\" het apparaat waarop hij zit.");
    return head + f.detail;
}

void SerialPortChannel::close() {
    if (m_serial.isOpen())
        m_serial.close();
    m_in.clear();
}

bool SerialPortChannel::isOpen() const {
    return m_serial.isOpen();
}

void SerialPortChannel::pump(int waitMs) {
    if (!m_serial.isOpen())
        return;
    if (m_serial.bytesAvailable() == 0)
        m_serial.waitForReadyRead(waitMs);
    while (m_serial.waitForReadyRead(0)) {
    }
    const QByteArray got = m_serial.readAll();
    m_received += got.size();
    m_in += got;
}

int SerialPortChannel::inBufferCount() {
    pump();
    return int(m_in.size());
}

int SerialPortChannel::outBufferCount() {
    if (!m_serial.isOpen())
        return 0;
    return int(m_serial.bytesToWrite()) + tty::outputQueue(int(m_serial.handle()));
}

void SerialPortChannel::send(const QByteArray& bytes) {
    if (!m_serial.isOpen() || bytes.isEmpty())
        return;
    m_serial.write(bytes);
    // Hand everything to the driver now: QSerialPort would otherwise wait for the event loop.
    while (m_serial.bytesToWrite() > 0 && m_serial.waitForBytesWritten(100)) {
    }
    m_sent += bytes.size();
    m_lineFreeUs = qMax(m_lineFreeUs, nowUs()) + bytes.size() * charTimeUs();
}

int SerialPortChannel::takeByte() {
    if (m_in.isEmpty())
        pump();
    if (m_in.isEmpty())
        return -1;
    const int b = quint8(m_in[0]);
    m_in.remove(0, 1);
    return b;
}

void SerialPortChannel::discardInput() {
    pump();
    m_in.clear();
}

qint64 SerialPortChannel::charTimeUs() const {
    const int rate = m_actualRate > 0 ? m_actualRate : m_rate;
    return 10 * 1000000LL / qMax(rate, 1);
}

bool SerialPortChannel::waitForEchoes() {
    pump();
    // The line is done with the last character at m_lineFreeUs; its echo follows within the
    // port's latency. Echoes that are not there by then are lost (no adapter).
    const qint64 deadline = m_lineFreeUs + 2 * charTimeUs() + m_latencyUs;
    while (m_received < m_sent) {
        const qint64 left = deadline - nowUs();
        if (left <= 0)
            break;
        pump(int(qBound(qint64(1), left / 1000, qint64(50))));
    }
    const bool all = m_received >= m_sent;
    m_received = m_sent;
    return all;
}

void SerialPortChannel::setBitRate(int bitsPerSecond) {
    if (!m_serial.isOpen() || bitsPerSecond <= 0)
        return;
    // QSerialPort applies a new rate at once: what was handed over must have left first.
    waitForEchoes();
    const int fd = int(m_serial.handle());
    if (!m_serial.setBaudRate(bitsPerSecond))
        tty::setBitRate(fd, bitsPerSecond);
    m_rate = bitsPerSecond;
    m_actualRate = tty::bitRate(fd);
}

} // namespace onewire
