// The eight registers a recorded WritePorts frame carried: four in the address
// field, four in the length field, high byte first.
#pragma once

#include "link/port_test.h"
#include "sim/sim_adapter.h"

namespace cartivo::testing {

inline PortRegisters SentRegisters(const RecordedFrame& f) {
  PortRegisters r{};
  for (int i = 0; i < 4; ++i) {
    r[static_cast<size_t>(i)] = static_cast<uint8_t>(f.address >> (24 - 8 * i));
    r[static_cast<size_t>(i + 4)] = static_cast<uint8_t>(f.length >> (24 - 8 * i));
  }
  return r;
}

}  // namespace cartivo::testing
