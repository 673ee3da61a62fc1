/*
 * Builds a USB device as text records for umockdev and answers the usbfs requests made on its
 * node. A submitted request is copied, waits in held_ or waitingIn_ or goes straight to the
 * firmware model, and moves through Finish into done_, where a reap fetches it. Each OUT request
 * counts as one frame, and the reply it earns is dealt out to the waiting IN requests. Faults are
 * absolute frame numbers compared with a counter that restarts at each plug. Requests arrive on
 * umockdev's thread and tests call from their own, so both sides take the same mutex before
 * touching this state.
 */
#include "usb/usb_emulator.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <stdexcept>

namespace cartivo::testing {

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Two hex digits and the terminating zero.
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// Low byte first, as USB descriptors want it: 0x4670 becomes 70 46.
void Put16(std::vector<uint8_t>& v, uint16_t value) {
  v.push_back(static_cast<uint8_t>(value));
  v.push_back(static_cast<uint8_t>(value >> 8));
}

// Device, configuration, interface and the two endpoint descriptors, as sysfs shows them.
std::vector<uint8_t> Descriptors(const UsbDeviceSpec& spec) {
  // Each descriptor opens with its own length and type; this one is 18 bytes of type 1, so added
  // or dropped fields must keep the length true.
  std::vector<uint8_t> d = {18, 1};
  Put16(d, 0x0110);  // USB 1.1, full speed
  d.insert(d.end(), {0, 0, 0, 64});
  Put16(d, spec.vendor);
  Put16(d, spec.product);
  Put16(d, 0x0100);
  d.insert(d.end(), {1, 2, 0, 1});  // strings, one configuration
  d.insert(d.end(), {9, 2});
  // The total covers the configuration, the interface and both endpoints, 32 bytes here; another
  // endpoint must be added to this sum and to the interface's endpoint count.
  Put16(d, 9 + 9 + 7 + 7);
  d.insert(d.end(), {1, 1, 0, 0x80, 50});             // configuration value 1
  d.insert(d.end(), {9, 4, 0, 0, 2, 0xFF, 0, 0, 0});  // interface 0, two endpoints
  d.insert(d.end(), {7, 5, 0x02, spec.outAttributes});
  Put16(d, spec.maxPacket);
  // The polling interval: an interrupt endpoint needs a nonzero one, a bulk endpoint has no use
  // for it.
  d.push_back(spec.outAttributes == kInterrupt ? 1 : 0);
  d.insert(d.end(), {7, 5, 0x81, spec.inAttributes});
  Put16(d, spec.maxPacket);
  d.push_back(spec.inAttributes == kInterrupt ? 1 : 0);
  return d;
}

// Relative to /dev, with the number padded to three digits: devnum 7 gives bus/usb/001/007.
std::string NodeName(int devnum) {
  char name[32];
  std::snprintf(name, sizeof name, "bus/usb/001/%03d", devnum);
  return name;
}

// umockdev's record format: P is the sysfs path, N the node, E a udev property, A a text attribute
// and H a binary one in hex. The doubled backslash leaves a literal \n in the record, which
// umockdev turns into the newline that ends a sysfs attribute. Path and node both come from
// devnum, so two devices present together need different numbers.
std::string DeviceRecord(const UsbDeviceSpec& spec) {
  const std::string node = NodeName(spec.devnum);
  const std::string num = std::to_string(spec.devnum);
  char devnum[8];
  std::snprintf(devnum, sizeof devnum, "%03d", spec.devnum);
  return "P: /devices/pci0000:00/usb1/1-" + num + "\n" + "N: " + node + "\n" +
         "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: BUSNUM=001\n" + "E: DEVNUM=" + devnum +
         "\nE: DEVNAME=/dev/" + node + "\n" + "A: busnum=1\\n\nA: devnum=" + num +
         "\\n\nA: bConfigurationValue=1\\n\n" + "A: speed=12\\n\nH: descriptors=" + Hex(Descriptors(spec)) +
         "\n";
}

}  // namespace

struct UsbEmulator::Bed {
  UMockdevTestbed* testbed = umockdev_testbed_new();
  ~Bed() { g_object_unref(testbed); }
};

// The adapter's side of usbfs. Every method runs with the emulator's lock held.
class UsbEmulator::Device {
 public:
  Device(std::mutex& mutex, UMockdevTestbed* testbed) : mutex_(mutex), testbed_(testbed) {}
  // Detaching comes first so that no new request reaches the lists; then the reference held by
  // each request never reaped is dropped.
  ~Device() {
    Detach();
    for (auto* list : {&held_, &waitingIn_, &done_}) {
      for (const Urb& u : *list) g_object_unref(u.data);
    }
  }

  // The caller must have detached the former handler, because handler_ is overwritten here. The
  // model, and with it the chip's contents, is kept as long as the image path stays the same.
  // Faults and the frame count start afresh, while the record, hold_ and refuseClaim carry over.
  void Plug(const std::string& chipImage, const UsbDeviceSpec& spec) {
    if (!model_ || chipImage != image_) {
      model_ = SimAdapter::Open(chipImage, false);
      if (!model_) throw std::runtime_error("cannot open chip image " + chipImage);
      image_ = chipImage;
    }
    spec_ = spec;
    gone_ = false;
    // Frame numbers start at 0, so -1 matches no frame and means the fault is off.
    unplugAt = cutAt = silentFrom = stallAt = -1;
    frames_ = 0;
    reply_.clear();
    replyAt_ = 0;
    node_ = "/dev/" + NodeName(spec.devnum);
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&Device::OnIoctl), this);
    GError* error = nullptr;
    // The handler is in place before the record makes the device visible, so whoever finds the
    // device can already talk to it.
    if (!umockdev_testbed_attach_ioctl(testbed_, node_.c_str(), handler_, &error)) {
      const std::string what = error ? error->message : "?";
      g_clear_error(&error);
      throw std::runtime_error("cannot attach to " + node_ + ": " + what);
    }
    if (!umockdev_testbed_add_from_string(testbed_, DeviceRecord(spec).c_str(), &error)) {
      const std::string what = error ? error->message : "?";
      g_clear_error(&error);
      throw std::runtime_error("cannot add the adapter: " + what);
    }
    sysPath_ = "/sys/devices/pci0000:00/usb1/1-" + std::to_string(spec.devnum);
  }

  // The device leaves: sysfs first (a device change), then its node.
  void Remove() {
    // Requests under way are ended first. The handler stays attached, so a client with an open
    // handle can still reap them and then gets ENODEV.
    Gone();
    if (sysPath_.empty()) return;
    umockdev_testbed_uevent(testbed_, sysPath_.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, sysPath_.c_str());
    sysPath_.clear();
  }

  void Detach() {
    if (!handler_) return;
    umockdev_testbed_detach_ioctl(testbed_, node_.c_str(), nullptr);
    g_object_unref(handler_);
    handler_ = nullptr;
  }

  // Faults and record, reached through the emulator.
  int64_t unplugAt = -1, cutAt = -1, silentFrom = -1, stallAt = -1;
  // Read only for the frame that cutAt names.
  size_t cutTo = 0;
  bool refuseClaim = false;
  std::vector<UrbRecord> submitted;
  size_t mostOutInFlight = 0;
  size_t discarded = 0;
  int claims = 0;
  std::vector<std::string> unknown;

  void Hold(bool hold) {
    hold_ = hold;
    if (hold) return;
    while (!held_.empty()) {
      const Urb u = held_.front();
      // Taken off the list before it is processed: if this frame triggers the unplugging, Gone
      // empties held_ itself, and the request must not be finished twice.
      held_.pop_front();
      TakeFrame(u);
    }
  }
  SimAdapter* Model() { return model_.get(); }
  int64_t FramesSincePlug() const { return frames_; }

 private:
  // Copying an Urb copies only the pointer. The one reference moves with the request from list to
  // list until Reap or the destructor drops it.
  struct Urb {
    UMockdevIoctlData* data;  // our copy of the client's usbdevfs_urb, kept until reaped
    usbdevfs_urb* urb() const { return reinterpret_cast<usbdevfs_urb*>(data->data); }
  };

  // Entry point on umockdev's thread. TRUE says the request was dealt with, which holds for
  // unknown ones too, since Handle completes them with ENOTTY.
  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* device = static_cast<Device*>(self);
    const std::lock_guard lock(device->mutex_);
    device->Handle(client);
    return TRUE;
  }

  void Handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    switch (request) {
      case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        *reinterpret_cast<guint32*>(d->data) = USBDEVFS_CAP_BULK_CONTINUATION |
                                               USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                               USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        g_object_unref(d);  // the argument keeps its own reference until the answer is out
        return Complete(client, 0);
      }
      case USBDEVFS_CLAIMINTERFACE:
      case USBDEVFS_DISCONNECT_CLAIM:
        if (gone_) return Complete(client, ENODEV);
        // Counted before the refusal, so a claim that fails as busy shows up in Claims() as well.
        ++claims;
        return Complete(client, refuseClaim ? EBUSY : 0);
      case USBDEVFS_GETDRIVER:
        return Complete(client, ENODATA);  // no kernel driver bound
      case USBDEVFS_RELEASEINTERFACE:
      case USBDEVFS_SETCONFIGURATION:
      case USBDEVFS_CLEAR_HALT:
      case USBDEVFS_RESETEP:
        return Complete(client, gone_ ? ENODEV : 0);
      case USBDEVFS_SUBMITURB:
        return Submit(client, arg);
      case USBDEVFS_REAPURB:
      // Both forms are answered at once; with nothing finished the client gets EAGAIN instead of a
      // wait.
      case USBDEVFS_REAPURBNDELAY:
        return Reap(client, arg);
      case USBDEVFS_DISCARDURB:
        // The argument is the client's own urb address, used only as a key to find the request and
        // not followed.
        return Discard(client, *reinterpret_cast<gulong*>(arg->data));
      default: {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", request);
        unknown.push_back(text);
        return Complete(client, ENOTTY);
      }
    }
  }

  static void Complete(UMockdevIoctlClient* client, int error) {
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
  }

  void Submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // Ours until reaped: the request and, inside it, the buffer it points to.
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    const Urb u{data};
    usbdevfs_urb* urb = u.urb();
    // Resolving swaps the pointer in our copy for a local buffer of buffer_length bytes. The
    // request's data keeps that buffer alive, so the extra reference can go at once.
    if (UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
            data, G_STRUCT_OFFSET(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length), nullptr)) {
      g_object_unref(buffer);
    }
    if (gone_) {
      g_object_unref(data);
      return Complete(client, ENODEV);
    }
    // The top bit of the endpoint address gives the direction: 0x81 is IN, 0x02 is OUT.
    const bool out = (urb->endpoint & 0x80) == 0;
    UrbRecord record{urb->endpoint, urb->type, urb->buffer_length, {}};
    if (out) {
      const auto* bytes = static_cast<const uint8_t*>(urb->buffer);
      record.bytes.assign(bytes, bytes + urb->buffer_length);
    }
    // Recorded before the frame is taken, so held, stalled and discarded requests appear too;
    // those refused with ENODEV above do not.
    submitted.push_back(std::move(record));
    urb->status = 0;
    urb->actual_length = 0;
    if (out) {
      // Counted up before TakeFrame, whose Finish counts down again. Without a hold the peak
      // therefore stays at 1.
      ++outInFlight_;
      mostOutInFlight = std::max(mostOutInFlight, outInFlight_);
      if (hold_) {
        held_.push_back(u);
      } else {
        TakeFrame(u);
      }
    } else {
      waitingIn_.push_back(u);
      FeedIn();
    }
    // Submitting succeeds even if the frame has already failed; that error travels in the urb's
    // status and is seen when it is reaped.
    Complete(client, 0);
  }

  // The firmware takes one frame (or refuses it), and owes its reply.
  void TakeFrame(const Urb& u) {
    usbdevfs_urb* urb = u.urb();
    // Failed frames use up a number too. With 4 frames counted, UnplugAfter(2) sets unplugAt to 6:
    // frames 4 and 5 pass and frame 6 pulls the device.
    const int64_t index = frames_++;
    if (index == unplugAt) Gone();
    // This request is in no list by now, so Gone could not end it.
    if (gone_) {
      Finish(u, -ESHUTDOWN, 0);
      return;
    }
    if (index == stallAt) {
      Finish(u, -EPIPE, 0);
      return;
    }
    const std::span<const uint8_t> frame(static_cast<const uint8_t*>(urb->buffer),
                                         static_cast<size_t>(urb->buffer_length));
    model_->Write(frame);
    // Finished before the reply is fed, so the client reaps the OUT request ahead of the IN
    // requests it fills.
    Finish(u, 0, urb->buffer_length);
    const auto decoded = DecodeFrame(frame);
    if (!decoded) return;
    const uint32_t owed = ReplyLength(decoded->command, decoded->length);
    if (owed == 0) return;
    std::vector<uint8_t> reply(owed);
    const IoResult r = model_->Read(reply, 0);
    reply.resize(r.transferred);
    if (index == cutAt) reply.resize(std::min(reply.size(), cutTo));
    // An empty reply feeds nothing, so the IN requests stay waiting until the client discards them
    // or the device goes.
    if (silentFrom >= 0 && index >= silentFrom) reply.clear();
    // Replaces whatever was left unread of the reply before.
    reply_ = std::move(reply);
    replyAt_ = 0;
    FeedIn();
  }

  // Waiting IN requests take the reply: one is done when it is full, or when
  // the reply ends in a short packet.
  void FeedIn() {
    while (!waitingIn_.empty() && replyAt_ < reply_.size()) {
      const Urb u = waitingIn_.front();
      usbdevfs_urb* urb = u.urb();
      const size_t room = static_cast<size_t>(urb->buffer_length - urb->actual_length);
      const size_t n = std::min(room, reply_.size() - replyAt_);
      std::copy_n(reply_.begin() + static_cast<ptrdiff_t>(replyAt_), n,
                  static_cast<uint8_t*>(urb->buffer) + urb->actual_length);
      urb->actual_length += static_cast<int>(n);
      replyAt_ += n;
      const bool full = urb->actual_length == urb->buffer_length;
      // With 64-byte packets, a reply cut to 100 bytes ends in a packet of 36 and finishes the
      // first 2048-byte request with 100, leaving the second waiting. A 128-byte reply has no
      // short packet and finishes no such request.
      const bool shortEnd = replyAt_ == reply_.size() && reply_.size() % spec_.maxPacket != 0;
      // The partly filled request stays at the front with its count, and a later reply continues
      // behind those bytes.
      if (!full && !shortEnd) break;
      waitingIn_.pop_front();
      Finish(u, 0, urb->actual_length);
    }
  }

  // The way into done_ for every request; the caller must already have taken it out of its waiting
  // list. Status is a negative errno, as in usbfs. The in-flight count drops here, not at the
  // reap.
  void Finish(const Urb& u, int status, int actual) {
    u.urb()->status = status;
    u.urb()->actual_length = actual;
    if ((u.urb()->endpoint & 0x80) == 0) --outInFlight_;
    done_.push_back(u);
  }

  void Reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // Finished requests are handed out even after the device has gone, as the
    // reap-after-disconnect capability promises; ENODEV comes only once none are left.
    if (done_.empty()) return Complete(client, gone_ ? ENODEV : EAGAIN);
    const Urb u = done_.front();
    done_.pop_front();
    UMockdevIoctlData* ptr = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
    // The client gets back the address of its own urb, the same one Discard looks for.
    umockdev_ioctl_data_set_ptr(ptr, 0, u.data);
    g_object_unref(ptr);
    Complete(client, 0);
    g_object_unref(u.data);
  }

  // A discarded request still has to be reaped, with -ENOENT and the bytes it had received so far.
  // One that has already finished is in neither list and gives EINVAL, so its real result stands.
  void Discard(UMockdevIoctlClient* client, gulong address) {
    for (auto* list : {&held_, &waitingIn_}) {
      const auto it = std::find_if(list->begin(), list->end(),
                                   [&](const Urb& u) { return u.data->client_addr == address; });
      if (it == list->end()) continue;
      const Urb u = *it;
      list->erase(it);
      ++discarded;
      Finish(u, -ENOENT, u.urb()->actual_length);
      return Complete(client, 0);
    }
    Complete(client, EINVAL);
  }

  // Pulled out: what is on its way ends as on a lost device.
  void Gone() {
    // Stays set until the next Plug; a second call finds both lists empty and changes nothing.
    gone_ = true;
    for (auto* list : {&held_, &waitingIn_}) {
      while (!list->empty()) {
        const Urb u = list->front();
        list->pop_front();
        Finish(u, -ESHUTDOWN, 0);
      }
    }
  }

  std::mutex& mutex_;
  UMockdevTestbed* testbed_;
  UMockdevIoctlBase* handler_ = nullptr;
  std::string node_;
  std::string sysPath_;
  std::string image_;
  UsbDeviceSpec spec_;
  std::unique_ptr<SimAdapter> model_;
  bool gone_ = false;
  bool hold_ = false;
  int64_t frames_ = 0;
  size_t outInFlight_ = 0;
  // A request is in at most one of these: OUT frames on hold, IN requests awaiting data, or
  // finished ones not yet reaped.
  std::deque<Urb> held_, waitingIn_, done_;
  std::vector<uint8_t> reply_;
  // How much of reply_ has been handed out; equal to its size when nothing is left.
  size_t replyAt_ = 0;
};

// The testbed must exist first, because Device keeps a plain pointer to it.
UsbEmulator::UsbEmulator() : bed_(std::make_unique<Bed>()) {
  device_ = std::make_unique<Device>(mutex_, bed_->testbed);
}

UsbEmulator::~UsbEmulator() {
  // The handler goes first; umockdev's thread may still be finishing a request.
  {
    const std::lock_guard lock(mutex_);
    device_->Detach();
  }
  // Done by hand because bed_ is declared after device_ and would otherwise be destroyed first,
  // while ~Device still relies on the testbed.
  device_.reset();
}

// Only a record is added, with no ioctl handler behind it.
void UsbEmulator::AddOtherDevice(uint16_t vendor, uint16_t product, int devnum) {
  UsbDeviceSpec spec;
  spec.vendor = vendor;
  spec.product = product;
  spec.devnum = devnum;
  umockdev_testbed_add_from_string(bed_->testbed, DeviceRecord(spec).c_str(), nullptr);
}

void UsbEmulator::PlugAdapter(const std::string& chipImage, const UsbDeviceSpec& spec) {
  const std::lock_guard lock(mutex_);
  // Allows plugging in again, even under another devnum, without a RemoveAdapter in between.
  device_->Detach();
  device_->Plug(chipImage, spec);
}

void UsbEmulator::RemoveAdapter() {
  const std::lock_guard lock(mutex_);
  device_->Remove();
}

void UsbEmulator::UnplugAfter(int64_t n) {
  const std::lock_guard lock(mutex_);
  device_->unplugAt = device_->FramesSincePlug() + n;
}
// Tied to the next frame alone: if that frame owes no reply, the cut lapses.
void UsbEmulator::CutNextReply(size_t bytes) {
  const std::lock_guard lock(mutex_);
  device_->cutAt = device_->FramesSincePlug();
  device_->cutTo = bytes;
}
// Lasts until the adapter is plugged in again.
void UsbEmulator::Silence() {
  const std::lock_guard lock(mutex_);
  device_->silentFrom = device_->FramesSincePlug();
}
// Only that one frame stalls; the frames after it are taken as usual.
void UsbEmulator::StallAfter(int64_t n) {
  const std::lock_guard lock(mutex_);
  device_->stallAt = device_->FramesSincePlug() + n;
}
void UsbEmulator::HoldFrames(bool hold) {
  const std::lock_guard lock(mutex_);
  device_->Hold(hold);
}
void UsbEmulator::RefuseClaim(bool refuse) {
  const std::lock_guard lock(mutex_);
  device_->refuseClaim = refuse;
}

std::vector<UrbRecord> UsbEmulator::Submitted() {
  const std::lock_guard lock(mutex_);
  return device_->submitted;
}
// Starts a new measurement of requests, but leaves claims, unknown requests and the model's frames
// alone.
void UsbEmulator::ClearSubmitted() {
  const std::lock_guard lock(mutex_);
  device_->submitted.clear();
  device_->mostOutInFlight = 0;
  device_->discarded = 0;
}
size_t UsbEmulator::MostOutInFlight() {
  const std::lock_guard lock(mutex_);
  return device_->mostOutInFlight;
}
size_t UsbEmulator::Discarded() {
  const std::lock_guard lock(mutex_);
  return device_->discarded;
}
int UsbEmulator::Claims() {
  const std::lock_guard lock(mutex_);
  return device_->claims;
}
// Empty before the first PlugAdapter, when there is no model yet.
std::vector<RecordedFrame> UsbEmulator::Frames() {
  const std::lock_guard lock(mutex_);
  return device_->Model() ? device_->Model()->Frames() : std::vector<RecordedFrame>{};
}
std::vector<uint8_t> UsbEmulator::Chip() {
  const std::lock_guard lock(mutex_);
  if (!device_->Model()) return {};
  const auto chip = device_->Model()->Chip();
  // A copy made under the lock, so later frames cannot change it while a test compares.
  return {chip.begin(), chip.end()};
}
std::vector<std::string> UsbEmulator::UnknownRequests() {
  const std::lock_guard lock(mutex_);
  return device_->unknown;
}

}  // namespace cartivo::testing
