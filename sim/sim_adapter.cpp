/*
 * Plays the card adapter in memory over two mapped files, the chip image and its save RAM. Write
 * decodes one frame, runs it through Execute and, for commands that answer, leaves a single owed
 * reply in pending_; Read then builds that reply from the current bytes and uses it up. A new
 * frame drops a reply that was not read, so callers must read before they write again. The fault
 * settings act on this same path, counted in accepted frames, to imitate unplugging, delays, short
 * replies and wrong bytes.
 */
#include "sim/sim_adapter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "sim/mapped_file.h"
#include "sim/sim_trace.h"
#include "support/link_errors.h"
#include "support/platform.h"

namespace cartivo {

// Opens the chip image first, so a path that fails leaves no new save file behind. A missing chip
// is created only with createMissing and without readOnly. A missing save is always supplied: as a
// file, or in memory when readOnly is set.
std::unique_ptr<SimAdapter> SimAdapter::Open(const std::string& path, bool createMissing, std::string* why,
                                             bool readOnly) {
  std::string reason;
  auto chip =
      MappedFile::Open(path, createMissing && !readOnly ? kDefaultSimChipSize : 0, 0xFF, &reason, readOnly);
  if (!chip) {
    if (why) *why = "the chip image \"" + path + "\" " + reason;
    return nullptr;
  }
  const std::string savePath = path + ".sav";
  auto save = MappedFile::Open(savePath, kSaveRamSize, 0xFF, &reason, readOnly);
  if (!save) {
    if (why) *why = "the save file \"" + savePath + "\" " + reason;
    return nullptr;
  }
  std::unique_ptr<SimAdapter> sim(new SimAdapter());
  sim->path_ = path;
  // The size must be read here, before the move below empties chip.
  sim->chipId_ = ChipIdForSize(chip->Bytes().size());
  sim->chip_ = std::move(chip);
  sim->save_ = std::move(save);
  return sim;
}

SimAdapter::~SimAdapter() = default;

bool SimAdapter::SetTrace(const std::string& path) {
  // Replaces the earlier trace even when opening fails, after which nothing is traced.
  trace_ = SimTrace::Open(path);
  return trace_ != nullptr;
}

uint16_t SimAdapter::ChipIdForSize(uint64_t size) {
  const ChipInfo* chip = ChipOfSize(size);
  return chip ? chip->id : 0xFFFF;
}

bool SimAdapter::HoldsFile(const std::string& path) const {
  return chip_->IsFile(path) || save_->IsFile(path);
}

std::span<uint8_t> SimAdapter::Chip() { return chip_->Bytes(); }
std::span<uint8_t> SimAdapter::Save() { return save_->Bytes(); }

// Once either file has shrunk, the adapter stays gone for good, even if the file grows back. Read
// and Write ask this before touching mapped bytes, since a lost page would end the process.
bool SimAdapter::Gone() {
  if (!gone_ && (!chip_->Intact() || !save_->Intact())) {
    gone_ = true;
    pending_.reset();
  }
  return gone_;
}

IoResult SimAdapter::Write(std::span<const uint8_t> bytes) {
  if (Gone()) return {0, kLinkGone};
  // With a limit of 3, frames 0, 1 and 2 are accepted and the fourth call fails. Frames that do
  // not decode are not counted.
  if (faults_.unplugAfterFrames >= 0 && frameCount_ >= faults_.unplugAfterFrames) {
    pending_.reset();
    return {0, kLinkGone};
  }
  const auto frame = DecodeFrame(bytes);
  if (!frame) return {0, LinkErrorNumber(LinkFailure::Protocol)};
  if (faults_.frameDelay.count() > 0) std::this_thread::sleep_for(faults_.frameDelay);
  if (recording_) {
    RecordedFrame r{frame->command, frame->address, frame->length, bytes.size(), {}};
    std::copy(frame->data.begin(), frame->data.end(), r.data.begin());
    frames_.push_back(r);
  }
  if (trace_) trace_->Record(*frame);
  // Recording, trace and callback all come before Execute, so the callback still sees the chip as
  // it was before this frame.
  if (onFrame) onFrame(*frame);
  // Compared before the increment, so the setting is a frame number counted from 0; the signal
  // test below subtracts 1 for the same reason.
  const bool shortened = frameCount_ == faults_.shortReplyAtFrame;
  ++frameCount_;
  pending_.reset();
  Execute(*frame);
  // Execute creates the reply unshortened, so the mark can only be set afterwards, and has no
  // effect on a frame without a reply.
  if (pending_) pending_->shortened = shortened;
  if (frameCount_ - 1 == faults_.signalAtFrame) platform::SignalSelf(faults_.signalNumber);
  return {bytes.size(), 0};
}

IoResult SimAdapter::Read(std::span<uint8_t> into, int timeoutMs) {
  if (Gone()) return {0, kLinkGone};
  // Gone: only the reply to the last frame accepted before the unplug can still be read.
  if (faults_.unplugAfterFrames >= 0 &&
      (frameCount_ > faults_.unplugAfterFrames || (frameCount_ == faults_.unplugAfterFrames && !pending_))) {
    return {0, kLinkGone};
  }
  // Sleeps no longer than the caller's timeout. A delay equal to the timeout still delivers; a
  // longer one loses the reply, so a second Read does not find it.
  if (faults_.replyDelay.count() > 0) {
    const auto limit = std::chrono::milliseconds(timeoutMs);
    std::this_thread::sleep_for(std::min(faults_.replyDelay, limit));
    if (faults_.replyDelay > limit) {
      pending_.reset();
      return {0, kLinkTimedOut};
    }
  }
  if (!pending_) return {0, kLinkTimedOut};
  const Pending owed = *pending_;
  pending_.reset();
  const uint32_t replyLength = ReplyLength(owed.command, owed.length);
  // A buffer smaller than the reply takes its first bytes and the rest is lost, because the reply
  // is cleared below. A shortened reply is halved after this cut: 64 bytes become 32.
  uint32_t n = std::min<uint32_t>(replyLength, static_cast<uint32_t>(into.size()));
  if (owed.shortened) n /= 2;
  pending_ = owed;  // FillReply reads the owed command
  FillReply(into.first(n));
  pending_.reset();
  return {n, 0};
}

// Needs pending_ to be set, and fills exactly the bytes it is given.
void SimAdapter::FillReply(std::span<uint8_t> into) {
  const Pending& owed = *pending_;
  switch (owed.command) {
    case Command::ReadChipId: {
      // Low byte first: an id of 0x1234 answers 34 12 00 00 in hex. The copy below takes
      // into.size() bytes, so the reply must not exceed four.
      const uint8_t id[4] = {static_cast<uint8_t>(chipId_), static_cast<uint8_t>(chipId_ >> 8), 0, 0};
      std::copy_n(id, into.size(), into.begin());
      break;
    }
    case Command::ReadFlash: {
      const auto chip = Chip();
      for (size_t i = 0; i < into.size();) {
        // Widened to 64 bits so that an address near the top of the range cannot wrap to the
        // chip's start. Bytes past the end read as 0xFF, like erased flash.
        const uint64_t at = static_cast<uint64_t>(owed.address) + i;
        if (at >= chip.size()) {
          std::fill(into.begin() + static_cast<ptrdiff_t>(i), into.end(), 0xFF);
          break;
        }
        const size_t n = std::min<uint64_t>(into.size() - i, chip.size() - at);
        std::memcpy(into.data() + i, chip.data() + at, n);
        i += n;
      }
      // Alters only the reply, never the chip. For a read at 0x100, a wrong address of 0x105
      // changes into[5]; the first comparison keeps the unsigned subtraction from wrapping.
      if (faults_.wrongByteAddress && *faults_.wrongByteAddress >= owed.address &&
          *faults_.wrongByteAddress - owed.address < into.size()) {
        into[*faults_.wrongByteAddress - owed.address] = faults_.wrongByteValue;
      }
      break;
    }
    case Command::ReadSave: {
      const auto save = Save();
      // Save addresses wrap round the save's size, where flash reads past the end give 0xFF.
      for (size_t i = 0; i < into.size(); ++i) into[i] = save[(owed.address + i) % save.size()];
      break;
    }
    case Command::EraseBlock:
      if (!into.empty()) into[0] = faults_.eraseAnswerZero ? 0x00 : 0x01;
      break;
    case Command::ReadPorts:
      std::copy_n(ports_.begin(), into.size(), into.begin());
      break;
    default:
      break;
  }
}

// A write at a block's first address erases the whole block before programming: 0x20000 clears up
// to 0x3FFFF, while 0x20020 erases nothing. Elsewhere old and new bits combine, so 0x3C written
// over 0xF0 leaves 0x30. A block's first frame must therefore go before its others.
void SimAdapter::ProgramFlash(uint32_t address, std::span<const uint8_t> data) {
  const auto chip = Chip();
  if (address % kEraseBlockSize == 0 && address < chip.size()) {
    const size_t n = std::min<size_t>(kEraseBlockSize, chip.size() - address);
    std::memset(chip.data() + address, 0xFF, n);
  }
  // Flash programming only takes bits from 1 to 0.
  for (size_t i = 0; i < data.size(); ++i) {
    const uint64_t at = static_cast<uint64_t>(address) + i;
    if (at < chip.size()) chip[at] &= data[i];
  }
}

void SimAdapter::Execute(const DecodedFrame& frame) {
  // The length comes from the frame, so it is capped at the data a frame can carry.
  const uint32_t n = std::min<uint32_t>(frame.length, kBlockData);
  // A card opened for reading only takes no change (its pages may not even be writable).
  const bool chipFixed = !chip_->Writable();
  switch (frame.command) {
    case Command::WriteFlash:
      if (!chipFixed) ProgramFlash(frame.address, frame.data.first(n));
      break;
    case Command::WriteSave: {
      if (!save_->Writable()) break;
      const auto save = Save();
      for (uint32_t i = 0; i < n; ++i) save[(frame.address + i) % save.size()] = frame.data[i];
      break;
    }
    case Command::EraseBlock: {
      const auto chip = Chip();
      // Any address inside a block selects the whole of it: 0x25000 becomes 0x20000.
      const uint64_t start = frame.address - frame.address % kEraseBlockSize;
      if (start < chip.size() && !faults_.eraseAnswerZero && !chipFixed) {
        std::memset(chip.data() + start, 0xFF, std::min<uint64_t>(kEraseBlockSize, chip.size() - start));
      }
      pending_ = Pending{frame.command, frame.address, frame.length, false};
      break;
    }
    case Command::SetPage:
      page_ = frame.address;
      break;
    case Command::WritePorts:
      // The eight port bytes travel in the address and length fields, high byte first: address
      // 0x01020304 sets ports 0 to 3 to 1, 2, 3, 4.
      ports_[0] = static_cast<uint8_t>(frame.address >> 24);
      ports_[1] = static_cast<uint8_t>(frame.address >> 16);
      ports_[2] = static_cast<uint8_t>(frame.address >> 8);
      ports_[3] = static_cast<uint8_t>(frame.address);
      ports_[4] = static_cast<uint8_t>(frame.length >> 24);
      ports_[5] = static_cast<uint8_t>(frame.length >> 16);
      ports_[6] = static_cast<uint8_t>(frame.length >> 8);
      ports_[7] = static_cast<uint8_t>(frame.length);
      break;
    case Command::ReadChipId:
    case Command::ReadFlash:
    case Command::ReadSave:
    case Command::ReadPorts:
      // Only the request is kept here; the bytes are fetched when Read is called.
      pending_ = Pending{frame.command, frame.address, frame.length, false};
      break;
  }
}

}  // namespace cartivo
