#include "adapters/open_adapter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "link/usb_link.h"
#include "sim/sim_adapter.h"
#include "support/platform.h"

namespace cartivo {

namespace {

constexpr std::string_view kSimPrefix = "sim:";

// The simulated adapter's settings from the environment, for trying paths by
// hand and from tests that run the programs. Every CARTIVO_SIM_* variable is
// read here, once, when the adapter opens.
void ApplySimEnvironment(SimAdapter& sim) {
  // CARTIVO_SIM_FAULTS: the fault list ("unplug=100,slow=1", see ParseSimFaults).
  if (const char* faults = std::getenv("CARTIVO_SIM_FAULTS")) {
    if (!ParseSimFaults(faults, sim.Faults())) {
      std::fprintf(stderr, "CARTIVO_SIM_FAULTS: cannot read \"%s\"; no faults set\n", faults);
      sim.Faults() = {};
    }
  }
  // CARTIVO_SIM_TRACE: a file that gets one line for every frame the adapter takes.
  if (const char* trace = std::getenv("CARTIVO_SIM_TRACE"); trace && !sim.SetTrace(trace)) {
    std::fprintf(stderr, "CARTIVO_SIM_TRACE: cannot open \"%s\"; no trace kept\n", trace);
  }
}

}  // namespace

std::unique_ptr<Link> OpenAdapter(const std::string& address, bool createMissingImage,
                                  std::string* why, bool readOnlyImage, OpenFailure* failure) {
  OpenFailure ignored = OpenFailure::None;
  if (!failure) failure = &ignored;
  if (why) why->clear();
  if (address.starts_with(kSimPrefix)) {
    const std::string path = address.substr(kSimPrefix.size());
    auto sim = SimAdapter::Open(path, createMissingImage, why, readOnlyImage);
    if (sim) {
      ApplySimEnvironment(*sim);
      *failure = OpenFailure::None;
    } else {
      // The simulated adapter is plugged in while its image exists.
      std::error_code error;
      *failure = std::filesystem::exists(platform::PathFromUtf8(path), error) ? OpenFailure::Unusable : OpenFailure::NotPresent;
    }
    return sim;
  }
  if (address.empty() || address == "usb") return OpenUsbAdapter({}, why, failure);
  *failure = OpenFailure::NotPresent;
  return nullptr;
}

}  // namespace cartivo
