/*
 * In-memory versions of the serial channel and the port I/O, for tests without hardware. The
 * channel keeps its two directions apart: sent bytes pile up in one buffer, while reads drain
 * another that the test fills itself, so nothing is echoed. The port I/O turns each enable,
 * disable and output call into a line of text, in call order.
 */
#pragma once

#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"

#include <QList>
#include <QString>

namespace testsupport {

// A serial channel that records what is asked of it; `openFails` makes open() fail.
class FakeSerialChannel : public onewire::SerialChannel {
public:
    int port = 1;
    bool opened = false;
    bool openFails = false;
    int openCount = 0;
    QByteArray sent;
    QByteArray input;
    int bitRate = 115200;

    int portNumber() const override { return port; }
    void setPortNumber(int p) override { port = p; }
    bool open(QString* error) override {
        ++openCount;
        // Only ports 1 and 2 exist: port 3 gives "Poort COM3 bestaat niet". A refused attempt
        // still counts in openCount and leaves `opened` as it was.
        if (openFails || (port != 1 && port != 2)) {
            if (error)
                *error = QStringLiteral("Poort COM%1 bestaat niet").arg(port);
            return false;
        }
        opened = true;
        return true;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    int inBufferCount() override { return int(input.size()); }
    int outBufferCount() override { return 0; }
    void send(const QByteArray& bytes) override { sent += bytes; }
    int takeByte() override {
        if (input.isEmpty())
            return -1;
        // Through quint8, so that a byte FF comes out as 255 and not as -1, which means empty.
        const int b = quint8(input[0]);
        input.remove(0, 1);
        return b;
    }
    void discardInput() override { input.clear(); }
    void setBitRate(int bps) override { bitRate = bps; }
};

// Port I/O that records every call as text, e.g. "Enable 3F8-3FF", "Out 3FB=83".
class RecordingPortIo : public onewire::PortIo {
public:
    int winNT = 1;
    QStringList calls;

    int IsWinNT() override { return winNT; }
    void EnablePorts(quint16 first, quint16 last) override { calls << range(QStringLiteral("Enable"), first, last); }
    void DisablePorts(quint16 first, quint16 last) override { calls << range(QStringLiteral("Disable"), first, last); }
    void Outport(quint16 address, quint8 value) override {
        calls << QStringLiteral("Out %1=%2").arg(hex(address), hex(value, 2));
    }

private:
    // Pads with zeros to at least `w` digits: value 3 with width 2 gives "03". Longer numbers are
    // not cut off.
    static QString hex(int v, int w = 3) { return QStringLiteral("%1").arg(v, w, 16, QChar(u'0')).toUpper(); }
    static QString range(const QString& what, quint16 a, quint16 b) {
        return QStringLiteral("%1 %2-%3").arg(what, hex(a), hex(b));
    }
};

} // namespace testsupport
