// The order of a flash write's frames: every game's header (and the menu's) goes
// out after the rest of it, the frame that starts an erase block before anything
// else in that block; so a write that stops at any frame leaves no game listed
// whose bytes are not all on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "burn/burn_list.h"
#include "burn/rom_header.h"
#include "card/card_text.h"
#include "card/listing.h"
#include "common/sim_fixture.h"
#include "ops/flows.h"
#include "support/chips.h"

namespace cartivo::testing {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t K = 1024;

bool IsHeaderOffset(uint32_t offset) {
  const uint32_t within = offset % 0x4000;
  return within == 0x100 || within == 0x120 || within == 0x140;
}

// Old games on the page the new write goes over.
std::vector<Placed> OldGames(uint32_t base) {
  return {{base, MakeRom("OLD ONE", 0x100000, 91)},
          {base + 0x100000, MakeRom("OLD TWO", 0x40000, 92)},
          {base + 0x140000, MakeRom("OLD THREE", 0x8000, 93)}};
}

// Writes "NEW 0", "NEW 1", ... of the given sizes into the card's folder and adds
// them to `list`; `files` gets each title's bytes.
void AddNewGames(SimCard& card, const std::vector<uint32_t>& sizes, BurnList& list,
                 std::map<std::string, Bytes>& files) {
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string title = "NEW " + std::to_string(i);
    const std::string path = card.dir / (title + ".gb");
    files[title] = MakeRom(title, sizes[i], static_cast<uint8_t>(i + 1));
    WriteFile(path, files[title]);
    ASSERT_EQ(AddTo(list, path, card.host), AddResult::Added);
  }
}

struct OrderCase {
  const char* name;
  std::vector<uint32_t> games;  // the burn list's files; one alone, or several behind the menu
  uint32_t flashSize;           // instead: a flash of a file this long from address 0
  int page;
};

TEST(WriteOrder, HeadersGoLastAndEveryEraseBlockStartsWithItsFirstFrame) {
  const OrderCase cases[] = {
      {"menu and four games on page 2", {32 * K, 64 * K, 32 * K, 1024 * K}, 0, 1},
      {"one game alone", {256 * K}, 0, 0},
      {"a flash of a whole image", {}, 0x64000, 0},
      {"a flash shorter than a header", {}, 0x12A, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimCard card(0x800000, OldGames(static_cast<uint32_t>(c.page) * 0x400000));
    ASSERT_TRUE(card.Connect());
    SelectPage(card.session, c.page);
    BurnList list;
    std::map<std::string, Bytes> files;
    AddNewGames(card, c.games, list, files);
    if (HasFatalFailure()) return;
    const std::string flashPath = card.dir / "flash.bin";
    WriteFile(flashPath, MakeRom("FLASHED", c.flashSize, 7));
    card.sim->ClearFrames();
    const bool ok = c.games.empty() ? AdvancedWrite(card.session, flashPath, false).Done()
                                    : WriteBurnList(card.session, list, false, false).Done();
    ASSERT_TRUE(ok);
    SelectPage(card.session, c.page);  // the advanced write lists nothing itself

    const uint32_t base = c.games.empty() ? 0 : static_cast<uint32_t>(c.page) * 0x400000;
    auto frames = card.FramesOf(Command::WriteFlash);
    ASSERT_GT(frames.size(), 128u);
    frames.erase(frames.begin(), frames.begin() + 128);  // the quick format
    // Every block of the source at most once; one left out holds only 0xFF on the
    // card (the menu's padding), inside an erase block, never at its start.
    std::vector<uint32_t> offsets;
    for (const auto& f : frames) offsets.push_back(f.address - base);
    std::vector<uint32_t> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "a block sent twice";
    for (uint32_t next = 0, i = 0; i <= sorted.size(); ++i) {
      const uint32_t upTo = i < sorted.size() ? sorted[i] : (sorted.empty() ? 0 : sorted.back() + 32);
      for (; next < upTo; next += 32) {
        ASSERT_NE(next % 0x20000, 0u) << "the block start " << next << " was not sent";
        const auto left = card.sim->Chip().subspan(base + next, 32);
        ASSERT_TRUE(std::all_of(left.begin(), left.end(), [](uint8_t b) { return b == 0xFF; }))
            << "block " << next << " left out, but not 0xFF";
      }
      next = upTo + 32;
    }

    std::map<uint32_t, uint32_t> firstInBlock;
    size_t lastBody = 0, firstHeader = offsets.size();
    for (size_t i = 0; i < offsets.size(); ++i) {
      firstInBlock.emplace(offsets[i] / 0x20000, offsets[i]);
      if (IsHeaderOffset(offsets[i])) {
        firstHeader = std::min(firstHeader, i);
      } else {
        lastBody = i;
      }
    }
    for (const auto& [block, first] : firstInBlock) {
      EXPECT_EQ(first, block * 0x20000) << "erase block " << block << " began with another frame";
    }
    if (firstHeader < offsets.size()) {
      EXPECT_GT(firstHeader, lastBody) << "a header before the rest";
    }
    // Bank 0 (the menu, the game alone) last of all, its signature's block the very last.
    if (offsets.size() * 32 >= 0x150) {
      const std::vector<uint32_t> tail(offsets.end() - 3, offsets.end());
      EXPECT_EQ(tail, (std::vector<uint32_t>{0x100, 0x140, 0x120}));
    }

    // And the card holds what was meant, every game listed.
    ASSERT_EQ(card.session.cardRows.size(),
              c.games.empty() ? (c.flashSize >= 0x150 ? 1u : 0u) : c.games.size());
    for (const CardRow& row : card.session.cardRows) {
      const Bytes& want = c.games.empty() ? ReadFile(flashPath) : files.at(row.title);
      const auto chip = card.sim->Chip().subspan(base + static_cast<uint32_t>(row.offset), want.size());
      EXPECT_TRUE(std::equal(chip.begin(), chip.end(), want.begin())) << row.title;
    }
  }
}

// A write broken off after k frames, for k spread over the whole write (the format,
// every game, the headers at the end): whatever the page lists is whole.
struct StopCase {
  const char* name;
  std::vector<uint32_t> games;
};

TEST(WriteOrder, AWriteBrokenOffAnywhereListsOnlyWholeGames) {
  const StopCase cases[] = {
      {"menu and four games", {32 * K, 32 * K, 64 * K, 128 * K}},
      {"one game alone", {128 * K}},
  };
  for (const auto& c : cases) {
    // Frames of the whole write: the format, then the image (or the game) in 32-byte
    // blocks, less the blocks of 0xFF inside erased blocks; a whole write counts them.
    int64_t imageEnd = c.games.size() > 1 ? 0x8000 : 0;
    for (const uint32_t size : c.games) imageEnd = (imageEnd + size - 1) / size * size + size;
    int64_t total = 0;
    {
      SimCard card(0x400000, OldGames(0));
      ASSERT_TRUE(card.Connect());
      BurnList list;
      std::map<std::string, Bytes> files;
      AddNewGames(card, c.games, list, files);
      if (HasFatalFailure()) return;
      ASSERT_EQ(WriteBurnList(card.session, list, false, false).ending, Ending::Done);
      total = static_cast<int64_t>(card.FramesOf(Command::WriteFlash).size());
      ASSERT_GT(total, 128);
      ASSERT_LE(total, 128 + imageEnd / 32);
    }
    std::vector<int64_t> stops;
    for (int i = 0; i <= 16; ++i) stops.push_back(total * i / 16);
    for (int64_t back = 1; back <= 7; ++back) stops.push_back(total - back);  // among the headers
    for (const int64_t k : stops) {
      SCOPED_TRACE(std::string(c.name) + ", unplugged after frame " + std::to_string(k) + " of " +
                   std::to_string(total));
      SimCard card(0x400000, OldGames(0));
      ASSERT_TRUE(card.Connect());
      BurnList list;
      // An old game still listed must be whole too (a write broken off before its first frame).
      std::map<std::string, Bytes> files;
      for (const Placed& old : OldGames(0)) files[CardTitle(std::span(old.bytes).first(512))] = old.bytes;
      AddNewGames(card, c.games, list, files);
      if (HasFatalFailure()) return;
      card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + k;
      const Outcome outcome = WriteBurnList(card.session, list, false, false);
      EXPECT_EQ(outcome.ending, k < total ? Ending::Failed : Ending::Done);
      if (k < total) {
        ASSERT_FALSE(outcome.notices.empty());
        EXPECT_EQ(outcome.notices.back().text, UnfinishedWriteText(WriteTarget::Page, "Page NO. 1 (32M)"));
      }

      card.sim->Faults().unplugAfterFrames = -1;  // plugged in again
      ASSERT_TRUE(card.Connect());
      ASSERT_TRUE(CardListError(card.session).empty());
      if (k == total) {
        EXPECT_EQ(card.session.cardRows.size(), c.games.size());
      }
      for (const CardRow& row : card.session.cardRows) {
        ASSERT_TRUE(files.count(row.title)) << "a game nobody wrote is listed: " << row.title;
        const Bytes& want = files.at(row.title);
        ASSERT_EQ(static_cast<size_t>(row.size), want.size()) << row.title;
        const auto chip = card.sim->Chip().subspan(static_cast<uint32_t>(row.offset), want.size());
        EXPECT_TRUE(std::equal(chip.begin(), chip.end(), want.begin())) << row.title << " is not whole";
      }
    }
  }
}

}  // namespace
}  // namespace cartivo::testing
