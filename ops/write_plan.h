// The difference write: what a flash write sends once it knows what the card
// already holds over the range it touches. No I/O here: the write engine reads
// the card, asks PlanWrite, then sends the plan.
//
// Each 128 KiB erase block ends as the full write would leave it: the source
// over its own bytes, and past the source the old bytes with the header of each
// 32 KiB slot of the formatted page cleared (zeros at 0x130..0x14F, as the quick
// format leaves them). A block already so is not touched; a block that gets
// there by programming alone (no bit from 0 to 1) and keeps its first frame (a
// write at a block's first address erases it) gets only its differing frames;
// any other block is erased by its first frame and written as the full write
// writes it, blank frames left out.
//
// So that no game is listed while its bytes differ from its file, the plan
// starts by clearing the header of every game on the card whose bytes will
// change (zeros need no erase), and holds the header blocks of every bank back
// to its end, in the full write's order (write_order.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace cartivo {

enum class BlockWork { Unchanged, Program, Erase };

constexpr int64_t kSlotHeaderOffset = 0x130;  // what the quick format clears in each slot
constexpr uint32_t kSlotHeaderLength = 32;

// What the card held before the write, at offsets from the write's base.
struct CardBefore {
  // Every byte of the blocks the source reaches: [0, bytes.size()), whole blocks.
  std::vector<uint8_t> bytes;
  // Past them, up to the end of the formatted page: the 32 bytes at 0x130 of each
  // 32 KiB slot, slot by slot from bytes.size().
  std::vector<std::array<uint8_t, kSlotHeaderLength>> slotHeaders;
};

struct WritePlan {
  std::vector<BlockWork> blocks;  // every block from the base to the end of the range
  std::vector<int64_t> clears;    // header areas zeroed first (offsets of their 32 bytes), ascending
  std::vector<int64_t> frames;    // source offsets of the frames that follow, in the order they go out
  int64_t Unchanged() const;
};

// The bytes a write covers: the source's blocks, whole.
int64_t BlocksCovering(int64_t length);

// `source` is what the write puts at offset 0; `formatEnd` the end of the page
// the full write formats (kPageSize from the base).
WritePlan PlanWrite(std::span<const uint8_t> source, const CardBefore& before, int64_t formatEnd);

}  // namespace cartivo
