// The real USB link (libusb, the kernel's usbfs requests) against an adapter
// emulated on the USB level: found and opened as a user meets it, frames and
// replies as they cross the bus, time-outs, the adapter pulled out, and whole
// operations through this path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "adapters/adapter_table.h"
#include "burn/burn_list.h"
#include "card/card_text.h"
#include "card/identify.h"
#include "card/listing.h"
#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "link/device_set_watch.h"
#include "link/session.h"
#include "link/usb_link.h"
#include "ops/flows.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "usb/usb_emulator.h"

namespace cartivo::testing {
namespace {

constexpr uint8_t kOut = 0x02;
constexpr uint8_t kIn = 0x81;

class UsbTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeChipImage(image, 0x800000,
                  {{0x8000, MakeRom("PUZZLE", 0x10000, 3)}, {0x18000, MakeRom("RACER", 0x8000, 4)}});
    session.adapterAddress = "usb";
    session.openAdapter = AdapterOpenerWith({});
    session.replyTimeoutMs = 300;  // the time-out cases stay short
  }
  void Plug(const UsbDeviceSpec& spec = {}) { usb.PlugAdapter(image, spec); }
  bool Connect() {
    const bool ok = Reconnect(session);
    usb.ClearSubmitted();
    return ok;
  }
  std::string Status() const { return host.status[kPanelOperation]; }
  UsbEmulator usb;  // first in, last out: the link goes before its device does
  TempDir dir;
  std::string image = dir / "card.bin";
  RecordingHost host;
  Session session{host};
};

TEST_F(UsbTransport, TheAdapterIsFoundByItsIdsAmongOtherDevices) {
  usb.AddOtherDevice(0x1D6B, 0x0001, 2);
  usb.AddOtherDevice(0x4670, 0x9395, 3);  // the same vendor, another product
  Plug();
  ASSERT_TRUE(Reconnect(session));
  EXPECT_TRUE(session.ChipKnown);
  EXPECT_EQ(session.chipId, 0x8917);
  EXPECT_EQ(session.cardRows.size(), 2u);
  EXPECT_EQ(usb.Claims(), 1);
  EXPECT_TRUE(usb.UnknownRequests().empty());
}

TEST_F(UsbTransport, NoAdapterWhenTheIdsDiffer) {
  usb.AddOtherDevice(0x1D6B, 0x0001, 2);
  const std::pair<uint16_t, uint16_t> others[] = {{0x4670, 0x9395}, {0x4671, 0x9394}, {0x9394, 0x4670}};
  for (const auto& [vendor, product] : others) {
    UsbDeviceSpec spec;
    spec.vendor = vendor;
    spec.product = product;
    Plug(spec);
    EXPECT_EQ(OpenUsbAdapter(), nullptr) << std::hex << vendor << ":" << product;
    EXPECT_FALSE(Reconnect(session));
    EXPECT_EQ(session.openFailure, OpenFailure::NotPresent);
    EXPECT_EQ(TitleHint(session), "Not Device!");
    usb.RemoveAdapter();
  }
  EXPECT_EQ(usb.Claims(), 0);
  EXPECT_TRUE(usb.Submitted().empty());
}

TEST_F(UsbTransport, TransfersAreOfTheKindEachEndpointDeclares) {
  struct Case {
    uint8_t out, in;
    uint8_t outUrb, inUrb;
  };
  const Case cases[] = {{kBulk, kBulk, kUrbBulk, kUrbBulk},
                        {kInterrupt, kInterrupt, kUrbInterrupt, kUrbInterrupt},
                        {kBulk, kInterrupt, kUrbBulk, kUrbInterrupt}};
  for (const Case& c : cases) {
    UsbDeviceSpec spec;
    spec.outAttributes = c.out;
    spec.inAttributes = c.in;
    Plug(spec);
    ASSERT_TRUE(Connect());
    std::vector<uint8_t> block(4096);
    ASSERT_TRUE(session.ReadBlock(Command::ReadFlash, 0x8000, 4096, block.data()));
    const auto chip = usb.Chip();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), chip.begin() + 0x8000));
    const auto urbs = usb.Submitted();
    ASSERT_EQ(urbs.size(), 3u);
    for (const auto& urb : urbs) {
      EXPECT_EQ(urb.type, urb.endpoint == kOut ? c.outUrb : c.inUrb) << int{c.out} << int{c.in};
    }
    session.CloseLink();
    usb.RemoveAdapter();
  }
}

TEST_F(UsbTransport, A4096ByteReplyComesAsTwo2048ByteRequestsWaitingBeforeItsRequest) {
  Plug();
  ASSERT_TRUE(Connect());
  session.PageBase = 0x400000;
  std::vector<uint8_t> block(4096);
  ASSERT_TRUE(session.ReadBlock(Command::ReadFlash, 0x8000, 4096, block.data()));
  const auto urbs = usb.Submitted();
  ASSERT_EQ(urbs.size(), 3u);
  EXPECT_EQ(urbs[0].endpoint, kIn);
  EXPECT_EQ(urbs[0].length, 2048);
  EXPECT_EQ(urbs[1].endpoint, kIn);
  EXPECT_EQ(urbs[1].length, 2048);
  EXPECT_EQ(urbs[2].endpoint, kOut);
  EXPECT_EQ(urbs[2].bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x10, 0x00}));
  const auto chip = usb.Chip();
  EXPECT_TRUE(std::equal(block.begin(), block.end(), chip.begin() + 0x408000));
}

TEST_F(UsbTransport, AShortPacketEndsAReadAndTheNextReplyIsUntouched) {
  Plug();
  ASSERT_TRUE(Connect());
  usb.CutNextReply(100);
  std::vector<uint8_t> block(4096);
  EXPECT_FALSE(session.ReadBlock(Command::ReadFlash, 0, 4096, block.data()));
  // Ended by the short packet, not by the time-out.
  EXPECT_EQ(Status(), "Error Code: 5");
  EXPECT_EQ(usb.Discarded(), 1u);  // the second request, which nothing would fill
  const auto chip = usb.Chip();
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + 100, chip.begin()));

  ASSERT_TRUE(session.ReadBlock(Command::ReadFlash, 0x8000, 4096, block.data()));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), chip.begin() + 0x8000));
}

TEST_F(UsbTransport, AReplyThatNeverComesFailsAfterTheTimeOut) {
  Plug();
  ASSERT_TRUE(Connect());
  usb.Silence();
  std::vector<uint8_t> block(512);
  EXPECT_FALSE(session.ReadBlock(Command::ReadFlash, 0, 512, block.data()));
  EXPECT_EQ(Status(), "Error Code: 110");
  EXPECT_EQ(session.ReadChipId(), 0);  // still silent
  EXPECT_EQ(Status(), "Error Code: 110");
}

TEST_F(UsbTransport, QueuedFramesReachTheAdapterInOrderAndFlushWaitsForThem) {
  Plug();
  auto link = OpenUsbAdapter();
  ASSERT_NE(link, nullptr);
  usb.HoldFrames(true);
  std::vector<DataFrame> frames;
  for (uint32_t i = 0; i < 10; ++i) {
    const std::vector<uint8_t> data(32, static_cast<uint8_t>(i));
    frames.push_back(EncodeDataFrame(Command::WriteFlash, 0x10000 + 32 * i, data));
    const IoResult r = link->Write(frames.back());
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.transferred, 41u);
  }
  // All ten were handed over while the adapter had taken none of them.
  EXPECT_EQ(usb.MostOutInFlight(), 10u);
  EXPECT_TRUE(usb.Frames().empty());
  usb.HoldFrames(false);
  EXPECT_EQ(link->Flush(), 0);
  const auto taken = usb.Frames();
  ASSERT_EQ(taken.size(), 10u);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(taken[i].address, 0x10000 + 32 * i);
    EXPECT_EQ(taken[i].data[0], i);
  }
}

TEST_F(UsbTransport, AFrameTheAdapterNeverTakesFailsAfterTheWriteTimeOutWithTheQueueFull) {
  Plug();
  UsbLinkOptions options;
  options.writeTimeoutMs = 300;
  auto link = OpenUsbAdapter(options);
  ASSERT_NE(link, nullptr);
  usb.HoldFrames(true);
  const DataFrame frame = EncodeDataFrame(Command::WriteFlash, 0, std::vector<uint8_t>(32, 0));
  IoResult r;
  size_t accepted = 0;
  while ((r = link->Write(frame)).error == 0 && accepted < 100) ++accepted;
  EXPECT_EQ(accepted, kUsbWriteQueueDepth);
  EXPECT_EQ(r.error, ETIMEDOUT);
  EXPECT_EQ(usb.MostOutInFlight(), kUsbWriteQueueDepth);
  usb.HoldFrames(false);
  EXPECT_TRUE(usb.Frames().empty());  // every held frame was given up
  EXPECT_EQ(link->Flush(), 0);        // the failure was told once
}

TEST_F(UsbTransport, AFailedFrameIsToldAtTheNextAndNothingBehindItIsSent) {
  Plug();
  ASSERT_TRUE(Connect());
  const std::string rom = dir / "one.gb";
  WriteFile(rom, MakeRom("ONE", 0x8000, 9));
  // The eleventh data frame (after the quick format's 128), and the last one,
  // whose failure only the wait for the queue at the end can see. The header's
  // blocks 0x100, 0x140 and 0x120 go last: the tenth frame is 0x180, the last
  // but one 0x140.
  for (const auto& [dataFrame, lastTaken] : {std::pair<int64_t, uint32_t>{10, 0x180}, {1023, 0x140}}) {
    usb.StallAfter(128 + dataFrame);
    const auto before = usb.Frames().size();
    const Outcome written = WriteToCard(session, {rom, nullptr, false}, WriteMode::Flash, false);
    EXPECT_EQ(written.ending, Ending::Failed) << dataFrame;
    EXPECT_EQ(written.failure.cause, 32) << dataFrame;
    EXPECT_EQ(Status(), "Error Code: 32") << dataFrame;
    const auto taken = usb.Frames();
    ASSERT_EQ(taken.size(), before + 128 + static_cast<size_t>(dataFrame)) << dataFrame;
    EXPECT_EQ(taken.back().address, lastTaken);
  }
}

// The adapter pulled out in the middle of an operation: it ends with its error
// text, and a later device change connects again.
TEST_F(UsbTransport, PulledOutInTheMiddleOfAnOperation) {
  const std::string rom = dir / "big.gb";
  WriteFile(rom, MakeRom("BIG", 0x20000, 5));
  struct Case {
    const char* name;
    int64_t framesIn;
    std::function<bool(Session&)> run;
  };
  const Case cases[] = {
      {"write", 128 + 300,
       [&](Session& s) {
         return WriteToCard(s, {rom, nullptr, false}, WriteMode::Flash, false).Done();
       }},
      {"read", 5,
       [&](Session& s) { return ReadToFile(s, 0, 0x20000, Command::ReadFlash, dir / "out.gb").Done(); }},
      {"listing", 10,
       [&](Session& s) {
         ShowGameInfo(s);  // the earlier cases left one game at the page's start
         return CardSummary(s).starts_with("[1 Game(s)");
       }},
  };
  Plug();
  for (const Case& c : cases) {
    ASSERT_TRUE(Connect()) << c.name;
    DeviceSetWatch watch(WatchedDeviceOf("usb"));
    usb.UnplugAfter(c.framesIn);
    host.statusHistory[kPanelOperation].clear();
    EXPECT_FALSE(c.run(session)) << c.name;
    // A read ends by saying what became of its file, after the error text.
    const auto& shown = host.statusHistory[kPanelOperation];
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Error Code: 19"), shown.end()) << c.name;
    if (std::string(c.name) == "read") {
      EXPECT_EQ(Status(), "Read failed: no file was written (\"" + (dir / "out.gb") + "\").");
    } else {
      EXPECT_EQ(Status(), "Error Code: 19") << c.name;
    }
    usb.RemoveAdapter();
    Plug();
    bool changed = false;
    for (int i = 0; i < 200 && !changed; ++i) {
      changed = watch.Poll();
      if (!changed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(changed) << c.name;
    ASSERT_TRUE(Reconnect(session)) << c.name;
    EXPECT_TRUE(session.ChipKnown) << c.name;
  }
}

TEST_F(UsbTransport, AnInterfaceClaimedElsewhereGivesAClearError) {
  Plug();
  usb.RefuseClaim(true);
  std::string why;
  OpenFailure failure = OpenFailure::None;
  EXPECT_EQ(OpenUsbAdapter({}, &why, &failure), nullptr);
  EXPECT_EQ(why, "The adapter 4670:9394 is in use by another program (its interface 0 is claimed).");
  EXPECT_EQ(failure, OpenFailure::InUse);
  EXPECT_EQ(usb.Claims(), 1);
  usb.RefuseClaim(false);
  EXPECT_NE(OpenUsbAdapter({}, &why, &failure), nullptr);
  EXPECT_EQ(why, "");
  EXPECT_EQ(failure, OpenFailure::None);
}

TEST_F(UsbTransport, ThreeGamesBehindTheMenuAreWrittenListedAndReadBackByteEqual) {
  Plug();
  ASSERT_TRUE(Connect());
  BurnList list;
  std::map<std::string, std::vector<uint8_t>> roms;
  const char* titles[] = {"ALPHA", "BRAVO", "CHARLIE"};
  for (int i = 0; i < 3; ++i) {
    roms[titles[i]] = MakeRom(titles[i], 0x8000, static_cast<uint8_t>(20 + i));
    const std::string path = dir / (std::string(titles[i]) + ".gb");
    WriteFile(path, roms[titles[i]]);
    ASSERT_EQ(AddTo(list, path, host), AddResult::Added);
  }
  ASSERT_TRUE(WriteBurnList(session, list, false));
  EXPECT_EQ(host.statusHistory[kPanelOperation].end()[-1], "");  // identified again
  ASSERT_EQ(session.cardRows.size(), 3u);

  std::vector<size_t> rows;
  for (size_t i = 0; i < session.cardRows.size(); ++i) rows.push_back(i);
  const std::string folder = dir / "dump";
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(ReadGames(session, rows, folder));
  for (const auto& row : session.cardRows) {
    ASSERT_EQ(roms.count(row.title), 1u) << row.title;
    EXPECT_EQ(ReadFile(folder + "/" + row.title + ".GB"), roms[row.title]) << row.title;
  }
  // The write went out as one 41-byte frame per 32 bytes, each once, the menu's
  // header last of all; a block of 0xFF after the erase block's first (the menu's
  // padding) stays unsent, and every other block goes.
  const auto frames = usb.Frames();
  std::vector<uint32_t> sent;
  for (const auto& f : frames) {
    if (f.command != Command::WriteFlash || f.address % 0x8000 == 0x130) continue;
    EXPECT_EQ(f.frameSize, 41u);
    sent.push_back(f.address);
  }
  EXPECT_EQ(std::vector<uint32_t>(sent.end() - 3, sent.end()), (std::vector<uint32_t>{0x100, 0x140, 0x120}));
  std::sort(sent.begin(), sent.end());
  const auto chip = usb.Chip();
  std::vector<uint32_t> expected;
  for (uint32_t at = 0; at < 4u * 0x8000; at += 32) {
    const bool blank =
        std::all_of(chip.begin() + at, chip.begin() + at + 32, [](uint8_t b) { return b == 0xFF; });
    if (at == 0 || !blank) expected.push_back(at);
  }
  EXPECT_LT(expected.size(), 4u * 0x8000 / 32);  // the menu has padding
  EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace cartivo::testing
