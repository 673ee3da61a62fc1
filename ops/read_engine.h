// Copies a range of the card (flash or save RAM) into a file, in 4096-byte blocks.
#pragma once

#include <cstdint>
#include <string>

#include "link/frames.h"

namespace cartivo {

class Session;

constexpr uint32_t kReadBlockSize = 4096;

// Reads [start, end) (page-relative for flash) with `command` into a new file at
// `path`. True when the whole range was read and written. A stopped or failed
// read keeps the blocks read so far; a failed file write (a full disk) is a
// failure ("File write error!") and stops the operation.
bool ReadToFile(Session& session, int32_t start, int32_t end, Command command,
                const std::string& path);

}  // namespace cartivo
