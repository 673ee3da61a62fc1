#include "ops/write_plan.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "burn/rom_header.h"
#include "link/frames.h"
#include "ops/write_order.h"
#include "support/chips.h"

namespace cartivo {

namespace {

constexpr int64_t kBlock = kEraseBlockSize;
constexpr int64_t kFrame = static_cast<int64_t>(kBlockData);
constexpr uint8_t kSignature[] = {0xBB, 0xB9, 0x33, 0x3E};

bool AllZero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

bool AllBlank(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

class Planner {
 public:
  Planner(std::span<const uint8_t> source, const CardBefore& before, int64_t formatEnd)
      : source_(source), now_(before.bytes), headers_(before.slotHeaders) {
    known_ = static_cast<int64_t>(now_.size());
    total_ = static_cast<int64_t>(source.size());
    formatEnd_ = formatEnd;
    const int64_t end = std::max(known_, (formatEnd + kBlock - 1) / kBlock * kBlock);
    blocks_.assign(static_cast<size_t>(end / kBlock), BlockWork::Unchanged);
    // What every known byte must end as: the source, then the old bytes with the
    // slot headers of the formatted page cleared.
    target_.assign(now_.begin(), now_.end());
    std::copy(source.begin(), source.end(), target_.begin());
    for (int64_t slot = 0; slot < std::min(known_, formatEnd); slot += kSlotSize) {
      const int64_t at = slot + kSlotHeaderOffset;
      if (at >= total_) std::fill_n(target_.begin() + at, kSlotHeaderLength, 0);
    }
  }

  WritePlan Plan() {
    WritePlan plan;
    std::set<int64_t> clears;
    // A cleared header may push its block from programming to erasing, which
    // changes the games in that block too: round again until nothing more is cleared.
    for (bool more = true; more;) {
      more = false;
      Classify();
      for (int64_t bank = 0; bank < known_; bank += kHeaderBankSize) {
        const int64_t at = bank + kSlotHeaderOffset;
        if (clears.count(at) || !HoldsHeader(bank) || !GameChanges(bank)) continue;
        std::fill_n(now_.begin() + at, kSlotHeaderLength, 0);
        clears.insert(at);
        more = true;
      }
    }
    // The slot headers past the source that the format would clear, where no erase clears them.
    for (int64_t slot = 0; slot < std::min(known_, formatEnd_); slot += kSlotSize) {
      const int64_t at = slot + kSlotHeaderOffset;
      if (at < total_ || Work(at) == BlockWork::Erase) continue;
      if (!AllZero(Now(at, kSlotHeaderLength))) clears.insert(at);
    }
    for (size_t i = 0; i < headers_.size(); ++i) {
      if (!AllZero(headers_[i]))
        clears.insert(known_ + static_cast<int64_t>(i) * kSlotSize + kSlotHeaderOffset);
    }
    plan.blocks = blocks_;
    plan.clears.assign(clears.begin(), clears.end());
    plan.frames = Frames();
    return plan;
  }

 private:
  std::span<const uint8_t> Now(int64_t at, int64_t n) const {
    return {now_.data() + at, static_cast<size_t>(n)};
  }
  std::span<const uint8_t> Target(int64_t at, int64_t n) const {
    return {target_.data() + at, static_cast<size_t>(n)};
  }
  BlockWork Work(int64_t offset) const { return blocks_[static_cast<size_t>(offset / kBlock)]; }

  void Classify() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const int64_t start = static_cast<int64_t>(b) * kBlock;
      if (start >= known_) {
        bool clean = true;
        for (int64_t slot = start; slot < start + kBlock; slot += kSlotSize) {
          clean = clean && PastHeaderClean(slot);
        }
        blocks_[b] = clean ? BlockWork::Unchanged : BlockWork::Program;
        continue;
      }
      const int64_t n = std::min(kBlock, known_ - start);
      if (std::equal(now_.begin() + start, now_.begin() + start + n, target_.begin() + start)) {
        blocks_[b] = BlockWork::Unchanged;
        continue;
      }
      bool reachable =
          std::equal(now_.begin() + start, now_.begin() + start + kFrame, target_.begin() + start);
      for (int64_t i = start; reachable && i < start + n; ++i) {
        reachable = (now_[static_cast<size_t>(i)] & target_[static_cast<size_t>(i)]) ==
                    target_[static_cast<size_t>(i)];
      }
      blocks_[b] = reachable ? BlockWork::Program : BlockWork::Erase;
    }
  }

  bool PastHeaderClean(int64_t slot) const {
    const int64_t i = (slot - known_) / kSlotSize;
    return i >= static_cast<int64_t>(headers_.size()) || AllZero(headers_[static_cast<size_t>(i)]);
  }

  // A bank the card listing or the menu could take for a game: the signature at 0x130.
  bool HoldsHeader(int64_t bank) const {
    return std::memcmp(now_.data() + bank + kHeaderSignatureOffset, kSignature, sizeof kSignature) == 0;
  }

  // Whether any byte of the game whose header stands at `bank` changes during the
  // write: a block it reaches is erased, or is programmed where the game lies.
  bool GameChanges(int64_t bank) const {
    const CardHeader header = ParseCardHeader(Now(bank, std::min<int64_t>(kHeaderBlockSize, known_ - bank)));
    const int64_t length = header.isMenu ? kSlotSize : header.size > 0 ? header.size : kHeaderBankSize;
    const int64_t end = std::min(bank + length, static_cast<int64_t>(blocks_.size()) * kBlock);
    for (int64_t start = bank / kBlock * kBlock; start < end; start += kBlock) {
      const BlockWork work = Work(start);
      if (work == BlockWork::Unchanged) continue;
      if (work == BlockWork::Erase) return true;
      const int64_t from = std::max(bank, start);
      const int64_t to = std::min(end, start + kBlock);
      if (from >= known_) {
        for (int64_t slot = (from + kSlotSize - 1) / kSlotSize * kSlotSize; slot < to; slot += kSlotSize) {
          if (!PastHeaderClean(slot)) return true;
        }
        continue;
      }
      const int64_t last = std::min(to, known_);
      if (!std::equal(now_.begin() + from, now_.begin() + last, target_.begin() + from)) return true;
      for (int64_t slot = known_; slot < to; slot += kSlotSize) {
        if (!PastHeaderClean(slot)) return true;
      }
    }
    return false;
  }

  std::vector<int64_t> Frames() const {
    std::vector<int64_t> frames;
    const auto wanted = [&](int64_t offset) {
      const int64_t n = std::min(kFrame, total_ - offset);
      switch (Work(offset)) {
        case BlockWork::Unchanged:
          return false;
        case BlockWork::Program:
          return !std::equal(now_.begin() + offset, now_.begin() + offset + n, source_.begin() + offset);
        case BlockWork::Erase:
          // The first frame erases the block; after it a blank frame programs nothing.
          return offset % kBlock == 0 ||
                 !AllBlank(source_.subspan(static_cast<size_t>(offset), static_cast<size_t>(n)));
      }
      return false;
    };
    for (int64_t offset = 0; offset < total_; offset += kFrame) {
      if (!IsHeaderBlock(offset) && wanted(offset)) frames.push_back(offset);
    }
    for (const int64_t offset : HeaderBlocksInOrder(total_)) {
      if (wanted(offset)) frames.push_back(offset);
    }
    return frames;
  }

  std::span<const uint8_t> source_;
  std::vector<uint8_t> now_;     // the card as it will be once the clears went out
  std::vector<uint8_t> target_;  // what the known bytes must end as
  std::vector<std::array<uint8_t, kSlotHeaderLength>> headers_;
  std::vector<BlockWork> blocks_;
  int64_t known_ = 0;
  int64_t total_ = 0;
  int64_t formatEnd_ = 0;
};

}  // namespace

int64_t WritePlan::Unchanged() const {
  return std::count(blocks.begin(), blocks.end(), BlockWork::Unchanged);
}

int64_t BlocksCovering(int64_t length) { return (length + kBlock - 1) / kBlock * kBlock; }

WritePlan PlanWrite(std::span<const uint8_t> source, const CardBefore& before, int64_t formatEnd) {
  return Planner(source, before, formatEnd).Plan();
}

}  // namespace cartivo
