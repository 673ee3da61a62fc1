/*
 * Turns commands into the adapter's fixed-size frames and back, keeping no state between calls.
 * Both kinds of frame start with the same nine-byte header, and DecodeFrame reads the offsets that
 * the encoders write. CarriesData decides which of the two sizes a received frame must have, so a
 * new command has to be placed there as well as in IsKnown and ReplyLength.
 */
#include "link/frames.h"

#include <algorithm>

namespace cartivo {

namespace {

// Shifting makes the result independent of the host's byte order: 0x00014000 is stored as 00 01 40
// 00.
void PutBigEndian(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian(const uint8_t* at) {
  return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
         (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

// Any byte can be cast to Command, so the value is checked against the named opcodes before it is
// used as one.
bool IsKnown(uint8_t opcode) {
  switch (static_cast<Command>(opcode)) {
    case Command::ReadChipId:
    case Command::ReadFlash:
    case Command::ReadSave:
    case Command::WriteFlash:
    case Command::WriteSave:
    case Command::EraseBlock:
    case Command::SetPage:
    case Command::WritePorts:
    case Command::ReadPorts:
      return true;
  }
  return false;
}

}  // namespace

CommandFrame EncodeCommandFrame(Command command, uint32_t address, uint32_t length) {
  CommandFrame frame{};
  frame[0] = static_cast<uint8_t>(command);
  PutBigEndian(&frame[1], address);
  PutBigEndian(&frame[5], length);
  return frame;
}

void SetDataFrameHeader(DataFrame& frame, Command command, uint32_t address, uint32_t length) {
  frame[0] = static_cast<uint8_t>(command);
  PutBigEndian(&frame[1], address);
  PutBigEndian(&frame[5], length);
}

DataFrame EncodeDataFrame(Command command, uint32_t address, std::span<const uint8_t> data) {
  DataFrame frame{};
  // Data past 32 bytes is cut off and the header carries the reduced count: 40 bytes are sent as
  // length 32.
  const size_t n = std::min(data.size(), kBlockData);
  SetDataFrameHeader(frame, command, address, static_cast<uint32_t>(n));
  std::copy_n(data.begin(), n, frame.begin() + kCommandFrameSize);
  return frame;
}

bool CarriesData(Command command) { return command == Command::WriteFlash || command == Command::WriteSave; }

uint32_t ReplyLength(Command command, uint32_t length) {
  switch (command) {
    case Command::ReadChipId:
      return 4;
    case Command::ReadFlash:
    case Command::ReadSave:
      return length;
    case Command::EraseBlock:
      return 1;
    case Command::ReadPorts:
      return 8;
    default:
      return 0;
  }
}

std::optional<DecodedFrame> DecodeFrame(std::span<const uint8_t> bytes) {
  // The size is tested first, so an empty input never reaches bytes[0].
  if (bytes.size() < kCommandFrameSize || !IsKnown(bytes[0])) return std::nullopt;
  const auto command = static_cast<Command>(bytes[0]);
  const size_t expected = CarriesData(command) ? kDataFrameSize : kCommandFrameSize;
  if (bytes.size() != expected) return std::nullopt;
  DecodedFrame frame{command, GetBigEndian(&bytes[1]), GetBigEndian(&bytes[5]), {}};
  // This is a view into the caller's bytes, which must outlive the frame. It spans the whole field
  // whatever the length says: with length 5 it still holds 32 bytes.
  if (CarriesData(command)) frame.data = bytes.subspan(kCommandFrameSize, kBlockData);
  return frame;
}

}  // namespace cartivo
