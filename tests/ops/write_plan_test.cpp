// The difference write's plan: which blocks change and how, which headers are
// cleared first, and which frames follow in which order, from what the card held.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/rom_builder.h"
#include "ops/write_order.h"
#include "ops/write_plan.h"
#include "support/chips.h"

namespace cartivo::testing {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kBlock = kEraseBlockSize;
constexpr int64_t kFormatEnd = 4 * kBlock;  // a small formatted page of four blocks

// The card as a full write leaves it after writing `image` over an erased card
// of two blocks, past which the formatted page's slot headers are cleared.
CardBefore Written(const Bytes& image) {
  CardBefore before;
  before.bytes.assign(static_cast<size_t>(BlocksCovering(static_cast<int64_t>(image.size()))), 0xFF);
  std::copy(image.begin(), image.end(), before.bytes.begin());
  before.slotHeaders.assign(
      static_cast<size_t>((kFormatEnd - static_cast<int64_t>(before.bytes.size())) / kSlotSize), {});
  return before;
}

// Two games of 128 KiB, one a block.
Bytes TwoGames() {
  Bytes image = MakeRom("FIRST", 0x20000, 1);
  const Bytes second = MakeRom("SECOND", 0x20000, 2);
  image.insert(image.end(), second.begin(), second.end());
  return image;
}

TEST(WritePlan, AGameThatStaysIsLeftAloneBesideOneThatChanges) {
  const Bytes image = TwoGames();
  Bytes source = image;
  source[0x25000] &= 0x0F;  // reachable by programming, but inside the listed second game
  ASSERT_NE(source[0x25000], image[0x25000]);
  const WritePlan plan = PlanWrite(source, Written(image), kFormatEnd);
  EXPECT_EQ(plan.blocks[0], BlockWork::Unchanged);
  // Its header is cleared before its bytes change, and then no longer reads as
  // the header it must end with: the block is erased and written whole.
  EXPECT_EQ(plan.clears, (std::vector<int64_t>{0x20130}));
  EXPECT_EQ(plan.blocks[1], BlockWork::Erase);
  ASSERT_FALSE(plan.frames.empty());
  EXPECT_EQ(plan.frames.front(), 0x20000);
  EXPECT_EQ(plan.frames.back(), 0x20120) << "its header, with the signature, last";
  for (const int64_t at : plan.frames) EXPECT_GE(at, 0x20000) << "nothing of the first game";
}

// What the card holds after the plan's frames, sent the way the card takes them.
Bytes Apply(const CardBefore& before, const Bytes& source, const WritePlan& plan) {
  Bytes card = before.bytes;
  for (const int64_t at : plan.clears) {
    if (at < static_cast<int64_t>(card.size())) std::fill_n(card.begin() + at, kSlotHeaderLength, 0);
  }
  for (const int64_t at : plan.frames) {
    if (at % kBlock == 0) std::fill_n(card.begin() + at, kBlock, 0xFF);
    const int64_t n = std::min<int64_t>(32, static_cast<int64_t>(source.size()) - at);
    for (int64_t i = 0; i < n; ++i) card[at + i] &= source[at + i];
  }
  return card;
}

TEST(WritePlan, EachBlockIsLeftProgrammedOrErasedByWhatItMustBecome) {
  // Raw data over two blocks (no game header in it: nothing listed to clear).
  Bytes image(2 * kBlock);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 13) ^ (i >> 9));
  std::fill_n(image.begin() + 0x20000 + 0x6000, 0x400, 0xFF);  // blank frames inside the second block
  image[0x25003] = 0xF5;
  image[0x20010] = 0xF5;
  struct Case {
    const char* what;
    int64_t at;     // the byte changed in the second block
    uint8_t value;  // its new value
    BlockWork second;
    std::vector<int64_t> frames;  // the frames sent, when fewer than the whole block
  };
  const std::vector<Case> cases = {
      {"the same image again", -1, 0, BlockWork::Unchanged, {}},
      {"bits taken from 1 to 0 only", 0x25003, 0x05, BlockWork::Program, {0x25000}},
      {"a blank byte programmed", 0x26010, 0x00, BlockWork::Program, {0x26000}},
      {"a bit from 0 to 1", 0x25003, 0xFA, BlockWork::Erase, {}},
      {"the block's first frame", 0x20010, 0x05, BlockWork::Erase, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes source = image;
    if (c.at >= 0) {
      source[c.at] = c.value;
      ASSERT_NE(source[c.at], image[c.at]);
    }
    const CardBefore before = Written(image);
    const WritePlan plan = PlanWrite(source, before, kFormatEnd);
    ASSERT_EQ(plan.blocks.size(), 4u);
    EXPECT_EQ(plan.blocks[0], BlockWork::Unchanged) << "the first block stays as it is";
    EXPECT_EQ(plan.blocks[1], c.second);
    EXPECT_EQ(plan.Unchanged(), c.second == BlockWork::Unchanged ? 4 : 3);
    EXPECT_TRUE(plan.clears.empty());
    if (c.second == BlockWork::Erase) {
      // The erasing frame first, every frame of the block after it but the blank ones.
      std::vector<int64_t> whole;
      for (int64_t at = 0x20000; at < 0x40000; at += 32) {
        const bool blank =
            std::all_of(source.begin() + at, source.begin() + at + 32, [](uint8_t b) { return b == 0xFF; });
        if (!IsHeaderBlock(at) && (at == 0x20000 || !blank)) whole.push_back(at);
      }
      for (const int64_t at : HeaderBlocksInOrder(static_cast<int64_t>(source.size()))) {
        if (at >= 0x20000) whole.push_back(at);
      }
      EXPECT_EQ(plan.frames, whole);
    } else {
      EXPECT_EQ(plan.frames, c.frames);
    }
    Bytes done = before.bytes;
    std::copy(source.begin(), source.end(), done.begin());
    EXPECT_TRUE(Apply(before, source, plan) == done) << "the card ends with the source";
  }
}

TEST(WritePlan, AGameWhoseBytesChangeIsUnlistedFirstAndItsHeaderBlockRewritten) {
  // A 256 KiB game over two blocks; the change lies in its second block only and
  // takes bits from 1 to 0, yet its header (first block) must be cleared before
  // it and so cannot be restored without an erase.
  const Bytes image = MakeRom("BIG", 0x40000, 3);
  Bytes source = image;
  source[0x30000] &= 0x0F;
  ASSERT_NE(source[0x30000], image[0x30000]);
  const CardBefore before = Written(image);
  const WritePlan plan = PlanWrite(source, before, kFormatEnd);
  EXPECT_EQ(plan.clears, (std::vector<int64_t>{0x130}));
  EXPECT_EQ(plan.blocks[0], BlockWork::Erase);
  EXPECT_EQ(plan.blocks[1], BlockWork::Program);
  ASSERT_FALSE(plan.frames.empty());
  EXPECT_EQ(plan.frames.front(), 0);
  EXPECT_EQ(std::count(plan.frames.begin(), plan.frames.end(), 0x30000), 1);
  EXPECT_EQ(plan.frames.back(), 0x120) << "bank 0's header goes last of all";
  Bytes done = before.bytes;
  std::copy(source.begin(), source.end(), done.begin());
  EXPECT_TRUE(Apply(before, source, plan) == done);
}

TEST(WritePlan, PastTheSourceOnlyTheSlotHeadersOfTheFormattedPageAreCleared) {
  // A 128 KiB game written over a card that held a 512 KiB game: the old game's
  // slots past the new one still carry bytes at 0x130 (its header, its data).
  const Bytes old = MakeRom("OLD", 0x80000, 4);
  CardBefore before;
  before.bytes.assign(old.begin(), old.begin() + kBlock);
  for (int64_t slot = kBlock; slot < kFormatEnd; slot += kSlotSize) {
    std::array<uint8_t, kSlotHeaderLength> header{};
    std::copy_n(old.begin() + slot + kSlotHeaderOffset, kSlotHeaderLength, header.begin());
    // One slot already cleared by an earlier format.
    if (slot == 2 * kBlock) header.fill(0);
    before.slotHeaders.push_back(header);
  }
  const Bytes source = MakeRom("NEW", 0x20000, 5);
  const WritePlan plan = PlanWrite(source, before, kFormatEnd);
  EXPECT_EQ(plan.blocks[0], BlockWork::Erase);
  EXPECT_EQ(plan.blocks[1], BlockWork::Program);
  EXPECT_EQ(plan.blocks[2], BlockWork::Program) << "three of its four slots still carry bytes there";
  EXPECT_EQ(plan.blocks[3], BlockWork::Program);
  std::vector<int64_t> cleared = {0x130};  // the old game's own header, before its bytes change
  for (int64_t slot = kBlock; slot < kFormatEnd; slot += kSlotSize) {
    if (slot != 2 * kBlock) cleared.push_back(slot + kSlotHeaderOffset);
  }
  EXPECT_EQ(plan.clears, cleared);
  for (const int64_t at : plan.frames) EXPECT_LT(at, 0x20000) << "no frame past the source but the clears";
}

TEST(WritePlan, AnErasedPageIsWrittenAsTheFullWriteWritesIt) {
  // Every block's first frame differs from the erased one: every block is erased
  // by it, and the frames are exactly the full write's (blank frames left out,
  // header blocks last), only without the format.
  Bytes source = TwoGames();
  std::fill_n(source.begin() + 0x8000, 0x1000, 0xFF);  // some padding inside the first game
  CardBefore before;
  before.bytes.assign(source.size(), 0xFF);
  before.slotHeaders.assign(
      static_cast<size_t>((kFormatEnd - static_cast<int64_t>(source.size())) / kSlotSize), {});
  for (auto& header : before.slotHeaders) header.fill(0xFF);
  const WritePlan plan = PlanWrite(source, before, kFormatEnd);
  EXPECT_EQ(plan.blocks, (std::vector<BlockWork>{BlockWork::Erase, BlockWork::Erase, BlockWork::Program,
                                                 BlockWork::Program}));
  EXPECT_EQ(plan.clears.size(), before.slotHeaders.size()) << "the format's clears past the source";
  std::vector<int64_t> full;
  for (int64_t at = 0; at < static_cast<int64_t>(source.size()); at += 32) {
    const bool blank =
        std::all_of(source.begin() + at, source.begin() + at + 32, [](uint8_t b) { return b == 0xFF; });
    if (!IsHeaderBlock(at) && (at % kBlock == 0 || !blank)) full.push_back(at);
  }
  for (const int64_t at : HeaderBlocksInOrder(static_cast<int64_t>(source.size()))) {
    if (!std::all_of(source.begin() + at, source.begin() + at + 32, [](uint8_t b) { return b == 0xFF; })) {
      full.push_back(at);
    }
  }
  ASSERT_EQ(plan.frames.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(plan.frames[i], full[i]) << i;
}

}  // namespace
}  // namespace cartivo::testing
