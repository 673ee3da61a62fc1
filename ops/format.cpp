/*
 * Clears or examines flash in three ways: zeros over the slot headers, a block-by-block erase, and
 * a read that looks for a byte other than 0xFF. Each operation works out its range, opens a log
 * entry, then handles one slot or block per turn, checking for a stop before that turn's transfer.
 * A stop or failure returns at once, so what earlier turns changed on the chip stays changed.
 */
#include "ops/format.h"

#include <array>
#include <vector>

#include "link/session.h"
#include "ops/log_text.h"
#include "ops/progress.h"
#include "support/chips.h"
#include "support/log.h"
#include "support/operation_host.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
constexpr uint32_t kSlotHeaderStart = 0x130;
constexpr uint32_t kBlankBlock = 4096;
}  // namespace

int32_t WholeChipRange(const Session& s) {
  const ChipInfo* chip = FindChip(s.chipId);
  return chip ? static_cast<int32_t>(chip->size) : kWholeChipRange;
}

// Programming flash can turn 1 bits into 0 without an erase, so zeros can go straight over any
// header. The rest of each slot keeps its data.
Outcome QuickFormat(Session& s, bool wholeChip) {
  OperationHost& host = s.Host();
  Outcome outcome;
  const CardWorkScope covered(host, CardWork::Formatting);
  host.BetweenBlocks();
  const int slots = wholeChip ? WholeChipRange(s) / kSlotSize : kSlotsPerPage;
  LoggedOperation logged(host, FormatLogText(s, wholeChip, slots));
  const std::array<uint8_t, kBlockData> zeros{};
  for (int slot = 0; slot < slots; ++slot) {
    host.Report({Stage::FormatSlots, Phase::Running, slot, slots, 0, 0});
    host.BetweenBlocks();
    // The window's format has no Stop; Ctrl-C or a termination signal on the command
    // line ends it between two slots, as it ends an erase.
    if (s.CancelAsked()) {
      const Failure failure{FailKind::FormatStopped, slot, slots, 0, ""};
      host.Fail(failure);
      return outcome.Stop(failure);
    }
    const int64_t base = wholeChip ? 0 : s.PageBase;
    // The sum is made in 64 bits and narrowed last. On a page that starts at 0x400000, slot 2
    // gives 0x400000 + 0x10000 + 0x130 = 0x410130.
    const auto address = static_cast<uint32_t>(base + int64_t{slot} * kSlotSize + kSlotHeaderStart);
    if (!s.WriteBlock(Command::WriteFlash, address, kBlockData, zeros.data())) {
      s.ReportError();
      return outcome.Fail({FailKind::Transport, -1, 0, s.LastError(), ""});
    }
  }
  logged.Done();
  return outcome;
}

Outcome EraseBlocks(Session& s, bool wholeChip) {
  OperationHost& host = s.Host();
  Outcome outcome;
  const int32_t total = wholeChip ? WholeChipRange(s) : kPageSize;
  host.SetProgress(0);
  OperationProgress progress(host, Stage::Erasing, total);
  LoggedOperation logged(host, EraseLogText(s, wholeChip, total));
  for (int32_t offset = 0; offset < total;) {
    host.BetweenBlocks();
    if (s.StopAsked()) return outcome.Stop();
    // This is the chip address, which the failure also carries: offset 0x20000 on a page at
    // 0x400000 is 0x420000.
    const auto address = static_cast<int32_t>((wholeChip ? 0 : int64_t{s.PageBase}) + offset);
    if (!s.EraseBlock(static_cast<uint32_t>(address))) {
      const Failure failure{FailKind::Erase, address, 0, s.LastError(), ""};
      host.Fail(failure);
      outcome.Notify(MessageLevel::Error, "Error", FailureText(failure), MsgIcon::Information);
      return outcome.Fail(failure);
    }
    offset += kEraseBlockSize;
    progress.Advance(offset);
  }
  progress.Complete();
  logged.Done();
  return outcome;
}

int32_t BlankCheck(Session& s, BlankEnd* end, Failure* failure) {
  OperationHost& host = s.Host();
  BlankEnd ignored;
  // `how` refers to a real object even when `end` is null, so the exits below set it without a
  // test.
  BlankEnd& how = end ? *end : ignored;
  host.SetProgress(0);
  const int32_t total = WholeChipRange(s);
  OperationProgress progress(host, Stage::Checking, total);
  LoggedOperation logged(host, BlankCheckLogText(total));
  std::vector<uint8_t> block(kBlankBlock);
  for (int32_t offset = 0; offset < total;) {
    host.BetweenBlocks();
    if (s.StopAsked()) {
      how = BlankEnd::Stopped;
      return offset;
    }
    if (!s.ReadBlock(Command::ReadFlash, offset, kBlankBlock, block.data(), false)) {
      how = BlankEnd::ReadFailed;
      if (failure) *failure = {FailKind::Transport, -1, 0, s.LastError(), ""};
      return offset;
    }
    for (uint32_t i = 0; i < kBlankBlock; ++i) {
      if (block[i] != 0xFF) {
        how = BlankEnd::NotBlank;
        logged.Done("not blank at 0x" + HexPadded(static_cast<uint32_t>(offset) + i, 8));
        // With `offset` 0x3000 and `i` 5 this returns 0x3005. The stopped and failed exits return
        // a bare block start, so only `end` tells them from a non-blank first byte.
        return offset + static_cast<int32_t>(i);
      }
    }
    offset += static_cast<int32_t>(kBlankBlock);
    progress.Advance(offset);
  }
  how = BlankEnd::Blank;
  logged.Done("blank");
  return total;
}

}  // namespace cartivo
