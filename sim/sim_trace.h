// A text trace of the frames the simulated adapter receives, one line a frame,
// so that a test can see what another process (cartivo-cli, the window) sent:
//   WriteFlash 0x008000 32 1c291ca3
// the command, the address in hex, the length, and for the frames that carry
// data the CRC32 of their 32 data bytes. Lines are appended: every adapter
// opened with the same trace file adds to it, in the order they were opened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "link/frames.h"

namespace cartivo {

class SimTrace {
 public:
  // Null when the file cannot be opened for appending.
  static std::unique_ptr<SimTrace> Open(const std::string& path);
  ~SimTrace();
  SimTrace(const SimTrace&) = delete;
  SimTrace& operator=(const SimTrace&) = delete;

  void Record(const DecodedFrame& frame);

 private:
  explicit SimTrace(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

// The command's name as the trace writes it ("ReadFlash").
const char* CommandName(Command command);

}  // namespace cartivo
