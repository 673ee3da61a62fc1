/*
 * Checks how a connected session learns which flash chip the card holds and what follows from it.
 * Identification asks the adapter for an id, looks it up in the chip table and fills the session:
 * known or not, selected page, page base and read size. Title hint, page list and status panels
 * are then compared with that state. Connecting already identifies and lists, so a remembered page
 * is set before it, while faults and cleared frames come after it. The Reconnect tests look at the
 * flash reads to show that an unknown chip or an absent page is not listed.
 */
#include "card/identify.h"
#include "card/card_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "card/listing.h"
#include "common/sim_fixture.h"
#include "ops/format.h"
#include "support/chips.h"
#include "support/operation_host.h"
#include "support/text_util.h"

namespace cartivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::MakeRom;
using testing::SimCard;

TEST(Chips, Table) {
  ASSERT_NE(FindChip(0x8916), nullptr);
  EXPECT_STREQ(FindChip(0x8916)->model, "E28F320J3A");
  // A page spans 0x400000 bytes, so this chip has two and the 0x1000000-byte chip below has four.
  EXPECT_EQ(FindChip(0x8917)->pages, 2);
  EXPECT_EQ(FindChip(0x8918)->size, 0x1000000u);
  EXPECT_EQ(FindChip(0x1689), nullptr);
  EXPECT_EQ(FindChip(0), nullptr);
  // The index counts from zero, the text from one. 32M is in megabits: the 4 MiB of one page.
  EXPECT_EQ(PageItemText(0), "Page NO. 1 (32M)");
  EXPECT_EQ(PageItemText(3), "Page NO. 4 (32M)");
  EXPECT_EQ(PageBaseOf(3), 0xC00000);
  EXPECT_EQ(ChipHint(0x8917), "8917=E28F640J3A");
  EXPECT_EQ(ChipHint(0), "0000=Unknow Chip");
  // The id is padded to four hex digits, so 0xAB reads 00AB.
  EXPECT_EQ(ChipHint(0x00AB), "00AB=Unknow Chip");
}

// Every row of the chip table, as a simulated card of that size: the adapter
// answers the row's id, and the identification, the page box and the whole-chip
// operations take the row's geometry.
TEST(Chips, EveryRowIsACardTheSimulatedAdapterAnswersFor) {
  for (const ChipInfo& chip : kChips) {
    SCOPED_TRACE(chip.model);
    // No id is set here: the simulated adapter derives it from the image size, so a new table row
    // is covered without touching this test.
    SimCard card(chip.size);
    ASSERT_TRUE(card.Connect());
    EXPECT_EQ(card.sim->ChipId(), chip.id);
    EXPECT_EQ(TitleHint(card.session), HexPadded(chip.id, 4) + "=" + chip.model);
    EXPECT_EQ(PageItems(card.session).size(), static_cast<size_t>(chip.pages));
    EXPECT_EQ(WholeChipRange(card.session), static_cast<int32_t>(chip.size));
    // With no read size chosen before, connecting picks the entry that equals the whole chip.
    EXPECT_EQ(ReadSizeBytes(card.session.readSizeIndex), static_cast<int32_t>(chip.size));
  }
  // A size no row has is no chip of the family.
  SimCard odd(0x200000);
  // Connecting succeeds although the chip is unknown: an open link and a known chip are separate
  // states.
  ASSERT_TRUE(odd.Connect());
  EXPECT_EQ(TitleHint(odd.session), "FFFF=Unknow Chip");
  EXPECT_TRUE(PageItems(odd.session).empty());
}

// IdentifyChip over a connected card whose adapter answers `id`.
TEST(IdentifyChip, Table) {
  struct Case {
    uint16_t id;
    int32_t pageIndexBefore;
    // -1 stands for no choice yet; another value must survive the identification.
    int readSizeBefore;
    // expected
    const char* hint;
    size_t pages;
    int selected;
    // The selection times 0x400000, also when nothing is selected: -1 gives -0x400000, which must
    // not be used as a read address.
    int32_t pageBase;
    int32_t pageIndex;
    // Entries 7, 8 and 9 are 4, 8 and 16 MiB. An unknown chip leaves the index as it was.
    int readSize;
    bool known;
  } const cases[] = {
      {0x8916, 0, -1, "8916=E28F320J3A", 1, 0, 0, 0, 7, true},
      {0x8917, 1, -1, "8917=E28F640J3A", 2, 1, 0x400000, 1, 8, true},
      {0x8918, 2, -1, "8918=E28F128J3A", 4, 2, 0x800000, 2, 9, true},
      {0x8918, 0, 3, "8918=E28F128J3A", 4, 0, 0, 0, 3, true},    // the user's choice stays
      {0x8917, -1, -1, "8917=E28F640J3A", 2, 0, 0, 0, 8, true},  // -1 is taken as 0
      // A remembered page the chip lacks: no selection, and page 1 next time.
      {0x8917, 3, -1, "8917=E28F640J3A", 2, -1, -0x400000, -1, 8, true},
      {0x1689, 0, -1, "1689=Unknow Chip", 0, -1, -0x400000, -1, -1, false},
      {0x0000, 1, 5, "0000=Unknow Chip", 0, -1, -0x400000, -1, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint + std::string(" page ") + std::to_string(c.pageIndexBefore));
    SimCard card;
    ASSERT_TRUE(card.Connect());
    // Overrides the id the image size would give, so one default card can serve every row.
    card.sim->SetChipId(c.id);
    card.sim->ClearFrames();
    // Set after Connect, because its own identification would already have changed both fields.
    card.session.PageIndex = c.pageIndexBefore;
    card.session.readSizeIndex = c.readSizeBefore;
    IdentifyChip(card.session);
    const Session& s = card.session;
    EXPECT_EQ(TitleHint(s), c.hint);
    EXPECT_EQ(s.chipId, c.id);
    EXPECT_EQ(PageItems(s).size(), c.pages);
    EXPECT_EQ(s.selectedPage, c.selected);
    EXPECT_EQ(s.PageBase, c.pageBase);
    EXPECT_EQ(s.PageIndex, c.pageIndex);
    EXPECT_EQ(s.readSizeIndex, c.readSize);
    EXPECT_EQ(s.ChipKnown, c.known);
    // The panel follows ChipKnown, not the link: with id 0x1689 the link is still open, yet the
    // text says disconnected.
    EXPECT_EQ(card.host.status[kPanelDevice], c.known ? "Device Connected" : "Device Disconnected");
    // One query, and the identification never lists the card by itself.
    ASSERT_EQ(card.sim->Frames().size(), 1u);
    EXPECT_EQ(card.sim->Frames()[0].command, Command::ReadChipId);
  }
}

TEST(IdentifyChip, PageItemsInOrder) {
  SimCard card(0x1000000);
  // Must precede Connect, which turns the remembered index into the selection and the base 3 *
  // 0x400000.
  card.session.PageIndex = 3;
  ASSERT_TRUE(card.Connect());
  EXPECT_THAT(PageItems(card.session),
              ElementsAre("Page NO. 1 (32M)", "Page NO. 2 (32M)", "Page NO. 3 (32M)", "Page NO. 4 (32M)"));
  EXPECT_EQ(card.session.selectedPage, 3);
  EXPECT_EQ(card.session.PageBase, 0xC00000);
}

TEST(IdentifyChip, FailedQueryIsAnUnknownChip) {
  SimCard card;
  ASSERT_TRUE(card.Connect());
  card.host.SetStatus(kPanelOperation, "Read complete.  Time used: 00:00:01.500");
  // The frames sent so far were answered; the next one, the id query, meets an unplugged adapter.
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount();
  IdentifyChip(card.session);
  EXPECT_FALSE(card.session.ChipKnown);
  EXPECT_EQ(TitleHint(card.session), "0000=Unknow Chip");
  EXPECT_EQ(card.host.status[kPanelDevice], "Device Disconnected");
  // The error replaces the old completion message. 19 is ENODEV on Linux.
  EXPECT_EQ(card.host.status[kPanelOperation], "Error Code: 19");
  EXPECT_THAT(PageItems(card.session), IsEmpty());
}

TEST(IdentifyChip, SuccessEmptiesTheOperationPanel) {
  SimCard card;
  ASSERT_TRUE(card.Connect());
  // A leftover message is planted first, since an empty panel would otherwise prove nothing.
  card.host.SetStatus(kPanelOperation, "Write complete.  Time used: 00:00:01.500");
  IdentifyChip(card.session);
  EXPECT_EQ(card.host.status[kPanelOperation], "");
}

TEST(IdentifyChip, NoLinkKeepsThePageList) {
  SimCard card;
  card.session.PageIndex = 1;
  ASSERT_TRUE(card.Connect());
  // Unlike a failed query, which empties the page list, a missing link leaves pages, index and
  // base as the last identification set them.
  card.session.CloseLink();
  // Cleared by hand to show that no read size is picked without a link.
  card.session.readSizeIndex = -1;
  IdentifyChip(card.session);
  const Session& s = card.session;
  EXPECT_FALSE(s.ChipKnown);
  EXPECT_EQ(TitleHint(s), "Not Device!");
  EXPECT_EQ(card.host.status[kPanelDevice], "Device Disconnected");
  EXPECT_THAT(PageItems(s), ElementsAre("Page NO. 1 (32M)", "Page NO. 2 (32M)"));
  EXPECT_EQ(s.PageIndex, 1);
  EXPECT_EQ(s.PageBase, 0x400000);
  EXPECT_EQ(s.readSizeIndex, -1);
}

TEST(SelectPage, SetsTheBaseAndListsAtOnce) {
  SimCard card(0x1000000, {{0x800000, MakeRom("THIRD", 0x8000)}});
  ASSERT_TRUE(card.Connect());
  // Drops the reads made while connecting to page 1, so that reads[0] below belongs to SelectPage.
  card.sim->ClearFrames();
  SelectPage(card.session, 2);
  EXPECT_EQ(card.session.PageBase, 0x800000);
  EXPECT_EQ(card.session.PageIndex, 2);
  const auto reads = card.FramesOf(Command::ReadFlash);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads[0].address, 0x800000u);
  ASSERT_EQ(card.session.cardRows.size(), 1u);
  EXPECT_EQ(card.session.cardRows[0].title, "THIRD");
  // Row offsets are relative to the page: the game at 0x800000 sits at 0 of the third page.
  EXPECT_EQ(card.session.cardRows[0].offset, 0);
}

TEST(Reconnect, IdentifiesBeforeListing) {
  SimCard card;
  EXPECT_TRUE(card.Connect());
  EXPECT_TRUE(card.host.connected);
  const auto& frames = card.sim->Frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].command, Command::ReadChipId);
  // The listing relies on the identification just made and does not query the id again.
  EXPECT_EQ(card.FramesOf(Command::ReadChipId).size(), 1u);
  EXPECT_EQ(frames[1].command, Command::ReadFlash);
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information [0 Game(s) Total, Size: 0K, Free: 32M] ");
}

TEST(Reconnect, ClosesTheOldLinkEvenWhenTheNewOpenFails) {
  SimCard card(0x800000, {{0, MakeRom("KEPT", 0x8000)}});
  ASSERT_TRUE(card.Connect());
  ASSERT_EQ(card.session.cardRows.size(), 1u);
  // Points at an image that is not in the card's directory, so the open fails.
  card.session.adapterAddress = "sim:" + (card.dir / "gone.bin");
  EXPECT_FALSE(Reconnect(card.session));
  // The old link is closed before the new one is tried, so a failure leaves no link at all.
  EXPECT_FALSE(card.session.Connected());
  EXPECT_FALSE(card.host.connected);
  EXPECT_EQ(TitleHint(card.session), "Not Device!");
  EXPECT_EQ(card.host.status[kPanelDevice], "Device Disconnected");
  // The caption drops the summary; the old rows stay.
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information ");
  ASSERT_EQ(card.session.cardRows.size(), 1u);
  EXPECT_EQ(card.session.cardRows[0].title, "KEPT");
}

TEST(Reconnect, RememberedPageTheChipLacksListsNothing) {
  SimCard card(0x800000, {{0, MakeRom("FIRST", 0x8000)}});
  // An 8 MiB card has only indexes 0 and 1, so 3 selects nothing.
  card.session.PageIndex = 3;  // chosen on a 16 MiB card before
  EXPECT_TRUE(card.Connect());
  EXPECT_TRUE(card.session.ChipKnown);
  EXPECT_EQ(card.session.selectedPage, -1);
  EXPECT_TRUE(card.FramesOf(Command::ReadFlash).empty());  // never at PageBase -4 MiB
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information ");
  // The next identification falls back to page 1.
  IdentifyChip(card.session);
  // The first identification stored -1 as the index, and the second takes -1 as 0.
  EXPECT_EQ(card.session.selectedPage, 0);
  EXPECT_EQ(card.session.PageBase, 0);
}

TEST(Reconnect, UnknownChipListsNothing) {
  SimCard card(0x100000);  // an image of no known chip size
  EXPECT_TRUE(card.Connect());
  EXPECT_FALSE(card.session.ChipKnown);
  EXPECT_EQ(TitleHint(card.session), "FFFF=Unknow Chip");
  // Without a known chip there is no page to walk, so the connection ends after the id query.
  EXPECT_TRUE(card.FramesOf(Command::ReadFlash).empty());
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information ");
}

}  // namespace
}  // namespace cartivo
