/*
 * Checks how a cartridge header is judged: the size its code stands for, its checksums and the
 * list of problems found. Problem counts are exact, so a fault reported twice fails too. The file
 * reader must agree with the in-memory check on the same bytes.
 */
#include "burn/header_check.h"

#include <gtest/gtest.h>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

TEST(HeaderRomSize, PublishedCodesOnly) {
  // Codes 0x00 to 0x08 double from 32K: 0x03 gives 0x8000 << 3 = 0x40000. 0x52 to 0x54 are odd
  // sizes outside that rule, and -1 marks an unknown code.
  const struct {
    uint8_t code;
    int64_t bytes;
  } cases[] = {{0x00, 0x8000},   {0x03, 0x40000},  {0x07, 0x400000}, {0x08, 0x800000}, {0x09, -1}, {0x51, -1},
               {0x52, 0x120000}, {0x53, 0x140000}, {0x54, 0x180000}, {0x55, -1},       {0xFF, -1}};
  for (const auto& c : cases) EXPECT_EQ(HeaderRomSize(c.code), c.bytes) << int{c.code};
}

TEST(CheckRomHeader, SoundShortAndUnknownSize) {
  const auto good = testing::MakeRom("SOUND", 0x20000, 3);
  const HeaderCheck sound = CheckRomHeader(good);
  EXPECT_TRUE(sound.problems.empty()) << sound.problems.front();
  EXPECT_EQ(sound.title, "SOUND");
  EXPECT_EQ(sound.sizeFromCode, 0x20000);
  EXPECT_EQ(sound.headerChecksum, sound.headerSum);
  EXPECT_EQ(sound.globalChecksum, sound.globalSum);

  // Too short for a header: one problem, the other fields mean nothing.
  const std::vector<uint8_t> stub(good.begin(), good.begin() + 0x14F);
  const HeaderCheck shortFile = CheckRomHeader(stub);
  ASSERT_EQ(shortFile.problems.size(), 1u);
  EXPECT_EQ(shortFile.problems[0],
            "the file is 335 bytes, too short to hold a cartridge header (0x150 bytes)");

  const auto odd = testing::MakeRom("ODD", 0x8000, 1, 0x60);
  const HeaderCheck unknown = CheckRomHeader(odd);
  // An unknown code has no size to compare the file with, so no second problem about the length
  // may follow.
  ASSERT_EQ(unknown.problems.size(), 1u);
  EXPECT_EQ(unknown.problems[0], "size code 0x60 is not a known ROM size");
}

TEST(CheckRomFile, SameAnswerAsInMemoryAndUnreadableFiles) {
  testing::TempDir dir;
  auto rom = testing::MakeRom("FILE", 0x30000, 9);  // 192 KiB: spans several read blocks
  // The last byte is changed, so a reader that misses the final block gets a different sum from
  // the in-memory one.
  rom[0x2FFFF] ^= 0x55;                             // the global sum no longer fits
  testing::WriteFile(dir / "rom.gb", rom);
  const HeaderCheck file = CheckRomFile(dir / "rom.gb");
  const HeaderCheck memory = CheckRomHeader(rom);
  EXPECT_TRUE(file.readable);
  EXPECT_EQ(file.globalSum, memory.globalSum);
  EXPECT_EQ(file.problems, memory.problems);
  ASSERT_EQ(file.problems.size(), 2u);  // the global checksum and the size code (0x03 = 256 KiB)
  EXPECT_FALSE(CheckRomFile(dir / "missing.gb").readable);
  EXPECT_FALSE(CheckRomFile(dir.path().string()).readable);  // a folder
}

}  // namespace
}  // namespace cartivo
