// Copies a range of the card (flash or save RAM) into a file, in 4096-byte blocks.
#pragma once

#include <cstdint>
#include <string>

#include "link/frames.h"
#include "support/outcome.h"

namespace cartivo {

class Session;

constexpr uint32_t kReadBlockSize = 4096;

// Reads [start, end) (page-relative for flash) with `command` into the file at
// `path`. Done when the whole range was read and the file is in place; the
// outcome then holds the file with its checksums, made as the data passed. The
// data goes to a new file beside `path` that replaces it only then: a stopped or
// failed read (or a failed file write, "File write error!" with the path and the
// reason) leaves the file that was there untouched and no new file behind.
// Standard output ("-"), a pipe or a device get the data as it comes. A failure
// says what became of `path` (the outcome's failure, also reported). `reserved`:
// `path` is a name taken with ReserveOutputName, filled here or, on failure, given up.
Outcome ReadToFile(Session& session, int32_t start, int32_t end, Command command, const std::string& path,
                   bool reserved = false);

}  // namespace cartivo
