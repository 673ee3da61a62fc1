// The engines over the simulated adapter: what goes over the wire, what the
// status bar and the progress bar show, and what lands in files.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/sim_fixture.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "support/chips.h"
#include "support/work_folder.h"

namespace cartivo::testing {
namespace {

// Runs the read, write, erase, format and blank check flows against a simulated 16 MiB card. Each
// test starts with a connected card and acts through card.session, sometimes after arming a fault
// or a stop. It then compares the recorded frames, the status and progress the host was given, the
// chip or save RAM contents and the files on disk. The frame log is cumulative, so a test that
// selects a page or checks twice clears it again just before the operation it counts.
class EngineTest : public ::testing::Test {
 protected:
  // Clearing comes after Connect(), so the frames and texts of connecting don't count towards a
  // test's exact numbers. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(card.Connect());
    card.sim->ClearFrames();
    card.host.statusHistory[kPanelOperation].clear();
    card.host.progressHistory.clear();
  }
  // 0x1000000 bytes make four pages of 0x400000, so page index 1, called page 2 in the test names,
  // starts at 0x400000.
  SimCard card{0x1000000};
};

// 100 bytes split into three frames of 32 and one of 4. The short one still travels as a full-size
// frame; only its length field tells how much of it counts.
TEST_F(EngineTest, HundredByteSourceGoesOutAsFourFramesWithItsProgress) {
  const std::string path = card.dir / "small.bin";
  std::vector<uint8_t> bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  WriteFile(path, bytes);
  card.session.PageBase = 0;
  card.host.progressHistory.clear();

  ASSERT_TRUE(WriteToCard(card.session, {path, nullptr, false}, WriteMode::SaveRam, false));

  const auto frames = card.FramesOf(Command::WriteSave);
  ASSERT_EQ(frames.size(), 4u);
  const uint32_t lengths[] = {32, 32, 32, 4};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[i].frameSize, kDataFrameSize);
    EXPECT_EQ(frames[i].length, lengths[i]);
    EXPECT_EQ(frames[i].address, 32 * i);
  }
  // The last frame starts at offset 96, so its data[3] is source byte 99, whose value equals its
  // index.
  EXPECT_EQ(frames[3].data[3], 99);
  // The bar counts half the bytes sent: 32, 64, 96 and 100 give 16, 32, 48 and 50. The zeros
  // around them are the start and the reset at the end.
  EXPECT_EQ(card.host.progressHistory, (std::vector<int>{0, 16, 32, 48, 50, 0}));
  EXPECT_TRUE(card.host.status[kPanelOperation].starts_with("Write complete.  Time used: "));
  EXPECT_EQ(card.host.statusHistory[kPanelOperation].front(), "Now writting...");
}

TEST_F(EngineTest, FlashWriteFormatsThePageFirstThenWritesFromItsBase) {
  const std::string path = card.dir / "game.gb";
  const auto rom = MakeRom("SOLO", 0x8000);
  WriteFile(path, rom);
  SelectPage(card.session, 1);
  card.sim->ClearFrames();
  ASSERT_TRUE(WriteToCard(card.session, {path, nullptr, false}, WriteMode::Flash, false));
  const auto& frames = card.sim->Frames();
  // Frames() is the unfiltered log, so this also rules out any other command: 128 format frames
  // plus 1024 data frames.
  ASSERT_EQ(frames.size(), 128u + 0x8000 / 32);
  for (size_t k = 0; k < 128; ++k) {
    EXPECT_EQ(frames[k].address, 0x400000 + k * 0x8000 + 0x130) << k;
    EXPECT_EQ(frames[k].length, 32u);
  }
  // A named file goes to bare addresses from 0 (the advanced write sets the page base to 0).
  EXPECT_EQ(frames[128].address, 0u);
}

TEST_F(EngineTest, QuickFormatOfPageTwoSendsZerosOverEverySlotHeader) {
  SelectPage(card.session, 1);
  card.sim->ClearFrames();
  card.host.statusHistory[kPanelOperation].clear();
  QuickFormat(card.session, false);
  const auto frames = card.FramesOf(Command::WriteFlash);
  ASSERT_EQ(frames.size(), 128u);
  EXPECT_EQ(frames.front().address, 0x400130u);
  EXPECT_EQ(frames.back().address, 0x7F8130u);
  for (const auto& f : frames) {
    EXPECT_EQ(f.length, 32u);
    EXPECT_EQ(f.frameSize, kDataFrameSize);
    for (uint8_t b : f.data) EXPECT_EQ(b, 0);
  }
  const auto& counts = card.host.statusHistory[kPanelOperation];
  // One count is shown per slot, starting at 0, so 128 slots end at "127". An extra status text
  // during the format would break this.
  ASSERT_EQ(counts.size(), 128u);
  EXPECT_EQ(counts.front(), "0");
  EXPECT_EQ(counts.back(), "127");
  EXPECT_EQ(card.host.busyPanelHistory.back(), "Now formatting...");
}

// 0x28000 bytes are offered and 0x20000 fit: 4096 frames of 32, the last at 0x1FFE0. The cut is
// not a failure, as the write still returns success.
TEST_F(EngineTest, LongSaveFileIsCutAtTheSaveRamSize) {
  const std::string path = card.dir / "big.sav";
  WriteFile(path, std::vector<uint8_t>(0x28000, 0x5A));
  SelectPage(card.session, 1);
  card.sim->ClearFrames();
  ASSERT_TRUE(WriteSaveRam(card.session, path));
  const auto frames = card.FramesOf(Command::WriteSave);
  ASSERT_EQ(frames.size(), 4096u);
  EXPECT_EQ(frames.front().address, 0u);  // never the page base
  EXPECT_EQ(frames.back().address, 0x1FFE0u);
  EXPECT_TRUE(card.FramesOf(Command::WriteFlash).empty());  // no format in save RAM mode
  EXPECT_EQ(card.sim->Save()[0x1FFFF], 0x5A);
}

// Unlike the save RAM write, the read adds the page base to its addresses. The data is still the
// save RAM from its start: byte 5 set here comes back at file offset 5.
TEST_F(EngineTest, SaveRamReadOnPageTwoCarriesThePageBase) {
  SelectPage(card.session, 1);
  card.sim->Save()[5] = 0x42;
  card.sim->ClearFrames();
  const std::string path = card.dir / "out.sav";
  ASSERT_TRUE(ReadSaveRam(card.session, path));
  const auto frames = card.FramesOf(Command::ReadSave);
  ASSERT_EQ(frames.size(), 32u);
  for (size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(frames[i].address, 0x400000 + i * 0x1000);
    EXPECT_EQ(frames[i].length, 4096u);
  }
  const auto saved = ReadFile(path);
  ASSERT_EQ(saved.size(), 0x20000u);
  EXPECT_EQ(saved[5], 0x42);
}

// An erase answer of zero ends the run at once, with one EraseBlock frame sent. The same text goes
// to the status bar and into the returned notice.
TEST_F(EngineTest, EraseAnsweredWithZeroNamesBlockZeroAsZero) {
  card.sim->Faults().eraseAnswerZero = true;
  const Outcome erase = EraseBlocks(card.session, false);
  EXPECT_EQ(erase.ending, Ending::Failed);
  EXPECT_EQ(card.host.status[kPanelOperation], "Address: 0, Erase error!");
  ASSERT_EQ(erase.notices.size(), 1u);
  EXPECT_EQ(erase.notices[0].text, "Address: 0, Erase error!");
  EXPECT_EQ(erase.notices[0].caption, "Error");
  EXPECT_EQ(erase.notices[0].icon, MsgIcon::Information);
  EXPECT_EQ(card.FramesOf(Command::EraseBlock).size(), 1u);
}

TEST_F(EngineTest, EraseOfPageTwoStepsThroughItsBlocks) {
  SelectPage(card.session, 1);
  // A programmed byte in the page's first block, so the 0xFF checked below can only come from the
  // erase.
  card.sim->Chip()[0x400000] = 0x00;
  card.sim->ClearFrames();
  ASSERT_TRUE(EraseBlocks(card.session, false));
  const auto frames = card.FramesOf(Command::EraseBlock);
  ASSERT_EQ(frames.size(), 32u);
  EXPECT_EQ(frames.front().address, 0x400000u);
  EXPECT_EQ(frames.back().address, 0x7E0000u);
  EXPECT_EQ(card.sim->Chip()[0x400000], 0xFF);
  EXPECT_TRUE(card.host.status[kPanelOperation].starts_with("Erase complete.  Time used: "));
}

// Three erases get through (0x0, 0x20000, 0x40000), so the fourth block, 0x60000, is the one
// named. The address is shown in hex without a prefix.
TEST_F(EngineTest, UnplugDuringEraseShowsTheAddressAndTheErrorCode) {
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 3;
  EXPECT_FALSE(EraseBlocks(card.session, true));
  EXPECT_EQ(card.host.status[kPanelOperation], "Address: 60000, Error Code: 19");
}

// BlankCheck() returns the address where it stopped, which is the chip size when nothing was
// found. BlankCheckChip() turns the same search into an outcome, a status text and a notice.
TEST_F(EngineTest, BlankCheckFindsTheFirstProgrammedByteFromAddressZero) {
  SelectPage(card.session, 1);
  EXPECT_EQ(BlankCheck(card.session), 0x1000000);  // blank: the end of the 16 MiB chip
  card.sim->Chip()[0x12345] = 0x7F;
  card.sim->ClearFrames();
  const Outcome blank = BlankCheckChip(card.session);
  EXPECT_EQ(blank.ending, Ending::Failed);
  EXPECT_EQ(card.host.status[kPanelOperation], "Error in 0x00012345");
  ASSERT_FALSE(blank.notices.empty());
  EXPECT_EQ(blank.notices.back().text, "Error in 0x00012345");
  EXPECT_EQ(blank.notices.back().caption, "Blank Check");
  EXPECT_EQ(card.FramesOf(Command::ReadFlash).front().address, 0u);  // page 2 selected, still 0
  // Reads are 4096 bytes each, and 0x12345 lies in the one at 0x12000. That is the nineteenth
  // (0x13), and nothing is read after it.
  EXPECT_EQ(card.FramesOf(Command::ReadFlash).size(), 0x13u);
}

TEST_F(EngineTest, VerifiedWriteStopsAtTheFirstDifferenceAndKeepsTheCheckFile) {
  TempDir work;
  // Puts the check file in a temporary folder. It has to be set before the write, and stay set
  // until CheckFilePath() has been used below.
  SetEnv("CARTIVO_WORK_DIR", work.path().string());
  const std::string path = card.dir / "test.gb";
  WriteFile(path, std::vector<uint8_t>(0x1000, 0x3C));
  card.session.PageBase = 0;
  // The twentieth block, byte 5. (The header's blocks 0x100-0x15F wait for the end.)
  card.sim->Faults().wrongByteAddress = 19 * 32 + 5;
  EXPECT_FALSE(WriteToCard(card.session, {path, nullptr, false}, WriteMode::Flash, true));
  // The number is the position inside the 32-byte block, not the address, which would be 19 * 32 +
  // 5 = 0x265.
  EXPECT_EQ(card.host.status[kPanelOperation], "Check error! 00000005");
  // What was read back, each block at its own place, up to the one that differed.
  const auto checked = ReadFile(CheckFilePath());
  ASSERT_EQ(checked.size(), 20u * 32);
  EXPECT_EQ(checked[0xFF], 0x3C);
  EXPECT_EQ(checked[19 * 32 + 5], 0x00);
  UnsetEnv("CARTIVO_WORK_DIR");
}

// Save RAM mode sends no format, so every frame counted is data. The whole file would take 2048
// frames; the stop at the 200th event call must leave some sent, but not all.
TEST_F(EngineTest, StopBetweenBlocksEndsTheWriteAndKeepsWhatWasSent) {
  const std::string path = card.dir / "game.gb";
  WriteFile(path, std::vector<uint8_t>(0x10000, 0x11));
  card.session.PageBase = 0;
  long pumps = 0;
  card.host.onEvents = [&] {
    if (++pumps == 200) card.stop.Cancel();  // the Stop click
  };
  const Outcome written = WriteToCard(card.session, {path, nullptr, false}, WriteMode::SaveRam, false);
  EXPECT_EQ(written.ending, Ending::Stopped);
  EXPECT_EQ(written.failure.kind, FailKind::None);  // the user's own stop is no failure
  const auto frames = card.FramesOf(Command::WriteSave);
  EXPECT_GT(frames.size(), 0u);
  EXPECT_LT(frames.size(), 0x10000u / 32);
  EXPECT_EQ(card.host.progress, 0);
  EXPECT_FALSE(card.host.status[kPanelOperation].starts_with("Write complete"));
}

// The adapter goes away five frames into the read. What had arrived by then must not remain as a
// file, nor be listed in the outcome.
TEST_F(EngineTest, UnplugMidReadLeavesNoFileAndReportsTheCode) {
  const std::string path = card.dir / "dump.bin";
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 5;
  const Outcome read = ReadToFile(card.session, 0, 0x10000, Command::ReadFlash, path);
  EXPECT_EQ(read.ending, Ending::Failed);
  EXPECT_EQ(read.failure.kind, FailKind::ReadFailed);
  EXPECT_EQ(read.failure.cause, 19);
  EXPECT_TRUE(read.files.empty());
  // Two texts are posted in order: first the transport error, then what became of the file, which
  // is the one left showing.
  EXPECT_EQ(card.host.statusHistory[kPanelOperation].end()[-2], "Error Code: 19");
  EXPECT_EQ(card.host.status[kPanelOperation], "Read failed: no file was written (\"" + path + "\").");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The output file is opened before the first read, so a bad path costs no card traffic.
TEST_F(EngineTest, ReadIntoAFolderThatCannotHoldTheFileFailsWithoutReading) {
  const std::string path = card.dir / "no/such/dir/x.gb";
  EXPECT_FALSE(ReadToFile(card.session, 0, 0x1000, Command::ReadFlash, path));
  EXPECT_EQ(card.host.status[kPanelOperation],
            "File create error! (" + path + ": No such file or directory)");
  EXPECT_TRUE(card.FramesOf(Command::ReadFlash).empty());
}

TEST_F(EngineTest, FullDiskIsAnErrorNotACompletedRead) {
  // Opening /dev/full succeeds and writing to it fails with "No space left on device", which
  // reaches the write error rather than the create error. Systems without that device skip the
  // test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(ReadToFile(card.session, 0, 0x10000, Command::ReadFlash, "/dev/full"));
  EXPECT_EQ(card.host.status[kPanelOperation],
            "File write error! (/dev/full: No space left on device); the data sent to \"/dev/full\" is "
            "incomplete.");
}

// A length of zero is a valid request: the file is created empty and the read counts as complete.
TEST_F(EngineTest, EmptyRangeGivesAnEmptyFileAndCompletes) {
  const std::string path = card.dir / "empty.bin";
  EXPECT_TRUE(ReadToFile(card.session, 0, 0, Command::ReadFlash, path));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadFile(path).size(), 0u);
  EXPECT_TRUE(card.host.status[kPanelOperation].starts_with("Read complete.  Time used: "));
}

// The size is 32768 shifted left by the item's index: item 5 gives 32 KiB * 32 = 1 MiB, item 9
// gives 16 MiB.
TEST(ReadSizes, ItemsStandForPowersOfTwoTimes32K) {
  EXPECT_EQ(ReadSizeBytes(0), 32768);
  EXPECT_EQ(ReadSizeBytes(5), 1048576);
  EXPECT_EQ(ReadSizeBytes(9), 16777216);
}

TEST(GameFileNames, TitlesBecomeNamesInsideTheFolder) {
  // Separators, wildcards and control characters each become "_", and a name that would start with
  // a dot gets a "_" in front. High Latin-1 bytes turn into UTF-8. Some literals are split because
  // a hex escape takes in every hex digit after it: "\xC4BC" would be one escape.
  const std::pair<std::string, std::string> cases[] = {
      {"PUZZLE", "PUZZLE"},
      {"../../etc", "_.._.._etc"},
      {"..", "_.."},
      {"", "_"},
      {"A/B\\C", "A_B_C"},
      {"X\x01Y", "X_Y"},
      {"WHAT?*", "WHAT__"},
      {"\xC4"
       "BC",
       "\xC3\x84"
       "BC"},
      // C1 controls (Latin-1 0x80..0x9F) are controls too, not letters.
      {"CSI\x9B"
       "31m",
       "CSI_31m"},
      {"\x85NEL\x9F", "_NEL_"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(GameFileName(title), name) << title;

  // A title runs to its first zero byte: up to 204 bytes, each high one two in UTF-8.
  // The name keeps room for " (n)" and ".GB" within the file system's 255 bytes.
  const std::pair<std::string, size_t> long_titles[] = {
      {std::string(204, '\xE9'), 238},  // 119 two-byte characters; a 120th would pass 239
      {"A" + std::string(203, '\xE9'), 239},
      {std::string(204, 'A'), 204},  // fits as it is
  };
  for (const auto& [title, length] : long_titles) {
    const std::string name = GameFileName(title);
    EXPECT_EQ(name.size(), length);
    // The longest name, 239 bytes, plus the 9 bytes of " (128).GB" makes 248.
    EXPECT_LE(name.size() + std::string(" (128).GB").size(), 255u);
    if (title.back() == '\xE9') {
      EXPECT_TRUE(name.ends_with("\xC3\xA9"));  // never half a character
    }
  }
}

}  // namespace
}  // namespace cartivo::testing
