#include <cstdlib>
#include <sstream>

#include "sim/sim_adapter.h"

namespace cartivo {

bool ParseSimFaults(const std::string& text, SimFaults& faults) {
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item.empty()) continue;
    const auto eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 0);
    const bool isNumber = !value.empty() && (*end == '\0' || *end == ':');
    if (key == "erasezero" && value.empty()) {
      faults.eraseAnswerZero = true;
    } else if (key == "unplug" && isNumber && *end == '\0') {
      faults.unplugAfterFrames = number;
    } else if (key == "short" && isNumber && *end == '\0') {
      faults.shortReplyAtFrame = number;
    } else if (key == "delay" && isNumber && *end == '\0') {
      faults.replyDelay = std::chrono::milliseconds(number);
    } else if (key == "slow" && isNumber && *end == '\0') {
      faults.frameDelay = std::chrono::milliseconds(number);
    } else if (key == "wrongbyte" && isNumber && *end == ':') {
      faults.wrongByteAddress = static_cast<uint32_t>(number);
      faults.wrongByteValue = static_cast<uint8_t>(std::strtol(end + 1, nullptr, 0));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace cartivo
