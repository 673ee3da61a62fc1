#include "support/key_sequence.h"

namespace cartivo {

bool KeySequenceMatcher::Feed(char c) {
  if (c == kEscapeChar) return false;
  // An empty sequence never matches.
  if (position_ > sequence_.size() || sequence_[position_ - 1] != c) {
    position_ = 1;
    return false;
  }
  if (++position_ <= sequence_.size()) return false;
  position_ = 1;
  return true;
}

}  // namespace cartivo
