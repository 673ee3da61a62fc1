// The known flash chips and the page geometry.
#pragma once

#include <cstdint>
#include <string>

namespace cartivo {

constexpr int32_t kPageSize = 0x400000;       // 4 MiB, shown as 32M
constexpr int32_t kSlotSize = 0x8000;         // 32 KiB grid on which games start
constexpr int32_t kSlotsPerPage = 128;
constexpr int32_t kEraseBlockSize = 0x20000;  // 128 KiB
constexpr int32_t kWholeChipRange = 0x800000; // whole-chip range when the chip is not known
constexpr int kPageShift = 22;

struct ChipInfo {
  uint16_t id;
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
const ChipInfo* FindChip(uint16_t id);
// "Page NO. k+1 (32M)" for item k.
std::string PageItemText(int index);
constexpr int32_t PageBaseOf(int index) { return index * kPageSize; }

}  // namespace cartivo
