#include "AccessBits.h"

namespace store {

void BitFind(QByteArray& set, int r, int& mode) {
    const int index = r / 8;
    const bool inside = r >= 0 && index < set.size();
    const auto mask = quint8(1u << (r % 8));
    if (mode == 1 || mode == 2) {
        if (inside)
            set[index] = char(mode == 1 ? quint8(set[index]) | mask : quint8(set[index]) & ~mask);
        return;
    }
    mode = inside && (quint8(set[index]) & mask) ? 3 : 0;
}

bool hasBit(const QByteArray& set, int r) {
    QByteArray copy = set;
    int mode = 0;
    BitFind(copy, r, mode);
    return mode == 3;
}

QByteArray withReaderRemoved(const QByteArray& set, int removed) {
    QByteArray out = set;
    const int bits = int(set.size()) * 8;
    for (int r = removed; r < bits; ++r) {
        int mode = (r + 1 < bits && hasBit(set, r + 1)) ? 1 : 2;
        BitFind(out, r, mode);
    }
    return out;
}

} // namespace store
