// Tells the front end "the device set changed". The front end polls it from a
// timer on the UI thread (about every 250 ms) and decides: it reconnects unless
// Busy is set, and a change seen while Busy is dropped.
//
// The watch does not read adapter addresses: it is told what to look at (the
// adapter table in adapters/ says it for each form of address).
// - the USB bus: any USB device arriving or leaving. libusb hotplug callbacks
//   where libusb has the capability, else the USB device list (bus and
//   address of every device) compared between polls.
// - a file: the adapter is present while the file exists (the simulated
//   adapter's card image), so the file appearing or disappearing is a change
//   (a file deleted and restored between two polls is not seen).
// - nothing, or a machine where libusb cannot start: never a change.
// No threads: everything happens inside Poll.
#pragma once

#include <memory>
#include <string>

namespace cartivo {

// What a device watch looks at to see an adapter come and go.
struct WatchedDevice {
  enum class Kind { Nothing, UsbBus, File };
  Kind kind = Kind::Nothing;
  std::string path;  // Kind::File: the file (UTF-8)
};

class DeviceSetWatch {
 public:
  explicit DeviceSetWatch(const WatchedDevice& device);
  ~DeviceSetWatch();
  DeviceSetWatch(const DeviceSetWatch&) = delete;
  DeviceSetWatch& operator=(const DeviceSetWatch&) = delete;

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
