// Chip identification, the page list, and (re)connection to the adapter.
#pragma once

#include <string>

namespace cartivo {

class Session;

// Queries the chip (when there is a link), rebuilds the page list, recomputes
// PageBase and PageIndex, sets the title hint and panel 0, and applies the
// enabled state through the host.
void IdentifyChip(Session& session);
// "8917=E28F640J3A", "0000=Unknow Chip".
std::string ChipHint(uint16_t id);
// The user picks page `index`: PageBase and PageIndex follow, then the card is listed.
void SelectPage(Session& session, int index);
// Closes the link, opens the adapter anew through the session's openAdapter (no
// opener: no adapter), identifies the chip and lists the card. True when a link
// is open afterwards.
bool Reconnect(Session& session);

}  // namespace cartivo
