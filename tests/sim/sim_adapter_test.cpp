// The simulated adapter spoken to with raw frames, as the transport would.
#include "sim/sim_adapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "adapters/adapter_table.h"
#include "common/rom_builder.h"
#include "link/link.h"
#include "support/link_errors.h"

namespace cartivo {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using testing::MakeChipImage;
using testing::ReadFile;
using testing::SetEnv;
using testing::TempDir;
using testing::UnsetEnv;

// Drives a simulated flash adapter with encoded frames and checks its replies, its files and its
// records. The fixture makes an 8 MiB image in a temporary folder and opens it; Exchange sends a
// command and collects the reply it owes, Write sends a data frame. Within a test the frames reach
// one adapter, so what an earlier frame programmed, or a fault set through Faults(), shapes the
// later replies. The tests of opening and of the trace make their own images.
class SimAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeChipImage(path, 0x800000, {});
    sim = SimAdapter::Open(path, false);
    ASSERT_TRUE(sim);
  }
  // One exchange: the frame, then the reply when the command has one.
  std::vector<uint8_t> Exchange(Command command, uint32_t address, uint32_t length) {
    // EXPECT, not ASSERT, in this function: a failed ASSERT returns without a value, which only a
    // void function can do.
    const auto frame = EncodeCommandFrame(command, address, length);
    EXPECT_EQ(sim->Write(frame).transferred, 9u);
    std::vector<uint8_t> reply(ReplyLength(command, length));
    // With no reply owed, a Read would only run into its time-out and fail the check below.
    if (reply.empty()) return reply;
    const IoResult r = sim->Read(reply, 1000);
    EXPECT_EQ(r.error, 0);
    // A short reply comes with error 0, so the size of the result is how a caller learns of it.
    reply.resize(r.transferred);
    return reply;
  }
  void Write(Command command, uint32_t address, std::vector<uint8_t> data) {
    // The frame is 41 bytes however little it carries: 9 as in a command frame, then a data field
    // of 32 filled up with zeros.
    const auto frame = EncodeDataFrame(command, address, data);
    EXPECT_EQ(sim->Write(frame).transferred, 41u);
  }

  // The order of these three matters: path is built from dir, and as members are destroyed in
  // reverse, sim closes its files before dir goes.
  TempDir dir;
  std::string path = dir / "chip.bin";
  std::unique_ptr<SimAdapter> sim;
};

TEST(SimAdapterOpen, ChipIdFromImageSize) {
  TempDir dir;
  struct Case {
    uint32_t size;
    uint16_t id;
  } const cases[] = {{0x400000, 0x8916}, {0x800000, 0x8917}, {0x1000000, 0x8918}, {0x100000, 0xFFFF}};
  for (const auto& c : cases) {
    const std::string path = dir / ("chip" + std::to_string(c.size));
    MakeChipImage(path, c.size, {});
    const auto sim = SimAdapter::Open(path, false);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->ChipId(), c.id) << c.size;
    EXPECT_TRUE(sim->HoldsFile(path));
  }
}

TEST(SimAdapterOpen, MissingImage) {
  TempDir dir;
  // Without leave to create, a failed open must not leave a file behind. With it, the image may be
  // made but not the folders above it.
  EXPECT_FALSE(SimAdapter::Open(dir / "missing.bin", false));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.bin"));
  EXPECT_FALSE(SimAdapter::Open(dir / "no/folder/chip.bin", true));

  {
    // The inner scope closes the adapter before its files are read back below.
    const auto sim = SimAdapter::Open(dir / "new.bin", true);
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->ChipId(), 0x8917);
  }
  const auto chip = ReadFile(dir / "new.bin");
  EXPECT_EQ(chip.size(), 0x800000u);
  EXPECT_TRUE(std::all_of(chip.begin(), chip.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(std::filesystem::file_size(dir / "new.bin.sav"), 0x20000u);

  // Leave to create does not help where the path already exists as a folder or as a file of 0
  // bytes.
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(SimAdapter::Open(dir / "folder", true));
  testing::WriteFile(dir / "empty.bin", {});
  EXPECT_FALSE(SimAdapter::Open(dir / "empty.bin", true));
}

TEST(SimAdapterOpen, OpenedThroughTheAdapterAddress) {
  TempDir dir;
  MakeChipImage(dir / "c.bin", 0x400000, {});
  const auto link = OpenAdapter("sim:" + (dir / "c.bin"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->Address(), "sim:" + (dir / "c.bin"));
  EXPECT_FALSE(OpenAdapter("sim:" + (dir / "missing.bin")));
  EXPECT_TRUE(OpenAdapter("sim:" + (dir / "made.bin"), {.createMissing = true}));
  EXPECT_FALSE(OpenAdapter("bogus:" + (dir / "c.bin")));
}

TEST_F(SimAdapterTest, ReadChipIdLowByteFirst) {
  EXPECT_THAT(Exchange(Command::ReadChipId, 0, 0), ElementsAre(0x17, 0x89, 0x00, 0x00));
}

TEST_F(SimAdapterTest, FlashProgramsLikeAJ3) {
  Write(Command::WriteFlash, 0x400000, {0xF0, 0x0F, 0x55});
  // The fourth byte stays 0xFF: just the 3 bytes given are programmed, not the zeros that fill the
  // rest of the data field.
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x400000, 4), ElementsAre(0xF0, 0x0F, 0x55, 0xFF));
  // Inside a block: bits only go from 1 to 0.
  Write(Command::WriteFlash, 0x400001, {0xF1, 0xAA});
  // Programming ANDs the new byte into the old: 0x0F & 0xF1 is 0x01 and 0x55 & 0xAA is 0x00.
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x400000, 3), ElementsAre(0xF0, 0x01, 0x00));
  // The quick format's zeros over a header leave the rest of the slot alone.
  Write(Command::WriteFlash, 0x408130, std::vector<uint8_t>(32, 0x00));
  // 0x408130 is in the block 0x400000 to 0x41FFFF but not at its start, so no erase happens.
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x400000, 2), ElementsAre(0xF0, 0x01));
  // The first byte of a 128 KiB block erases that block before programming.
  Write(Command::WriteFlash, 0x400000, {0x12});
  // Without the erase the first byte would be 0xF0 & 0x12, that is 0x10; 0x12 here and the 0xFF at
  // 0x408130 show that the block was cleared first.
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x400000, 3), ElementsAre(0x12, 0xFF, 0xFF));
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x408130, 2), ElementsAre(0xFF, 0xFF));
}

TEST_F(SimAdapterTest, EraseBlockErasesTheWholeBlockAndAnswers1) {
  Write(Command::WriteFlash, 0x20000, {0x00});
  // These 32 bytes end at 0x3FFFF, the last of the block that starts at 0x20000.
  Write(Command::WriteFlash, 0x3FFE0, std::vector<uint8_t>(32, 0x00));
  Write(Command::WriteFlash, 0x40000, {0x00});
  EXPECT_THAT(Exchange(Command::EraseBlock, 0x20000, 0), ElementsAre(0x01));
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x20000, 1), ElementsAre(0xFF));
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x3FFFF, 1), ElementsAre(0xFF));
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x40000, 1), ElementsAre(0x00));  // next block kept
}

TEST_F(SimAdapterTest, ReadsPastTheChipAreErased) {
  sim->Chip()[0x7FFFFF] = 0x42;
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x7FFFFE, 4), ElementsAre(0xFF, 0x42, 0xFF, 0xFF));
  EXPECT_THAT(Exchange(Command::ReadFlash, 0xC00000, 2), ElementsAre(0xFF, 0xFF));
}

TEST_F(SimAdapterTest, SaveRamWrapsAt128K) {
  // Two bytes fit before 0x20000, so 3 and 4 wrap to addresses 0 and 1.
  Write(Command::WriteSave, 0x1FFFE, {1, 2, 3, 4});
  EXPECT_THAT(Exchange(Command::ReadSave, 0x1FFFE, 4), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(Exchange(Command::ReadSave, 0x0, 2), ElementsAre(3, 4));
  EXPECT_THAT(Exchange(Command::ReadSave, 0x420000, 2), ElementsAre(3, 4));  // page base ignored
}

TEST_F(SimAdapterTest, SetPageAndPorts) {
  Exchange(Command::SetPage, 0x400000, 0);
  EXPECT_EQ(sim->LastPage(), 0x400000u);
  // WritePorts uses the address and length fields for eight port values; ReadPorts returns them
  // with the high byte of each field first, unlike the chip id.
  Exchange(Command::WritePorts, 0x01020304, 0x05060708);
  EXPECT_THAT(Exchange(Command::ReadPorts, 0, 0), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
}

TEST_F(SimAdapterTest, ChangesLandInTheFiles) {
  Write(Command::WriteFlash, 0x400000, {0x12, 0x34});
  Write(Command::WriteSave, 0x10, {0xAB});
  sim.reset();
  const auto chip = ReadFile(path);
  EXPECT_EQ(chip[0x400000], 0x12);
  EXPECT_EQ(chip[0x400001], 0x34);
  EXPECT_EQ(ReadFile(path + ".sav")[0x10], 0xAB);
}

TEST_F(SimAdapterTest, RecordsEveryFrame) {
  Exchange(Command::ReadFlash, 0x8000, 512);
  Write(Command::WriteFlash, 0x8000, {9, 8, 7});
  ASSERT_EQ(sim->Frames().size(), 2u);
  EXPECT_EQ(sim->FrameCount(), 2);
  const RecordedFrame& read = sim->Frames()[0];
  EXPECT_EQ(read.command, Command::ReadFlash);
  EXPECT_EQ(read.address, 0x8000u);
  EXPECT_EQ(read.length, 512u);
  EXPECT_EQ(read.frameSize, 9u);
  const RecordedFrame& write = sim->Frames()[1];
  EXPECT_EQ(write.frameSize, 41u);
  EXPECT_EQ(write.length, 3u);
  EXPECT_THAT(std::vector<uint8_t>(write.data.begin(), write.data.begin() + 3), ElementsAre(9, 8, 7));

  // Recording off stops new entries in Frames() but not the count, which the id request brings to
  // 3.
  sim->SetRecording(false);
  Exchange(Command::ReadChipId, 0, 0);
  EXPECT_EQ(sim->Frames().size(), 2u);
  EXPECT_EQ(sim->FrameCount(), 3);
  sim->ClearFrames();
  EXPECT_TRUE(sim->Frames().empty());
}

// CARTIVO_SIM_TRACE: what another process sent, one line a received frame,
// complete once the adapter is closed, and added to by every adapter opened after.
TEST(SimAdapterTrace, OneLineForEveryReceivedFrameAppended) {
  TempDir dir;
  const std::string image = dir / "chip.bin";
  const std::string trace = dir / "trace.txt";
  MakeChipImage(image, 0x800000, {});
  SetEnv("CARTIVO_SIM_TRACE", trace);
  {
    const auto link = OpenAdapter("sim:" + image);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Write(EncodeCommandFrame(Command::ReadFlash, 0x8000, 512)).error, 0);
    const std::vector<uint8_t> data = {9, 8, 7};
    EXPECT_EQ(link->Write(EncodeDataFrame(Command::WriteSave, 0x1FFE0, data)).error, 0);
    const uint8_t junk[9] = {0x99, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(link->Write(junk).error, LinkErrorNumber(LinkFailure::Protocol));
    // Faults() belongs to SimAdapter, so the link is cast back to it. Two frames have been
    // accepted by now, so a limit of 2 takes effect on the next write.
    dynamic_cast<SimAdapter&>(*link).Faults().unplugAfterFrames = 2;
    EXPECT_EQ(link->Write(EncodeCommandFrame(Command::ReadChipId, 0, 0)).error,
              LinkErrorNumber(LinkFailure::Gone));
  }
  {
    const auto link = OpenAdapter("sim:" + image);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Write(EncodeCommandFrame(Command::SetPage, 0x400000, 0)).error, 0);
  }
  UnsetEnv("CARTIVO_SIM_TRACE");
  // The data field as sent: the three bytes, then zeros to 32.
  uint8_t field[32] = {9, 8, 7};
  char crc[9];
  // The sum covers all 32 bytes of the field although the line gives the length as 3; eight hex
  // digits and the ending null just fill the 9 chars.
  std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, field, sizeof field));
  const auto text = ReadFile(trace);
  EXPECT_EQ(std::string(text.begin(), text.end()),
            std::string("ReadFlash 0x008000 512\nWriteSave 0x01ffe0 3 ") + crc + "\nSetPage 0x400000 0\n");

  const auto sim = SimAdapter::Open(image, false);
  ASSERT_TRUE(sim);
  EXPECT_FALSE(sim->SetTrace(dir / "no/folder/trace.txt"));
}

TEST_F(SimAdapterTest, RejectsWhatIsNotAFrame) {
  const uint8_t junk[9] = {0x99, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(sim->Write(junk).error, LinkErrorNumber(LinkFailure::Protocol));
  EXPECT_TRUE(sim->Frames().empty());
  // Nothing owed: a read gets no reply.
  std::vector<uint8_t> reply(4);
  EXPECT_EQ(sim->Read(reply, 10).error, LinkErrorNumber(LinkFailure::TimedOut));
}

TEST_F(SimAdapterTest, UnplugAfterNFrames) {
  sim->Faults().unplugAfterFrames = 2;
  Exchange(Command::ReadChipId, 0, 0);
  EXPECT_THAT(Exchange(Command::ReadChipId, 0, 0), ElementsAre(0x17, 0x89, 0, 0));  // the second is answered
  const auto frame = EncodeCommandFrame(Command::ReadChipId, 0, 0);
  const IoResult w = sim->Write(frame);
  EXPECT_EQ(w.transferred, 0u);
  EXPECT_EQ(w.error, LinkErrorNumber(LinkFailure::Gone));  // "Error Code: 19" on every system
  std::vector<uint8_t> reply(4);
  EXPECT_EQ(sim->Read(reply, 10).error, LinkErrorNumber(LinkFailure::Gone));
  EXPECT_EQ(sim->Frames().size(), 2u);  // what never arrived is not recorded
}

TEST_F(SimAdapterTest, ShortReplyAtAFrame) {
  // Frames are counted from 0, so 1 means the second. It alone is cut to half, 256 of 512 bytes.
  sim->Faults().shortReplyAtFrame = 1;
  EXPECT_EQ(Exchange(Command::ReadFlash, 0, 512).size(), 512u);
  EXPECT_EQ(Exchange(Command::ReadFlash, 0, 512).size(), 256u);
  EXPECT_EQ(Exchange(Command::ReadFlash, 0, 512).size(), 512u);
}

TEST_F(SimAdapterTest, WrongByteAtAnAddress) {
  // The address is 5 past the start of the read, so the sixth byte of the reply changes.
  sim->Faults().wrongByteAddress = 0x400105;
  sim->Faults().wrongByteValue = 0x5A;
  const auto reply = Exchange(Command::ReadFlash, 0x400100, 8);
  EXPECT_THAT(reply, ElementsAre(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A, 0xFF, 0xFF));
  EXPECT_EQ(sim->Chip()[0x400105], 0xFF);  // the chip itself holds the right byte
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x400106, 4), Each(0xFF));
  // The same address modulo 0x20000 is 0x105 in save RAM; the fault alters flash reads and leaves
  // this one alone.
  EXPECT_THAT(Exchange(Command::ReadSave, 0x400105 % 0x20000, 1), ElementsAre(0xFF));
}

TEST_F(SimAdapterTest, EraseAnswerZeroKeepsTheBlock) {
  // The zero byte programmed here would read 0xFF if the erase had taken place.
  Write(Command::WriteFlash, 0x60000, {0x00});
  sim->Faults().eraseAnswerZero = true;
  EXPECT_THAT(Exchange(Command::EraseBlock, 0x60000, 0), ElementsAre(0x00));
  EXPECT_THAT(Exchange(Command::ReadFlash, 0x60000, 1), ElementsAre(0x00));
}

TEST_F(SimAdapterTest, ReplyDelayBeyondTheTimeOutNeverComes) {
  sim->Faults().replyDelay = std::chrono::milliseconds(1000);
  const auto frame = EncodeCommandFrame(Command::ReadChipId, 0, 0);
  ASSERT_EQ(sim->Write(frame).error, 0);
  std::vector<uint8_t> reply(4);
  const IoResult r = sim->Read(reply, 20);
  EXPECT_EQ(r.error, LinkErrorNumber(LinkFailure::TimedOut));
  EXPECT_EQ(r.transferred, 0u);
  // A reply within the time-out arrives.
  sim->Faults().replyDelay = std::chrono::milliseconds(5);
  ASSERT_EQ(sim->Write(frame).error, 0);
  EXPECT_EQ(sim->Read(reply, 1000).transferred, 4u);
}

}  // namespace
}  // namespace cartivo
