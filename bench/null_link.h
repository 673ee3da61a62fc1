// An adapter that takes every frame at once and answers reads with 0xFF: what is
// left to measure over it is the host's own cost.
#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "link/link.h"

namespace cartivo {

class NullLink : public Link {
 public:
  IoResult Write(std::span<const uint8_t> bytes) override { return {bytes.size(), 0}; }
  IoResult Read(std::span<uint8_t> into, int) override {
    std::fill(into.begin(), into.end(), 0xFF);
    return {into.size(), 0};
  }
};

}  // namespace cartivo
