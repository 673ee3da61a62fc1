// The adapter commands over the simulated adapter: what goes over the wire and
// what the status bar shows.
#include "link/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "common/sim_fixture.h"
#include "support/link_errors.h"
#include "support/operation_host.h"

namespace cartivo {
namespace {

using ::testing::ElementsAre;
using testing::MakeRom;
using testing::RecordingHost;
using testing::SimCard;
using ::testing::StartsWith;

// A card with a recognisable byte pattern on page 2, connected, frames cleared.
class SessionTest : public ::testing::Test {
 protected:
  // Connecting exchanges frames and may write to the status bar. Both records are emptied so that
  // tests can count frames from index 0 and expect an empty history where a command must stay
  // silent.
  void SetUp() override {
    ASSERT_TRUE(card.Connect());
    ASSERT_TRUE(card.session.ChipKnown);
    card.sim->ClearFrames();
    card.host.statusHistory[kPanelOperation].clear();
  }
  Session& session() { return card.session; }
  SimFaults& faults() { return card.sim->Faults(); }
  std::string Panel1() const { return card.host.status[kPanelOperation]; }

  // The ROM sits at chip address 0x408000, which is page base 0x400000 plus offset 0x8000. A read
  // that forgets the base misses it.
  SimCard card{0x800000, {{0x408000, MakeRom("PAGE2", 0x8000, 7)}}};
};

// Without a link this read fails silently, unlike a read that fails on an open link. The caller's
// buffer and the earlier status text must survive.
TEST(SessionNoLink, ReadBlockSendsNothingAndTouchesNothing) {
  RecordingHost host;
  Session session(host);
  host.SetStatus(kPanelOperation, "Write complete.");
  uint8_t buffer[512];
  std::fill(std::begin(buffer), std::end(buffer), 0xA5);
  EXPECT_FALSE(session.ReadBlock(Command::ReadFlash, 0, 512, buffer));
  EXPECT_EQ(host.status[kPanelOperation], "Write complete.");
  // The single entry is the SetStatus call above.
  EXPECT_EQ(host.statusHistory[kPanelOperation].size(), 1u);
  EXPECT_EQ(buffer[0], 0xA5);
}

TEST(SessionNoLink, OtherCommandsFail) {
  RecordingHost host;
  Session session(host);
  EXPECT_FALSE(session.WriteBlock(Command::WriteFlash, 0, 32, std::array<uint8_t, 32>{}.data()));
  EXPECT_FALSE(session.EraseBlock(0));
  session.SetPage(0x400000);  // fails without any message
  // This check has to come before ReadChipId, the one command here that reports its failure.
  EXPECT_TRUE(host.statusHistory[kPanelOperation].empty());
  EXPECT_EQ(session.ReadChipId(), 0);
  EXPECT_THAT(host.status[kPanelOperation], StartsWith("Error Code: "));
}

TEST_F(SessionTest, ReadBlockAddsThePageBase) {
  // Reads add the base by default, for flash and save alike: 0x8000 becomes 0x408000 and 0x100
  // becomes 0x400100. The trailing false switches that off.
  session().PageBase = 0x400000;
  std::vector<uint8_t> buffer(512);
  ASSERT_TRUE(session().ReadBlock(Command::ReadFlash, 0x8000, 512, buffer.data()));
  // Without the page base: a chip address (the blank check).
  ASSERT_TRUE(session().ReadBlock(Command::ReadFlash, 0x8000, 512, buffer.data(), false));
  ASSERT_TRUE(session().ReadBlock(Command::ReadSave, 0x100, 32, buffer.data()));
  const auto& frames = card.sim->Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].command, Command::ReadFlash);
  EXPECT_EQ(frames[0].address, 0x408000u);
  EXPECT_EQ(frames[0].length, 512u);
  EXPECT_EQ(frames[0].frameSize, 9u);
  EXPECT_EQ(frames[1].address, 0x8000u);
  EXPECT_EQ(frames[2].command, Command::ReadSave);
  EXPECT_EQ(frames[2].address, 0x400100u);
  EXPECT_EQ(frames[2].length, 32u);
}

TEST_F(SessionTest, ReadBlockDeliversTheBytesAndReportsNothing) {
  session().PageBase = 0x400000;
  std::vector<uint8_t> buffer(512);
  ASSERT_TRUE(session().ReadBlock(Command::ReadFlash, 0x8000, 512, buffer.data()));
  const auto rom = MakeRom("PAGE2", 0x8000, 7);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), rom.begin()));
  EXPECT_TRUE(card.host.statusHistory[kPanelOperation].empty());
}

// Every way a read can fail reports "Error Code: " and a number.
TEST_F(SessionTest, ReadBlockFailuresReport) {
  // Each case sets one fault. The frame number passed in is that of the next frame, so the fault
  // strikes the read under test and not an earlier exchange.
  struct Case {
    const char* name;
    void (*inject)(SimFaults&, int64_t nextFrame);
    int error;
  } const cases[] = {
      {"unplugged", [](SimFaults& f, int64_t next) { f.unplugAfterFrames = next; },
       LinkErrorNumber(LinkFailure::Gone)},
      {"short reply", [](SimFaults& f, int64_t next) { f.shortReplyAtFrame = next; }, kShortTransferError},
      {"no reply", [](SimFaults& f, int64_t) { f.replyDelay = std::chrono::milliseconds(2000); },
       LinkErrorNumber(LinkFailure::TimedOut)},
  };
  session().replyTimeoutMs = 50;  // keeps the "no reply" case short
  for (const auto& c : cases) {
    // Faults and panel start afresh in each round; otherwise an earlier fault or its message could
    // make a later case pass or fail wrongly.
    faults() = SimFaults{};
    c.inject(faults(), card.sim->FrameCount());
    card.host.SetStatus(kPanelOperation, "");
    std::vector<uint8_t> buffer(512);
    EXPECT_FALSE(session().ReadBlock(Command::ReadFlash, 0, 512, buffer.data())) << c.name;
    EXPECT_EQ(Panel1(), "Error Code: " + std::to_string(c.error)) << c.name;
    EXPECT_EQ(session().LastError(), c.error) << c.name;
    EXPECT_TRUE(session().Connected()) << c.name;  // a failed frame never closes the link
  }
  // Once the fault is gone the next exchange works again.
  faults() = SimFaults{};
  // The same session is used without connecting again, which holds only because failures leave the
  // link open.
  std::vector<uint8_t> buffer(512);
  EXPECT_TRUE(session().ReadBlock(Command::ReadFlash, 0x408000, 512, buffer.data(), false));
}

TEST_F(SessionTest, SlowReplyWithinTheTimeOutIsFine) {
  session().replyTimeoutMs = 2000;
  faults().replyDelay = std::chrono::milliseconds(20);
  std::vector<uint8_t> buffer(512);
  EXPECT_TRUE(session().ReadBlock(Command::ReadFlash, 0x408000, 512, buffer.data(), false));
  // Offset 0x134 is where a Game Boy header keeps the title, so this is the P of PAGE2.
  EXPECT_EQ(buffer[0x134], 'P');
}

// A successful ID read clears whatever message was showing, while a successful ReadBlock leaves
// the panel alone.
TEST_F(SessionTest, ReadChipIdEmptiesPanel1OnSuccess) {
  card.host.SetStatus(kPanelOperation, "Write complete.  Time used: 00:00:01.000");
  EXPECT_EQ(session().ReadChipId(), 0x8917);
  EXPECT_EQ(Panel1(), "");
  const auto& frames = card.sim->Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, Command::ReadChipId);
  EXPECT_EQ(frames[0].frameSize, 9u);
}

// The two halves of the ID differ, so swapped bytes would come out as 0x8916.
TEST_F(SessionTest, ReadChipIdLowByteFirst) {
  card.sim->SetChipId(0x1689);
  EXPECT_EQ(session().ReadChipId(), 0x1689);
}

TEST_F(SessionTest, ReadChipIdFailuresReturnZeroAndReport) {
  faults().shortReplyAtFrame = card.sim->FrameCount();
  EXPECT_EQ(session().ReadChipId(), 0);
  EXPECT_EQ(Panel1(), "Error Code: 5");
  // The short-reply fault is still set, but it names a single frame that has already passed, so
  // only the unplugging acts here.
  faults().unplugAfterFrames = card.sim->FrameCount();
  EXPECT_EQ(session().ReadChipId(), 0);
  EXPECT_EQ(Panel1(), "Error Code: 19");
}

TEST_F(SessionTest, WriteBlockSendsWhole41ByteFramesUnchangedAddress) {
  session().PageBase = 0x400000;  // never added to a write's address
  std::vector<uint8_t> file(100);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(0xF0 ^ i);
  // The 100 bytes go out as blocks of 32, 32, 32 and 4 at 0x10000, 0x10020, 0x10040 and 0x10060.
  // The caller does this splitting; WriteBlock sends one frame per call.
  for (uint32_t at = 0; at < file.size(); at += 32) {
    const uint32_t n = std::min<uint32_t>(32, static_cast<uint32_t>(file.size()) - at);
    EXPECT_TRUE(session().WriteBlock(Command::WriteFlash, 0x10000 + at, n, file.data() + at));
  }
  const auto& frames = card.sim->Frames();
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].frameSize, 41u);
    EXPECT_EQ(frames[i].address, 0x10000u + 32 * i);
  }
  EXPECT_EQ(frames[3].length, 4u);
  // The adapter programmed the bytes (the block at 0x00000 of the chip was erased first).
  const auto chip = card.sim->Chip();
  EXPECT_TRUE(std::equal(file.begin(), file.end(), chip.begin() + 0x10000));
  // The last frame has room for 32 bytes but declares 4, so the chip must stay erased right behind
  // the file.
  EXPECT_EQ(chip[0x10000 + 100], 0xFF);
  EXPECT_TRUE(card.host.statusHistory[kPanelOperation].empty());  // reports nothing itself
}

// This overload takes a finished frame. The cause of a failure is kept in LastError and the panel
// stays untouched, which leaves the message to the caller.
TEST_F(SessionTest, WriteBlockFailsWhenUnpluggedWithoutReporting) {
  faults().unplugAfterFrames = card.sim->FrameCount();
  DataFrame frame = EncodeDataFrame(Command::WriteSave, 0, std::array<uint8_t, 32>{});
  EXPECT_FALSE(session().WriteBlock(frame));
  EXPECT_EQ(session().LastError(), LinkErrorNumber(LinkFailure::Gone));
  EXPECT_TRUE(card.host.statusHistory[kPanelOperation].empty());
}

TEST_F(SessionTest, EraseBlockAnswers) {
  EXPECT_TRUE(session().EraseBlock(0x400000));
  // This address held the first title byte of the ROM. It lies 0x8134 past the address given, so
  // one erase command clears well beyond its start.
  EXPECT_EQ(card.sim->Chip()[0x408134], 0xFF);  // the block was erased
  ASSERT_EQ(card.sim->Frames().size(), 1u);
  EXPECT_EQ(card.sim->Frames()[0].command, Command::EraseBlock);
  EXPECT_EQ(card.sim->Frames()[0].address, 0x400000u);
  EXPECT_EQ(card.sim->Frames()[0].length, 0u);

  // Both transfers work but the adapter answers 0x00: a failure with no error code.
  faults().eraseAnswerZero = true;
  // LastError is 0 here although the erase failed, so callers must go by the return value and use
  // the number only to tell a refusal from a failed transfer.
  EXPECT_FALSE(session().EraseBlock(0x20000));
  EXPECT_EQ(session().LastError(), 0);

  faults().eraseAnswerZero = false;
  faults().unplugAfterFrames = card.sim->FrameCount();
  EXPECT_FALSE(session().EraseBlock(0x40000));
  EXPECT_EQ(session().LastError(), LinkErrorNumber(LinkFailure::Gone));

  // The erase engine reports; the command itself does not.
  EXPECT_TRUE(card.host.statusHistory[kPanelOperation].empty());
}

TEST_F(SessionTest, EraseBlockShortOrMissingAnswer) {
  faults().shortReplyAtFrame = card.sim->FrameCount();  // a 1-byte answer cut to nothing
  EXPECT_FALSE(session().EraseBlock(0));
  EXPECT_EQ(session().LastError(), kShortTransferError);
  // Erasing has a time-out of its own, apart from replyTimeoutMs. Lowering it to 50 ms against a
  // 2000 ms delay keeps the test short.
  session().eraseTimeoutMs = 50;
  faults().replyDelay = std::chrono::milliseconds(2000);
  EXPECT_FALSE(session().EraseBlock(0));
  EXPECT_EQ(session().LastError(), LinkErrorNumber(LinkFailure::TimedOut));
}

TEST_F(SessionTest, SetPageSendsTheBaseAndReadsNothing) {
  session().SetPage(0x800000);
  ASSERT_EQ(card.sim->Frames().size(), 1u);
  EXPECT_EQ(card.sim->Frames()[0].command, Command::SetPage);
  EXPECT_EQ(card.sim->Frames()[0].address, 0x800000u);
  EXPECT_EQ(card.sim->LastPage(), 0x800000u);
  // The next exchange is not disturbed by a reply that SetPage never reads.
  EXPECT_EQ(session().ReadChipId(), 0x8917);

  faults().unplugAfterFrames = card.sim->FrameCount();
  // SetPage returns nothing and reports nothing, so a lost adapter shows up only at the next
  // command that can fail visibly.
  session().SetPage(0x400000);
  EXPECT_EQ(Panel1(), "");
}

TEST_F(SessionTest, PortsRoundTrip) {
  // The first four bytes fill the frame's address field and the last four its length field, so
  // this command reuses the common nine-byte header without any data area.
  const std::array<uint8_t, 8> written = {0xFF, 0x0F, 0x00, 0x81, 0x12, 0x34, 0x56, 0x78};
  EXPECT_TRUE(session().WritePorts(written));
  const auto& frame = card.sim->Frames().at(0);
  EXPECT_EQ(frame.command, Command::WritePorts);
  EXPECT_EQ(frame.address, 0xFF0F0081u);  // directions P0..P3 in bytes 1..4
  EXPECT_EQ(frame.length, 0x12345678u);   // values P0..P3 in bytes 5..8
  EXPECT_THAT(card.sim->Ports(), ElementsAre(0xFF, 0x0F, 0x00, 0x81, 0x12, 0x34, 0x56, 0x78));
  std::array<uint8_t, 8> read{};
  EXPECT_TRUE(session().ReadPorts(read));
  EXPECT_EQ(read, written);
  EXPECT_EQ(card.sim->Frames().at(1).command, Command::ReadPorts);
}

TEST_F(SessionTest, PortFailuresReport) {
  // The write is the next frame and has no reply to shorten, so the fault is aimed one frame
  // later, at the read.
  faults().shortReplyAtFrame = card.sim->FrameCount() + 1;
  EXPECT_TRUE(session().WritePorts({}));
  std::array<uint8_t, 8> read{};
  EXPECT_FALSE(session().ReadPorts(read));
  EXPECT_EQ(Panel1(), "Error Code: 5");
  faults().unplugAfterFrames = card.sim->FrameCount();
  card.host.SetStatus(kPanelOperation, "");
  // A port write reports its own failure, in contrast to WriteBlock, EraseBlock and SetPage.
  EXPECT_FALSE(session().WritePorts({}));
  EXPECT_EQ(Panel1(), "Error Code: 19");
}

}  // namespace
}  // namespace cartivo
