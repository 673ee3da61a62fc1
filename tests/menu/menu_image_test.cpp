// The built menu image: its length, its header exactly as the card listing and the Color option need it,
// its checksums with and without the Color bytes, and that it is the library's
// "REROZO" resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "burn/rom_header.h"
#include "menu_support.h"
#include "support/resources.h"

namespace cartivo::menutest {
namespace {

TEST(MenuImage, Is32KiB) { EXPECT_EQ(MenuImage().size(), 32768u); }

// The ASSERT on the size ends the test before the iterator arithmetic and indexing below could run
// past a short image.
TEST(MenuImage, HeaderIsExactlyAsSpecified) {
  const auto rom = MenuImage();
  ASSERT_EQ(rom.size(), 32768u);
  // The logo's 48 bytes fill 0x104 to 0x133, right up to the title at 0x134.
  EXPECT_TRUE(std::equal(std::begin(kBootLogo), std::end(kBootLogo), rom.begin() + 0x104))
      << "complete boot logo at 0x104";
  // The end iterator is exclusive, so this takes the 15 bytes 0x134 to 0x142 and leaves the colour
  // flag at 0x143 to its own check.
  const std::vector<uint8_t> title(rom.begin() + 0x134, rom.begin() + 0x143);
  const std::vector<uint8_t> want = {'Z', 'A', '1', '6', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(title, want) << "title ZA16D, then zero bytes up to 0x143";
  EXPECT_EQ(rom[0x143], 0x00);  // colour flag
  EXPECT_EQ(rom[0x147], 0x00);  // cartridge type: ROM only
  EXPECT_EQ(rom[0x148], 0x00);  // ROM size: 32 KiB
  EXPECT_EQ(rom[0x149], 0x00);  // RAM size: none
  EXPECT_EQ(rom[0x14C], 0x01);  // version
  EXPECT_EQ(rom[0x14D], 0xA9);  // header checksum
}

// The computed value is compared both with a literal and with the stored byte, so a change of any
// header byte from 0x134 to 0x14C that alters the sum shows up even when the build has updated
// 0x14D to match.
TEST(MenuImage, HeaderChecksumIsTheStandardOne) {
  const auto rom = MenuImage();
  EXPECT_EQ(HeaderChecksum(rom), 0xA9);
  EXPECT_EQ(HeaderChecksum(rom), rom[0x14D]);
}

// The global checksum is stored high byte first, unlike the little-endian jump target at 0x102.
TEST(MenuImage, GlobalChecksumIsCorrect) {
  const auto rom = MenuImage();
  EXPECT_EQ(GlobalChecksum(rom), (rom[0x14E] << 8) | rom[0x14F]);
}

// Raising 0x143 by 0x80 lowers the header checksum by the same amount: 0xA9 - 0x80 = 0x29. The two
// changes cancel in the global sum, so 0x14E and 0x14F stay valid without being rewritten.
TEST(MenuImage, ColorBytesGiveAValidHeaderAgain) {
  const auto rom = ColorMenuImage();
  EXPECT_EQ(rom[0x143], 0x80);
  EXPECT_EQ(rom[0x14D], 0x29);
  EXPECT_EQ(HeaderChecksum(rom), 0x29);
  EXPECT_EQ(GlobalChecksum(rom), (rom[0x14E] << 8) | rom[0x14F]) << "0x80 + 0x29 = 0x00 + 0xA9";
}

TEST(MenuImage, IsTheLibrarysMenuResource) {
  const auto rom = MenuImage();
  const auto resource = FindResource(kMenuResource, kMenuResourceType);
  // The sizes must match first, because this form of std::equal does not check where the second
  // range ends.
  ASSERT_EQ(resource.size(), rom.size());
  EXPECT_TRUE(std::equal(resource.begin(), resource.end(), rom.begin()));
}

TEST(MenuImage, TheCardListingTakesItForTheMenu) {
  for (const auto& rom : {MenuImage(), ColorMenuImage()}) {
    // The parser gets the header block alone, while ListTitle below is given the whole image.
    const CardHeader header = ParseCardHeader(std::span<const uint8_t>(rom).first(kHeaderBlockSize));
    EXPECT_TRUE(header.isHeader);
    EXPECT_TRUE(header.isMenu);
    EXPECT_EQ(header.title, "ZA16D");
    EXPECT_EQ(header.size, 32768u);
    EXPECT_EQ(ListTitle(rom), "ZA16D");
  }
}

TEST(MenuImage, StartsWithAJumpToItsCode) {
  const auto rom = MenuImage();
  const auto symbols = MenuSymbols();
  EXPECT_EQ(rom[0x100], 0x00);  // nop
  EXPECT_EQ(rom[0x101], 0xC3);  // jp start
  // The jump operand is little-endian, and the shift binds tighter than the bitwise or.
  EXPECT_EQ(rom[0x102] | rom[0x103] << 8, symbols.at("start"));
}

TEST(MenuImage, RunsFromBankZeroAndLaunchesFromASmallRoutine) {
  const auto symbols = MenuSymbols();
  EXPECT_LT(symbols.at("code_end"), 0x4000) << "the menu pages bank 1 out while it scans";
  // The routine's size is the distance between two linker symbols; it must be above zero and at
  // most the 0x40 bytes of kLaunchRoutineMax.
  const int launchSize = symbols.at("launch_routine_end") - symbols.at("launch_routine");
  EXPECT_GT(launchSize, 0);
  EXPECT_LE(launchSize, kLaunchRoutineMax);
  const auto rom = MenuImage();
  // The upper 16 KiB holds nothing but 0xFF, so no code or data can have landed in the half that
  // gets paged out.
  EXPECT_TRUE(std::all_of(rom.begin() + 0x4000, rom.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(MenuFont, EveryCharacterHasItsOwnGlyph) {
  const Font font = Font::FromMenu(MenuImage(), MenuSymbols());  // throws on shared glyphs
  const auto& glyphs = font.glyphs();
  ASSERT_EQ(glyphs.size(), 128u);
  std::set<std::array<uint8_t, 8>> seen;
  // Space is left out of this range because a blank tile decodes to it. FromMenu lets blank glyphs
  // pass, so the blank check here is what catches an undrawn character.
  for (int c = 0x21; c <= 0x7E; ++c) {
    const auto& g = glyphs[static_cast<size_t>(c)];
    EXPECT_NE(g, (std::array<uint8_t, 8>{})) << "character " << static_cast<char>(c) << " is blank";
    EXPECT_TRUE(seen.insert(g).second);
    EXPECT_EQ(font.Decode(g), static_cast<char>(c));
  }
  EXPECT_EQ(font.Decode(glyphs[0x20]), ' ');
  EXPECT_EQ(font.Decode(glyphs[0x01]), kCursor);
  EXPECT_EQ(font.Decode(glyphs[0x02]), kMoreAbove);
  EXPECT_EQ(font.Decode(glyphs[0x03]), kMoreBelow);
  EXPECT_EQ(font.Decode(glyphs[0x7F]), kPlaceholder);
}

}  // namespace
}  // namespace cartivo::menutest

namespace cartivo::menutest {
namespace {

// Reads a big-endian 32-bit value, the byte order of PNG lengths and sizes; the caller must make
// sure that four bytes remain.
uint32_t Be32At(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at] << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3]);
}

TEST(MenuPng, ChunksAndStoredBlocksAreWellFormed) {
  // 300 x 100 pixels, 3 colours: indexed, 2 bits per pixel.
  const unsigned w = 300, h = 100;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0xFF);
  // Pixels whose number is a multiple of 77 get both changes, which makes a fourth colour beside
  // white and the two single changes; up to four still fit 2 bits.
  for (size_t i = 0; i < static_cast<size_t>(w) * h; i += 7) rgb[i * 3] = 0;
  for (size_t i = 0; i < static_cast<size_t>(w) * h; i += 11) rgb[i * 3 + 1] = 0x80;
  const auto png = EncodePng(rgb, w, h);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  std::vector<std::string> types;
  std::vector<uint8_t> idat;
  // A chunk is 4 bytes of length, 4 of type, n of data and 4 of CRC, so 12 bytes is the least that
  // can follow.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t n = Be32At(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    types.push_back(type);
    if (type == "IHDR") {
      EXPECT_EQ(Be32At(png, at + 8), w);
      EXPECT_EQ(Be32At(png, at + 12), h);
      EXPECT_EQ(png[at + 16], 2);  // bit depth
      EXPECT_EQ(png[at + 17], 3);  // indexed
    }
    if (type == "IDAT")
      idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
    at += 12 + n;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  // zlib header, stored blocks, Adler-32: the payload is the filtered scanlines.
  ASSERT_GE(idat.size(), 6u);
  // The first two bytes, read as one big-endian number, must divide by 31: 0x7801 is 30721, or 31
  // * 991.
  EXPECT_EQ((idat[0] << 8 | idat[1]) % 31, 0);
  size_t at = 2, total = 0;
  bool last = false;
  // Each stored block has a flag byte whose bit 0 marks the last one, then a little-endian length
  // and its complement.
  while (!last) {
    last = idat[at] & 1;
    const size_t n = idat[at + 1] | idat[at + 2] << 8;
    EXPECT_EQ(n ^ 0xFFFF, static_cast<size_t>(idat[at + 3] | idat[at + 4] << 8));
    at += 5 + n;
    total += n;
  }
  // Each line is a filter byte plus 600 bits in 75 bytes, so 100 lines give 7600 bytes, which fit
  // one block.
  EXPECT_EQ(total, static_cast<size_t>(h) * (1 + (w * 2 + 7) / 8));
  EXPECT_EQ(at + 4, idat.size());
}

}  // namespace
}  // namespace cartivo::menutest
