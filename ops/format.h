// Clearing and examining the chip without a file: quick format, block erase, blank check.
#pragma once

#include <cstdint>

namespace cartivo {

class Session;

constexpr int32_t kBlankChip = 0x800000;  // BlankCheck's answer for an all-0xFF chip

// Programs zeros over bytes 0x130..0x14F of every 32 KiB slot of the selected page
// (or of the whole 8 MiB range), which removes every game from the listing.
// Frame outcomes are not checked; there is no Stop.
void QuickFormat(Session& session, bool wholeChip);
// Erases the page (32 blocks) or the whole range (64 blocks); true when all were erased.
bool EraseBlocks(Session& session, bool wholeChip);
// Reads the whole range from chip address 0; kBlankChip when blank, else the first
// address not blank, or the start of the block that could not be read or was not reached.
int32_t BlankCheck(Session& session);

}  // namespace cartivo
