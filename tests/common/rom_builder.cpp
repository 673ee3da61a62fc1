/*
 * Builds test ROMs and chip images from their parameters alone, so equal arguments give equal
 * bytes. MakeRom lays down a seeded pattern, writes the header over it and then the checksums;
 * MakePaddedRom takes that result, blanks the tail of each bank and redoes the global sum;
 * MakeChipImage places finished ROMs on an erased chip and saves the image.
 */
#include "common/rom_builder.h"

namespace cartivo::testing {

const uint8_t kBootLogo[48] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83,
                               0x00, 0x0C, 0x00, 0x0D, 0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E,
                               0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99, 0xBB, 0xBB, 0x67, 0x63,
                               0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

std::vector<uint8_t> MakeRom(const std::string& title, uint32_t size, uint8_t seed, int sizeCode) {
  std::vector<uint8_t> rom(size);
  // Without the i >> 8 term the pattern would repeat every 256 bytes, and swapped pages would look
  // alike.
  for (uint32_t i = 0; i < size; ++i) rom[i] = static_cast<uint8_t>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
  if (size < 0x150) return rom;
  std::fill(rom.begin() + 0x100, rom.begin() + 0x150, 0);
  rom[0x100] = 0x00;
  // A jump to 0x0150, low byte first, just behind the header.
  rom[0x101] = 0xC3;
  rom[0x102] = 0x50;
  rom[0x103] = 0x01;
  std::copy(std::begin(kBootLogo), std::end(kBootLogo), rom.begin() + 0x104);
  for (size_t i = 0; i < title.size() && i < 16; ++i) rom[0x134 + i] = static_cast<uint8_t>(title[i]);
  int code = sizeCode;
  if (code < 0) {
    // Counts doublings of 32 KiB, rounding up: 0x40000 gives 3.
    code = 0;
    while ((0x8000u << code) < size && code < 8) ++code;
  }
  rom[0x148] = static_cast<uint8_t>(code);
  uint8_t check = 0;
  for (int i = 0x134; i <= 0x14C; ++i) check = static_cast<uint8_t>(check - rom[i] - 1);
  rom[0x14D] = check;
  // Skips its own two bytes but includes 0x14D, so the header check must be stored first.
  uint16_t global = 0;
  for (size_t i = 0; i < rom.size(); ++i) {
    if (i != 0x14E && i != 0x14F) global = static_cast<uint16_t>(global + rom[i]);
  }
  rom[0x14E] = static_cast<uint8_t>(global >> 8);
  rom[0x14F] = static_cast<uint8_t>(global);
  return rom;
}

std::vector<uint8_t> MakePaddedRom(const std::string& title, uint32_t size, uint32_t codeBytes,
                                   uint8_t seed) {
  std::vector<uint8_t> rom = MakeRom(title, size, seed);
  constexpr uint32_t kBank = 0x4000;
  for (uint32_t bank = 0; bank < size; bank += kBank) {
    const uint32_t keep = bank == 0 ? 0x150 + codeBytes : codeBytes;
    for (uint32_t i = keep; i < kBank && bank + i < size; ++i) rom[bank + i] = 0xFF;
  }
  if (size < 0x150) return rom;
  // The padding changed this sum; the header check still holds because bank 0 keeps its header.
  uint16_t global = 0;
  for (size_t i = 0; i < rom.size(); ++i) {
    if (i != 0x14E && i != 0x14F) global = static_cast<uint16_t>(global + rom[i]);
  }
  rom[0x14E] = static_cast<uint8_t>(global >> 8);
  rom[0x14F] = static_cast<uint8_t>(global);
  return rom;
}

void MakeChipImage(const std::string& path, uint32_t size, const std::vector<Placed>& contents) {
  std::vector<uint8_t> image(size, 0xFF);
  for (const auto& placed : contents) {
    // Address plus length must stay within `size`; where two overlap, the later one wins.
    std::copy(placed.bytes.begin(), placed.bytes.end(), image.begin() + placed.address);
  }
  WriteFile(path, image);
}

}  // namespace cartivo::testing
