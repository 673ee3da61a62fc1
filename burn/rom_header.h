// The Game Boy cartridge header fields this program reads, and the size texts
// ("##0K" / "##0M", in kilobits and megabits) that the lists show.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cartivo {

constexpr uint32_t kHeaderSignatureOffset = 0x130;  // last four bytes of the boot logo
constexpr uint32_t kHeaderSignature = 0x3E33B9BB;   // BB B9 33 3E read little-endian
constexpr uint32_t kTitleOffset = 0x134;
constexpr uint32_t kListTitleLength = 15;
constexpr uint32_t kColorFlagOffset = 0x143;
constexpr uint32_t kRomSizeCodeOffset = 0x148;
constexpr uint32_t kHeaderChecksumOffset = 0x14D;
constexpr uint32_t kHeaderBlockSize = 512;  // what the card listing reads at each slot
constexpr const char* kMenuTitle = "ZA16D";

// The size codes, one table for everything that reads them: the sizes the
// published header standard gives, and which of them the card listing knows.
//
// The ROM size the standard gives a size code (0x00..0x08 and 0x52..0x54); -1
// for any other code.
int64_t HeaderRomSize(uint8_t code);
// The size the card listing steps by: 32 KiB shifted left by the code, for codes
// 0x00..0x07 (one card page at most). Any other code has no size: 0. The card
// listing takes such a header as no game, so that a damaged or foreign header
// never yields a dump of a made-up size; a write refuses such a game
// (UnlistedSizeCode).
uint32_t RomSizeFromCode(uint8_t code);

// The colour (CGB) flags at 0x143: 0x80 (runs on every model) and 0xC0 (Color only).
// A title that fills all 15 places ends before such a flag.
bool IsColorFlag(uint8_t value);

// Bytes below 0x20000 in kilobits ("256K"), from there in megabits ("32M"), rounded halves up.
std::string SizeText(int64_t bytes);
// The free-space form: the quotient cut toward zero (may be negative: "-256K").
std::string FreeText(int64_t bytes);

// Burn list title: bytes 0x134..0x142 cut at the first zero. Missing bytes count as zero.
std::string ListTitle(std::span<const uint8_t> rom);
// Card listing title: from 0x134 to the first zero byte, within the block read;
// a Color game's title stops before its colour flag (IsColorFlag at 0x143).
std::string CardTitle(std::span<const uint8_t> block);

struct FileHeader {
  std::string title;       // ListTitle of the first 512 bytes
  int64_t size = 0;        // the file's size in bytes; -1 when the file is missing
  int sizeCode = -1;       // the byte at 0x148; -1 when the file is too short to hold it
  bool signature = false;  // the listing would see a header: BB B9 33 3E at 0x130
};
FileHeader ReadFileHeader(const std::string& path);

// Why the card could not list the game whose header this is: its size code is
// none the listing knows ("its size code 0x52 is not one ..."). "" when the
// listing knows it, or when the file holds no header the listing would see.
std::string UnlistedSizeCode(const FileHeader& header);

// The room a game of `length` bytes takes behind the menu, so that the card
// listing and the menu find it and the games after it: the size its header
// declares when that holds the whole game, else the next power of two of at
// least 32 KiB. The game is padded with 0xFF up to it. 0 for no bytes.
int64_t PaddedRomSize(int64_t length, int sizeCode);

struct CardHeader {
  bool isHeader = false;  // the signature BB B9 33 3E at 0x130
  std::string title;      // CardTitle
  bool isMenu = false;    // title exactly "ZA16D"
  uint32_t size = 0;      // RomSizeFromCode of the byte at 0x148
};
CardHeader ParseCardHeader(std::span<const uint8_t> block);

}  // namespace cartivo
