/*
 * Finds a known flash chip by its identification value and labels pages from one.
 */
#include "card/chips.h"

namespace cartivo {

const ChipInfo* FindChip(uint16_t id) {
  for (const auto& chip : kChips) {
    if (chip.id == id) return &chip;
  }
  return nullptr;
}

std::string PageItemText(int index) { return "Page NO. " + std::to_string(index + 1) + " (32M)"; }

}  // namespace cartivo
