// Clearing and examining the chip without a file: quick format, block erase, blank check.
#pragma once

#include <cstdint>

#include "support/outcome.h"

namespace cartivo {

class Session;

// The whole-chip range of erase, format and blank check: the identified chip's
// size (8 MiB when the chip is not one of the known ones).
int32_t WholeChipRange(const Session& session);

// Programs zeros over bytes 0x130..0x14F of every 32 KiB slot of the selected page
// (or of the whole chip), which removes every game from the listing. The window
// has no Stop for it; a stop the host requests (Ctrl-C) ends it before the next
// slot: stopped, FormatStopped. A frame that does not go out ends the format:
// "Error Code: " and failed, since the headers behind it would still be listed.
Outcome QuickFormat(Session& session, bool wholeChip);
// Erases the page (32 blocks) or the whole chip; done when all were erased. A
// block that does not erase ends it with a notice that names the block.
Outcome EraseBlocks(Session& session, bool wholeChip);

// How a blank check ended.
enum class BlankEnd { Blank, NotBlank, ReadFailed, Stopped };
// Reads the whole chip from address 0. Returns WholeChipRange when blank, else the
// first address not blank, or the start of the block that could not be read or was
// not reached; `end` tells which, and `failure` what a read that failed reported.
int32_t BlankCheck(Session& session, BlankEnd* end = nullptr, Failure* failure = nullptr);

}  // namespace cartivo
