// One open path to an adapter: the USB transport or the simulated adapter.
// Knows bytes, not frames' meaning and not widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "support/link_errors.h"

namespace cartivo {

// Reported for a frame that went out shorter than it is, without an error of its own.
constexpr int kShortWriteError = kLinkIoError;

struct IoResult {
  size_t transferred = 0;
  int error = 0;  // a link failure number (support/link_errors.h); 0 when the transport saw no error
};

class Link {
 public:
  virtual ~Link() = default;
  // One frame to the adapter (OUT endpoint). A link may queue the frame and
  // return before it has gone out; it then reports the first frame that could
  // not be sent at its next Write, Flush or Exchange, and sends nothing more
  // until that failure has been reported.
  virtual IoResult Write(std::span<const uint8_t> bytes) = 0;
  // Waits until every frame given to Write has gone out. 0, or the error of
  // the first one that did not.
  virtual int Flush() { return 0; }
  // One reply from the adapter (IN endpoint); a short packet ends it early.
  // Gives up after timeoutMs with an error (kLinkTimedOut).
  virtual IoResult Read(std::span<uint8_t> into, int timeoutMs) = 0;
  // A request frame and its reply: the frames before it go out first, then the
  // request, and the reply is read into `reply` (a short packet ends it early).
  // `transferred` counts reply bytes; an error of the request is reported as is.
  virtual IoResult Exchange(std::span<const uint8_t> request, std::span<uint8_t> reply, int timeoutMs) {
    if (const int error = Flush(); error != 0) return {0, error};
    const IoResult sent = Write(request);
    if (sent.error != 0) return {0, sent.error};
    if (sent.transferred != request.size()) return {0, kShortWriteError};
    return Read(reply, timeoutMs);
  }
  // The address the link was opened with, in its form of the adapter table,
  // which sets it ("" for a link made otherwise, as a test's or a bench's).
  const std::string& Address() const { return address_; }
  void SetAddress(std::string address) { address_ = std::move(address); }
  // True when `path` is one of the files the link itself works on (the simulated
  // adapter's card image or save file): nothing read from the card may replace it.
  virtual bool HoldsFile(const std::string& /*path*/) const { return false; }

 private:
  std::string address_;
};

// Why an adapter could not be opened, as far as a front end's advice depends on it.
enum class OpenFailure {
  None,        // it opened (or nothing was tried)
  NotPresent,  // nothing there: no adapter plugged in, no such card image
  NoAccess,    // there, but this user may not open it
  InUse,       // there, but another program holds it
  Unusable,    // there, but it cannot be used (the text says why)
};

// Opens the adapter at an address. Null when there is none: `why` gets what went
// wrong when known ("" else), `failure` its kind. The adapter table in adapters/
// knows every form of address and makes these (AdapterOpenerWith); the layers
// below it open adapters only through one a front end or a test gives them.
using AdapterOpener =
    std::function<std::unique_ptr<Link>(const std::string& address, std::string* why, OpenFailure* failure)>;

}  // namespace cartivo
