#pragma once

#include "FakeSerial.h"
#include "onewire/Crc8.h"
#include "onewire/Link.h"

#include <QList>
#include <QStringList>

namespace testsupport {

// A fake channel whose sends are answered from a script: each send takes the next reply as
// the echoes that come back.
class ScriptedChannel : public FakeSerialChannel {
public:
    QList<QByteArray> replies;
    int sends = 0;

    ScriptedChannel() { opened = true; }
    void send(const QByteArray& bytes) override {
        FakeSerialChannel::send(bytes);
        ++sends;
        if (!replies.isEmpty())
            input += replies.takeFirst();
    }
};

// The programming window's controls as text, filled from each probe step's result as the window
// shows it, so a test can see what the poll step reported.
class RecordingProbeView {
public:
    QString label1, label2, label3, label3Tip, imgTip = QStringLiteral("Geen Probe");
    bool imgVisible = true;
    QStringList calls;

    // One probe step: true when it read a ROM code.
    bool probe(onewire::Link& link, const void* owner) {
        const onewire::ProbeResult r = link.DOW_ProbeKey(owner);
        using Outcome = onewire::ProbeResult::Outcome;
        if (r.outcome == Outcome::NotConnected)
            imgVisible = true, calls << QStringLiteral("imgNotConnected");
        if (r.outcome == Outcome::NoKey)
            imgTip = QStringLiteral("geen sleutel"), calls << QStringLiteral("imgTip");
        if (r.outcome == Outcome::Key) {
            label1 = r.serial, calls << QStringLiteral("Label1");
            imgVisible = false, calls << QStringLiteral("imgNotConnected");
            label2 = r.typeText, calls << QStringLiteral("Label2");
            label3 = r.familyText, calls << QStringLiteral("Label3");
            label3Tip = QStringLiteral("Family code"), calls << QStringLiteral("Label3Tip");
        }
        return r.found();
    }
};

inline QByteArray bytesOf(std::initializer_list<int> list) {
    QByteArray b;
    for (const int v : list)
        b += char(v);
    return b;
}

// The echoes of read slots in which a device sends `data`: 0xFF for a 1, 0xFC for a 0.
inline QByteArray readEchoes(const QByteArray& data) {
    QByteArray e;
    for (const char c : data)
        for (int i = 0; i < 8; ++i)
            e += char((quint8(c) >> i) & 1 ? 0xFF : 0xFC);
    return e;
}

// The 8 ROM bytes of `seven` followed by their CRC byte.
inline QByteArray withCrc(const QByteArray& seven) {
    return seven + char(onewire::crc8(seven));
}

// The bytes that slot characters stand for (0xFF a 1, anything else a 0), 8 a byte.
inline QByteArray slotBytes(const QByteArray& chars) {
    QByteArray out;
    for (int i = 0; i + 8 <= chars.size(); i += 8) {
        quint8 b = 0;
        for (int j = 0; j < 8; ++j)
            if (quint8(chars[i + j]) == 0xFF)
                b |= quint8(1 << j);
        out += char(b);
    }
    return out;
}

// What went over the bus, one entry per reset: the bytes sent after it, in hex.
inline QStringList transactions(const QByteArray& log) {
    QStringList out;
    for (const QByteArray& part : log.split(char(0xF0)))
        if (!part.isEmpty() || !out.isEmpty())
            out << QString::fromLatin1(slotBytes(part).toHex(' ').toUpper());
    return out;
}

} // namespace testsupport
