// The real adapter over libusb-1.0: VID 0x4670 / PID 0x9394, configuration
// index 0, first interface, OUT endpoint 0x02 for frames, IN endpoint 0x81 for
// replies, bulk or interrupt as the device's descriptors declare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "link/link.h"

namespace cartivo {

constexpr uint16_t kAdapterVendorId = 0x4670;
constexpr uint16_t kAdapterProductId = 0x9394;
constexpr uint8_t kAdapterOutEndpoint = 0x02;
constexpr uint8_t kAdapterInEndpoint = 0x81;

// A read or write longer than this goes to the bus as several requests of this size.
constexpr size_t kUsbRequestSize = 2048;
// The largest single read or write; a larger one fails as an invalid parameter.
constexpr size_t kUsbMaxTransfer = 131072;
// Every write has a time-out too (reads use the caller's): a frame never hangs the
// program. The frame after the first byte of a 128 KiB block waits while the adapter
// erases that block, so it is as long as the erase reply's time-out.
constexpr int kUsbWriteTimeoutMs = 20000;
// Frames on their way at once: enough that the adapter never waits for the host
// between frames (a completion is seen about 1 ms after submission, a frame
// is programmed in about 0.2 ms), small enough that a Stop ends the write at once.
constexpr size_t kUsbWriteQueueDepth = 16;

struct UsbLinkOptions {
  int writeTimeoutMs = kUsbWriteTimeoutMs;
  size_t writeQueueDepth = kUsbWriteQueueDepth;  // 1: every frame waits for the one before
};

// The first adapter found, opened and claimed; null when there is none (or no USB at all).
// `why`, when given, receives what kept an adapter that is there from being used
// ("" when it opened, or when there is none); `failure` the kind of it.
std::unique_ptr<Link> OpenUsbAdapter(const UsbLinkOptions& options = {}, std::string* why = nullptr,
                                     OpenFailure* failure = nullptr);

// What a build made without libusb says when the adapter is asked for
// (link/usb_absent.cpp stands in for the transport there).
inline constexpr const char* kNoUsbText = "this build has no USB support (libusb)";

// ---- Pure pieces, kept apart from libusb so they can be tested without a device ----

enum class TransferKind { Bulk, Interrupt };

// What an endpoint descriptor says (bEndpointAddress, bmAttributes, wMaxPacketSize).
struct EndpointDescriptorData {
  uint8_t address = 0;
  uint8_t attributes = 0;
  uint16_t maxPacketSize = 0;
};

// The transfer kind an endpoint's bmAttributes declares (bits 1..0: 2 = bulk,
// 3 = interrupt); none for control and isochronous endpoints, which the link cannot use.
std::optional<TransferKind> TransferKindFromAttributes(uint8_t attributes);

struct AdapterEndpoints {
  TransferKind outKind = TransferKind::Bulk;  // endpoint 0x02
  TransferKind inKind = TransferKind::Bulk;   // endpoint 0x81
};

// Finds endpoints 0x02 (OUT) and 0x81 (IN) among the first interface's
// endpoint descriptors and the kind each declares. None when either is
// missing or is neither bulk nor interrupt.
std::optional<AdapterEndpoints> ResolveAdapterEndpoints(std::span<const EndpointDescriptorData> endpoints);

// A libusb error code (LIBUSB_ERROR_*, negative) as a link failure number
// (support/link_errors.h); 0 for LIBUSB_SUCCESS (and any non-negative value); the
// I/O failure for codes it does not know.
int ErrnoFromLibusbError(int libusbError);

// A finished transfer's status (LIBUSB_TRANSFER_*) as a link failure number; 0 when completed.
int ErrnoFromTransferStatus(int status);
// The other way, for the log: libusb's name (libusb_error_name) of the error an
// link failure number stands for ("LIBUSB_ERROR_TIMEOUT" for 110);
// "" for a number no libusb error maps to.
std::string LibusbErrorName(int cause);
// The version of the libusb the program runs on ("1.0.26").
std::string LibusbVersionText();

// True when CARTIVO_USB_DEBUG is set: libusb failures are then named on stderr.
bool UsbDebugEnabled();

}  // namespace cartivo
