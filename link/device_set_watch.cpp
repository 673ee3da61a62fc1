/*
 * Reports that adapters may have come or gone by polling one Source, chosen once in the
 * constructor from the kind of device. For the USB bus, MakeUsbSource tries hotplug callbacks
 * first, then falls back to comparing device lists, and settles for a source that reports nothing
 * if libusb cannot start. Each source that can report a change keeps its own state and updates it
 * in the Poll that reports it, so one change is told once. The libusb context has one owner at a
 * time and is moved between them.
 */
#include "link/device_set_watch.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "link/usb_link.h"

namespace cartivo {

// The header only declares this class, which keeps libusb out of the files that include it.
class DeviceSetWatch::Source {
 public:
  virtual ~Source() = default;
  virtual bool Poll() = 0;
  virtual const char* Method() const = 0;
};

namespace {

void LogUsbError(const char* what, int rc) {
  if (UsbDebugEnabled()) {
    std::fprintf(stderr, "cartivo usb: %s: %s\n", what, libusb_error_name(rc));
  }
}

// Never reports a change: nothing to look at, or no libusb on this machine.
class NoSource final : public DeviceSetWatch::Source {
 public:
  bool Poll() override { return false; }
  const char* Method() const override { return "none"; }
};

// An adapter that is a file (the simulated adapter's card image): present while it exists.
class FileSource final : public DeviceSetWatch::Source {
 public:
  // present_ is set by calling Present(), which reads path_, so path_ must stay declared before
  // it.
  explicit FileSource(std::string path) : path_(std::move(path)), present_(Present()) {}
  bool Poll() override {
    const bool now = Present();
    // exchange stores the new state and returns the old one: when the file vanishes, this Poll
    // gives true and the next gives false.
    return std::exchange(present_, now) != now;
  }
  const char* Method() const override { return "file"; }

 private:
  bool Present() const {
    std::error_code ec;
    // With an error code given, a failed check does not throw and counts as absent.
    return std::filesystem::exists(path_, ec);
  }
  std::string path_;
  bool present_;
};

struct ContextDeleter {
  void operator()(libusb_context* c) const { libusb_exit(c); }
};
using ContextPtr = std::unique_ptr<libusb_context, ContextDeleter>;

// libusb hotplug: callbacks run inside Poll, when the pending events are handled.
class HotplugSource final : public DeviceSetWatch::Source {
 public:
  // Registers for every arrival and departure; false when libusb refuses.
  bool Start(ContextPtr context) {
    // The context is stored before registering, so that Release can hand it back if libusb
    // refuses.
    context_ = std::move(context);
    // No flags means that devices already attached cause no arrival event, so they do not count as
    // a change. libusb keeps the this pointer, so the object must stay at its address while
    // registered.
    const int rc = libusb_hotplug_register_callback(
        context_.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
        LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        &HotplugSource::Callback, this, &callback_);
    if (rc != LIBUSB_SUCCESS) {
      LogUsbError("libusb_hotplug_register_callback", rc);
      return false;
    }
    registered_ = true;
    return true;
  }
  ContextPtr Release() { return std::move(context_); }

  ~HotplugSource() override {
    // This body runs before the members are destroyed, so the callback is removed while the
    // context still exists. After a refused Start the context may have been moved out, and
    // registered_ is still false.
    if (registered_) libusb_hotplug_deregister_callback(context_.get(), callback_);
  }

  bool Poll() override {
    // A zero timeout handles what is pending and returns without waiting.
    timeval zero{0, 0};
    const int rc = libusb_handle_events_timeout_completed(context_.get(), &zero, nullptr);
    if (rc != LIBUSB_SUCCESS && rc != LIBUSB_ERROR_TIMEOUT) {
      LogUsbError("libusb_handle_events_timeout_completed", rc);
    }
    // Several events between two polls set the same flag, so they give a single true.
    return std::exchange(changed_, false);
  }
  const char* Method() const override { return "hotplug"; }

 private:
  static int LIBUSB_CALL Callback(libusb_context*, libusb_device*, libusb_hotplug_event, void* self) {
    static_cast<HotplugSource*>(self)->changed_ = true;
    return 0;  // stay registered
  }

  ContextPtr context_;
  libusb_hotplug_callback_handle callback_{};
  bool registered_ = false;
  bool changed_ = false;
};

// Without hotplug: the bus and address of every device, compared between polls.
// A replugged device gets a new address, so a quick replug is seen too.
class ListSource final : public DeviceSetWatch::Source {
 public:
  explicit ListSource(ContextPtr context) : context_(std::move(context)) {
    // If this first listing fails, the baseline is empty, and the next listing that finds a device
    // counts as a change.
    last_ = Snapshot().value_or(std::vector<uint16_t>{});
  }
  bool Poll() override {
    auto now = Snapshot();
    if (!now || *now == last_) return false;  // a failed listing tells nothing
    last_ = std::move(*now);
    return true;
  }
  const char* Method() const override { return "poll"; }

 private:
  std::optional<std::vector<uint16_t>> Snapshot() const {
    std::vector<uint16_t> ids;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_.get(), &list);
    if (n < 0) {
      LogUsbError("libusb_get_device_list", static_cast<int>(n));
      return std::nullopt;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // The bus goes in the high byte and the address in the low one: bus 1, address 5 gives
      // 0x0105.
      ids.push_back(
          static_cast<uint16_t>(libusb_get_bus_number(list[i]) << 8 | libusb_get_device_address(list[i])));
    }
    // The 1 also drops the list's reference to each device; only the numbers are kept.
    libusb_free_device_list(list, 1);
    // Sorted, so that a different listing order alone is not taken for a change.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  ContextPtr context_;
  std::vector<uint16_t> last_;
};

std::unique_ptr<DeviceSetWatch::Source> MakeUsbSource() {
  libusb_context* raw = nullptr;
  const int rc = libusb_init(&raw);
  if (rc != LIBUSB_SUCCESS) {
    LogUsbError("libusb_init", rc);
    return std::make_unique<NoSource>();
  }
  ContextPtr context(raw);
  if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
    auto hotplug = std::make_unique<HotplugSource>();
    if (hotplug->Start(std::move(context))) return hotplug;
    // Takes the context back from the refused source, so the list source uses it without a second
    // libusb_init.
    context = hotplug->Release();
  }
  return std::make_unique<ListSource>(std::move(context));
}

}  // namespace

DeviceSetWatch::DeviceSetWatch(const WatchedDevice& device) {
  switch (device.kind) {
    case WatchedDevice::Kind::UsbBus:
      source_ = MakeUsbSource();
      return;
    case WatchedDevice::Kind::File:
      source_ = std::make_unique<FileSource>(device.path);
      return;
    case WatchedDevice::Kind::Nothing:
      break;
  }
  source_ = std::make_unique<NoSource>();
}

// Defined here because unique_ptr can delete a Source only where the class is complete.
DeviceSetWatch::~DeviceSetWatch() = default;

bool DeviceSetWatch::Poll() { return source_->Poll(); }

const char* DeviceSetWatch::Method() const { return source_->Method(); }

}  // namespace cartivo
