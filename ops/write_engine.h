// Sends a byte sequence to the card in 32-byte DataFrames, with progress, an
// estimate of the remaining time, optional read-back verification and Stop.
#pragma once

#include <string>

namespace cartivo {

class Session;
class BurnList;

enum class WriteMode { Flash, SaveRam };

constexpr int64_t kSaveRamSize = 0x20000;  // the most a save RAM write sends

struct WriteSource {
  std::string path;                  // a named file, written as it is from address 0
  const BurnList* burnList = nullptr;  // used when path is empty
  bool color = false;                // the menu's Color option, for a page image
};

// True when every block was sent (and, with verify, read back equal).
bool WriteToCard(Session& session, const WriteSource& source, WriteMode mode, bool verify);

}  // namespace cartivo
