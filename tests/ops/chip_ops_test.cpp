// Format, erase and blank check: the whole chip is the chip that was identified,
// and an operation that did not finish never reads as done.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "card/listing.h"
#include "common/sim_fixture.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "ops/write_engine.h"
#include "support/text_util.h"

namespace cartivo::testing {
namespace {

TEST(WholeChip, FormatEraseAndBlankCheckCoverTheIdentifiedChip) {
  for (const uint32_t size : {0x400000u, 0x800000u, 0x1000000u}) {
    SCOPED_TRACE(size);
    // A byte programmed in the last block: only a check of the whole chip finds it.
    SimCard card(size, {{size - 0x10, {0x00}}});
    ASSERT_TRUE(card.Connect());
    SelectPage(card.session, 0);

    card.sim->ClearFrames();
    EXPECT_FALSE(BlankCheckChip(card.session));
    EXPECT_EQ(card.host.status[kPanelOperation], "Error in 0x" + HexPadded(size - 0x10, 8));
    EXPECT_EQ(card.FramesOf(Command::ReadFlash).size(), size / 4096);

    card.sim->ClearFrames();
    ASSERT_TRUE(EraseBlocks(card.session, true));
    const auto erase = card.FramesOf(Command::EraseBlock);
    ASSERT_EQ(erase.size(), size / 0x20000);
    EXPECT_EQ(erase.back().address, size - 0x20000);

    card.sim->ClearFrames();
    const Outcome blank = BlankCheckChip(card.session);
    EXPECT_TRUE(blank);
    EXPECT_EQ(blank.notices,
              (std::vector<Notice>{{MessageLevel::Info, "Blank Check", "OK!", MsgIcon::Information}}));
    EXPECT_EQ(card.FramesOf(Command::ReadFlash).size(), size / 4096);

    card.sim->ClearFrames();
    ASSERT_TRUE(QuickFormat(card.session, true));
    const auto format = card.FramesOf(Command::WriteFlash);
    ASSERT_EQ(format.size(), size / 0x8000);
    EXPECT_EQ(format.front().address, 0x130u);
    EXPECT_EQ(format.back().address, size - 0x8000 + 0x130);
  }
}

TEST(QuickFormat, AFrameThatDoesNotGoOutIsAFailedFormat) {
  for (const bool wholeChip : {false, true}) {
    SCOPED_TRACE(wholeChip);
    SimCard card(0x800000, {{0x8000, MakeRom("KEPT", 0x8000)}});
    ASSERT_TRUE(card.Connect());
    ASSERT_EQ(card.session.cardRows.size(), 1u);
    card.sim->ClearFrames();
    card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 1;  // slot 1's frame is lost
    EXPECT_EQ(FormatOrErase(card.session, false, wholeChip).ending, Ending::Failed);
    EXPECT_EQ(card.FramesOf(Command::WriteFlash).size(), 1u);  // no frames sent into the void
    // The status still names the failure after the chip was identified again.
    EXPECT_EQ(card.host.status[kPanelOperation], "Error Code: 19");
    EXPECT_EQ(card.sim->Chip()[0x8134], 'K');  // the header stayed
  }
}

TEST(QuickFormat, WriteStopsWhenItsFormatFails) {
  SimCard card(0x800000);
  ASSERT_TRUE(card.Connect());
  const std::string rom = card.dir / "a.gb";
  WriteFile(rom, MakeRom("A", 0x8000));
  card.sim->ClearFrames();
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 5;
  const Outcome written = WriteToCard(card.session, {rom, nullptr, false}, WriteMode::Flash, false);
  EXPECT_EQ(written.ending, Ending::Failed);
  EXPECT_EQ(written.failure.kind, FailKind::Transport);
  EXPECT_EQ(written.failure.cause, 19);
  EXPECT_EQ(card.FramesOf(Command::WriteFlash).size(), 5u);
  EXPECT_EQ(card.host.status[kPanelOperation], "Error Code: 19");
}

TEST(QuickFormat, AStopRequestedOfTheProgramEndsItBeforeTheNextSlot) {
  for (const bool wholeChip : {false, true}) {
    SCOPED_TRACE(wholeChip);
    SimCard card(0x800000, {{0x8000, MakeRom("KEPT", 0x8000)}, {0x20000, MakeRom("ALSO", 0x8000)}});
    ASSERT_TRUE(card.Connect());
    card.sim->ClearFrames();
    card.host.stopAfterAsks = 2;  // Ctrl-C comes while slot 2 is next
    const Outcome format = QuickFormat(card.session, wholeChip);
    EXPECT_EQ(format.ending, Ending::Stopped);
    EXPECT_EQ(format.failure.kind, FailKind::FormatStopped);
    const auto frames = card.FramesOf(Command::WriteFlash);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.back().address, 0x8130u);
    EXPECT_EQ(card.host.status[kPanelOperation], "Format stopped before slot 2 of " +
                                                     std::string(wholeChip ? "256" : "128") +
                                                     "; the games from there on are still listed.");
    EXPECT_EQ(card.sim->Chip()[0x8134], 0x00);  // slot 1 was formatted
    EXPECT_EQ(card.sim->Chip()[0x20134], 'A');  // slot 4 was not
    EXPECT_TRUE(card.host.busyPanel.empty());
  }
}

TEST(BlankCheck, AnUnfinishedCheckSaysWhatHappenedNotWhereDirtWas) {
  struct Case {
    const char* what;
    void (*inject)(SimCard&);
    std::string status;
  } const cases[] = {
      {"adapter lost after 3 blocks",
       [](SimCard& c) { c.sim->Faults().unplugAfterFrames = c.sim->FrameCount() + 3; },
       "Blank check failed at 0x00003000: Error Code: 19 (the chip was not checked from there on)."},
      {"stopped after 2 blocks",
       [](SimCard& c) {
         int pumps = 0;
         c.host.onEvents = [&c, pumps]() mutable {
           if (++pumps == 5) c.stop.Cancel();  // two per block: a stop in the third
         };
       },
       "Blank check stopped at 0x00002000 (the chip was not checked from there on)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimCard card(0x800000);
    ASSERT_TRUE(card.Connect());
    c.inject(card);
    const Outcome blank = BlankCheckChip(card.session);
    EXPECT_FALSE(blank);
    EXPECT_EQ(card.host.status[kPanelOperation], c.status);
    ASSERT_FALSE(blank.notices.empty());
    EXPECT_EQ(blank.notices.back().text, c.status);
    EXPECT_EQ(blank.notices.back().caption, "Blank Check");
    EXPECT_EQ(blank.notices.back().icon, MsgIcon::Error);
    EXPECT_EQ(blank.notices.back().text.find("Error in"), std::string::npos);
    EXPECT_TRUE(card.host.boxes.empty());  // the front end shows the notices, not the flow
  }
}

TEST(ReadGames, AGameClaimingMoreThanItsPageIsReadToThePageEndAndSaidToBeCut) {
  // A 4 MiB game behind the menu: its header reaches 32 KiB past the page.
  SimCard card(0x800000, {{0x0, MenuResourceBytes()}, {0x8000, MakeRom("HUGE", 0x8000, 3, 7)}});
  ASSERT_TRUE(card.Connect());
  ASSERT_EQ(card.session.cardRows.size(), 1u);
  ASSERT_EQ(card.session.cardRows[0].size, 0x400000);
  card.sim->ClearFrames();
  const std::string out = card.dir / "huge.gb";
  const Outcome read = ReadGames(card.session, {0}, out);
  EXPECT_FALSE(read);
  EXPECT_EQ(ReadFile(out).size(), 0x400000u - 0x8000);
  // The file is whole as far as the page goes, with the checksums of what it holds.
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].path, out);
  EXPECT_EQ(read.files[0].digests.size, 0x400000 - 0x8000);
  uint64_t last = 0;
  for (const auto& f : card.FramesOf(Command::ReadFlash))
    last = std::max<uint64_t>(last, f.address + f.length);
  EXPECT_EQ(last, 0x400000u);  // nothing of page 2
  ASSERT_EQ(read.notices.size(), 1u);
  EXPECT_EQ(read.notices[0].caption, "Read");
  EXPECT_EQ(read.notices[0].icon, MsgIcon::Warning);
  EXPECT_THAT(read.notices[0].text,
              ::testing::HasSubstr("\"HUGE\" is cut: its header claims 4194304 bytes from 0x008000"));
}

}  // namespace
}  // namespace cartivo::testing
