// PROVISIONAL until the libusb transport lands.
#include "link/usb_link.h"

namespace cartivo {
std::unique_ptr<Link> OpenUsbAdapter() { return nullptr; }
}  // namespace cartivo
