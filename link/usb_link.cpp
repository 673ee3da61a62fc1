// Finding, opening and claiming the adapter over libusb-1.0, and the pure pieces
// of the USB link. The transfers themselves are in usb_transport.cpp.
#include "link/usb_link.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/usb_handles.h"
#include "support/link_errors.h"

namespace cartivo {

// ---- Pure pieces ----

std::optional<TransferKind> TransferKindFromAttributes(uint8_t attributes) {
  // The mask drops the synchronisation and usage bits above the type: 0x13 & 0x03 is 3, so it
  // still counts as interrupt.
  switch (attributes & LIBUSB_TRANSFER_TYPE_MASK) {
    case LIBUSB_ENDPOINT_TRANSFER_TYPE_BULK:
      return TransferKind::Bulk;
    case LIBUSB_ENDPOINT_TRANSFER_TYPE_INTERRUPT:
      return TransferKind::Interrupt;
    default:  // control, isochronous
      return std::nullopt;
  }
}

std::optional<AdapterEndpoints> ResolveAdapterEndpoints(std::span<const EndpointDescriptorData> endpoints) {
  std::optional<TransferKind> out;
  std::optional<TransferKind> in;
  for (const auto& ep : endpoints) {
    // The first descriptor naming an address decides; a device lists each address once.
    if (ep.address == kAdapterOutEndpoint && !out) {
      out = TransferKindFromAttributes(ep.attributes);
      if (!out) return std::nullopt;
    } else if (ep.address == kAdapterInEndpoint && !in) {
      in = TransferKindFromAttributes(ep.attributes);
      if (!in) return std::nullopt;
    }
  }
  if (!out || !in) return std::nullopt;
  return AdapterEndpoints{*out, *in};
}

namespace {
// libusb's errors and the link failure numbers (support/link_errors.h) the link reports for them.
struct LibusbErrno {
  int libusbError;
  int errnoValue;
};
// Searched in both directions: by libusb code in ErrnoFromLibusbError and by link number in
// LibusbErrorName. The backward search takes the first match, so if two rows shared a number, the
// upper one would give the name.
constexpr LibusbErrno kLibusbErrnos[] = {
    {LIBUSB_ERROR_IO, LinkErrorNumber(LinkFailure::Io)},
    {LIBUSB_ERROR_INVALID_PARAM, LinkErrorNumber(LinkFailure::InvalidRequest)},
    {LIBUSB_ERROR_ACCESS, LinkErrorNumber(LinkFailure::Access)},
    {LIBUSB_ERROR_NO_DEVICE, LinkErrorNumber(LinkFailure::Gone)},
    {LIBUSB_ERROR_NOT_FOUND, LinkErrorNumber(LinkFailure::NotFound)},
    {LIBUSB_ERROR_BUSY, LinkErrorNumber(LinkFailure::Busy)},
    {LIBUSB_ERROR_TIMEOUT, LinkErrorNumber(LinkFailure::TimedOut)},
    {LIBUSB_ERROR_OVERFLOW, LinkErrorNumber(LinkFailure::Overflow)},
    {LIBUSB_ERROR_PIPE, LinkErrorNumber(LinkFailure::Stalled)},
    {LIBUSB_ERROR_INTERRUPTED, LinkErrorNumber(LinkFailure::Interrupted)},
    {LIBUSB_ERROR_NO_MEM, LinkErrorNumber(LinkFailure::NoMemory)},
    {LIBUSB_ERROR_NOT_SUPPORTED, LinkErrorNumber(LinkFailure::NotSupported)},
};
}  // namespace

int ErrnoFromLibusbError(int libusbError) {
  if (libusbError >= 0) return 0;
  for (const auto& e : kLibusbErrnos) {
    if (e.libusbError == libusbError) return e.errnoValue;
  }
  return kLinkIoError;  // LIBUSB_ERROR_OTHER and anything newer
}

std::string LibusbErrorName(int cause) {
  for (const auto& e : kLibusbErrnos) {
    if (e.errnoValue == cause) return libusb_error_name(e.libusbError);
  }
  // A transfer given up on (ErrnoFromTransferStatus); libusb names transfer states too.
  if (cause == LinkErrorNumber(LinkFailure::Cancelled)) return libusb_error_name(LIBUSB_TRANSFER_CANCELLED);
  return "";
}

std::string LibusbVersionText() {
  // Points to static data inside libusb, so it is not freed. The rc member is a suffix for release
  // candidates and empty otherwise.
  const libusb_version* v = libusb_get_version();
  return std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->micro) +
         (v->rc ? std::string(v->rc) : std::string());
}

int ErrnoFromTransferStatus(int status) {
  switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
      return 0;
    case LIBUSB_TRANSFER_TIMED_OUT:
      return kLinkTimedOut;
    case LIBUSB_TRANSFER_NO_DEVICE:
      return kLinkGone;
    case LIBUSB_TRANSFER_STALL:
      return LinkErrorNumber(LinkFailure::Stalled);
    case LIBUSB_TRANSFER_OVERFLOW:
      return LinkErrorNumber(LinkFailure::Overflow);
    case LIBUSB_TRANSFER_CANCELLED:
      return LinkErrorNumber(LinkFailure::Cancelled);
    default:
      return kLinkIoError;  // LIBUSB_TRANSFER_ERROR and anything newer
  }
}

// Being set is what counts, not the value: CARTIVO_USB_DEBUG=0 turns the messages on as well.
bool UsbDebugEnabled() { return std::getenv("CARTIVO_USB_DEBUG") != nullptr; }

void LogUsbError(const char* what, int rc) {
  if (UsbDebugEnabled()) {
    std::fprintf(stderr, "cartivo usb: %s: %s\n", what, libusb_error_name(rc));
  }
}

namespace {

void LogUsb(const char* text) {
  if (UsbDebugEnabled()) std::fprintf(stderr, "cartivo usb: %s\n", text);
}

// ---- RAII over libusb's handles ----

struct ConfigDeleter {
  void operator()(libusb_config_descriptor* c) const { libusb_free_config_descriptor(c); }
};
using ConfigPtr = std::unique_ptr<libusb_config_descriptor, ConfigDeleter>;

// Owns the array from libusb and one reference to each device in it. A device pointer taken from
// Devices() is good while the list lives, or longer if an open handle holds its own reference.
// When listing fails, the span is empty and the caller's search simply finds nothing.
class DeviceList {
 public:
  explicit DeviceList(libusb_context* ctx) {
    const ssize_t n = libusb_get_device_list(ctx, &list_);
    if (n < 0) {
      LogUsbError("libusb_get_device_list", static_cast<int>(n));
      list_ = nullptr;
    } else {
      count_ = static_cast<size_t>(n);
    }
  }
  ~DeviceList() {
    if (list_) libusb_free_device_list(list_, 1);
  }
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;
  std::span<libusb_device* const> Devices() const { return {list_, count_}; }

 private:
  libusb_device** list_ = nullptr;
  size_t count_ = 0;
};

// Detaches kernel drivers from every interface of the active configuration, so
// that the configuration can be changed. Where the platform cannot, nothing happens.
void DetachActiveConfigDrivers(libusb_device_handle* handle) {
  libusb_config_descriptor* raw = nullptr;
  if (libusb_get_active_config_descriptor(libusb_get_device(handle), &raw) != LIBUSB_SUCCESS) {
    return;
  }
  const ConfigPtr active(raw);
  for (int i = 0; i < active->bNumInterfaces; ++i) {
    // altsetting[0] is read next, so an interface without settings is skipped. The number comes
    // from the descriptor because it need not equal the index i.
    if (active->interface[i].num_altsetting < 1) continue;
    const int number = active->interface[i].altsetting[0].bInterfaceNumber;
    // 1 means a driver is attached; 0 and the negative error codes both leave the interface alone.
    // A failed detach is just logged, since the caller's second attempt shows whether it mattered.
    if (libusb_kernel_driver_active(handle, number) == 1) {
      const int rc = libusb_detach_kernel_driver(handle, number);
      if (rc != LIBUSB_SUCCESS) LogUsbError("libusb_detach_kernel_driver", rc);
    }
  }
}

// Selects the configuration with the given value unless it is already active.
bool SelectConfiguration(libusb_device_handle* handle, int value) {
  // Setting the configuration that is already active would make the device do a light reset, so
  // that case returns early. If the query fails, the configuration is set anyway.
  int active = -1;
  int rc = libusb_get_configuration(handle, &active);
  if (rc == LIBUSB_SUCCESS && active == value) return true;
  rc = libusb_set_configuration(handle, value);
  // Busy means that interfaces of the current configuration are still claimed, as by a kernel
  // driver. They are detached and the change is tried once more; a second failure is final.
  if (rc == LIBUSB_ERROR_BUSY) {
    DetachActiveConfigDrivers(handle);
    rc = libusb_set_configuration(handle, value);
  }
  if (rc != LIBUSB_SUCCESS) {
    LogUsbError("libusb_set_configuration", rc);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Link> OpenUsbAdapter(const UsbLinkOptions& options, std::string* why, OpenFailure* failure) {
  std::string ignored;
  if (!why) why = &ignored;
  why->clear();
  OpenFailure ignoredFailure = OpenFailure::None;
  if (!failure) failure = &ignoredFailure;
  *failure = OpenFailure::NotPresent;
  libusb_context* rawContext = nullptr;
  int rc = libusb_init(&rawContext);
  if (rc != LIBUSB_SUCCESS) {
    LogUsbError("libusb_init", rc);
    return nullptr;
  }
  ContextPtr context(rawContext);

  HandlePtr handle;
  {
    const DeviceList list(context.get());
    libusb_device* adapter = nullptr;
    for (libusb_device* device : list.Devices()) {
      libusb_device_descriptor desc{};
      if (libusb_get_device_descriptor(device, &desc) != LIBUSB_SUCCESS) continue;
      if (desc.idVendor == kAdapterVendorId && desc.idProduct == kAdapterProductId) {
        adapter = device;  // only the first adapter is ever opened
        break;
      }
    }
    if (!adapter) {
      LogUsb("no adapter 4670:9394 present");
      return nullptr;
    }
    *failure = OpenFailure::Unusable;  // it is there: from here on, whatever fails is not absence
    libusb_device_handle* rawHandle = nullptr;
    rc = libusb_open(adapter, &rawHandle);  // the handle keeps its own reference to the device
    if (rc != LIBUSB_SUCCESS) {
      LogUsbError("libusb_open", rc);
      if (rc == LIBUSB_ERROR_ACCESS) {
        *failure = OpenFailure::NoAccess;
        *why =
            "No permission to open the adapter 4670:9394 (cartivo-cli install-rules "
            "gives the user at the seat access).";
      }
      return nullptr;
    }
    handle.reset(rawHandle);
  }
  libusb_device* device = libusb_get_device(handle.get());

  libusb_config_descriptor* rawConfig = nullptr;
  rc = libusb_get_config_descriptor(device, 0, &rawConfig);
  if (rc != LIBUSB_SUCCESS) {
    LogUsbError("libusb_get_config_descriptor", rc);
    return nullptr;
  }
  const ConfigPtr config(rawConfig);
  if (config->bNumInterfaces < 1 || config->interface[0].num_altsetting < 1) {
    LogUsb("configuration 0 lists no interface");
    return nullptr;
  }
  const libusb_interface_descriptor& first = config->interface[0].altsetting[0];

  if (!SelectConfiguration(handle.get(), config->bConfigurationValue)) return nullptr;

  std::vector<EndpointDescriptorData> endpoints;
  for (int i = 0; i < first.bNumEndpoints; ++i) {
    const libusb_endpoint_descriptor& ep = first.endpoint[i];
    endpoints.push_back({ep.bEndpointAddress, ep.bmAttributes, ep.wMaxPacketSize});
  }
  const auto resolved = ResolveAdapterEndpoints(endpoints);
  if (!resolved) {
    LogUsb("the first interface lacks bulk/interrupt endpoints 0x02 and 0x81");
    return nullptr;
  }

  // Not every platform can detach kernel drivers; claiming then tells.
  libusb_set_auto_detach_kernel_driver(handle.get(), 1);
  const int interfaceNumber = first.bInterfaceNumber;
  rc = libusb_claim_interface(handle.get(), interfaceNumber);
  if (rc != LIBUSB_SUCCESS) {
    LogUsbError("libusb_claim_interface", rc);
    if (rc == LIBUSB_ERROR_BUSY) {
      *failure = OpenFailure::InUse;
      *why = "The adapter 4670:9394 is in use by another program (its interface " +
             std::to_string(interfaceNumber) + " is claimed).";
    }
    return nullptr;
  }
  *failure = OpenFailure::None;
  return MakeUsbLink(std::move(context), std::move(handle), interfaceNumber, *resolved, options);
}

}  // namespace cartivo
