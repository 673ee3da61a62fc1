#include "link/usb_link.h"
#include "sim/sim_adapter.h"

namespace cartivo {

std::unique_ptr<Link> OpenAdapter(const std::string& address, bool createMissingImage) {
  constexpr std::string_view kSimPrefix = "sim:";
  if (address.starts_with(kSimPrefix)) {
    return SimAdapter::Open(address.substr(kSimPrefix.size()), createMissingImage);
  }
  if (address.empty() || address == "usb") return OpenUsbAdapter();
  return nullptr;
}

}  // namespace cartivo
