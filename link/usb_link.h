// The real adapter over libusb-1.0: VID 0x4670 / PID 0x9394, configuration
// index 0, first interface, OUT endpoint 0x02, IN endpoint 0x81.
#pragma once

#include <memory>

#include "link/link.h"

namespace cartivo {

constexpr uint16_t kAdapterVendorId = 0x4670;
constexpr uint16_t kAdapterProductId = 0x9394;

// The first adapter found, opened and claimed; null when there is none (or no USB at all).
std::unique_ptr<Link> OpenUsbAdapter();

}  // namespace cartivo
