#include "SerialPortChannel.h"

#include "Tty.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <map>

#include <cerrno>
#include <chrono>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace onewire {

namespace {

qint64 nowNs() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed();
}

qint64 nowUs() {
    return nowNs() / 1000;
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

SerialPortChannel::SerialPortChannel(QSettings& settings, int port)
    : m_settings(settings), m_port(port), m_allowance(&allowanceFor(QString())) {}

EchoAllowance& SerialPortChannel::allowanceFor(const QString& path) {
    static std::map<QString, EchoAllowance> learned; // entries never move
    return learned[path];
}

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
    m_in.clear();
    m_sent = m_received = m_dropUntil = 0;
    m_lineFreeNs = 0;
    m_allowance = &allowanceFor(path);
    m_vanished = false;
    m_rate = 115200;
    m_actualFor.clear();
    m_actualRate = tty::bitRate(int(m_serial.handle()));
    m_actualFor.insert(m_rate, m_actualRate);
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
    if (f.error == QSerialPort::DeviceNotFoundError) {
        const QString where = f.where.isEmpty()
                                  ? QStringLiteral("kies onder \"I/O poort instellen\" het apparaat waarop hij zit")
                                  : f.where;
        return head + QStringLiteral("het apparaat bestaat niet. Sluit de adapter aan, of %1.").arg(where);
    }
    return head + f.detail;
}

void SerialPortChannel::close() {
    if (m_serial.isOpen())
        m_serial.close();
    m_in.clear();
    m_vanished = false;
}

// A read or write that failed with EIO (or a device node that went away) leaves a port that
// only looks open: closed, so that every window shows it, and reopened once the device is back.
void SerialPortChannel::checkVanished() {
    if (!m_serial.isOpen() || m_serial.error() != QSerialPort::ResourceError)
        return;
    close();
    m_vanished = true;
}

bool SerialPortChannel::reopen() {
    if (!m_vanished || !QFileInfo::exists(devicePath(m_settings, m_port)))
        return false;
    const int rate = m_rate;
    if (!open())
        return false;
    setBitRate(rate);
    return true;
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
    checkVanished();
    // Echoes of characters from before the last discard or give-up are no answer of today's.
    const qint64 late = qBound(qint64(0), m_dropUntil - m_received, qint64(got.size()));
    m_received += got.size();
    m_in += got.mid(late);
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
    // Echoes missing long after their line time are lost, not late: count on from here.
    pump();
    if (m_received < m_sent && nowUs() - m_lineFreeNs / 1000 > 2 * latencyAllowanceUs())
        m_received = m_dropUntil = m_sent;
    m_serial.write(bytes);
    // Hand everything to the driver now: QSerialPort would otherwise wait for the event loop.
    while (m_serial.bytesToWrite() > 0 && m_serial.waitForBytesWritten(100)) {
    }
    checkVanished();
    if (!m_serial.isOpen())
        return;
    m_sent += bytes.size();
    m_lineFreeNs = qMax(m_lineFreeNs, nowNs()) + bytes.size() * charTimeNs();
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

QByteArray SerialPortChannel::takeAll() {
    pump();
    return std::exchange(m_in, QByteArray());
}

void SerialPortChannel::discardInput() {
    pump();
    m_in.clear();
    m_dropUntil = m_sent;
}

qint64 SerialPortChannel::charTimeNs() const {
    const int rate = m_actualRate > 0 ? m_actualRate : m_rate;
    return 10 * 1000000000LL / qMax(rate, 1);
}

// Pumps until every character handed over has its echo or `deadlineUs` has passed.
bool SerialPortChannel::waitUntil(qint64 deadlineUs, const std::function<void()>& step) {
    const qint64 lineDoneUs = m_lineFreeNs / 1000;
    qint64 now = nowUs();
    while (m_serial.isOpen() && m_received < m_sent && now < deadlineUs) {
        if (now < lineDoneUs) {
            // Not all can be there before the line is done: sleep instead of waking for each echo.
            std::this_thread::sleep_for(std::chrono::microseconds(qMin(lineDoneUs - now, EchoSliceUs)));
            pump();
        } else {
            pump(int(qBound(qint64(1), (qMin(deadlineUs - now, EchoSliceUs) + 999) / 1000, EchoSliceUs / 1000)));
        }
        if (step)
            step();
        now = nowUs();
    }
    return m_received >= m_sent;
}

bool SerialPortChannel::waitForEchoes(const std::function<void()>& step) {
    if (step)
        step();
    pump();
    if (m_received >= m_sent)
        return true;
    // The line is done with the last character at m_lineFreeNs; its echo follows within the
    // adapter's latency (a USB adapter's latency timer holds the tail of every batch).
    const qint64 lineDoneUs = m_lineFreeNs / 1000;
    if (waitUntil(lineDoneUs + latencyAllowanceUs(), step)) {
        m_allowance->inTime(nowUs() - lineDoneUs);
        return true;
    }
    m_allowance->gaveUp();
    m_dropUntil = m_sent;
    return false;
}

bool SerialPortChannel::echoesPending() {
    pump();
    return m_received < m_sent && nowUs() - m_lineFreeNs / 1000 <= latencyAllowanceUs();
}

bool SerialPortChannel::drainEchoes(const std::function<void()>& step) {
    if (waitForEchoes(step))
        return true;
    if (!m_serial.isOpen())
        return false;
    tty::drain(int(m_serial.handle()));
    if (waitUntil(nowUs() + EchoAllowance::DrainUs, step))
        return true;
    m_received = m_dropUntil = m_sent; // lost: what comes from here on is new
    return false;
}

void SerialPortChannel::setBitRate(int bitsPerSecond) {
    if (!m_serial.isOpen() || bitsPerSecond <= 0 || bitsPerSecond == m_rate)
        return;
    // One terminal-settings call: on a USB adapter each is a control transfer. The link has
    // waited for the line to drain.
    const int fd = int(m_serial.handle());
    tty::setBitRate(fd, bitsPerSecond);
    m_rate = bitsPerSecond;
    auto known = m_actualFor.constFind(bitsPerSecond);
    if (known == m_actualFor.constEnd())
        known = m_actualFor.insert(bitsPerSecond, tty::bitRate(fd));
    m_actualRate = *known;
}

} // namespace onewire
