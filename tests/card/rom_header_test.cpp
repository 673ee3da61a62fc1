/*
 * Checks how cartridge header bytes and byte counts become the titles and sizes shown to the user.
 * Tests build ROM images in memory, cut them to the header block and pass them to the parsers; the
 * file test writes images to a temporary folder first, because that path also reports the file's
 * length. Expected values sit in tables, and each failure prints the case it came from.
 */
#include "burn/rom_header.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

using testing::MakeRom;
using testing::TempDir;
using testing::WriteFile;

TEST(RomSizeFromCode, TableAndCodesWithoutASize) {
  const uint32_t sizes[] = {32768, 65536, 131072, 262144, 524288, 1048576, 2097152, 4194304};
  // Each code doubles the one before: 32768 << code, so code 3 gives 262144. The unary plus prints
  // the code as a number, since a uint8_t would be streamed as a character.
  for (uint8_t code = 0; code <= 7; ++code) EXPECT_EQ(RomSizeFromCode(code), sizes[code]) << +code;
  for (int code : {0x08, 0x09, 0x1F, 0x52, 0x53, 0x54, 0x80, 0xFF}) {
    EXPECT_EQ(RomSizeFromCode(static_cast<uint8_t>(code)), 0u) << code;
  }
  // One table: every size the listing knows is the one the header standard gives.
  for (int code = 0; code <= 0xFF; ++code) {
    const auto c = static_cast<uint8_t>(code);
    // Zero means the code has no size here, so such codes are skipped and HeaderRomSize may answer
    // differently for them.
    if (RomSizeFromCode(c) != 0) {
      EXPECT_EQ(HeaderRomSize(c), RomSizeFromCode(c)) << code;
    }
  }
}

// 128 bytes make one kilobit and 131072 one megabit. The unit is chosen from the byte count before
// rounding, so 131071 reads 1024K, not 1M. 196607 is just under 1.5 megabits and gives 1M; 196608
// is exactly 1.5 and gives 2M.
TEST(SizeText, KilobitsAndMegabitsRoundedHalvesUp) {
  struct Case {
    int64_t bytes;
    const char* text;
  } const cases[] = {
      {0, "0K"},
      {100, "1K"},
      {63, "0K"},
      {64, "1K"},
      {32768, "256K"},
      {65536, "512K"},
      {131071, "1024K"},
      {131072, "1M"},
      {262144, "2M"},
      {327680, "3M"},
      {1179648, "9M"},
      {4194304, "32M"},
      {196607, "1M"},
      {196608, "2M"},
      {200, "2K"},
      {16777216, "128M"},
      // No overflow at the ends of the range (found by fuzzing).
      {INT64_MAX, "70368744177664M"},
      {INT64_MIN, "-72057594037927936K"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

// Free space must not be overstated, so the fraction is dropped: 131071 bytes are 1023K here but
// 1024K in SizeText. Negative counts also move toward zero, which makes -100 bytes 0K.
TEST(FreeText, CutTowardZero) {
  struct Case {
    int64_t bytes;
    const char* text;
  } const cases[] = {
      {4194304, "32M"}, {4161536, "31M"},  // 31.75 Mbit is 31
      {3014656, "23M"}, {0, "0K"},        {131071, "1023K"},
      {131072, "1M"},   {127, "0K"},      {-32768, "-256K"},  // a game reaching past the page
      {-100, "0K"},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeText(c.bytes), c.text) << c.bytes;
}

// Puts raw title bytes at 0x134 over a zeroed 0x134 to 0x14F, so the byte after the title ends it.
// Titles may run past 0x143 on purpose, but must fit in the block, as the copy checks no bounds.
std::vector<uint8_t> HeaderBlock(const std::vector<uint8_t>& titleBytes) {
  auto block = MakeRom("", 0x8000);
  block.resize(kHeaderBlockSize);
  std::fill(block.begin() + 0x134, block.begin() + 0x150, 0);
  std::copy(titleBytes.begin(), titleBytes.end(), block.begin() + 0x134);
  return block;
}

TEST(Titles, ListTitleStopsAt15CardTitleRunsOnUpToAColourFlag) {
  // Eleven letters then zeros: the same in both lists.
  const auto eleven = HeaderBlock({'P', 'O', 'K', 'E', 'M', 'O', 'N', ' ', 'R', 'E', 'D'});
  EXPECT_EQ(ListTitle(eleven), "POKEMON RED");
  EXPECT_EQ(CardTitle(eleven), "POKEMON RED");

  // Fifteen letters, then at 0x143 a colour flag or a 16th letter, then licensee bytes.
  struct Case {
    uint8_t at143;
    std::string cardTitle;
  } const cases[] = {
      {0x80, std::string(15, 'A')},         // a Color game that also runs on the others
      {0xC0, std::string(15, 'A')},         // a Color game only
      {'B', std::string(15, 'A') + "B01"},  // an older game's 16-letter title runs on
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> full(15, 'A');
    full.push_back(c.at143);
    full.push_back('0');
    full.push_back('1');
    const auto block = HeaderBlock(full);
    EXPECT_EQ(ListTitle(block), std::string(15, 'A')) << +c.at143;
    EXPECT_EQ(CardTitle(block), c.cardTitle) << +c.at143;
    EXPECT_EQ(ParseCardHeader(block).title, c.cardTitle) << +c.at143;
  }

  // A title that runs to the end of the block stops there.
  std::vector<uint8_t> block(kHeaderBlockSize, 'Z');
  // 'Z' is neither zero nor a colour flag, so only the end of the block stops the card title.
  EXPECT_EQ(CardTitle(block).size(), kHeaderBlockSize - 0x134);
  EXPECT_EQ(ListTitle(block).size(), 15u);

  // Too short to reach the title: empty.
  EXPECT_EQ(ListTitle(std::vector<uint8_t>(0x134, 'A')), "");
  // 0x136 bytes hold just two of the title, at 0x134 and 0x135.
  EXPECT_EQ(ListTitle(std::vector<uint8_t>(0x136, 'A')), "AA");
}

TEST(ParseCardHeader, SignatureTitleMenuAndSize) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    bool isHeader;
    std::string title;
    bool isMenu;
    uint32_t size;
  };
  auto game = MakeRom("PUZZLE", 0x40000);
  // The block is far shorter than 0x40000, so the expected size can only come from the header's
  // size code, not from the data length.
  game.resize(kHeaderBlockSize);
  auto menu = MakeRom("ZA16D", 0x8000);
  menu.resize(kHeaderBlockSize);
  auto lower = MakeRom("za16d", 0x8000);
  lower.resize(kHeaderBlockSize);
  auto blank = MakeRom("ZA16D ", 0x8000);
  blank.resize(kHeaderBlockSize);
  auto noSignature = menu;
  // One changed byte just before the title makes isHeader false, while title, menu flag and size
  // are still filled in. Callers must therefore test isHeader themselves.
  noSignature[0x133] = 0x3F;
  auto bigCode = MakeRom("BIG", 0x8000, 1, 0x52);
  bigCode.resize(kHeaderBlockSize);
  auto untitled = MakeRom("", 0x10000);
  untitled.resize(kHeaderBlockSize);
  const Case cases[] = {
      {"game", game, true, "PUZZLE", false, 0x40000},
      {"menu", menu, true, "ZA16D", true, 0x8000},
      {"lower-case menu title", lower, true, "za16d", false, 0x8000},
      {"menu title and a blank", blank, true, "ZA16D ", false, 0x8000},
      {"menu title, no signature", noSignature, false, "ZA16D", true, 0x8000},
      {"size code 0x52", bigCode, true, "BIG", false, 0},
      {"empty title", untitled, true, "", false, 0x10000},
      {"erased", std::vector<uint8_t>(kHeaderBlockSize, 0xFF), false, "", false, 0},
  };
  for (const auto& c : cases) {
    const CardHeader h = ParseCardHeader(c.block);
    EXPECT_EQ(h.isHeader, c.isHeader) << c.what;
    // Comparing with a std::string compares the text, not the pointers. The title of an erased
    // block is left unchecked.
    if (c.what != std::string("erased")) {
      EXPECT_EQ(h.title, c.title) << c.what;
    }
    EXPECT_EQ(h.isMenu, c.isMenu) << c.what;
    EXPECT_EQ(h.size, c.size) << c.what;
  }
  EXPECT_FALSE(ParseCardHeader(std::vector<uint8_t>(0x100, 0)).isHeader);  // too short
}

// A size of -1 tells a missing file from an empty one, which has size 0; both have an empty title.
TEST(ReadFileHeader, TitleAndFileSize) {
  TempDir dir;
  WriteFile(dir / "game.gb", MakeRom("TETRIS", 0x8000));
  WriteFile(dir / "tiny.gb", std::vector<uint8_t>(200, 'A'));
  WriteFile(dir / "cut.gb", std::vector<uint8_t>(0x136, 'B'));
  WriteFile(dir / "empty.gb", {});
  struct Case {
    const char* name;
    const char* title;
    int64_t size;
  } const cases[] = {
      {"game.gb", "TETRIS", 0x8000}, {"tiny.gb", "", 200},  // shorter than the title: empty
      {"cut.gb", "BB", 0x136},       {"empty.gb", "", 0},  {"missing.gb", "", -1},
  };
  for (const auto& c : cases) {
    const FileHeader h = ReadFileHeader(dir / c.name);
    EXPECT_EQ(h.title, c.title) << c.name;
    EXPECT_EQ(h.size, c.size) << c.name;
  }
  // 200 bytes are 1.56 kilobits, rounded to 2K.
  EXPECT_EQ(SizeText(ReadFileHeader(dir / "tiny.gb").size), "2K");
}

}  // namespace
}  // namespace cartivo
