/*
 * Pins the byte layout of the frames sent to the adapter: an opcode, a big-endian 32-bit address
 * and a big-endian 32-bit length, nine bytes in all, followed for a write by a 32-byte data area.
 * The encoders are held to literal bytes first, so the round trip through DecodeFrame cannot hide
 * a mistake shared by both directions. After that come the frames the decoder must refuse and the
 * reply size that belongs to each command.
 */
#include "link/frames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace cartivo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// 0x400000 + 0x8000 is 0x408000 and goes out as 00 40 80 00; 512 is 0x200, so the length field
// reads 00 00 02 00.
TEST(CommandFrame, WorkedExamples) {
  // ReadFlash of 512 bytes at offset 0x8000 of the second page (base 0x400000).
  EXPECT_THAT(EncodeCommandFrame(Command::ReadFlash, 0x400000 + 0x8000, 512),
              ElementsAre(0xFF, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x02, 0x00));
  // ReadFlash at page 3 (base 0x800000), offset 0: address bytes 00 80 00 00.
  EXPECT_THAT(EncodeCommandFrame(Command::ReadFlash, 0x800000, 4096),
              ElementsAre(0xFF, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00));
}

// The eight field bytes all differ, so a reversed byte order or exchanged address and length fails
// for whichever opcode has it.
TEST(CommandFrame, OpcodesAndBigEndianFields) {
  struct Case {
    Command command;
    uint8_t opcode;
  } const cases[] = {
      {Command::ReadChipId, 0x44}, {Command::ReadFlash, 0xFF},  {Command::ReadSave, 0x6D},
      {Command::WriteFlash, 0x57}, {Command::WriteSave, 0x4D},  {Command::EraseBlock, 0x45},
      {Command::SetPage, 0x41},    {Command::WritePorts, 0x31}, {Command::ReadPorts, 0x32},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(EncodeCommandFrame(c.command, 0x12345678, 0x9ABCDEF0),
                ElementsAre(c.opcode, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0));
  }
}

TEST(DataFrame, FullBlockIs41Bytes) {
  std::vector<uint8_t> block(32);
  std::iota(block.begin(), block.end(), uint8_t{0xA0});
  const DataFrame frame = EncodeDataFrame(Command::WriteFlash, 0x400020, block);
  static_assert(std::tuple_size_v<DataFrame> == 41);
  EXPECT_THAT(std::vector<uint8_t>(frame.begin(), frame.begin() + 9),
              ElementsAre(0x57, 0x00, 0x40, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20));
  EXPECT_THAT(std::vector<uint8_t>(frame.begin() + 9, frame.end()), ElementsAreArray(block));
}

TEST(DataFrame, LastBlockOfA100ByteFileCarriesLength4) {
  std::vector<uint8_t> file(100);
  std::iota(file.begin(), file.end(), uint8_t{1});
  std::vector<DataFrame> frames;
  // Offsets run 0, 32, 64, 96; the last pass takes min(32, 100 - 96) = 4 bytes.
  for (size_t at = 0; at < file.size(); at += kBlockData) {
    const size_t n = std::min(kBlockData, file.size() - at);
    frames.push_back(
        EncodeDataFrame(Command::WriteFlash, static_cast<uint32_t>(at), std::span(file).subspan(at, n)));
  }
  ASSERT_EQ(frames.size(), 4u);
  const DataFrame& last = frames.back();
  // A short block still travels in a full 41-byte frame. Only the length field tells that four
  // bytes count.
  EXPECT_EQ(last.size(), 41u);
  EXPECT_THAT(std::vector<uint8_t>(last.begin(), last.begin() + 9),
              ElementsAre(0x57, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x04));
  // The file holds 1 to 100, so offsets 96 to 99 carry 97 to 100.
  EXPECT_THAT(std::vector<uint8_t>(last.begin() + 9, last.begin() + 13), ElementsAre(97, 98, 99, 100));
}

TEST(DataFrame, HeaderOverExistingData) {
  DataFrame frame{};
  // The filler stands for data already in place. Finding it at index 9 and index 40, the two ends
  // of the data area, shows that the header setter stops after byte 8.
  frame.fill(0x5A);
  SetDataFrameHeader(frame, Command::WriteSave, 0x1FFE0, 32);
  EXPECT_THAT(std::vector<uint8_t>(frame.begin(), frame.begin() + 9),
              ElementsAre(0x4D, 0x00, 0x01, 0xFF, 0xE0, 0x00, 0x00, 0x00, 0x20));
  EXPECT_EQ(frame[9], 0x5A);
  EXPECT_EQ(frame[40], 0x5A);
}

TEST(DecodeFrame, RoundTrip) {
  const auto command = EncodeCommandFrame(Command::EraseBlock, 0x7E0000, 0);
  const auto decoded = DecodeFrame(command);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->command, Command::EraseBlock);
  EXPECT_EQ(decoded->address, 0x7E0000u);
  EXPECT_EQ(decoded->length, 0u);
  EXPECT_TRUE(decoded->data.empty());

  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  const auto data = EncodeDataFrame(Command::WriteSave, 0x1234, bytes);
  const auto decodedData = DecodeFrame(data);
  ASSERT_TRUE(decodedData);
  EXPECT_EQ(decodedData->command, Command::WriteSave);
  EXPECT_EQ(decodedData->address, 0x1234u);
  EXPECT_EQ(decodedData->length, 5u);
  // The decoded data covers the whole 32-byte area although the length says 5, so a reader has to
  // cut it by the length field.
  ASSERT_EQ(decodedData->data.size(), 32u);
  EXPECT_THAT(std::vector<uint8_t>(decodedData->data.begin(), decodedData->data.begin() + 5),
              ElementsAre(1, 2, 3, 4, 5));
}

TEST(DecodeFrame, RejectsUnknownOpcodesAndWrongSizes) {
  auto frame = EncodeCommandFrame(Command::ReadFlash, 0, 512);
  frame[0] = 0x00;
  EXPECT_FALSE(DecodeFrame(frame));
  const auto read = EncodeCommandFrame(Command::ReadFlash, 0, 512);
  EXPECT_FALSE(DecodeFrame(std::span(read).first(8)));
  // A write command must come as a whole DataFrame, a read command as 9 bytes.
  const auto write = EncodeCommandFrame(Command::WriteFlash, 0, 32);
  EXPECT_FALSE(DecodeFrame(write));
  const uint8_t block[32] = {};
  const auto data = EncodeDataFrame(Command::WriteFlash, 0, block);
  EXPECT_FALSE(DecodeFrame(std::span(data).first(40)));
  // Here the size is valid for a write but the opcode is a read, so the size must be judged
  // together with the command.
  std::vector<uint8_t> long9(read.begin(), read.end());
  long9.resize(41);
  EXPECT_FALSE(DecodeFrame(long9));
}

// The length argument decides the reply size for the two reads only. The other commands ignore it:
// a write passed 32 still expects no reply.
TEST(ReplyLength, FixedByTheCommand) {
  EXPECT_EQ(ReplyLength(Command::ReadChipId, 0), 4u);
  EXPECT_EQ(ReplyLength(Command::ReadFlash, 512), 512u);
  EXPECT_EQ(ReplyLength(Command::ReadSave, 4096), 4096u);
  EXPECT_EQ(ReplyLength(Command::EraseBlock, 0), 1u);
  EXPECT_EQ(ReplyLength(Command::ReadPorts, 0), 8u);
  for (Command c : {Command::WriteFlash, Command::WriteSave, Command::SetPage, Command::WritePorts}) {
    EXPECT_EQ(ReplyLength(c, 32), 0u);
  }
  EXPECT_TRUE(CarriesData(Command::WriteFlash));
  EXPECT_TRUE(CarriesData(Command::WriteSave));
  EXPECT_FALSE(CarriesData(Command::ReadFlash));
  EXPECT_FALSE(CarriesData(Command::SetPage));
}

}  // namespace
}  // namespace cartivo
