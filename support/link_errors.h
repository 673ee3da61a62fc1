// The numbers of link failures, Cartivo's own: the "Error Code: N" a user reads
// and the cause a failure carries. They are fixed, the same on every system
// (they are the numbers Linux gives these failures, so that they stay what users
// of the Linux program know: 19 for an adapter that is gone, 110 for a time-out).
// What the system or libusb said goes beside them in the log.
#pragma once

#include <span>
#include <string>

namespace cartivo {

enum class LinkFailure {
  Io,              // the transfer failed
  InvalidRequest,  // a request the transport refuses (too long, bad arguments)
  Access,          // no right to the device
  Gone,            // the adapter is gone (unplugged)
  NotFound,        // no such device or entity
  Busy,            // the device is held by another program
  TimedOut,        // the adapter did not answer in time
  Overflow,        // the adapter sent more than asked for
  Stalled,         // the endpoint stalled
  Interrupted,     // the wait was interrupted
  NoMemory,        // the transport could not get memory
  NotSupported,    // the system's driver cannot do it
  Cancelled,       // the transfer was given up on
  Protocol,        // a frame the adapter cannot take
};

struct LinkFailureRow {
  LinkFailure kind;
  int number;        // "Error Code: N"
  const char* text;  // what it means
};

// Every failure kind, once.
std::span<const LinkFailureRow> LinkFailureTable();
// The number of a failure kind.
constexpr int LinkErrorNumber(LinkFailure kind) {
  switch (kind) {
    case LinkFailure::Io:
      return 5;
    case LinkFailure::InvalidRequest:
      return 22;
    case LinkFailure::Access:
      return 13;
    case LinkFailure::Gone:
      return 19;
    case LinkFailure::NotFound:
      return 2;
    case LinkFailure::Busy:
      return 16;
    case LinkFailure::TimedOut:
      return 110;
    case LinkFailure::Overflow:
      return 75;
    case LinkFailure::Stalled:
      return 32;
    case LinkFailure::Interrupted:
      return 4;
    case LinkFailure::NoMemory:
      return 12;
    case LinkFailure::NotSupported:
      return 95;
    case LinkFailure::Cancelled:
      return 125;
    case LinkFailure::Protocol:
      return 71;
  }
  return 5;
}
// The text of a failure's number; "unknown link failure N" for a number not in the table.
std::string LinkErrorText(int number);

// Short names for the transports.
inline constexpr int kLinkIoError = LinkErrorNumber(LinkFailure::Io);
inline constexpr int kLinkGone = LinkErrorNumber(LinkFailure::Gone);
inline constexpr int kLinkTimedOut = LinkErrorNumber(LinkFailure::TimedOut);

}  // namespace cartivo
