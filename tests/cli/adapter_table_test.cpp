// The adapter table as cartivo-cli's user meets it: every form explained in the
// help, checked on --adapter and CARTIVO_ADAPTER, and opened; a malformed or
// unknown address refused in the words users have always read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "adapters/adapter_table.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"

namespace cartivo::testing {
namespace {

using ::testing::HasSubstr;

// An address of each row's form: its prefix, and the image of a simulated card for a form that takes a path.
std::string AddressOf(const AdapterForm& row, const std::string& image) {
  return std::string(row.prefix) + (row.takesPath ? image : "");
}

TEST(AdapterTable, TheHelpExplainsEveryForm) {
  const CliRun help = RunCli({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  for (const AdapterForm& row : kAdapterForms) {
    EXPECT_THAT(help.out, HasSubstr(std::string(row.help))) << row.form;
  }
  EXPECT_THAT(help.out, HasSubstr("  --adapter ADDR"));
  EXPECT_THAT(help.out, HasSubstr("the adapter: usb or sim:PATH (see below)\n"));
  EXPECT_THAT(
      help.out,
      HasSubstr("ADDR is \"usb\" (the default: the first USB adapter) or sim:PATH, a simulated adapter\n"
                "over the chip image PATH; the commands that write create a missing image as an erased\n"
                "8 MiB chip. CARTIVO_ADAPTER in the environment gives ADDR when --adapter is not given.\n"
                "--log FILE appends"));
}

// Each row's address, given either way, is taken and opened: the simulated card
// answers `info` with its address; the USB adapter, absent here, is looked for
// and told missing. A row without a case here fails the test.
TEST(AdapterTable, EveryFormIsTakenAndOpened) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  MakeChipImage(image, 0x800000, {});
  for (const AdapterForm& row : kAdapterForms) {
    const std::string address = AddressOf(row, image);
    for (const bool fromEnvironment : {false, true}) {
      SCOPED_TRACE(address + (fromEnvironment ? " from CARTIVO_ADAPTER" : " from --adapter"));
      const CliRun run = fromEnvironment ? RunCli({"info"}, {"CARTIVO_ADAPTER=" + address})
                                         : RunCli({"--adapter", address, "info"});
      if (row.form == "sim:PATH") {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr("Adapter: " + address + "\n"));
      } else if (row.form == "usb") {
        if (run.status == 0) {  // an adapter is plugged into this machine
          EXPECT_THAT(run.out, HasSubstr("Adapter: usb\n"));
          continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "Device Disconnected: no adapter found at \"usb\".\n"
                  "Plug in the USB adapter, or select one with --adapter usb or --adapter sim:PATH.\n");
      } else {
        ADD_FAILURE() << "no case for the form " << row.form;
      }
    }
  }
}

// Without --adapter and CARTIVO_ADAPTER: the first row's adapter, named in the
// log, while the user is told of no address they did not give.
TEST(AdapterTable, WithoutAnAddressTheDefaultAdapterIsLookedFor) {
  TempDir dir;
  const std::string log = dir / "run.log";
  const CliRun run = RunCli({"--log", log, "info"});
  if (run.status == 0) GTEST_SKIP() << "an adapter is plugged into this machine";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Device Disconnected: no adapter found.\n"
            "Plug in the USB adapter, or select one with --adapter usb or --adapter sim:PATH.\n");
  const std::vector<uint8_t> logged = ReadFile(log);
  EXPECT_THAT(std::string(logged.begin(), logged.end()),
              HasSubstr("adapter " + DefaultAdapterAddress() + ": not connected"));
  EXPECT_EQ(DefaultAdapterAddress(), "usb");
}

TEST(AdapterTable, AnAddressOfNoFormOrMalformedIsRefused) {
  const char* const addresses[] = {"sim:", "", "USB", "usb:", "sim", "simPATH", "bogus:card.bin", " usb"};
  for (const std::string address : addresses) {
    for (const std::string given : {"--adapter", "CARTIVO_ADAPTER"}) {
      SCOPED_TRACE(given + " [" + address + "]");
      if (given == "CARTIVO_ADAPTER" && address.empty()) continue;  // an empty variable is no choice
      const CliRun run = given == "--adapter" ? RunCli({"--json", "--adapter", address, "list"})
                                              : RunCli({"--json", "list"}, {"CARTIVO_ADAPTER=" + address});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "cartivo-cli: " + given + " takes usb or sim:PATH, not \"" + address +
                             "\" (see cartivo-cli --help)\n");
      EXPECT_EQ(run.out, "{\"error\":\"" + given + " takes usb or sim:PATH, not \\\"" + address +
                             "\\\"\",\"exit\":2}\n");
    }
  }
}

// A simulated card that is missing: a reading command finds no card, and one
// that writes makes it; a simulated card that is no file names why.
TEST(AdapterTable, ACardImageIsFoundMadeOrExplained) {
  TempDir dir;
  const std::string missing = dir / "missing.bin";
  const CliRun read = RunCli({"--adapter", "sim:" + missing, "list"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.err, "Device Disconnected: there is no such card image \"" + missing +
                          "\".\n"
                          "The commands that write create it; or select another with --adapter.\n");
  EXPECT_FALSE(std::filesystem::exists(missing));

  const CliRun erase = RunCli({"--adapter", "sim:" + missing, "erase", "--yes"});
  EXPECT_EQ(erase.status, 0) << erase.err;
  EXPECT_EQ(std::filesystem::file_size(missing), 0x800000u);

  const std::string folder = dir / "folder.bin";
  std::filesystem::create_directory(folder);
  const CliRun refused = RunCli({"--adapter", "sim:" + folder, "list"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Device Disconnected: the chip image \"" + folder +
                             "\" is a folder, not a file.\n"
                             "Select another adapter with --adapter usb or --adapter sim:PATH.\n");
}

// What the window's device watch looks at, from the row of each address.
TEST(AdapterTable, EachFormSaysWhatTheWatchLooksAt) {
  const struct {
    const char* address;
    WatchedDevice::Kind kind;
    const char* path;
  } cases[] = {
      {"usb", WatchedDevice::Kind::UsbBus, ""},
      {"", WatchedDevice::Kind::UsbBus, ""},  // the default adapter
      {"sim:/cards/a b.bin", WatchedDevice::Kind::File, "/cards/a b.bin"},
      {"sim:", WatchedDevice::Kind::File, ""},
      {"USB", WatchedDevice::Kind::Nothing, ""},
      {"serial:1", WatchedDevice::Kind::Nothing, ""},
  };
  for (const auto& c : cases) {
    const WatchedDevice device = WatchedDeviceOf(c.address);
    EXPECT_EQ(device.kind, c.kind) << c.address;
    EXPECT_EQ(device.path, c.path) << c.address;
  }
}

// The address the tools and benchmarks make for a card image is the simulated
// row's, its path given back whole (spaces, colons and a prefix-like start too).
TEST(AdapterTable, ASimulatedAddressGivesItsImageBack) {
  for (const std::string path : {"/cards/a b.bin", "C:\\cards\\card.bin", "sim:card.bin", "usb"}) {
    const AdapterAddress parsed = ParseAdapterAddress(SimAdapterAddress(path));
    ASSERT_NE(parsed.form, nullptr) << path;
    EXPECT_EQ(parsed.form->form, "sim:PATH") << path;
    EXPECT_EQ(parsed.path, path);
    EXPECT_EQ(FitOfAddress(SimAdapterAddress(path)), AddressFit::WellFormed) << path;
  }
}

}  // namespace
}  // namespace cartivo::testing
