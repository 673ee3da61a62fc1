#include "support/start_mode.h"

namespace cartivo {

StartMode ParseStartSwitch(const std::vector<std::string>& arguments) {
  StartMode mode;
  if (arguments.empty()) return mode;
  std::string first = arguments.front();
  // ASCII only: a switch is plain ASCII, and other bytes must not change meaning.
  for (char& c : first) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  mode.romTest = first == "/rom";
  mode.sramTest = first == "/sram";
  mode.advancedStart = first == "/alltest";
  return mode;
}

}  // namespace cartivo
