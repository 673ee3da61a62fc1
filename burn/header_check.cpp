/*
 * Reads a cartridge header, computes its two checksums and turns each mismatch into a line of
 * text. Both entry points take the same path: ParseHeader fills the fields, the caller stores the
 * global sum, and AddProblems compares them. That order matters, since ParseHeader returns a fresh
 * result and AddProblems needs the sum in place.
 */
#include "burn/header_check.h"

#include <array>
#include <cstdio>

#include "burn/rom_header.h"
#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// The logo the console's boot ROM compares before it starts a cartridge.
constexpr std::array<uint8_t, kBootLogoLength> kStandardLogo = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

constexpr size_t kBlock = 64 * 1024;

std::string Hex2(unsigned value) { return "0x" + HexPadded(value, 2); }
std::string Hex4(unsigned value) { return "0x" + HexPadded(value, 4); }

// Header fields from the first 0x150 bytes; the global sum is added by the caller.
HeaderCheck ParseHeader(std::span<const uint8_t> head, int64_t fileSize) {
  HeaderCheck c;
  c.readable = true;
  c.fileSize = fileSize;
  // A short file still counts as readable; its one problem makes AddProblems stop, so the
  // untouched default fields are not reported as mismatches.
  if (head.size() < kHeaderEnd) {
    c.problems.push_back("the file is " + std::to_string(fileSize) +
                         " bytes, too short to hold a cartridge header (0x150 bytes)");
    return c;
  }
  c.title = ListTitle(head);
  c.logoOk = std::equal(kStandardLogo.begin(), kStandardLogo.end(), head.begin() + kBootLogoOffset);
  c.sizeCode = head[kRomSizeCodeOffset];
  c.sizeFromCode = HeaderRomSize(c.sizeCode);
  c.headerChecksum = head[kHeaderChecksumOffset];
  for (uint32_t i = kTitleOffset; i < kHeaderChecksumOffset; ++i) {
    // Subtracts each byte and 1 more, wrapping at 8 bits: 25 zero bytes give 0 - 25, which is
    // 0xE7.
    c.headerSum = static_cast<uint8_t>(c.headerSum - head[i] - 1);
  }
  c.globalChecksum =
      static_cast<uint16_t>(head[kGlobalChecksumOffset] << 8 | head[kGlobalChecksumOffset + 1]);
  return c;
}

void AddProblems(HeaderCheck& c) {
  if (!c.problems.empty()) return;  // too short: nothing else is meaningful
  if (!c.logoOk) c.problems.push_back("the boot logo is not the standard one; the console will not start it");
  if (c.headerChecksum != c.headerSum) {
    c.problems.push_back("header checksum " + Hex2(c.headerChecksum) + ", the header sums to " +
                         Hex2(c.headerSum));
  }
  if (c.globalChecksum != c.globalSum) {
    c.problems.push_back("global checksum " + Hex4(c.globalChecksum) + ", the file sums to " +
                         Hex4(c.globalSum));
  }
  if (c.sizeFromCode < 0) {
    // An unknown code has no length to compare, so it is reported instead of a size mismatch.
    c.problems.push_back("size code " + Hex2(c.sizeCode) + " is not a known ROM size");
  } else if (c.sizeFromCode != c.fileSize) {
    c.problems.push_back("size code " + Hex2(c.sizeCode) + " stands for " + std::to_string(c.sizeFromCode) +
                         " bytes, the file has " + std::to_string(c.fileSize));
  }
}

uint16_t SumExceptChecksum(std::span<const uint8_t> bytes, int64_t at) {
  // `at` is the file position of the first byte, so the two checksum bytes are skipped only where
  // they really lie. Wrapping at 32 bits does no harm, as only the low 16 bits are kept.
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int64_t pos = at + static_cast<int64_t>(i);
    if (pos != kGlobalChecksumOffset && pos != kGlobalChecksumOffset + 1) sum += bytes[i];
  }
  return static_cast<uint16_t>(sum);
}

}  // namespace

HeaderCheck CheckRomHeader(std::span<const uint8_t> rom) {
  HeaderCheck c =
      ParseHeader(rom.first(std::min<size_t>(rom.size(), kHeaderEnd)), static_cast<int64_t>(rom.size()));
  c.globalSum = SumExceptChecksum(rom, 0);
  AddProblems(c);
  return c;
}

HeaderCheck CheckRomFile(const std::string& path) {
  HeaderCheck c;
  if (!IsRegularFile(path)) return c;
  FileHandle file(path, "rb");
  if (!file) return c;
  std::vector<uint8_t> block(kBlock);
  std::vector<uint8_t> head;
  int64_t size = 0;
  uint16_t sum = 0;
  for (;;) {
    const size_t n = std::fread(block.data(), 1, block.size(), file.get());
    // Collects only the first 0x150 bytes, or fewer if the file ends before that.
    if (head.size() < kHeaderEnd) {
      head.insert(head.end(), block.begin(),
                  block.begin() + static_cast<ptrdiff_t>(std::min(n, kHeaderEnd - head.size())));
    }
    // `size` is still this block's start here, so it must grow afterwards. Block sums add up
    // modulo 65536: 0xFFF0 + 0x0020 gives 0x0010.
    sum = static_cast<uint16_t>(sum + SumExceptChecksum({block.data(), n}, size));
    size += static_cast<int64_t>(n);
    // A short read means end of file or an error, told apart below. A file of exactly 64 KiB takes
    // a second pass that reads 0 bytes.
    if (n < block.size()) break;
  }
  // On a read error the result is still the default one, with `readable` false.
  if (std::ferror(file.get())) return c;
  c = ParseHeader(head, size);
  c.globalSum = sum;
  AddProblems(c);
  return c;
}

}  // namespace cartivo
