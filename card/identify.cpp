/*
 * Reads the chip's id over the link, looks it up and derives the session's page state from it.
 * Reconnect runs the whole chain: close, open, identify, list. SelectPage moves to another page
 * and lists again without asking the chip. Identification has to come before ShowGameInfo, which
 * decides by ChipKnown and selectedPage whether there is a page to list.
 */
#include "card/identify.h"

#include "card/listing.h"
#include "link/session.h"
#include "support/chips.h"
#include "support/log.h"
#include "support/operation_host.h"
#include "support/text_util.h"

namespace cartivo {

std::string ChipHint(uint16_t id) {
  const ChipInfo* chip = FindChip(id);
  return HexPadded(id, 4) + "=" + (chip ? chip->model : kUnknownChip);
}

namespace {
// For the run log: the adapter as opened, the chip as identified.
std::string AdapterLogText(const Session& s) {
  const std::string address = s.adapterAddress.empty() ? "" : " " + s.adapterAddress;
  if (s.Connected()) return "adapter" + address + ": connected";
  return "adapter" + address + ": not connected" + (s.openError.empty() ? "" : " (" + s.openError + ")");
}
std::string ChipLogText(const Session& s) {
  if (!s.Connected()) return "chip: no adapter";
  if (!s.ChipKnown) return "chip " + ChipHint(s.chipId) + ": not a known chip";
  return "chip " + ChipHint(s.chipId) + ", " + std::to_string(s.pageCount) + " page(s), " +
         (s.selectedPage >= 0 ? "page " + std::to_string(s.selectedPage + 1) + " selected"
                              : "no page selected");
}
}  // namespace

void IdentifyChip(Session& s) {
  s.ChipKnown = false;
  if (!s.Connected()) {
    // Without a link only ChipKnown and chipQuery change, so PageIndex survives and the next
    // successful connection can return to the same page.
    s.chipQuery = Session::ChipQuery::NoLink;
  } else {
    if (s.PageIndex < 0) s.PageIndex = 0;
    s.chipId = s.ReadChipId();
    s.pageCount = 0;
    s.selectedPage = -1;
    if (const ChipInfo* chip = FindChip(s.chipId)) {
      s.ChipKnown = true;
      // Only a negative index takes the chip's default, so a read size already set survives a
      // reconnect.
      if (s.readSizeIndex < 0) s.readSizeIndex = chip->defaultReadSizeIndex;
      s.pageCount = chip->pages;
      // A page the chip lacks leaves selectedPage at -1. PageIndex 3 kept from a four-page chip
      // fails 3 < 2 on an 8917; PageIndex then becomes -1 too, and the next identification starts
      // again at page 0.
      if (s.PageIndex < chip->pages) s.selectedPage = s.PageIndex;
    }
    s.chipQuery = Session::ChipQuery::Asked;
    s.PageBase = PageBaseOf(s.selectedPage);
    s.PageIndex = s.selectedPage;
  }
  if (RunLog* log = s.Host().Log()) log->Device(ChipLogText(s));
  s.Host().ReportDevice(s.ChipKnown);
  s.Host().DeviceStateChanged();
}

// The index is zero-based and not checked here, so callers must keep it below pageCount. Index 1
// gives PageBase 0x400000.
void SelectPage(Session& s, int index) {
  s.selectedPage = index;
  s.PageBase = PageBaseOf(index);
  s.PageIndex = index;
  ShowGameInfo(s);
}

bool Reconnect(Session& s) {
  s.CloseLink();
  s.openError.clear();
  s.openFailure = OpenFailure::NotPresent;  // without an opener there is no adapter
  if (s.openAdapter) {
    s.SetLink(s.openAdapter(s.adapterAddress, &s.openError, &s.openFailure));
  }
  // Clears the NotPresent preset above, which would otherwise outlast a successful open.
  if (s.Connected()) s.openFailure = OpenFailure::None;
  if (RunLog* log = s.Host().Log()) log->Device(AdapterLogText(s));
  s.Host().ConnectionChanged(s.Connected());
  IdentifyChip(s);
  ShowGameInfo(s);
  return s.Connected();
}

}  // namespace cartivo
