// The typed key sequence that opens the advanced panel. Characters are compared
// byte for byte (case matters); a character that breaks a partial match resets
// the position and is not tried again as a first character, so the sequence has
// to be typed cleanly.
#pragma once

#include <string>

namespace cartivo {

inline constexpr const char* kDefaultAdvancedKeySequence = "qumvap";
constexpr char kEscapeChar = 27;

class KeySequenceMatcher {
 public:
  explicit KeySequenceMatcher(std::string sequence = kDefaultAdvancedKeySequence)
      : sequence_(std::move(sequence)) {}

  // One typed character; true when it completes the sequence (the position
  // starts over). Escape neither counts nor resets.
  bool Feed(char c);
  // Characters matched so far, plus one.
  size_t Position() const { return position_; }
  const std::string& Sequence() const { return sequence_; }

 private:
  std::string sequence_;
  size_t position_ = 1;
};

}  // namespace cartivo
