#pragma once

#include <QList>
#include <QString>

namespace demo {

// A key of the simulated adapter: ROM-only (family 0x01) or a programming key (0x04, 0x06).
struct VirtualKey {
    QString name;
    quint8 family;
    quint64 serial; // 48 bits
};

// The keys the simulated adapter starts with, fixed so that a demo data set can know them.
const QList<VirtualKey>& standardKeys();

// The key code a key holder gets from a key: serial-number bytes 1 to 5 as they arrive
// (least significant first), two upper-case hexadecimal digits each.
QString keyCode(quint64 serial);
// The serial number as the programming window shows it: bytes 6 down to 1.
QString romCode(quint64 serial);

} // namespace demo
