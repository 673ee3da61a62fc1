// The transfers of the USB link.
//
// Frames go out as a pipeline of asynchronous OUT transfers, a few in flight at
// once, so that the adapter never waits for the host between two frames. The
// bus keeps their order. The first frame that fails is reported at the next
// Write, Flush or Exchange; the frames queued behind it are cancelled, and
// nothing more is sent until the failure has been told.
//
// A request and its reply: the queue is emptied first, then the reply's IN
// transfers are submitted, and only then the request, so that no host round
// trip sits between the two. The adapter never has two requests to answer.
//
// Every transfer has a time-out (frames the link's write time-out, replies the
// caller's); a time-out is a failed transfer (kLinkTimedOut).
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "link/usb_handles.h"
#include "support/link_errors.h"

namespace cartivo {

namespace {

struct TransferDeleter {
  void operator()(libusb_transfer* t) const { libusb_free_transfer(t); }
};
using TransferPtr = std::unique_ptr<libusb_transfer, TransferDeleter>;

// A frame's own copy travels with its transfer: one full-speed packet at most.
constexpr size_t kFrameCapacity = 64;

void LogUsbFailure(const char* what, int error) {
  if (UsbDebugEnabled()) std::fprintf(stderr, "cartivo usb: %s: %s\n", what, std::strerror(error));
}

// One libusb transfer and what its completion said.
struct Slot {
  TransferPtr transfer{libusb_alloc_transfer(0)};
  bool busy = false;
  bool cancelled = false;  // cancelled by the link itself, not failed on its own
  int error = 0;
  size_t requested = 0;
  size_t actual = 0;
  std::array<uint8_t, kFrameCapacity> frame{};  // a queued frame's own copy
};

void LIBUSB_CALL OnTransferDone(libusb_transfer* t) {
  auto* slot = static_cast<Slot*>(t->user_data);
  slot->busy = false;
  slot->error = ErrnoFromTransferStatus(t->status);
  slot->actual = static_cast<size_t>(std::max(t->actual_length, 0));
}

class UsbLink final : public Link {
 public:
  UsbLink(ContextPtr context, HandlePtr handle, int interfaceNumber, AdapterEndpoints endpoints,
          const UsbLinkOptions& options)
      : context_(std::move(context)),
        handle_(std::move(handle)),
        interface_(interfaceNumber),
        endpoints_(endpoints),
        writeTimeoutMs_(std::max(options.writeTimeoutMs, 1)),
        queue_(std::max<size_t>(options.writeQueueDepth, 1)) {}

  ~UsbLink() override {
    // No transfer may outlive its buffers: everything still on its way is called back first.
    std::vector<Slot*> all;
    for (auto& slot : queue_) all.push_back(&slot);
    for (auto& slot : in_) all.push_back(slot.get());
    all.push_back(&request_);
    CancelAndWait(all);
    for (Slot* slot : all) {
      // A transfer libusb never gave back (a hung host controller) is left to the
      // process rather than freed under libusb's feet.
      if (slot->busy) (void)slot->transfer.release();
    }
    libusb_release_interface(handle_.get(), interface_);
  }

  IoResult Write(std::span<const uint8_t> bytes) override {
    if (bytes.size() > kFrameCapacity) {
      // Larger than one frame: not queued, sent in requests of kUsbRequestSize.
      if (const int error = Flush(); error != 0) return {0, error};
      return SyncTransfer(kAdapterOutEndpoint, endpoints_.outKind, const_cast<uint8_t*>(bytes.data()),
                          bytes.size(), writeTimeoutMs_);
    }
    HandleEvents(0);
    for (;;) {
      Collect();
      if (error_ != 0) return {0, TakeError()};
      if (!queue_[next_].busy && inFlight_ < queue_.size()) break;
      HandleEvents(kWaitSliceMs);
    }
    Slot& slot = queue_[next_];
    std::copy(bytes.begin(), bytes.end(), slot.frame.begin());
    const int rc = Submit(slot, kAdapterOutEndpoint, endpoints_.outKind, slot.frame.data(), bytes.size(),
                          writeTimeoutMs_);
    if (rc != LIBUSB_SUCCESS) {
      LogUsbError("write", rc);
      return {0, ErrnoFromLibusbError(rc)};
    }
    order_.push_back(next_);
    ++inFlight_;
    next_ = (next_ + 1) % queue_.size();
    return {bytes.size(), 0};
  }

  int Flush() override {
    while (inFlight_ > 0) {
      HandleEvents(kWaitSliceMs);
      Collect();
      if (error_ != 0) break;
    }
    return error_ != 0 ? TakeError() : 0;
  }

  IoResult Read(std::span<uint8_t> into, int timeoutMs) override {
    if (const int error = Flush(); error != 0) return {0, error};
    return SyncTransfer(kAdapterInEndpoint, endpoints_.inKind, into.data(), into.size(), timeoutMs);
  }

  IoResult Exchange(std::span<const uint8_t> request, std::span<uint8_t> reply, int timeoutMs) override {
    if (const int error = Flush(); error != 0) return {0, error};
    if (request.size() > kFrameCapacity) return Link::Exchange(request, reply, timeoutMs);
    if (reply.size() > kUsbMaxTransfer) return {0, LinkErrorNumber(LinkFailure::InvalidRequest)};
    if (reply.empty()) {
      const IoResult sent = Write(request);
      if (sent.error != 0) return sent;
      return {0, Flush()};
    }

    // The reply's requests, all waiting before the request goes out.
    const size_t parts = (reply.size() + kUsbRequestSize - 1) / kUsbRequestSize;
    while (in_.size() < parts) in_.push_back(std::make_unique<Slot>());
    std::vector<Slot*> active;
    int failedSubmit = LIBUSB_SUCCESS;
    for (size_t i = 0; i < parts && failedSubmit == LIBUSB_SUCCESS; ++i) {
      const size_t at = i * kUsbRequestSize;
      const size_t n = std::min(kUsbRequestSize, reply.size() - at);
      failedSubmit = Submit(*in_[i], kAdapterInEndpoint, endpoints_.inKind, reply.data() + at, n,
                            std::max(timeoutMs, 1));
      if (failedSubmit == LIBUSB_SUCCESS) active.push_back(in_[i].get());
    }
    if (failedSubmit == LIBUSB_SUCCESS) {
      std::copy(request.begin(), request.end(), request_.frame.begin());
      failedSubmit = Submit(request_, kAdapterOutEndpoint, endpoints_.outKind, request_.frame.data(),
                            request.size(), writeTimeoutMs_);
    }
    if (failedSubmit != LIBUSB_SUCCESS) {
      LogUsbError("exchange", failedSubmit);
      CancelAndWait(active);
      return {0, ErrnoFromLibusbError(failedSubmit)};
    }
    active.push_back(&request_);
    WaitExchange(active);

    if (request_.error != 0 && !request_.cancelled) return {0, request_.error};
    if (request_.error == 0 && request_.actual != request.size()) return {0, kShortWriteError};
    IoResult result;
    for (size_t i = 0; i + 1 < active.size(); ++i) {
      const Slot& part = *active[i];
      result.transferred += part.actual;
      if (part.error != 0) {
        result.error = part.error;
        break;
      }
      if (part.actual < part.requested) break;  // a short packet ends the reply
    }
    if (result.error == LinkErrorNumber(LinkFailure::Cancelled))
      result.error = kLinkTimedOut;  // given up on with the request
    if (result.error != 0) LogUsbFailure("reply", result.error);
    return result;
  }

 private:
  static constexpr int kWaitSliceMs = 100;

  int Submit(Slot& slot, uint8_t endpoint, TransferKind kind, uint8_t* data, size_t length, int timeoutMs) {
    libusb_transfer* t = slot.transfer.get();
    if (!t) return LIBUSB_ERROR_NO_MEM;
    const int n = static_cast<int>(length);
    const auto timeout = static_cast<unsigned>(timeoutMs);
    if (kind == TransferKind::Bulk) {
      libusb_fill_bulk_transfer(t, handle_.get(), endpoint, data, n, OnTransferDone, &slot, timeout);
    } else {
      libusb_fill_interrupt_transfer(t, handle_.get(), endpoint, data, n, OnTransferDone, &slot, timeout);
    }
    slot.busy = true;
    slot.cancelled = false;
    slot.error = 0;
    slot.requested = length;
    slot.actual = 0;
    const int rc = libusb_submit_transfer(t);
    if (rc != LIBUSB_SUCCESS) slot.busy = false;
    return rc;
  }

  void HandleEvents(int timeoutMs) {
    timeval tv{0, timeoutMs * 1000};
    const int rc = libusb_handle_events_timeout_completed(context_.get(), &tv, nullptr);
    if (rc != LIBUSB_SUCCESS && rc != LIBUSB_ERROR_TIMEOUT && rc != LIBUSB_ERROR_INTERRUPTED) {
      LogUsbError("libusb_handle_events", rc);
    }
  }

  // Takes the finished frames off the front of the queue, in order, keeping the first failure.
  void Collect() {
    while (!order_.empty() && !queue_[order_.front()].busy) {
      Slot& slot = queue_[order_.front()];
      order_.pop_front();
      --inFlight_;
      if (error_ != 0 || slot.cancelled) continue;
      if (slot.error != 0) {
        error_ = slot.error;
        LogUsbFailure("queued frame", slot.error);
      } else if (slot.actual != slot.requested) {
        error_ = kShortWriteError;
      }
    }
  }

  // The failure is told once; the frames behind it never reach the adapter.
  int TakeError() {
    std::vector<Slot*> queued;
    for (size_t index : order_) queued.push_back(&queue_[index]);
    CancelAndWait(queued);
    Collect();
    return std::exchange(error_, 0);
  }

  void CancelAndWait(const std::vector<Slot*>& slots) {
    for (Slot* slot : slots) {
      if (slot->busy && !slot->cancelled) {
        slot->cancelled = true;
        libusb_cancel_transfer(slot->transfer.get());
      }
    }
    // Cancelled transfers come back at once; a device gone for good at the latest
    // when their own time-outs run out.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(writeTimeoutMs_ + 1000);
    while (std::any_of(slots.begin(), slots.end(), [](Slot* s) { return s->busy; }) &&
           std::chrono::steady_clock::now() < deadline) {
      HandleEvents(kWaitSliceMs);
    }
  }

  // Until every part is back; the first failure or short part gives up on the rest.
  void WaitExchange(const std::vector<Slot*>& slots) {
    for (;;) {
      bool pending = false;
      bool over = false;
      for (Slot* slot : slots) {
        if (slot->busy) {
          pending = true;
        } else if (slot->error != 0 || (slot != &request_ && slot->actual < slot->requested)) {
          over = true;
        }
      }
      if (!pending) return;
      if (over) {
        CancelAndWait(slots);
        return;
      }
      HandleEvents(kWaitSliceMs);
    }
  }

  // A read or write of any length in requests of at most kUsbRequestSize, one
  // after the other, all within timeoutMs. On reads a short packet ends it.
  IoResult SyncTransfer(uint8_t endpoint, TransferKind kind, uint8_t* data, size_t length, int timeoutMs) {
    IoResult result;
    if (length == 0) return result;
    if (length > kUsbMaxTransfer) {
      result.error = LinkErrorNumber(LinkFailure::InvalidRequest);
      return result;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1));
    while (result.transferred < length) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        result.error = kLinkTimedOut;
        return result;
      }
      const size_t request = std::min(kUsbRequestSize, length - result.transferred);
      int moved = 0;
      uint8_t* at = data + result.transferred;
      const int n = static_cast<int>(request);
      // libusb's time-out 0 means "forever": `left` is at least 1 here.
      const auto timeout = static_cast<unsigned>(left.count());
      const int rc = kind == TransferKind::Bulk
                         ? libusb_bulk_transfer(handle_.get(), endpoint, at, n, &moved, timeout)
                         : libusb_interrupt_transfer(handle_.get(), endpoint, at, n, &moved, timeout);
      result.transferred += static_cast<size_t>(std::max(moved, 0));
      if (rc != LIBUSB_SUCCESS) {
        LogUsbError(endpoint & LIBUSB_ENDPOINT_IN ? "read" : "write", rc);
        result.error = ErrnoFromLibusbError(rc);
        return result;
      }
      if (static_cast<size_t>(moved) < request) break;
    }
    return result;
  }

  // Destroyed in reverse: the transfers, then the handle closed, then the context ended.
  ContextPtr context_;
  HandlePtr handle_;
  int interface_;
  AdapterEndpoints endpoints_;
  int writeTimeoutMs_;

  std::vector<Slot> queue_;   // the ring of queued frames
  std::deque<size_t> order_;  // indices into queue_ in the order they were submitted
  size_t next_ = 0;
  size_t inFlight_ = 0;
  int error_ = 0;  // the first failed frame, not told yet

  std::vector<std::unique_ptr<Slot>> in_;  // a reply's parts
  Slot request_;
};

}  // namespace

std::unique_ptr<Link> MakeUsbLink(ContextPtr context, HandlePtr handle, int interfaceNumber,
                                  AdapterEndpoints endpoints, const UsbLinkOptions& options) {
  return std::make_unique<UsbLink>(std::move(context), std::move(handle), interfaceNumber, endpoints,
                                   options);
}

}  // namespace cartivo
