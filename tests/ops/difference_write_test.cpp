// The write that sends only what differs, over the simulated adapter: when it is
// taken, what goes over the wire, what the card ends with and what the user reads.
#include <gtest/gtest.h>

#include <algorithm>

#include "burn/burn_list.h"
#include "common/sim_fixture.h"
#include "ops/flows.h"
#include "ops/write_engine.h"

namespace cartivo::testing {
namespace {

using Bytes = std::vector<uint8_t>;

class DifferenceWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card.Connect());
    SelectPage(card.session, 1);
    WriteFile(path, rom);
  }
  bool Write(bool verify, bool readBack, bool full, WriteReport* report = nullptr) {
    BurnList list;
    if (AddTo(list, path, card.host) != AddResult::Added) return false;
    WriteSource source{"", &list, false};
    source.fullWrite = full;
    card.sim->ClearFrames();
    return WriteToCard(card.session, source, WriteMode::Flash, verify, readBack, report).Done();
  }
  std::vector<RecordedFrame> Writes() const { return card.FramesOf(Command::WriteFlash); }

  SimCard card{0x1000000};
  std::string path = card.dir / "game.gb";
  Bytes rom = MakeRom("GAME", 0x40000, 3);
};

TEST_F(DifferenceWrite, TheSameGameAgainSendsNothingAndSaysHowMuchStayed) {
  ASSERT_TRUE(Write(false, true, false));
  WriteReport report;
  card.host.statusHistory[kPanelOperation].clear();
  ASSERT_TRUE(Write(false, true, false, &report));
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(report.blocks, 32);
  EXPECT_EQ(report.unchangedBlocks, 32);
  EXPECT_FALSE(report.cardChanged);
  EXPECT_TRUE(report.complete);
  // Everything it read lies on page 2: the game's blocks, then the slot headers past them.
  const auto reads = card.FramesOf(Command::ReadFlash);
  ASSERT_FALSE(reads.empty());
  for (const auto& f : reads) {
    EXPECT_GE(f.address, 0x400000u);
    EXPECT_LT(f.address, 0x800000u);
  }
  const auto& history = card.host.statusHistory[kPanelOperation];
  const bool said = std::any_of(history.begin(), history.end(), [](const std::string& text) {
    return text.starts_with("Write complete.  Time used: ") && text.ends_with(", 32 of 32 blocks unchanged");
  });
  EXPECT_TRUE(said);
}

TEST_F(DifferenceWrite, OnlyAReadBackMakesItTheDefaultAndFullForcesTheFullWrite) {
  struct Case {
    const char* what;
    bool verify, readBack, full;
    bool difference;
  } const cases[] = {
      {"read-back after the write", false, true, false, true},
      {"--full", false, true, true, false},
      {"no read-back (--no-verify, Write Check off)", false, false, false, false},
      {"each block checked as it goes (the factory test)", true, false, false, false},
  };
  ASSERT_TRUE(Write(false, true, true));  // the game is on the card already
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Write(c.verify, c.readBack, c.full));
    const auto writes = Writes();
    if (c.difference) {
      EXPECT_TRUE(writes.empty());
    } else {
      // The format over the page's 128 slots, then the whole game from its first frame.
      ASSERT_EQ(writes.size(), 128u + 0x40000 / 32);
      EXPECT_EQ(writes[0].address, 0x400130u);
      EXPECT_EQ(writes[127].address, 0x7F8130u);
      EXPECT_EQ(writes[128].address, 0x400000u);
    }
    EXPECT_TRUE(std::equal(rom.begin(), rom.end(), card.sim->Chip().begin() + 0x400000));
  }
}

TEST_F(DifferenceWrite, AChangedGameIsUnlistedFirstThenOnlyItsChangedBlocksGo) {
  ASSERT_TRUE(Write(false, true, false));
  // The next build: 2 KiB of code changed in its second block, bits cleared only.
  for (size_t i = 0x31000; i < 0x31800; ++i) rom[i] = 0x00;
  WriteFile(path, rom);
  WriteReport report;
  ASSERT_TRUE(Write(false, true, false, &report));
  EXPECT_EQ(report.unchangedBlocks, 30);
  const auto writes = Writes();
  ASSERT_FALSE(writes.empty());
  // Before any of its bytes change, its header is cleared: no erase, no listing.
  EXPECT_EQ(writes.front().address, 0x400130u);
  EXPECT_TRUE(
      std::all_of(writes.front().data.begin(), writes.front().data.end(), [](uint8_t b) { return b == 0; }));
  // The header's block is erased (its first frame) and written; of the changed
  // block only its 64 changed frames go; the header, with its signature, last.
  EXPECT_EQ(writes[1].address, 0x400000u);
  const auto inSecond = std::count_if(writes.begin(), writes.end(), [](const RecordedFrame& f) {
    return f.address >= 0x420000 && f.address < 0x440000;
  });
  EXPECT_EQ(inSecond, 0x800 / 32);
  EXPECT_EQ(writes.back().address, 0x400120u);
  EXPECT_TRUE(std::equal(rom.begin(), rom.end(), card.sim->Chip().begin() + 0x400000));
}

}  // namespace
}  // namespace cartivo::testing
