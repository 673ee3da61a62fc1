// The simulated adapter: the adapter's firmware modelled in software, over a
// raw chip image file (4, 8 or 16 MiB) and its save RAM file (PATH + ".sav").
// Records every frame it receives and can be told to fail, for tests.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/frames.h"
#include "link/link.h"
#include "support/chips.h"

namespace cartivo {

// A missing image that may be made becomes an erased E28F640J3A.
constexpr uint32_t kDefaultSimChipSize = FindChip(0x8917)->size;

struct RecordedFrame {
  Command command;
  uint32_t address;
  uint32_t length;
  size_t frameSize;                      // bytes the host sent (9 or 41)
  std::array<uint8_t, kBlockData> data;  // the data field of a DataFrame
};

struct SimFaults {
  int64_t unplugAfterFrames = -1;            // frames accepted before the adapter is gone
  int64_t shortReplyAtFrame = -1;            // the reply to this frame (counted from 0) is cut to half
  std::optional<uint32_t> wrongByteAddress;  // flash reads see wrongByteValue there
  uint8_t wrongByteValue = 0x00;
  bool eraseAnswerZero = false;
  std::chrono::milliseconds replyDelay{0};  // longer than the time-out: the reply never comes
  std::chrono::milliseconds frameDelay{0};  // a slow adapter: every frame takes this long
  // Once frame signalAtFrame (counted from 0) is taken, the adapter sends signalNumber
  // to its own process: a Ctrl-C or a kill that lands at a chosen place of an operation.
  int64_t signalAtFrame = -1;
  int signalNumber = 0;
};

// Reads faults from text like "unplug=100,short=3,wrongbyte=0x1234:0x7F,erasezero,delay=20,slow=1,signal=40:2"
// (the environment variable CARTIVO_SIM_FAULTS, for trying failure paths by hand).
// False on text it does not understand.
bool ParseSimFaults(const std::string& text, SimFaults& faults);

class MappedFile;
class SimTrace;

class SimAdapter : public Link {
 public:
  // Opens the image at `path`; a missing file becomes an erased chip of
  // kDefaultSimChipSize when createMissing is set. Null when it cannot be used,
  // with `why` naming the file and the reason. The image and its save file stay
  // locked while the adapter is open. `readOnly`: both are opened for reading only
  // (a missing save file is then an erased one in memory), and frames that would
  // change them change nothing.
  static std::unique_ptr<SimAdapter> Open(const std::string& path, bool createMissing,
                                          std::string* why = nullptr, bool readOnly = false);
  ~SimAdapter() override;

  IoResult Write(std::span<const uint8_t> bytes) override;
  IoResult Read(std::span<uint8_t> into, int timeoutMs) override;
  bool HoldsFile(const std::string& path) const override;

  // Identification value from the image size: the chip of that size in kChips,
  // 0xFFFF (no chip of the J3 family) for any other size.
  static uint16_t ChipIdForSize(uint64_t size);
  uint16_t ChipId() const { return chipId_; }
  void SetChipId(uint16_t id) { chipId_ = id; }

  std::span<uint8_t> Chip();
  std::span<uint8_t> Save();
  uint32_t LastPage() const { return page_; }
  const std::array<uint8_t, 8>& Ports() const { return ports_; }

  const std::vector<RecordedFrame>& Frames() const { return frames_; }
  int64_t FrameCount() const { return frameCount_; }
  void ClearFrames() { frames_.clear(); }
  void SetRecording(bool on) { recording_ = on; }
  SimFaults& Faults() { return faults_; }
  // Appends a line for every frame received from now on to the file at `path`
  // (see sim_trace.h), kept whether or not frames are recorded in memory. False
  // when the file cannot be opened.
  bool SetTrace(const std::string& path);
  // Called with every frame received, before the adapter acts on it, on the
  // thread that sent it: a test can hold a running operation at a chosen frame.
  std::function<void(const DecodedFrame&)> onFrame;

 private:
  SimAdapter() = default;
  void Execute(const DecodedFrame& frame);
  void ProgramFlash(uint32_t address, std::span<const uint8_t> data);
  void FillReply(std::span<uint8_t> into);
  // An image cut shorter while open is an adapter that is gone, for good.
  bool Gone();

  std::string path_;
  std::unique_ptr<MappedFile> chip_;
  std::unique_ptr<MappedFile> save_;
  uint16_t chipId_ = 0;
  uint32_t page_ = 0;
  bool gone_ = false;
  std::array<uint8_t, 8> ports_{};

  // The reply the adapter owes to the last frame.
  struct Pending {
    Command command;
    uint32_t address;
    uint32_t length;
    bool shortened;
  };
  std::optional<Pending> pending_;

  std::vector<RecordedFrame> frames_;
  int64_t frameCount_ = 0;
  bool recording_ = true;
  std::unique_ptr<SimTrace> trace_;
  SimFaults faults_;
};

}  // namespace cartivo
