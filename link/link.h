// One open path to an adapter: the USB transport or the simulated adapter.
// Knows bytes, not frames' meaning and not widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cartivo {

struct IoResult {
  size_t transferred = 0;
  int error = 0;  // positive errno-style number; 0 when the transport saw no error
};

class Link {
 public:
  virtual ~Link() = default;
  // One frame to the adapter (OUT endpoint).
  virtual IoResult Write(std::span<const uint8_t> bytes) = 0;
  // One reply from the adapter (IN endpoint); a short packet ends it early.
  // Gives up after timeoutMs with an error (ETIMEDOUT).
  virtual IoResult Read(std::span<uint8_t> into, int timeoutMs) = 0;
  // The address the link was opened with ("usb" or "sim:PATH").
  virtual std::string Address() const = 0;
};

// Opens the adapter named by `address`: "sim:PATH" for the simulated adapter,
// "" or "usb" for the first USB adapter. Null when there is none.
// `createMissingImage`: a missing sim image becomes an erased 8 MiB chip.
std::unique_ptr<Link> OpenAdapter(const std::string& address, bool createMissingImage = false);

}  // namespace cartivo
