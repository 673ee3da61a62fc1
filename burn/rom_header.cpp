#include "burn/rom_header.h"

#include <algorithm>

#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
constexpr int64_t kKilobit = 128;
constexpr int64_t kMegabit = 131072;
constexpr int64_t kMegabitFrom = 0x20000;
constexpr int64_t kMinRomSize = 0x8000;  // the smallest cartridge, and the listing's slot

std::string TitleFrom(std::span<const uint8_t> bytes, size_t from, size_t limit) {
  std::string title;
  for (size_t i = from; i < bytes.size() && i < from + limit && bytes[i] != 0; ++i) {
    title.push_back(static_cast<char>(bytes[i]));
  }
  return title;
}
}  // namespace

uint32_t RomSizeFromCode(uint8_t code) { return code <= 0x07 ? 0x8000u << code : 0; }

std::string SizeText(int64_t bytes) {
  const int64_t unit = bytes < kMegabitFrom ? kKilobit : kMegabit;
  // Nearest whole number, halves up; worked on quotient and remainder so that no
  // size, however large, overflows.
  int64_t q = bytes / unit;
  const int64_t r = bytes % unit;
  if (r >= 0 ? 2 * r >= unit : 2 * r < -unit) q += r >= 0 ? 1 : -1;
  return std::to_string(q) + (unit == kKilobit ? "K" : "M");
}

std::string FreeText(int64_t bytes) {
  const int64_t unit = bytes < kMegabitFrom ? kKilobit : kMegabit;
  return std::to_string(bytes / unit) + (unit == kKilobit ? "K" : "M");
}

std::string ListTitle(std::span<const uint8_t> rom) {
  return TitleFrom(rom, kTitleOffset, kListTitleLength);
}

std::string CardTitle(std::span<const uint8_t> block) {
  return TitleFrom(block, kTitleOffset, block.size());
}

FileHeader ReadFileHeader(const std::string& path) {
  int64_t size = kHeaderBlockSize;
  const auto bytes = ReadFileToBuffer(path, size);
  const int code = bytes.size() > kRomSizeCodeOffset ? bytes[kRomSizeCodeOffset] : -1;
  return {ListTitle(bytes), FileSizeByName(path), code};
}

int64_t PaddedRomSize(int64_t length, int sizeCode) {
  if (length <= 0) return 0;
  const int64_t declared = sizeCode >= 0 ? RomSizeFromCode(static_cast<uint8_t>(sizeCode)) : 0;
  if (declared >= length) return declared;
  int64_t size = kMinRomSize;
  while (size < length) size *= 2;
  return size;
}

CardHeader ParseCardHeader(std::span<const uint8_t> block) {
  CardHeader header;
  if (block.size() < kRomSizeCodeOffset + 1) return header;
  header.isHeader = ReadLongLE(block.data() + kHeaderSignatureOffset) == kHeaderSignature;
  header.title = CardTitle(block);
  header.isMenu = header.title == kMenuTitle;
  header.size = RomSizeFromCode(block[kRomSizeCodeOffset]);
  return header;
}

}  // namespace cartivo
