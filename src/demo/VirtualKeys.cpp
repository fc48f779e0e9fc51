/*
 * Holds the simulated adapter's fixed keys and spells a serial number in hexadecimal, in two byte
 * orders that share one helper.
 */
#include "demo/VirtualKeys.h"

namespace demo {

const QList<VirtualKey>& standardKeys() {
    static const QList<VirtualKey> keys = {
        {QStringLiteral("Sleutel A"), 0x01, 0x005E4D3C2B1A},
        {QStringLiteral("Sleutel B"), 0x01, 0x00A5B4C3D2E1},
        {QStringLiteral("Sleutel C"), 0x01, 0x0066778899AA},
        {QStringLiteral("Programmeersleutel"), 0x06, 0x000000199306},
        {QStringLiteral("Programmeersleutel (klok)"), 0x04, 0x000000199404},
    };
    return keys;
}

static QString digits(quint64 serial, int first, int last, int step) {
    QString out;
    // Both ends are included: 0x005E4D3C2B1A gives "1A2B3C4D5E" for bytes 0 to 4 and
    // "005E4D3C2B1A" for bytes 5 down to 0.
    for (int i = first; i != last + step; i += step)
        out += QStringLiteral("%1").arg((serial >> (8 * i)) & 0xFF, 2, 16, QChar(u'0')).toUpper();
    return out;
}

QString keyCode(quint64 serial) {
    return digits(serial, 0, 4, 1);
}

QString romCode(quint64 serial) {
    return digits(serial, 5, 0, -1);
}

} // namespace demo
