// libusb's handles with their owners, shared by the opening and the transfers
// of the USB link. Internal to link/.
#pragma once

#include <libusb-1.0/libusb.h>

#include <memory>

#include "link/usb_link.h"

namespace cartivo {

struct ContextDeleter {
  void operator()(libusb_context* c) const { libusb_exit(c); }
};
using ContextPtr = std::unique_ptr<libusb_context, ContextDeleter>;

struct HandleDeleter {
  void operator()(libusb_device_handle* h) const { libusb_close(h); }
};
using HandlePtr = std::unique_ptr<libusb_device_handle, HandleDeleter>;

// Names a libusb failure on stderr when CARTIVO_USB_DEBUG is set.
void LogUsbError(const char* what, int rc);

// The link over an opened adapter whose interface `interfaceNumber` is claimed;
// it releases the claim before the handle closes.
std::unique_ptr<Link> MakeUsbLink(ContextPtr context, HandlePtr handle, int interfaceNumber,
                                  AdapterEndpoints endpoints, const UsbLinkOptions& options);

}  // namespace cartivo
