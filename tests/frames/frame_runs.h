// Folds a frame trace of the simulated adapter (sim/sim_trace.h) into short,
// diffable text: frames of one command and one length whose addresses step
// regularly become one line.
//   ReadChipId 0x000000 len 0
//   WriteFlash 0x000000..0x007fe0 step 0x20 len 32 x1024 crc 5d1f03aa
//   ReadPorts 0x000000 len 8 x3
// A run is three frames or more; shorter or irregular stretches stay one line a
// frame. The crc of a run that carries data is the CRC32 of its frames' CRCs,
// each as four big-endian bytes, in order, so a changed byte in any frame shows.
#pragma once

#include <string>

namespace cartivo::testing {

// The folded text, one line each ending in '\n'; false with `error` naming the
// line when the trace holds a line that is not a frame.
bool FoldTrace(const std::string& trace, std::string& folded, std::string& error);

}  // namespace cartivo::testing
