/*
 * Turns an address into an open link, simulated or USB, and applies the fault and trace settings
 * from the environment to a simulated one. An address of neither kind gives null with `why` left
 * empty.
 */
#include <cstdio>
#include <cstdlib>

#include "link/usb_link.h"
#include "sim/sim_adapter.h"

namespace cartivo {

std::unique_ptr<Link> OpenAdapter(const std::string& address, bool createMissingImage,
                                  std::string* why, bool readOnlyImage) {
  constexpr std::string_view kSimPrefix = "sim:";
  if (why) why->clear();
  if (address.starts_with(kSimPrefix)) {
    auto sim = SimAdapter::Open(address.substr(kSimPrefix.size()), createMissingImage, why,
                                 readOnlyImage);
    if (const char* faults = std::getenv("CARTIVO_SIM_FAULTS"); sim && faults) {
      if (!ParseSimFaults(faults, sim->Faults())) {
        std::fprintf(stderr, "CARTIVO_SIM_FAULTS: cannot read \"%s\"; no faults set\n", faults);
        // The parser works on the adapter's own faults, so this reset keeps any part of a rejected
        // text from staying in force.
        sim->Faults() = {};
      }
    }
    if (const char* trace = std::getenv("CARTIVO_SIM_TRACE"); sim && trace && !sim->SetTrace(trace))
      std::fprintf(stderr, "CARTIVO_SIM_TRACE: cannot open \"%s\"; no trace kept\n", trace);
    return sim;
  }
  if (address.empty() || address == "usb") return OpenUsbAdapter({}, why);
  return nullptr;
}

}  // namespace cartivo
