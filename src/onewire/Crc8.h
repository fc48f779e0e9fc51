#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace onewire {

// The 1-Wire CRC-8 table: T[i] is i after eight reflected steps with 0x8C.
const std::array<quint8, 256>& Crc8Table();

// The CRC-8 of `bytes` from start value 0; over a whole ROM code it is 0.
quint8 crc8(const QByteArray& bytes);

// The type text shown for a family code; codes without a name show in decimal.
QString FamilyNames(int family);

} // namespace onewire
