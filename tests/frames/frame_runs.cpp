/*
 * Parses a whole trace into frames, then prints it again with regular stretches folded. FoldTrace
 * goes from the front and stretches each run as far as kind and address step allow; RunLine prints
 * the run or the single frame. Parsing ends before `folded` is touched, so a bad line leaves it as
 * it was.
 */
#include "frames/frame_runs.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

#include "support/digests.h"

namespace cartivo::testing {

namespace {

// Two frames always have some step between them; it takes a third to show that the step repeats.
constexpr size_t kShortestRun = 3;

struct TracedFrame {
  std::string command;
  int64_t address = 0;
  uint32_t length = 0;
  bool hasData = false;
  uint32_t crc = 0;
};

// A whole field of hexadecimal digits.
template <typename T>
bool ReadHex(const std::string& field, T& value) {
  // from_chars stops without an error at the first character that is no digit, so 00zz00 is caught
  // only by comparing `at` with the end. A value too large for T is caught by ec.
  const char* end = field.data() + field.size();
  const auto [at, ec] = std::from_chars(field.data(), end, value, 16);
  return !field.empty() && ec == std::errc() && at == end;
}

bool ParseLine(const std::string& line, TracedFrame& frame) {
  std::istringstream in(line);
  std::string address, crc, extra;
  if (!(in >> frame.command >> address >> frame.length)) return false;
  if (!address.starts_with("0x") || !ReadHex(address.substr(2), frame.address)) return false;
  frame.hasData = static_cast<bool>(in >> crc);
  if (frame.hasData && !ReadHex(crc, frame.crc)) return false;
  // If there was no crc, the stream has already failed; this read then fails too, and the line is
  // accepted.
  return !(in >> extra);
}

bool SameKind(const TracedFrame& a, const TracedFrame& b) {
  // The crc is left out, as frames of one run may carry different data.
  return a.command == b.command && a.length == b.length && a.hasData == b.hasData;
}

std::string Hex(int64_t value) {
  char text[24];
  // The sign is printed apart because the hexadecimal format takes an unsigned value: -0x20
  // becomes -0x000020.
  std::snprintf(text, sizeof text, "%s0x%06" PRIx64, value < 0 ? "-" : "",
                static_cast<uint64_t>(value < 0 ? -value : value));
  return text;
}

std::string CrcText(uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, " crc %08x", crc);
  return text;
}

// The frames [first, last) as one line.
std::string RunLine(const std::vector<TracedFrame>& frames, size_t first, size_t last) {
  const TracedFrame& head = frames[first];
  std::string line = head.command + " " + Hex(head.address);
  const size_t count = last - first;
  // The first two frames are enough, since FoldTrace only passes runs with one step throughout. A
  // step of 0, for a lone frame or a repeated address, prints no range.
  const int64_t step = count > 1 ? frames[first + 1].address - head.address : 0;
  if (step != 0) {
    char stepText[32];
    std::snprintf(stepText, sizeof stepText, " step %s0x%" PRIx64, step < 0 ? "-" : "",
                  static_cast<uint64_t>(step < 0 ? -step : step));
    line += ".." + Hex(frames[last - 1].address) + stepText;
  }
  line += " len " + std::to_string(head.length);
  if (count > 1) line += " x" + std::to_string(count);
  if (head.hasData) {
    uint32_t crc = head.crc;
    if (count > 1) {
      crc = 0;
      for (size_t i = first; i < last; ++i) {
        const uint32_t c = frames[i].crc;
        const uint8_t bytes[4] = {static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                                  static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
        // Handing the last result back in continues the sum, so three frames give the CRC32 of
        // twelve bytes. A lone frame keeps its own crc unchanged.
        crc = Crc32(bytes, crc);
      }
    }
    line += CrcText(crc);
  }
  return line + "\n";
}

}  // namespace

bool FoldTrace(const std::string& trace, std::string& folded, std::string& error) {
  std::vector<TracedFrame> frames;
  std::istringstream lines(trace);
  std::string line;
  for (size_t number = 1; std::getline(lines, line); ++number) {
    TracedFrame frame;
    if (!ParseLine(line, frame)) {
      error = "trace line " + std::to_string(number) + " is not a frame: \"" + line + "\"";
      return false;
    }
    frames.push_back(frame);
  }
  folded.clear();
  for (size_t first = 0; first < frames.size();) {
    size_t last = first + 1;
    // Also makes sure that the second frame read below exists.
    if (first + kShortestRun <= frames.size()) {
      const int64_t step = frames[first + 1].address - frames[first].address;
      while (last < frames.size() && SameKind(frames[first], frames[last]) &&
             frames[last].address - frames[last - 1].address == step) {
        ++last;
      }
      // Falls back to one frame, not two, so that the second may start a run of its own: addresses
      // 0x0, 0x100, 0x120, 0x140 give one single line and then a run of three.
      if (last - first < kShortestRun) last = first + 1;
    }
    folded += RunLine(frames, first, last);
    first = last;
  }
  return true;
}

}  // namespace cartivo::testing
