#include "ops/write_order.h"

#include "support/chips.h"

namespace cartivo {

static_assert(kEraseBlockSize % kHeaderBankSize == 0, "every erase block starts a bank");
static_assert(kHeaderBlocks[0] > 0 && kHeaderBlocks[1] > 0 && kHeaderBlocks[2] > 0,
              "a header block never starts a bank, so never an erase block");

bool IsHeaderBlock(int64_t offset) {
  const int64_t within = offset % kHeaderBankSize;
  for (const int64_t block : kHeaderBlocks) {
    if (within == block) return true;
  }
  return false;
}

std::vector<int64_t> HeaderBlocksInOrder(int64_t total) {
  std::vector<int64_t> order;
  const auto addBank = [&](int64_t bank) {
    for (const int64_t block : kHeaderBlocks) {
      if (bank + block < total) order.push_back(bank + block);
    }
  };
  // From the last bank down: the header blocks of the banks inside a game go
  // before the game's own header, and bank 0 ends the write.
  const int64_t lastBank = total <= 0 ? 0 : (total - 1) / kHeaderBankSize * kHeaderBankSize;
  for (int64_t bank = lastBank; bank >= 0; bank -= kHeaderBankSize) addBank(bank);
  return order;
}

}  // namespace cartivo
