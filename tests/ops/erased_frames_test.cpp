// A flash write leaves out the frames that would program only 0xFF into a block
// it erased itself (by its frame at the block's first byte); every other frame
// goes, and the card ends up holding the source exactly, old data or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/sim_fixture.h"
#include "ops/flows.h"
#include "ops/write_engine.h"
#include "support/work_folder.h"

namespace cartivo::testing {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kBlock = 0x20000;

// Three erase blocks and a bit: code and data at the start, a lone byte amid
// padding, a whole block of padding, and padding to the end (a short last frame).
Bytes PaddedSource() {
  Bytes b(2 * kBlock + 0x10010, 0xFF);
  for (size_t i = 0; i < 0x400; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);  // slot 0's header too
  b[0x10011] = 0x00;  // one byte in a frame of 0xFF: that frame goes
  for (size_t i = 0; i < 0x40; ++i) b[2 * kBlock + 0x20 + i] = static_cast<uint8_t>(i);
  return b;
}

// The source offsets the write has to send: every block start, every frame with a byte that is not 0xFF.
std::set<uint32_t> NeededOffsets(const Bytes& source) {
  std::set<uint32_t> needed;
  for (uint32_t at = 0; at < source.size(); at += 32) {
    const auto end = source.begin() + std::min<size_t>(at + 32, source.size());
    if (at % kBlock == 0 || !std::all_of(source.begin() + at, end, [](uint8_t b) { return b == 0xFF; })) {
      needed.insert(at);
    }
  }
  return needed;
}

// Old data over every byte the write covers: a frame left out where the write did
// not erase would leave it showing.
std::vector<Placed> OldData() {
  Bytes old(4 * kBlock);
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 13 + 5);
  return {{0, old}};
}

TEST(ErasedFrames, OnlyFramesThatProgramSomethingGoAndTheCardHoldsTheSource) {
  SimCard card(0x400000, OldData());
  ASSERT_TRUE(card.Connect());
  const Bytes source = PaddedSource();
  const std::string path = card.dir / "padded.bin";
  WriteFile(path, source);
  card.session.PageBase = 0;
  card.sim->ClearFrames();

  WriteSource full{path, nullptr, false};
  full.fullWrite = true;  // the format first, then every frame the source needs
  ASSERT_TRUE(WriteToCard(card.session, full, WriteMode::Flash, false, true));

  auto frames = card.FramesOf(Command::WriteFlash);
  ASSERT_GT(frames.size(), 128u);
  frames.erase(frames.begin(), frames.begin() + 128);  // the quick format
  std::set<uint32_t> sent;
  for (const auto& f : frames) EXPECT_TRUE(sent.insert(f.address).second) << "sent twice: " << f.address;
  const std::set<uint32_t> needed = NeededOffsets(source);
  EXPECT_EQ(sent, needed);
  // The write's shape, by hand: 0x400 bytes of code (32 frames), the lone byte's
  // frame, two block starts of padding, and 0x40 bytes (2 frames) after the third.
  EXPECT_EQ(needed.size(), 32u + 1 + 2 + 2);
  EXPECT_TRUE(sent.count(kBlock) && sent.count(2 * kBlock))
      << "a block of padding still starts with its frame";

  const auto chip = card.sim->Chip();
  EXPECT_TRUE(std::equal(source.begin(), source.end(), chip.begin())) << "the card is not the source";
  // The quick format's zeros at 0x130 of each slot went with the erase of their block.
  EXPECT_EQ(chip[0x8130], 0xFF);
  EXPECT_EQ(chip[kBlock + 0x130], 0xFF);
  // Past the source its last block reads erased; the block after it keeps its old data.
  EXPECT_EQ(chip[3 * kBlock - 1], 0xFF);
  EXPECT_EQ(chip[3 * kBlock], OldData()[0].bytes[3 * kBlock]);
  EXPECT_TRUE(card.host.status[kPanelOperation].starts_with("Verify complete."))
      << card.host.status[kPanelOperation];
}

TEST(ErasedFrames, SaveRamIsNotErasedSoEveryFrameGoes) {
  SimCard card(0x400000);
  ASSERT_TRUE(card.Connect());
  std::fill(card.sim->Save().begin(), card.sim->Save().end(), 0x3C);
  const std::string path = card.dir / "blank.sav";
  WriteFile(path, Bytes(0x2000, 0xFF));
  card.sim->ClearFrames();

  ASSERT_TRUE(WriteToCard(card.session, {path, nullptr, false}, WriteMode::SaveRam, false));

  EXPECT_EQ(card.FramesOf(Command::WriteSave).size(), 0x2000u / 32);
  const auto save = card.sim->Save();
  EXPECT_TRUE(std::all_of(save.begin(), save.begin() + 0x2000, [](uint8_t b) { return b == 0xFF; }));
}

// The factory test's check, block by block: a block left out is still read back,
// compared and kept in the check file, which stays an image of the whole source.
TEST(ErasedFrames, BlockByBlockCheckReadsTheLeftOutBlocksToo) {
  TempDir work;
  SetEnv("CARTIVO_WORK_DIR", work.path().string());
  SimCard card(0x400000, OldData());
  ASSERT_TRUE(card.Connect());
  const Bytes source = PaddedSource();
  const std::string path = card.dir / "padded.bin";
  WriteFile(path, source);
  card.session.PageBase = 0;
  card.sim->ClearFrames();

  ASSERT_TRUE(WriteToCard(card.session, {path, nullptr, false}, WriteMode::Flash, true));

  EXPECT_EQ(card.FramesOf(Command::WriteFlash).size(), 128 + NeededOffsets(source).size());
  EXPECT_EQ(card.FramesOf(Command::ReadFlash).size(), (source.size() + 31) / 32);
  EXPECT_EQ(ReadFile(CheckFilePath()), source);
  UnsetEnv("CARTIVO_WORK_DIR");
}

// The read-back after the write (on by default) compares the blocks left out as
// well: a card that reads wrong there fails the write at that address.
TEST(ErasedFrames, TheReadBackComparesTheBlocksLeftOut) {
  SimCard card(0x400000, OldData());
  ASSERT_TRUE(card.Connect());
  const Bytes source = PaddedSource();
  const std::string path = card.dir / "padded.bin";
  WriteFile(path, source);
  const uint32_t inPadding = kBlock + 0x4321;  // in a block of padding, far from its start
  ASSERT_EQ(NeededOffsets(source).count(inPadding / 32 * 32), 0u);
  card.sim->Faults().wrongByteAddress = inPadding;
  const Outcome written = AdvancedWrite(card.session, path);
  EXPECT_FALSE(written);
  ASSERT_FALSE(written.notices.empty());
  EXPECT_EQ(written.notices.back().text, VerifyFailedText(inPadding));
}

}  // namespace
}  // namespace cartivo::testing
