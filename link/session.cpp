#include "link/session.h"

#include <algorithm>

#include "support/operation_host.h"

namespace cartivo {

void Session::ReportError() const { host_.Fail({FailKind::Transport, -1, 0, lastError_, ""}); }

// A transport error outranks the byte count: 40 of 41 bytes with error 0 records
// kShortTransferError, with error 5 it records 5. Success leaves lastError_ untouched, so an old
// number stays until something clears it.
bool Session::Record(const IoResult& r, size_t expected) {
  if (r.error != 0) {
    lastError_ = r.error;
  } else if (r.transferred != expected) {
    lastError_ = kShortTransferError;
  }
  return r.error == 0 && r.transferred == expected;
}

bool Session::Send(std::span<const uint8_t> frame) {
  if (!QueueFrame(frame)) return false;
  // A frame sent on its own has gone out (or failed) when this returns.
  return FlushBlocks();
}

bool Session::QueueFrame(std::span<const uint8_t> frame) {
  if (!link_) {
    lastError_ = kNoLinkError;
    return false;
  }
  return Record(link_->Write(frame), frame.size());
}

bool Session::FlushBlocks() {
  if (!link_) {
    lastError_ = kNoLinkError;
    return false;
  }
  const int error = link_->Flush();
  if (error != 0) lastError_ = error;
  return error == 0;
}

bool Session::Exchange(std::span<const uint8_t> frame, uint8_t* into, size_t length, int timeoutMs) {
  if (!link_) {
    lastError_ = kNoLinkError;
    return false;
  }
  return Record(link_->Exchange(frame, {into, length}, timeoutMs), length);
}

bool Session::CancelAsked() const {
  return (cancel != nullptr && cancel->Cancelled()) || host_.StopRequested();
}

uint16_t Session::ReadChipId() {
  const auto frame = EncodeCommandFrame(Command::ReadChipId, 0, 0);
  uint8_t reply[4] = {};
  if (!Exchange(frame, reply, sizeof reply, replyTimeoutMs)) {
    ReportError();
    return 0;
  }
  host_.ReportAnswered();
  // Low byte first: a reply starting 0x34 0x12 gives 0x1234. Four bytes must arrive although two
  // are used.
  return static_cast<uint16_t>(reply[0] | (reply[1] << 8));
}

bool Session::ReadBlock(Command command, int32_t offset, uint32_t length, uint8_t* buffer, bool addPageBase) {
  if (!link_) return false;
  const int64_t address = (addPageBase ? static_cast<int64_t>(PageBase) : 0) + offset;
  const auto frame = EncodeCommandFrame(command, static_cast<uint32_t>(address), length);
  if (!Exchange(frame, buffer, length, replyTimeoutMs)) {
    ReportError();
    return false;
  }
  return true;
}

bool Session::WriteBlock(const DataFrame& frame) { return Send(frame); }

bool Session::QueueBlock(const DataFrame& frame) { return QueueFrame(frame); }

bool Session::WriteBlock(Command command, uint32_t address, uint32_t length, const uint8_t* data) {
  DataFrame frame{};
  SetDataFrameHeader(frame, command, address, length);
  // Copies at most kBlockData bytes, whatever length says; a shorter block leaves the rest of the
  // frame zero.
  std::copy_n(data, std::min<size_t>(length, kBlockData), frame.begin() + kCommandFrameSize);
  return Send(frame);
}

bool Session::EraseBlock(uint32_t address) {
  // Cleared first, so that false with LastError 0 means the adapter answered something other than
  // 0x01, while a failed transfer leaves its own number.
  lastError_ = 0;
  const auto frame = EncodeCommandFrame(Command::EraseBlock, address, 0);
  uint8_t answer = 0;
  if (!Exchange(frame, &answer, 1, eraseTimeoutMs)) return false;
  return answer == 0x01;
}

void Session::SetPage(int32_t pageBase) {
  const auto frame = EncodeCommandFrame(Command::SetPage, static_cast<uint32_t>(pageBase), 0);
  Send(frame);
}

bool Session::WritePorts(const std::array<uint8_t, 8>& registers) {
  CommandFrame frame{};
  frame[0] = static_cast<uint8_t>(Command::WritePorts);
  std::copy(registers.begin(), registers.end(), frame.begin() + 1);
  if (!Send(frame)) {
    ReportError();
    return false;
  }
  return true;
}

bool Session::ReadPorts(std::array<uint8_t, 8>& registers) {
  const auto frame = EncodeCommandFrame(Command::ReadPorts, 0, 0);
  if (!Exchange(frame, registers.data(), registers.size(), replyTimeoutMs)) {
    ReportError();
    return false;
  }
  return true;
}

}  // namespace cartivo
