#pragma once

#include "onewire/CommApi.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace testsupport {

// The Win32 communications API as a port with an echoing adapter behind it, following what the
// calls are documented to do; it builds on any system. `late` echoes arrive only when a read
// waits for them.
class FakeCommApi : public onewire::CommApi {
public:
    QStringList present{QStringLiteral("\\\\.\\COM1"), QStringLiteral("\\\\.\\COM2"), QStringLiteral("\\\\.\\COM12")};
    QStringList busy;      // held by another program
    QStringList announced; // what the registry lists
    bool late = false;     // echoes come only while a read waits
    bool pulledOut = false; // every call on the open port fails, as after a USB adapter is pulled
    bool echo = true;

    QString opened;
    bool isOpen = false;
    onewire::CommState state;
    QList<quint32> rates; // every rate set, in order
    onewire::CommTimeouts timeouts;
    QStringList calls;         // "write 3", "flush", "rate 10473", "purge in", "purge in out"
    bool waitedForFull = false; // a read could have waited for a full buffer
    QByteArray written;
    QByteArray rx;      // arrived, waiting to be read
    QByteArray inFlight; // on its way back
    quint32 outQueue = 0;

    Handle open(const QString& device, OpenError& error, QString& detail) override {
        if (busy.contains(device)) {
            error = OpenError::Busy;
            return nullptr;
        }
        if (!present.contains(device)) {
            error = OpenError::NotFound;
            detail = QStringLiteral("niet gevonden");
            return nullptr;
        }
        opened = device;
        isOpen = true;
        state = {};
        state.baudRate = 9600;
        state.outX = state.inX = true; // what a driver may have left behind
        state.discardNulls = true;
        rx = QByteArray(3, 'x'); // noise from before the open
        return this;
    }
    void close(Handle) override { isOpen = false; }
    bool getState(Handle, onewire::CommState& s) override {
        s = state;
        return true;
    }
    bool setState(Handle, const onewire::CommState& s) override {
        state = s;
        rates << s.baudRate;
        calls << QStringLiteral("rate %1").arg(s.baudRate);
        return true;
    }
    bool setTimeouts(Handle, const onewire::CommTimeouts& t) override {
        timeouts = t;
        return true;
    }
    bool purge(Handle, bool input, bool output) override {
        if (input)
            rx.clear();
        calls << QStringLiteral("purge") + (input ? QStringLiteral(" in") : QString()) +
                     (output ? QStringLiteral(" out") : QString());
        return true;
    }
    bool queues(Handle, quint32& in, quint32& out) override {
        if (pulledOut)
            return false;
        in = quint32(rx.size());
        out = outQueue;
        return true;
    }
    qint64 read(Handle, char* data, qint64 max) override {
        using T = onewire::CommTimeouts;
        if (rx.isEmpty()) {
            const bool atOnce = timeouts.readInterval == T::MaxWait && timeouts.readMultiplier == 0 &&
                                timeouts.readConstant == 0;
            const bool firstByte = timeouts.readInterval == T::MaxWait && timeouts.readMultiplier == T::MaxWait &&
                                   timeouts.readConstant > 0 && timeouts.readConstant < T::MaxWait;
            if (!atOnce && !firstByte)
                waitedForFull = true;
            if (firstByte)
                rx += std::exchange(inFlight, QByteArray());
        }
        const qint64 n = qMin(max, qint64(rx.size()));
        std::copy(rx.constData(), rx.constData() + n, data);
        rx.remove(0, n);
        return n;
    }
    qint64 write(Handle, const char* data, qint64 size) override {
        if (pulledOut)
            return -1;
        const QByteArray bytes(data, size);
        written += bytes;
        calls << QStringLiteral("write %1").arg(size);
        if (echo)
            (late ? inFlight : rx) += bytes;
        return size;
    }
    bool flush(Handle) override {
        calls << QStringLiteral("flush");
        return true;
    }
    QStringList ports() override { return announced; }
};

} // namespace testsupport
