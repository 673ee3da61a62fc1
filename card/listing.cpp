#include "card/listing.h"

#include <array>

#include "burn/rom_header.h"
#include "card/chips.h"
#include "link/session.h"
#include "support/operation_host.h"

namespace cartivo {

std::string SummaryText(int count, int64_t used) {
  return "[" + std::to_string(count) + " Game(s) Total, Size: " + SizeText(used) +
         ", Free: " + FreeText(kPageSize - used) + "]";
}

std::string ScanPage(Session& s) {
  OperationHost& host = s.Host();
  host.ShowBusyPanel("Now loading...");
  host.BetweenBlocks();
  int64_t step = kSlotSize;
  int count = 0;
  int64_t used = 0;
  std::array<uint8_t, kHeaderBlockSize> block{};
  s.cardRows.clear();
  s.cardListFailure = {};
  host.CardListChanged();
  host.BetweenBlocks();
  for (int64_t offset = 0; offset < kPageSize;) {
    if (s.CancelAsked()) {
      s.cardListFailure = {FailKind::ListStopped, offset, 0, 0, ""};
      count = 0;
      used = 0;
      break;
    }
    if (!s.ReadBlock(Command::ReadFlash, static_cast<int32_t>(offset), kHeaderBlockSize,
                     block.data())) {
      s.cardListFailure = {FailKind::Transport, offset, 0, s.LastError(), ""};
      count = 0;
      used = 0;
      break;
    }
    const CardHeader header = ParseCardHeader(block);
    if (!header.isHeader || (!header.isMenu && header.size == 0)) {
      offset += step;
      continue;
    }
    if (header.isMenu) {
      used += kSlotSize;
      offset += step;
      continue;
    }
    s.cardRows.push_back({header.title, SizeText(header.size), static_cast<int32_t>(offset),
                          static_cast<int32_t>(header.size)});
    host.CardListChanged();
    host.BetweenBlocks();
    ++count;
    used += header.size;
    step = header.size;
    offset += step;
  }
  host.HideBusyPanel();
  s.listedGames = count;
  s.listedBytes = used;
  return SummaryText(count, used);
}

void ShowGameInfo(Session& s) {
  // No page selected (a remembered page the new chip lacks): nothing to list.
  if (s.Connected() && s.ChipKnown && s.selectedPage >= 0) {
    ScanPage(s);
  } else {
    s.listedGames = -1;
    s.cardListFailure = {FailKind::NotListed, -1, 0, 0, ""};
  }
  s.Host().CardListChanged();
}

}  // namespace cartivo
