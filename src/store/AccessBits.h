#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace store {

// Readers with record numbers 1..128 have a bit in a 16-byte access set.
constexpr int MaxAccessReaders = 128;

// Reader index r (record number - 1): mode 1 sets the bit, mode 2 clears it; any other mode
// tests it and leaves mode at 3 when the bit is set, 0 when not. Only the byte holding the bit
// changes; an index outside the set changes nothing and tests as clear.
void BitFind(QByteArray& set, int r, int& mode);

bool hasBit(QByteArrayView set, int r);

// The set with the bits of readers above index `removed` moved down by one place and the
// last bit cleared, for when reader `removed` leaves the reader file.
QByteArray withReaderRemoved(const QByteArray& set, int removed);
// The record numbers (from 1, ascending) of the readers whose bit is set.
QList<int> readersWithBit(const QByteArray& set);

} // namespace store
