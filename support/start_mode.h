// The start switches: only the first command-line parameter counts, compared in
// lower case with "/rom", "/sram" and "/alltest".
#pragma once

#include <string>
#include <vector>

namespace cartivo {

struct StartMode {
  bool romTest = false;
  bool sramTest = false;
  bool advancedStart = false;
  bool operator==(const StartMode&) const = default;
};

// `arguments` are the parameters after the program's own name.
StartMode ParseStartSwitch(const std::vector<std::string>& arguments);

}  // namespace cartivo
