// Sends a byte sequence to the card in 32-byte DataFrames, with progress, an
// estimate of the remaining time, optional read-back verification and Stop.
// A flash write sends the header blocks of each 16 KiB bank last (write_order.h),
// and leaves out the blocks of 0xFF that fall inside an erase block it erased
// itself (by the frame at the block's first byte): they would program nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/chips.h"  // kSaveRamSize: the most a save RAM write sends
#include "support/outcome.h"

namespace cartivo {

class Session;
class BurnList;

enum class WriteMode { Flash, SaveRam };

struct WriteSource {
  std::string path;                    // a named file, written as it is from address 0
  const BurnList* burnList = nullptr;  // used when path is empty
  bool color = false;                  // the menu's Color option, for a page image
  // Every block written whatever the card holds (a card whose contacts read
  // unreliably); otherwise a flash write checked by the read-back sends only
  // what differs (write_plan.h).
  bool fullWrite = false;
};

// How a write ended, beyond true or false: what the messages after it need.
struct WriteReport {
  bool cardChanged = false;      // frames went out (the quick format's too)
  bool complete = false;         // every frame went out
  int64_t firstDifference = -1;  // the read-back found the card different here (bare address)
  // Only the difference was written: the erase blocks the write covers, and how
  // many of them it left as they were. unchangedBlocks is -1 after a full write.
  int64_t blocks = 0;
  int64_t unchangedBlocks = -1;
  // A page of several games written as a difference: the list's titles of the
  // games that stayed where the page held them, and of those placed anew.
  bool placementTold = false;
  std::vector<std::string> kept;
  std::vector<std::string> placed;
};

// What a write that kept games in place tells of the placement: "Kept in place:
// A, B" and "Placed: C", each line only when it names a game.
std::vector<std::string> PlacementLines(const WriteReport& report);

// Done when every block was sent (and, with verify, read back equal); stopped
// when the cancel token ended it; failed otherwise, with the failure reported
// and, for a source that could not be used, the notices that say why. `verify`
// reads each block back as it goes (the factory test's check, kept in the check
// file); `readBack` reads the whole range back once every frame went out and
// compares it with the source (ReadBackAndCompare), before any temporary source
// is deleted. A flash write with `readBack` and without `verify` reads the range
// first and sends only the difference, unless the source asks for the full write.
Outcome WriteToCard(Session& session, const WriteSource& source, WriteMode mode, bool verify,
                    bool readBack = false, WriteReport* report = nullptr);

}  // namespace cartivo
