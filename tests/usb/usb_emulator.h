// An adapter that exists only in the test, on the USB level: umockdev gives
// this process a sysfs and /dev of its own, where the adapter's descriptors
// say 4670:9394, configuration 1 and endpoints 0x02 (OUT) and 0x81 (IN). The
// usbfs requests libusb makes on its device node (submit, reap, discard, claim)
// are answered live, and the simulated adapter's firmware model answers the
// frames. The test process must run under umockdev-wrapper.
//
// umockdev answers the requests on a thread of its own; everything here is
// guarded by one lock, so tests may look at the model and the record between
// (and during) operations.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/sim_adapter.h"

namespace cartivo::testing {

constexpr uint8_t kBulk = 0x02;       // bmAttributes of a bulk endpoint
constexpr uint8_t kInterrupt = 0x03;  // of an interrupt endpoint
constexpr uint8_t kUrbBulk = 3;       // USBDEVFS_URB_TYPE_BULK
constexpr uint8_t kUrbInterrupt = 1;  // USBDEVFS_URB_TYPE_INTERRUPT

struct UsbDeviceSpec {
  uint16_t vendor = 0x4670;
  uint16_t product = 0x9394;
  int devnum = 7;  // on bus 1
  uint8_t outAttributes = kBulk;
  uint8_t inAttributes = kBulk;
  uint16_t maxPacket = 64;
};

// One request the host handed to the device, as the device saw it.
struct UrbRecord {
  uint8_t endpoint;
  uint8_t type;
  int length;
  std::vector<uint8_t> bytes;  // what an OUT request carried
};

class UsbEmulator {
 public:
  UsbEmulator();
  ~UsbEmulator();
  UsbEmulator(const UsbEmulator&) = delete;
  UsbEmulator& operator=(const UsbEmulator&) = delete;

  // A device that is not the adapter; libusb lists it, nobody opens it.
  void AddOtherDevice(uint16_t vendor, uint16_t product, int devnum);
  // The adapter appears, answering with the firmware model over `chipImage`
  // (kept across unplugging and plugging in again).
  void PlugAdapter(const std::string& chipImage, const UsbDeviceSpec& spec = {});
  // The adapter's device leaves sysfs (and the device set changes). Requests
  // on a handle still open fail as on a device that was pulled out.
  void RemoveAdapter();

  // ---- faults, counted in frames (OUT requests) from now ----
  // The adapter takes `n` more frames and is pulled out when the next one
  // arrives: that frame and everything after it fail, and requests on their
  // way end as on a lost device.
  void UnplugAfter(int64_t n);
  // The reply to the next frame is cut to `bytes` bytes.
  void CutNextReply(size_t bytes);
  // From the next frame on, no frame gets a reply.
  void Silence();
  // The adapter takes `n` more frames; the next one ends with a stalled endpoint.
  void StallAfter(int64_t n);
  // While held, OUT requests wait and nothing is taken; releasing takes them in order.
  void HoldFrames(bool hold);
  // Another program holds the interface: claiming it fails as busy.
  void RefuseClaim(bool refuse);

  // ---- what happened ----
  std::vector<UrbRecord> Submitted();
  void ClearSubmitted();
  size_t MostOutInFlight();  // OUT requests submitted and not yet reaped, at most at once
  size_t Discarded();
  int Claims();
  std::vector<RecordedFrame> Frames();  // what the firmware model took
  std::vector<uint8_t> Chip();
  std::vector<std::string> UnknownRequests();

  class Device;

 private:
  std::mutex mutex_;
  std::unique_ptr<Device> device_;
  struct Bed;
  std::unique_ptr<Bed> bed_;
};

}  // namespace cartivo::testing
