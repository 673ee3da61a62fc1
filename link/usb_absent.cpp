// The USB side of a build made without libusb (the Windows cross-build here):
// the adapter is never found, and whoever asks for it is told why.
#include "link/usb_link.h"

namespace cartivo {

std::unique_ptr<Link> OpenUsbAdapter(const UsbLinkOptions&, std::string* why, OpenFailure* failure) {
  if (why) *why = kNoUsbText;
  if (failure) *failure = OpenFailure::Unusable;
  return nullptr;
}

std::string LibusbErrorName(int) { return ""; }

std::string LibusbVersionText() { return "none (this build has no USB support)"; }

bool UsbDebugEnabled() { return false; }

}  // namespace cartivo
