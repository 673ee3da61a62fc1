/*
 * Computes transfer times by advancing timestamps in microseconds; no real time passes. A frame
 * goes through OnBus, which reserves bus time, and then Take, which applies it to the modelled
 * card and sets when the endpoint and the card are free. The host's clock moves only when it has
 * to wait for a completion. Take must run before a reply is placed on the bus, since it sets the
 * reply's address and earliest start.
 */
#include "bus_model.h"

#include <algorithm>

#include "link/frames.h"
#include "link/usb_link.h"
#include "support/chips.h"

namespace cartivo {

namespace {
constexpr size_t kPacketBytes = 64;  // a full-speed bulk packet
constexpr uint32_t kEraseBlock = kEraseBlockSize;
}  // namespace

double BusModelLink::OnBus(double earliest, size_t bytes) {
  // Rounds up to whole packets, and an empty transfer still costs one: 65 bytes take 2 packets, 0
  // bytes take 1.
  const double n = std::max<double>(1, static_cast<double>((bytes + kPacketBytes - 1) / kPacketBytes));
  const double start = std::max(earliest, bus_);
  bus_ = start + n * p_.packetUs;
  packets_ += n;
  return bus_;
}

void BusModelLink::Take(std::span<const uint8_t> frame, double at) {
  ++frames_;
  const double start = std::max(at, cardFree_);  // the firmware empties its endpoint here
  // The endpoint frees when the firmware takes this frame, not when the card finishes it. With the
  // card busy until 300, a frame arriving at 100 is taken at 300, and programming it lasts until
  // 518.
  bufferFree_ = start;
  cardFree_ = start;
  replyReady_ = start;
  const auto decoded = DecodeFrame(frame);
  if (!decoded) return;
  if (decoded->command == Command::WriteFlash || decoded->command == Command::WriteSave) {
    const size_t n = std::min<size_t>(decoded->length, decoded->data.size());
    size_t end = size_t{decoded->address} + n;
    // The flash frame at a block's first byte erases the block: a frame of 0xFF
    // left out after it reads back erased, as on the card.
    const bool erases = decoded->command == Command::WriteFlash && decoded->address % kEraseBlock == 0;
    // The erase reaches past the data, so storage grows to the block's end first.
    if (erases) end = std::max<size_t>(end, size_t{decoded->address} + kEraseBlock);
    if (card_.size() < end) card_.resize(end, 0xFF);
    if (erases) std::fill_n(card_.begin() + decoded->address, kEraseBlock, 0xFF);
    std::copy_n(decoded->data.begin(), n, card_.begin() + decoded->address);
  } else if (decoded->command == Command::ReadFlash || decoded->command == Command::ReadSave) {
    owedAddress_ = decoded->address;
    owedDone_ = 0;
  }
  double busy = 0;
  if (decoded->command == Command::WriteFlash) {
    busy = p_.programUs + (decoded->address % kEraseBlock == 0 ? p_.eraseUs : 0);
  } else if (decoded->command == Command::EraseBlock) {
    busy = p_.eraseUs;
  }
  cardBusy_ += busy;
  cardFree_ = start + busy;
  replyReady_ = cardFree_;
}

IoResult BusModelLink::Write(std::span<const uint8_t> bytes) {
  if (completions_.size() >= p_.depth) {
    // Completion times never decrease from frame to frame, so the front is the earliest.
    host_ = std::max(host_, completions_.front());
    completions_.pop_front();
  }
  const double submitted = host_;
  const double sent = OnBus(std::max(submitted, bufferFree_), bytes.size());
  Take(bytes, sent);
  const double completed = std::max(submitted + p_.completionUs, sent);
  if (p_.depth <= 1) {
    host_ = completed;
  } else {
    completions_.push_back(completed);
  }
  return {bytes.size(), 0};
}

int BusModelLink::Flush() {
  for (double done : completions_) host_ = std::max(host_, done);
  completions_.clear();
  return 0;
}

IoResult BusModelLink::Read(std::span<uint8_t> into, int) {
  // One request after the other, each submitted when the one before completed.
  for (size_t at = 0; at < into.size(); at += kUsbRequestSize) {
    const size_t n = std::min(kUsbRequestSize, into.size() - at);
    const double submitted = host_;
    const double end = OnBus(std::max(submitted, replyReady_), n);
    host_ = std::max(submitted + p_.completionUs, end);
  }
  FillReply(into);
  return {into.size(), 0};
}

void BusModelLink::FillReply(std::span<uint8_t> into) {
  for (size_t i = 0; i < into.size(); ++i) {
    // Continues where the previous part of the reply stopped: after 2048 bytes from 0x8000, the
    // next comes from 0x8800.
    const size_t at = size_t{owedAddress_} + owedDone_ + i;
    into[i] = at < card_.size() ? card_[at] : 0xFF;
  }
  owedDone_ += into.size();
}

IoResult BusModelLink::Exchange(std::span<const uint8_t> request, std::span<uint8_t> reply, int timeoutMs) {
  if (p_.depth <= 1) return Link::Exchange(request, reply, timeoutMs);
  Flush();
  // The reply's requests wait on the bus before the request goes out.
  const double submitted = host_;
  // Take sets replyReady_, which the next line needs. Request and reply share one completion
  // delay, counted from `submitted`.
  Take(request, OnBus(std::max(submitted, bufferFree_), request.size()));
  const double end = OnBus(replyReady_, reply.size());
  host_ = std::max(submitted + p_.completionUs, end);
  FillReply(reply);
  return {reply.size(), 0};
}

}  // namespace cartivo
