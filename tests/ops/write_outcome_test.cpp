// How the writes end for the user: read back and compared unless told not to,
// the first differing address named, and a write that stopped or failed once
// frames went out told as an unfinished write with what to do about it.
#include <gtest/gtest.h>

#include <filesystem>

#include "burn/burn_list.h"
#include "common/sim_fixture.h"
#include "ops/flows.h"

namespace cartivo::testing {
namespace {

enum class Flow { OneGame, TwoGames, Flash, SaveRam };

const char* Name(Flow f) {
  constexpr const char* kNames[] = {"one game", "two games", "flash", "save RAM"};
  return kNames[static_cast<int>(f)];
}

class WriteOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card.Connect());
    WriteFile(card.dir / "a.gb", MakeRom("ALPHA", 0x8000, 1));
    WriteFile(card.dir / "b.gb", MakeRom("BRAVO", 0x10000, 2));
    WriteFile(card.dir / "raw.bin", MakeRom("RAW", 0x6000, 3));
    std::vector<uint8_t> save(0x2000);
    for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<uint8_t>(i * 5 + 1);
    WriteFile(card.dir / "in.sav", save);
  }
  // Runs the flow and shows its notices as a front end does.
  bool Run(Flow flow, bool verify, bool full = false) {
    const Outcome outcome = Flowed(flow, verify, full);
    card.host.Tell(outcome.notices);
    return outcome.Done();
  }
  Outcome Flowed(Flow flow, bool verify, bool full) {
    BurnList list;
    switch (flow) {
      case Flow::TwoGames:
        AddTo(list, card.dir / "b.gb", card.host);
        [[fallthrough]];
      case Flow::OneGame:
        AddTo(list, card.dir / "a.gb", card.host);
        return WriteBurnList(card.session, list, false, verify, full);
      case Flow::Flash:
        return AdvancedWrite(card.session, card.dir / "raw.bin", verify, full);
      case Flow::SaveRam:
        return WriteSaveRam(card.session, card.dir / "in.sav", verify);
    }
    return {};
  }
  // Changes the card's byte at `address` (bare) once the read-back begins: what
  // a worn contact shows. The write itself went out whole.
  void SpoilOnReadBack(Flow flow, uint32_t address) {
    card.host.onEvents = [this, flow, address, done = false]() mutable {
      if (done || card.host.status[kPanelOperation] != "Now verifying...") return;
      auto bytes = flow == Flow::SaveRam ? card.sim->Save() : card.sim->Chip();
      bytes[address] ^= 0x5A;
      done = true;
    };
  }
  // The messages.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : card.host.boxes) {
      if (box.buttons == MsgButtons::Ok) texts.push_back(box.text);
    }
    return texts;
  }

  SimCard card;
};

struct VerifyCase {
  Flow flow;
  uint32_t spoilAt;     // bare address inside the range written
  Command readCommand;  // what the read-back sends
  uint32_t readFrom;    // its first address
};

TEST_F(WriteOutcome, WritesReadBackByDefaultAndNameTheFirstDifference) {
  const VerifyCase cases[] = {
      {Flow::OneGame, 0x1234, Command::ReadFlash, 0},
      {Flow::TwoGames, 0x10007, Command::ReadFlash, 0},
      {Flow::Flash, 0x5FFF, Command::ReadFlash, 0},
      {Flow::SaveRam, 0x1FFF, Command::ReadSave, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.flow));
    card.host.boxes.clear();
    card.host.onEvents = nullptr;
    card.sim->ClearFrames();
    EXPECT_TRUE(Run(c.flow, true));
    const auto reads = card.FramesOf(c.readCommand);
    ASSERT_FALSE(reads.empty()) << "nothing was read back";
    if (c.flow == Flow::SaveRam) {
      EXPECT_EQ(reads.front().address, c.readFrom);
    }
    EXPECT_TRUE(BoxTexts().empty());

    // Off: nothing is read back (beyond the page's new listing).
    card.sim->ClearFrames();
    EXPECT_TRUE(Run(c.flow, false));
    if (c.flow == Flow::SaveRam || c.flow == Flow::Flash) {
      EXPECT_TRUE(card.FramesOf(c.readCommand).empty());
    }

    card.sim->ClearFrames();
    SpoilOnReadBack(c.flow, c.spoilAt);
    EXPECT_FALSE(Run(c.flow, true));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{VerifyFailedText(c.spoilAt)});
    EXPECT_EQ(card.host.boxes.back().icon, MsgIcon::Error);
    card.host.boxes.clear();
  }
}

struct EndCase {
  const char* name;
  Flow flow;
  int64_t unplugAfter;  // frames from the start of the flow; -1: none
  long stopAtPump;      // the Stop click at this event pump; 0: none
  bool patchError;      // a broken patch beside the game: nothing is sent
  std::vector<std::string> boxes;
  bool full = false;  // the full write (--full): the page's format comes first
};

TEST_F(WriteOutcome, AWriteThatDidNotFinishSaysSoAndWhatToDo) {
  const std::string page = UnfinishedWriteText(WriteTarget::Page, "Page NO. 1 (32M)");
  const EndCase cases[] = {
      {"unplugged in the page's format", Flow::TwoGames, 20, 0, false, {page}, true},
      // The difference write reads the page first: lost there, the card is as it was.
      {"unplugged in the read before the write", Flow::TwoGames, 20, 0, false, {}},
      {"unplugged amid the games", Flow::TwoGames, 128 + 900, 0, false, {page}, true},
      {"stopped amid the game", Flow::OneGame, -1, 300, false, {page}, true},
      {"unplugged amid the flash",
       Flow::Flash,
       128 + 100,
       0,
       false,
       {UnfinishedWriteText(WriteTarget::Chip, "Page NO. 1 (32M)")},
       true},
      {"unplugged amid the save",
       Flow::SaveRam,
       100,
       0,
       false,
       {UnfinishedWriteText(WriteTarget::SaveRam, "Page NO. 1 (32M)")}},
      {"unplugged in the read-back: the write is whole",
       Flow::OneGame,
       128 + 0x8000 / 32 + 2,
       0,
       false,
       {},
       true},
      {"a broken patch: nothing was sent", Flow::TwoGames, -1, 0, true, {"IPS Patch error!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(card.Connect());
    card.host.boxes.clear();
    card.stop.Reset();
    std::filesystem::remove(card.dir / "a.ips");
    if (c.patchError) WriteFile(card.dir / "a.ips", {'N', 'O', 'P', 'E'});
    if (c.unplugAfter >= 0) card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + c.unplugAfter;
    long pumps = 0;
    card.host.onEvents = [&] {
      if (c.stopAtPump > 0 && ++pumps == c.stopAtPump) card.stop.Cancel();
    };
    EXPECT_FALSE(Run(c.flow, true, c.full));
    EXPECT_EQ(BoxTexts(), c.boxes);
    if (!c.boxes.empty() && c.boxes.back().starts_with("The write did not finish") &&
        !card.host.boxes.empty()) {
      EXPECT_EQ(card.host.boxes.back().icon, MsgIcon::Warning);
      EXPECT_EQ(card.host.boxes.back().caption, "Write");
    }
    card.sim->Faults().unplugAfterFrames = -1;
    card.host.onEvents = nullptr;
  }
}

}  // namespace
}  // namespace cartivo::testing
