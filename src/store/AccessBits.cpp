/*
 * Tests and changes reader bits in a byte set, where reader index r is bit r % 8 of byte r / 8;
 * the other functions test through hasBit.
 */
#include "AccessBits.h"

namespace store {

void BitFind(QByteArray& set, int r, int& mode) {
    if (mode == 1 || mode == 2) {
        if (r >= 0 && r / 8 < set.size()) {
            const auto mask = quint8(1u << (r % 8));
            const auto byte = quint8(set.at(r / 8));
            set[r / 8] = char(mode == 1 ? byte | mask : byte & ~mask);
        }
        return;
    }
    mode = hasBit(set, r) ? 3 : 0;
}

// Without a copy of the set: the access matrix tests 256 bits of every key holder.
bool hasBit(QByteArrayView set, int r) {
    return r >= 0 && r / 8 < set.size() && (quint8(set.at(r / 8)) >> (r % 8)) & 1u;
}

QByteArray withReaderRemoved(const QByteArray& set, int removed) {
    QByteArray out = set;
    const int bits = int(set.size()) * 8;
    // Bits are tested in the untouched `set` and written to `out`. With readers 1, 3 and 4 set,
    // removing index 1 leaves 1, 2 and 3.
    for (int r = removed; r < bits; ++r) {
        int mode = (r + 1 < bits && hasBit(set, r + 1)) ? 1 : 2;
        BitFind(out, r, mode);
    }
    return out;
}

QList<int> readersWithBit(const QByteArray& set) {
    QList<int> readers;
    for (int r = 0; r < int(set.size()) * 8; ++r)
        if (hasBit(set, r))
            readers.append(r + 1);
    return readers;
}

} // namespace store
