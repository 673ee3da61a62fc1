// The simulated adapter's files: what happens when they are unusable, shared or
// cut short while open, and which fault settings it accepts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "adapters/adapter_table.h"
#include "common/rom_builder.h"
#include "link/link.h"
#include "sim/sim_adapter.h"

namespace cartivo {
namespace {

using ::testing::HasSubstr;
using testing::MakeChipImage;
using testing::TempDir;

// Puts the simulated adapter's chip image and save file into unusable states and checks the error,
// the message and the failure kind that come back, then checks the parser of fault settings
// against a table. Each file test builds its own temporary folder, so none depends on another. An
// adapter holds its image from Open until it is destroyed, which is why scopes matter here. The
// states are made with POSIX calls such as truncate, mkfifo and chmod.
TEST(SimFiles, AnImageCutShortWhileOpenIsAnAdapterThatIsGone) {
  for (const bool saveFile : {false, true}) {
    SCOPED_TRACE(saveFile ? "save file cut" : "chip image cut");
    TempDir dir;
    const std::string path = dir / "chip.bin";
    MakeChipImage(path, 0x800000, {});
    auto sim = SimAdapter::Open(path, false);
    ASSERT_TRUE(sim);
    // Address 0x7FF000 lies beyond the 0x1000 bytes that the cut leaves, and the request is sent
    // before the cut so that a reply is still owed.
    const auto read = EncodeCommandFrame(Command::ReadFlash, 0x7FF000, 512);
    ASSERT_EQ(sim->Write(read).error, 0);
    // Another program cuts the file; touching the lost pages would kill us (SIGBUS).
    ASSERT_EQ(::truncate((saveFile ? path + ".sav" : path).c_str(), 0x1000), 0);
    std::vector<uint8_t> reply(512);
    EXPECT_EQ(sim->Read(reply, 100).error, ENODEV);
    // Both commands fail in both rounds: losing either file takes the whole adapter away, not just
    // the memory that file holds.
    EXPECT_EQ(sim->Write(read).error, ENODEV);
    const auto save = EncodeCommandFrame(Command::ReadSave, 0x1F000, 16);
    EXPECT_EQ(sim->Write(save).error, ENODEV);
  }
}

TEST(SimFiles, AnOpenImageIsLockedAgainstASecondAdapter) {
  TempDir dir;
  const std::string path = dir / "chip.bin";
  MakeChipImage(path, 0x400000, {});
  std::string why;
  {
    const auto first = SimAdapter::Open(path, false);
    ASSERT_TRUE(first);
    // Both adapters are in one process, so the lock must also hold between two openings by the
    // same process, which classic fcntl record locks would not do.
    EXPECT_FALSE(SimAdapter::Open(path, false, &why));
    EXPECT_EQ(why, "the chip image \"" + path + "\" is in use by another program");
  }
  // Closed: free again.
  EXPECT_TRUE(SimAdapter::Open(path, false, &why));
}

TEST(SimFiles, OpenFailuresNameTheFileAndTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  testing::WriteFile(dir / "empty.bin", {});
  MakeChipImage(dir / "good.bin", 0x400000, {});
  std::filesystem::create_directory(dir / "good.bin.sav");  // the save file cannot be had
  // Rows without a failure kind expect Unusable. Creation is allowed for the folder, the fifo and
  // the empty file, yet they are still refused.
  struct Case {
    std::string name;
    bool create;
    std::string why;
    // A simulated adapter is plugged in while its image exists.
    OpenFailure failure = OpenFailure::Unusable;
  } const cases[] = {
      {"missing.bin", false, "the chip image \"" + (dir / "missing.bin") + "\" does not exist",
       OpenFailure::NotPresent},
      {"folder", true, "the chip image \"" + (dir / "folder") + "\" is a folder, not a file"},
      {"fifo", true, "the chip image \"" + (dir / "fifo") + "\" is not a regular file"},
      {"empty.bin", true, "the chip image \"" + (dir / "empty.bin") + "\" is empty (0 bytes)"},
      {"no/such/folder.bin", true,
       "the chip image \"" + (dir / "no/such/folder.bin") + "\" cannot be created: No such file or directory",
       OpenFailure::NotPresent},
      {"good.bin", false, "the save file \"" + (dir / "good.bin.sav") + "\" is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    // Starts at None, which no row expects, so a failure that was not reported cannot match.
    OpenFailure failure = OpenFailure::None;
    EXPECT_FALSE(OpenAdapter("sim:" + (dir / c.name), {.createMissing = c.create}, &why, &failure));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(SimFiles, AnImageWithoutTheRightToWriteSaysSo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  MakeChipImage(dir / "ro.bin", 0x400000, {});
  // Mode 0444 still allows reading, so the refusal shows that Open asks for the right to write.
  ASSERT_EQ(::chmod((dir / "ro.bin").c_str(), 0444), 0);
  std::string why;
  EXPECT_FALSE(SimAdapter::Open(dir / "ro.bin", false, &why));
  EXPECT_THAT(why, HasSubstr("cannot be opened: Permission denied"));
}

TEST(SimFaultSettings, OnlyValuesInRangeAreAccepted) {
  // Numbers are plain decimal or 0x digits: a sign or a leading space is refused, though strtol
  // would take both. Signal 15 passes, 0 and 65 do not; a wrongbyte address must fit 32 bits and
  // its value ends at 255.
  struct Case {
    const char* text;
    bool ok;
  } const cases[] = {
      {"unplug=100,short=3,wrongbyte=0x1234:0x7F,erasezero,delay=20,slow=1", true},
      {"unplug=0", true},
      {"wrongbyte=0xFFFFFFFF:255", true},
      {"signal=40:15", true},
      {"signal=40:0", false},
      {"signal=40:65", false},
      {"signal=40", false},
      {"unplug=-1", false},
      {"short=-5", false},
      {"delay=-20", false},
      {"slow=-1", false},
      {"delay=99999999999", false},
      {"unplug=99999999999999999999", false},  // beyond what a number holds
      {"wrongbyte=0x100000000:0x7F", false},
      {"wrongbyte=0x10:0x100", false},
      {"wrongbyte=0x10:-1", false},
      {"wrongbyte=0x10:", false},
      {"wrongbyte=0x10:7x", false},
      {"unplug=+3", false},
      {"unplug= 3", false},
      {"erasezero=1", false},
      {"unplug=3x", false},
      {"bogus", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SimFaults faults;
    EXPECT_EQ(ParseSimFaults(c.text, faults), c.ok);
  }
  SimFaults faults;
  ASSERT_TRUE(ParseSimFaults("wrongbyte=0x1234:0x7F,delay=20", faults));
  EXPECT_EQ(faults.wrongByteAddress, 0x1234u);
  EXPECT_EQ(faults.wrongByteValue, 0x7F);
  EXPECT_EQ(faults.replyDelay.count(), 20);
  ASSERT_TRUE(ParseSimFaults("signal=0x10:13", faults));
  // A frame number may be hex too: 0x10 is frame 16.
  EXPECT_EQ(faults.signalAtFrame, 16);
  EXPECT_EQ(faults.signalNumber, 13);
}

}  // namespace
}  // namespace cartivo
