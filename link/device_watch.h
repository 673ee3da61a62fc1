// Tells the front end "the device set changed". The front end polls it from a
// timer on the UI thread (about every 250 ms) and decides: it reconnects unless
// Busy is set, and a change seen while Busy is dropped.
//
// - "" / "usb": any USB device arriving or leaving. libusb hotplug callbacks
//   where libusb has the capability, else the USB device list (bus and
//   address of every device) compared between polls.
// - "sim:PATH": the simulated adapter is present while its image file exists,
//   so the file appearing or disappearing is a change (a file deleted and
//   restored between two polls is not seen).
// - any other address, or a machine where libusb cannot start: never a change.
// No threads: everything happens inside Poll.
#pragma once

#include <memory>
#include <string>

namespace cartivo {

class DeviceWatch {
 public:
  explicit DeviceWatch(const std::string& adapterAddress);
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Non-blocking. True when the device set changed since the last Poll (or,
  // for the first Poll, since construction).
  bool Poll();

  // How changes are noticed: "hotplug", "poll", "file" or "none"; for tests and diagnostics.
  const char* Method() const;

  class Source;

 private:
  std::unique_ptr<Source> source_;
};

}  // namespace cartivo
