// Checks of a ROM file's cartridge header before it is written: the boot logo,
// the header checksum, the global checksum and the size code against the file's
// length. A game with a broken header may not start on the console; the checks
// only warn, the write itself never depends on them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "burn/rom_header.h"  // HeaderRomSize: the size codes

namespace cartivo {

constexpr uint32_t kBootLogoOffset = 0x104;
constexpr uint32_t kBootLogoLength = 48;
constexpr uint32_t kGlobalChecksumOffset = 0x14E;
constexpr uint32_t kHeaderEnd = 0x150;

struct HeaderCheck {
  bool readable = false;  // the file could be opened and read
  int64_t fileSize = 0;
  std::string title;  // ListTitle
  bool logoOk = false;
  uint8_t sizeCode = 0;
  int64_t sizeFromCode = -1;          // bytes the size code stands for; -1 for an unknown code
  uint8_t headerChecksum = 0;         // as stored at 0x14D
  uint8_t headerSum = 0;              // as computed over 0x134..0x14C
  uint16_t globalChecksum = 0;        // as stored at 0x14E (big-endian)
  uint16_t globalSum = 0;             // as computed over the whole file but those two bytes
  std::vector<std::string> problems;  // one line each, empty when the header is sound
};

// The checks over a whole ROM image in memory.
HeaderCheck CheckRomHeader(std::span<const uint8_t> rom);
// The same over a file, read in blocks; `readable` is false when it cannot be read.
HeaderCheck CheckRomFile(const std::string& path);

}  // namespace cartivo
