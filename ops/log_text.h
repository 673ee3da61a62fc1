// What each engine tells the run log as it starts (support/log.h's
// LoggedOperation): the kind of operation, its file, where on the card and how much.
#pragma once

#include <cstdint>
#include <string>

#include "link/frames.h"
#include "ops/write_engine.h"
#include "support/log.h"

namespace cartivo {

class Session;

// "read flash" "0x408000, 32768 bytes (page 2), to \"x.gb\""
OperationLogText ReadLogText(const Session& s, int32_t start, int32_t end, Command command,
                             const std::string& path);
// "write" "2 game(s) (\"a.gb\" 32768 bytes, \"b.gb\" 65536 bytes) behind the menu to page 1 at
// 0x000000, verified after"; "write flash" "from \"x.bin\" at 0x000000"; "write save RAM" "from ..."
OperationLogText WriteLogText(const Session& s, const WriteSource& source, WriteMode mode, bool verify,
                              bool readBack);
// "erase" "page 1: 0x000000, 4194304 bytes"; "format" "chip: 256 header slots from 0x000000";
// "blank check" "0x000000, 8388608 bytes"
OperationLogText EraseLogText(const Session& s, bool wholeChip, int64_t total);
OperationLogText FormatLogText(const Session& s, bool wholeChip, int32_t slots);
OperationLogText BlankCheckLogText(int64_t total);

}  // namespace cartivo
