// The adapter's command frames: pure encoding and decoding, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace cartivo {

enum class Command : uint8_t {
  ReadChipId = 0x44,
  ReadFlash = 0xFF,
  ReadSave = 0x6D,
  WriteFlash = 0x57,
  WriteSave = 0x4D,
  EraseBlock = 0x45,
  SetPage = 0x41,
  WritePorts = 0x31,
  ReadPorts = 0x32,
};

constexpr size_t kCommandFrameSize = 9;
constexpr size_t kDataFrameSize = 41;
constexpr size_t kBlockData = 32;  // data bytes a DataFrame carries

using CommandFrame = std::array<uint8_t, kCommandFrameSize>;
using DataFrame = std::array<uint8_t, kDataFrameSize>;

// Opcode, then address and length, each 32-bit big-endian.
CommandFrame EncodeCommandFrame(Command command, uint32_t address, uint32_t length);
// A CommandFrame carrying data.size() (1..32) as its length, then 32 data bytes
// of which the ones past the length are zero.
DataFrame EncodeDataFrame(Command command, uint32_t address, std::span<const uint8_t> data);
// Fills the header of an existing DataFrame whose data field already holds the block.
void SetDataFrameHeader(DataFrame& frame, Command command, uint32_t address, uint32_t length);

struct DecodedFrame {
  Command command;
  uint32_t address;
  uint32_t length;
  std::span<const uint8_t> data;  // the 32-byte data field of a DataFrame, else empty
};
// Parses a frame as the adapter sees it; nullopt for an unknown opcode or a wrong size.
std::optional<DecodedFrame> DecodeFrame(std::span<const uint8_t> bytes);

// How many bytes a frame is answered by (0: none).
uint32_t ReplyLength(Command command, uint32_t length);
// Whether the command travels in a 41-byte DataFrame.
bool CarriesData(Command command);

}  // namespace cartivo
