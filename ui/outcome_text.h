// The texts the window composes about how an operation ended: the box for a
// failure that nothing else told in a box, and the checksums of the files a
// read wrote, with what the DAT file says of them.
#pragma once

#include <string>
#include <vector>

#include "support/digests.h"
#include "support/engine_events.h"

namespace cartivo {

// The failures of an operation as a box says them, each once and the first
// kMostFailuresShown of them; stops asked by the user are not among them. ""
// when there is nothing to tell.
inline constexpr size_t kMostFailuresShown = 5;
std::string UntoldFailureText(const std::vector<Failure>& failures);

// A file a read wrote, with its checksums and, when a DAT file is in use, its verdict.
struct FileSums {
  std::string path;
  Digests digests;
  std::string datVerdict;  // "matches: NAME", "not in the DAT (CRC32 ...)"; "" without a DAT
  bool datMatch = false;
};

// One line per file, as cartivo-cli prints them: "CRC32 x  SHA-1 y  PATH", and the verdict.
std::string SumsLine(const FileSums& file);
// The status panel after the read: the one file's verdict and checksums, or
// how many files were read (their lines are in the panel's tool tip). When the
// user kept `kept` of the `asked` files that existed, it begins with how many
// were read of how many and how many kept: "1 of 3 files read, 2 kept".
std::string SumsStatus(const std::vector<FileSums>& files, bool withDat, size_t kept = 0, size_t asked = 0);

}  // namespace cartivo
