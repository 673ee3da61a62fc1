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

// A block that ends before `from` gives an empty title, so callers need no length check.
std::string TitleFrom(std::span<const uint8_t> bytes, size_t from, size_t limit) {
  std::string title;
  for (size_t i = from; i < bytes.size() && i < from + limit && bytes[i] != 0; ++i) {
    title.push_back(static_cast<char>(bytes[i]));
  }
  return title;
}

struct SizeCode {
  uint8_t code;
  int64_t bytes;
  // The listing steps from a game by its size, and games stand on multiples of
  // their sizes: it knows the powers of two that a page can hold.
  bool listed;
};
constexpr SizeCode kSizeCodes[] = {
    {0x00, 0x8000, true},       {0x01, 0x10000, true},      {0x02, 0x20000, true},
    {0x03, 0x40000, true},      {0x04, 0x80000, true},      {0x05, 0x100000, true},
    {0x06, 0x200000, true},     {0x07, 0x400000, true},     {0x08, 0x800000, false},
    {0x52, 72 * 0x4000, false}, {0x53, 80 * 0x4000, false}, {0x54, 96 * 0x4000, false},
};

const SizeCode* FindSizeCode(uint8_t code) {
  for (const SizeCode& entry : kSizeCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}
}  // namespace

int64_t HeaderRomSize(uint8_t code) {
  const SizeCode* entry = FindSizeCode(code);
  return entry ? entry->bytes : -1;
}

uint32_t RomSizeFromCode(uint8_t code) {
  const SizeCode* entry = FindSizeCode(code);
  return entry && entry->listed ? static_cast<uint32_t>(entry->bytes) : 0;
}

bool IsColorFlag(uint8_t value) { return value == 0x80 || value == 0xC0; }

std::string SizeText(int64_t bytes) {
  const int64_t unit = bytes < kMegabitFrom ? kKilobit : kMegabit;
  // Nearest whole number, halves up; worked on quotient and remainder so that no
  // size, however large, overflows.
  int64_t q = bytes / unit;
  const int64_t r = bytes % unit;
  // The remainder takes the sign of `bytes`, so halves below zero go up as well: -64 gives 0K, -65
  // gives -1K. Just under the megabit limit, 0x1FFFF has quotient 1023 and remainder 127 and
  // becomes 1024K.
  if (r >= 0 ? 2 * r >= unit : 2 * r < -unit) q += r >= 0 ? 1 : -1;
  return std::to_string(q) + (unit == kKilobit ? "K" : "M");
}

std::string FreeText(int64_t bytes) {
  const int64_t unit = bytes < kMegabitFrom ? kKilobit : kMegabit;
  return std::to_string(bytes / unit) + (unit == kKilobit ? "K" : "M");
}

std::string ListTitle(std::span<const uint8_t> rom) { return TitleFrom(rom, kTitleOffset, kListTitleLength); }

std::string CardTitle(std::span<const uint8_t> block) {
  const bool color = block.size() > kColorFlagOffset && IsColorFlag(block[kColorFlagOffset]);
  return TitleFrom(block, kTitleOffset, color ? kListTitleLength : block.size());
}

FileHeader ReadFileHeader(const std::string& path) {
  int64_t size = kHeaderBlockSize;
  const auto bytes = ReadFileToBuffer(path, size);
  const int code = bytes.size() > kRomSizeCodeOffset ? bytes[kRomSizeCodeOffset] : -1;
  const bool signature = bytes.size() >= kHeaderSignatureOffset + 4 &&
                         ReadLongLE(bytes.data() + kHeaderSignatureOffset) == kHeaderSignature;
  return {ListTitle(bytes), FileSizeByName(path), code, signature};
}

std::string UnlistedSizeCode(const FileHeader& header) {
  if (!header.signature || header.sizeCode < 0) return "";
  const auto code = static_cast<uint8_t>(header.sizeCode);
  if (RomSizeFromCode(code) != 0) return "";
  return "its size code 0x" + HexPadded(code, 2) +
         " is not one the card listing knows (0x00 to 0x07): written, the game could be neither "
         "listed nor read back";
}

int64_t PaddedRomSize(int64_t length, int sizeCode) {
  if (length <= 0) return 0;
  const int64_t declared = sizeCode >= 0 ? RomSizeFromCode(static_cast<uint8_t>(sizeCode)) : 0;
  // A header that declares too little is passed over: 40000 bytes with code 0x00 (32768) go on to
  // the doubling and take 65536.
  if (declared >= length) return declared;
  int64_t size = kMinRomSize;
  while (size < length) size *= 2;
  return size;
}

CardHeader ParseCardHeader(std::span<const uint8_t> block) {
  CardHeader header;
  // A block too short to reach the size code is no header, which also keeps the reads below inside
  // it.
  if (block.size() < kRomSizeCodeOffset + 1) return header;
  header.isHeader = ReadLongLE(block.data() + kHeaderSignatureOffset) == kHeaderSignature;
  header.title = CardTitle(block);
  header.isMenu = header.title == kMenuTitle;
  // 0 for an unlisted code while isHeader stays true, so callers test both before stepping by the
  // size.
  header.size = RomSizeFromCode(block[kRomSizeCodeOffset]);
  return header;
}

}  // namespace cartivo
