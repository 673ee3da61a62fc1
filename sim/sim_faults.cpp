/*
 * Turns a comma-separated line of faults into the fields of a SimFaults. Each item is split at its
 * first '=' into a key and a value, and numbers go through one strict reader that also handles
 * "number:number" pairs. Items are stored as they are read, so a later item overrides an earlier
 * one with the same key, and items before a refused one have already taken effect.
 */
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "sim/sim_adapter.h"

namespace cartivo {

namespace {
// Frame counts and delays are never negative; an hour is as good as never.
constexpr long long kMaxCount = 0x7FFFFFFF;
constexpr long long kMaxDelayMs = 3'600'000;

// A whole number in [0, max], decimal or 0x-hex, with nothing after it but `stop`.
bool ReadNumber(const std::string& text, long long max, long long& number, char stop = '\0',
                const char** rest = nullptr) {
  // strtoll would accept a sign or a leading space, so these are refused before it runs.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  // strtoll sets errno on overflow but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  number = std::strtoll(text.c_str(), &end, 0);
  // For "0x1234:0x7F" with stop ':' the parse ends at the colon and gives 0x1234; with the default
  // stop, "20x" fails because 'x' is not the end of the text.
  if (errno != 0 || end == text.c_str() || *end != stop || number < 0 || number > max) return false;
  // Points into the caller's string, so it is valid only while that string lives unchanged.
  if (rest) *rest = end;
  return true;
}
}  // namespace

bool ParseSimFaults(const std::string& text, SimFaults& faults) {
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item.empty()) continue;
    const auto eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    long long number = 0;
    // Takes no value: "erasezero=1" falls through to the refusal at the end.
    if (key == "erasezero" && eq == std::string::npos) {
      faults.eraseAnswerZero = true;
    } else if (key == "unplug" && ReadNumber(value, kMaxCount, number)) {
      faults.unplugAfterFrames = number;
    } else if (key == "short" && ReadNumber(value, kMaxCount, number)) {
      faults.shortReplyAtFrame = number;
    } else if (key == "delay" && ReadNumber(value, kMaxDelayMs, number)) {
      faults.replyDelay = std::chrono::milliseconds(number);
    } else if (key == "slow" && ReadNumber(value, kMaxDelayMs, number)) {
      faults.frameDelay = std::chrono::milliseconds(number);
    } else if (key == "wrongbyte") {
      const char* rest = nullptr;
      long long byte = 0;
      // The first call leaves rest on the ':', so the second number starts one character later.
      if (!ReadNumber(value, 0xFFFFFFFFLL, number, ':', &rest) ||
          !ReadNumber(std::string(rest + 1), 0xFF, byte)) {
        return false;
      }
      faults.wrongByteAddress = static_cast<uint32_t>(number);
      faults.wrongByteValue = static_cast<uint8_t>(byte);
    } else if (key == "signal") {
      const char* rest = nullptr;
      long long signal = 0;
      if (!ReadNumber(value, kMaxCount, number, ':', &rest) ||
          !ReadNumber(std::string(rest + 1), 64, signal) || signal == 0) {
        return false;
      }
      faults.signalAtFrame = number;
      faults.signalNumber = static_cast<int>(signal);
    } else {
      // A known key with a bad number also ends here, since reading the number is part of its
      // condition.
      return false;
    }
  }
  return true;
}

}  // namespace cartivo
