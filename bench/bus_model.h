// A link that keeps a virtual clock instead of moving bytes: the time a write
// or a read takes on a full-speed USB bus and on the card, with the engines
// driving it exactly as they drive the adapter.
//
// The bus carries at most 19 packets of 64 bytes per 1 ms frame, one after the
// other. A transfer's completion is seen by the host `completionUs` after its
// submission at the earliest. The adapter's OUT endpoint holds one frame: the
// next packet is refused (NAK) until the firmware has taken the frame before it
// out, which it does when the card is done with the one before that.
// Programming 32 bytes takes `programUs`; the frame at the first byte of a
// 128 KiB block erases that block first (`eraseUs`).
//
// The card's contents are kept (a write stores its bytes, a read returns them, the
// frame at a block's first byte erases the block), so that a write's read-back
// compares equal, as it does on a good card.
//
// `depth` 1 is one transfer at a time: every frame waits for the completion of
// the one before, and a reply is read in 2048-byte requests after its request
// has completed. A larger depth is the pipeline: up to `depth` frames on their
// way, and a reply's requests waiting before its request goes out.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "link/link.h"

namespace cartivo {

struct BusParams {
  double packetUs = 1000.0 / 19;  // one packet's share of a 1 ms frame
  double completionUs = 1000;     // submission to completion, at the earliest
  double programUs = 218;         // 32 bytes into the flash
  double eraseUs = 1'000'000;     // one 128 KiB block
  size_t depth = 1;
};

class BusModelLink : public Link {
 public:
  explicit BusModelLink(const BusParams& params) : p_(params) {}

  IoResult Write(std::span<const uint8_t> bytes) override;
  int Flush() override;
  IoResult Read(std::span<uint8_t> into, int timeoutMs) override;
  IoResult Exchange(std::span<const uint8_t> request, std::span<uint8_t> reply, int timeoutMs) override;

  double NowUs() const { return host_; }
  double CardBusyUs() const { return cardBusy_; }  // program and erase times, summed
  double BusUs() const { return packets_ * p_.packetUs; }
  int64_t Frames() const { return frames_; }

 private:
  // The packets of one transfer on the bus from `earliest`; the time the last one ends.
  double OnBus(double earliest, size_t bytes);
  // The adapter takes a frame that ended on the bus at `at`.
  void Take(std::span<const uint8_t> frame, double at);
  // The owed reply's bytes: the card's contents at the address read (0xFF where never written).
  void FillReply(std::span<uint8_t> into);

  BusParams p_;
  double host_ = 0;        // when the host makes its next move
  double bus_ = 0;         // when the bus is free
  double bufferFree_ = 0;  // when the adapter's endpoint takes the next packet
  double cardFree_ = 0;    // when the card is done with what it was given
  double replyReady_ = 0;  // when the owed reply can start
  double cardBusy_ = 0;
  double packets_ = 0;
  int64_t frames_ = 0;
  std::deque<double> completions_;  // frames on their way, by completion time
  std::vector<uint8_t> card_;       // what was written, from address 0
  uint32_t owedAddress_ = 0;        // where the owed reply reads
  size_t owedDone_ = 0;             // bytes of it already returned
};

}  // namespace cartivo
