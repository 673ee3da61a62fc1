// A read-back after a write: the range written is read again at full read speed
// and compared with its source file. Unlike the write engine's per-block check it
// sees what the card holds once the whole write is over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "link/frames.h"
#include "support/engine_events.h"

namespace cartivo {

class Session;

struct ReadBackResult {
  bool ok = false;               // every byte read back equal
  int64_t firstDifference = -1;  // the card address of the first differing byte, -1 when none
  bool stopped = false;          // the cancel token ended it
  Failure failure;               // what ended it otherwise (also reported)
};

// Compares `length` bytes of the card from the bare `address` (flash or save RAM
// by `command`) with the start of the open file `source` (read from its start, by
// this handle: a temporary source has no name to open it by). Status texts: "Now
// verifying...", then "Verify complete.  Time used: ..." or "Verify error! " and the
// address; a failed read or a missing file reports as the read engine does.
ReadBackResult ReadBackAndCompare(Session& session, std::FILE* source, Command command, uint32_t address,
                                  int64_t length);
// The same with the file at `path`.
ReadBackResult ReadBackAndCompare(Session& session, const std::string& path, Command command,
                                  uint32_t address, int64_t length);

}  // namespace cartivo
