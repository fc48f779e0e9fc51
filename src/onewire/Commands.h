#pragma once

#include <QtGlobal>

// The 1-Wire command bytes of the keys this program reads and writes.
namespace onewire::cmd {

constexpr quint8 ReadRom = 0x33;
constexpr quint8 OldReadRom = 0x0F; // answered by family 0x01 keys only
constexpr quint8 SkipRom = 0xCC;
constexpr quint8 MatchRom = 0x55;
constexpr quint8 SearchRom = 0xF0;
constexpr quint8 WriteScratchpad = 0x0F;
constexpr quint8 ReadScratchpad = 0xAA;
constexpr quint8 CopyScratchpad = 0x55;
constexpr quint8 ReadMemory = 0xF0;

} // namespace onewire::cmd
