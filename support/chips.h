// The flash chips a card may carry, one row each, and the card's geometry. The
// identification, the listing, the engines, the simulated adapter and both front
// ends read these; a new chip is one row of kChips.
#pragma once

#include <cstdint>
#include <iterator>

namespace cartivo {

constexpr int32_t kPageSize = 0x400000;  // 4 MiB, shown as 32M
constexpr int kPageShift = 22;
constexpr int32_t kSlotSize = 0x8000;  // 32 KiB grid on which games start
constexpr int32_t kSlotsPerPage = kPageSize / kSlotSize;
constexpr int32_t kEraseBlockSize = 0x20000;   // 128 KiB, the chip's erase unit
constexpr int32_t kWholeChipRange = 0x800000;  // whole-chip range when the chip is not known
constexpr int64_t kSaveRamSize = 0x20000;      // the card's save RAM
static_assert(kPageSize == int32_t{1} << kPageShift);
static_assert(kSlotsPerPage == 128);

// The advanced read size list: item i stands for 2^i x 32 KiB, up to the largest chip.
inline constexpr const char* kReadSizeItems[] = {
    "32K", "64K", "128K", "256K", "512K", "1024K(1M)", "2048K(2M)", "4096K(4M)", "8192K(8M)", "16384K(16M)"};
constexpr int kReadSizeCount = static_cast<int>(std::size(kReadSizeItems));
constexpr int32_t ReadSizeBytes(int index) { return int32_t{0x8000} << index; }

struct ChipInfo {
  uint16_t id;  // what ReadChipId answers: manufacturer code 0x89, then the device code
  const char* model;
  uint32_t size;
  int pages;
  int defaultReadSizeIndex;  // item of the advanced read size list
};

inline constexpr ChipInfo kChips[] = {
    {0x8916, "E28F320J3A", 0x400000, 1, 7},
    {0x8917, "E28F640J3A", 0x800000, 2, 8},
    {0x8918, "E28F128J3A", 0x1000000, 4, 9},
};
inline constexpr const char* kUnknownChip = "Unknow Chip";

// The chip with this identification value, or null.
constexpr const ChipInfo* FindChip(uint16_t id) {
  for (const ChipInfo& chip : kChips) {
    if (chip.id == id) return &chip;
  }
  return nullptr;
}

// The chip of this size, or null: what the simulated adapter answers for an image.
constexpr const ChipInfo* ChipOfSize(uint64_t size) {
  for (const ChipInfo& chip : kChips) {
    if (chip.size == size) return &chip;
  }
  return nullptr;
}

// The most pages any known chip has: the page box's widest item, the page numbers offered.
constexpr int MostPages() {
  int most = 0;
  for (const ChipInfo& chip : kChips) most = chip.pages > most ? chip.pages : most;
  return most;
}

constexpr int32_t PageBaseOf(int index) { return index * kPageSize; }

// A row whose columns disagree would show one size and address another.
constexpr bool RowsAgree() {
  for (const ChipInfo& chip : kChips) {
    if (chip.size != uint64_t{static_cast<uint32_t>(chip.pages)} * kPageSize) return false;
    if (chip.size % kEraseBlockSize != 0) return false;
    if (chip.defaultReadSizeIndex < 0 || chip.defaultReadSizeIndex >= kReadSizeCount) return false;
    if (static_cast<uint32_t>(ReadSizeBytes(chip.defaultReadSizeIndex)) != chip.size) return false;
    if (ChipOfSize(chip.size) != &chip || FindChip(chip.id) != &chip) return false;
  }
  return true;
}
static_assert(RowsAgree(),
              "each chip: pages x 4 MiB, whole erase blocks, its own read size, one id and size");

}  // namespace cartivo
