/*
 * Walks the selected page from offset 0, reading one header block at each stop, and turns the game
 * headers it meets into cardRows. Totals go to listedGames and listedBytes, and cardListFailure
 * tells a whole listing from one that was stopped or failed. ShowGameInfo is the guarded way in:
 * it scans only with a link, a known chip and a selected page.
 */
#include "card/listing.h"

#include <array>

#include "burn/rom_header.h"
#include "link/session.h"
#include "support/chips.h"
#include "support/log.h"
#include "support/operation_host.h"
#include "support/status_text.h"
#include "support/text_util.h"

namespace cartivo {

// Free space is counted against one 4 MiB page, not the whole chip: 0x100000 bytes used leave
// 0x300000.
std::string SummaryText(int count, int64_t used) {
  return "[" + std::to_string(count) + " Game(s) Total, Size: " + SizeText(used) +
         ", Free: " + FreeText(kPageSize - used) + "]";
}

namespace {
// For the run log: what the page held, game by game, or why it was not listed whole.
void LogListing(const Session& s, const std::string& summary) {
  RunLog* log = s.Host().Log();
  if (!log) return;
  const std::string page = "page " + std::to_string(s.selectedPage + 1);
  if (s.cardListFailure.kind != FailKind::None) {
    log->Warning(page + " listed in part (" + FailureText(s.cardListFailure) + " at 0x" +
                 HexPadded(static_cast<uint32_t>(s.cardListFailure.address), 6) + ")");
  } else {
    log->Info(page + " listed: " + summary);
  }
  for (size_t i = 0; i < s.cardRows.size(); ++i) {
    const CardRow& row = s.cardRows[i];
    log->Info("  game " + std::to_string(i + 1) + ": \"" + DisplayTitle(row.title) + "\" " + row.sizeText +
              " at 0x" + HexPadded(static_cast<uint32_t>(row.offset), 6) + " (" + std::to_string(row.size) +
              " bytes)");
  }
}
}  // namespace

std::string ScanPage(Session& s) {
  OperationHost& host = s.Host();
  const CardWorkScope covered(host, CardWork::Listing);
  int count = 0;
  int64_t used = 0;
  host.BetweenBlocks();
  int64_t step = kSlotSize;
  std::array<uint8_t, kHeaderBlockSize> block{};
  s.cardRows.clear();
  s.cardListFailure = {};
  host.CardListChanged();
  host.BetweenBlocks();
  for (int64_t offset = 0; offset < kPageSize;) {
    // Asked before each header read, so a stop takes effect without another block being read. As
    // with a failed read, the totals drop to zero while the rows already found stay.
    if (s.CancelAsked()) {
      s.cardListFailure = {FailKind::ListStopped, offset, 0, 0, ""};
      count = 0;
      used = 0;
      break;
    }
    if (!s.ReadBlock(Command::ReadFlash, static_cast<int32_t>(offset), kHeaderBlockSize, block.data())) {
      s.cardListFailure = {FailKind::Transport, offset, 0, s.LastError(), ""};
      count = 0;
      used = 0;
      break;
    }
    const CardHeader header = ParseCardHeader(block);
    // A game header of size 0 must be skipped here: further down it would set step to 0, and the
    // loop would never move on.
    if (!header.isHeader || (!header.isMenu && header.size == 0)) {
      offset += step;
      continue;
    }
    if (header.isMenu) {
      // A menu takes up one slot of the used space but gets no row and is not counted as a game.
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
  s.listedGames = count;
  s.listedBytes = used;
  LogListing(s, SummaryText(count, used));
  return SummaryText(count, used);
}

void ShowGameInfo(Session& s) {
  // No page selected (a remembered page the new chip lacks): nothing to list.
  if (s.Connected() && s.ChipKnown && s.selectedPage >= 0) {
    ScanPage(s);
  } else {
    // Here -1 means not listed, unlike 0, which is a scan that counted no games; CardSummary shows
    // text only for the latter.
    s.listedGames = -1;
    s.cardListFailure = {FailKind::NotListed, -1, 0, 0, ""};
  }
  s.Host().CardListChanged();
}

}  // namespace cartivo
