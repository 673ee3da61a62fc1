// cartivo-cli test, ports and install-rules through the real binary, against
// simulated cards and temporary folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/cli_card_fixture.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"
#include "support/resources.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;

class CliService : public CliOnSimCard {
 protected:
  void SetUp() override { MakeChipImage(image, 0x800000, {}); }
  std::vector<uint8_t> Pattern(size_t size) const {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x11 + i * 13 % 239);
    // The remainder is taken before 0x11 is added, so values run from 17 to 255: each fits a byte
    // and none is zero. At 0x1234 (4660) the remainder is 113, which gives 0x82.
    return bytes;
  }

  std::string file = dir / "test.bin";
};

TEST_F(CliService, TestPrintsTheVerdictAndExitsByIt) {
  const auto bytes = Pattern(0x10000);
  WriteFile(file, bytes);
  const CliRun ok = Cli({"test", "--yes", "--rom", file});
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "OK\n");
  EXPECT_EQ(ReadFile(dir / "work/GBTestROM.gb"), bytes);
  // The chip image is checked apart from the read-back file, so a read-back that merely echoed the
  // input would not pass.
  const auto chip = ReadFile(image);
  EXPECT_EQ(std::vector<uint8_t>(chip.begin(), chip.begin() + 0x10000), bytes);

  // The pattern holds 0x82 at this address, so a 0x00 there is sure to differ; the verdict prints
  // the address as eight hex digits.
  const CliRun wrong = Cli({"test", "--yes", "--rom", file}, {"CARTIVO_SIM_FAULTS=wrongbyte=0x1234:0x00"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "FAILED in 00001234\n");

  // A lost adapter is no verdict on the card.
  const CliRun unplugged = Cli({"test", "--yes", "--rom", file}, {"CARTIVO_SIM_FAULTS=unplug=1000"});
  // A bad card and a lost link both exit 1, so the text on stdout is what tells them apart.
  EXPECT_EQ(unplugged.status, 1);
  EXPECT_EQ(
      unplugged.out,
      "NOT TESTED: the link to the adapter failed (Error Code: 19); this says nothing about the card.\n");
}

TEST_F(CliService, SaveRamWriteOnlyWritesWithoutReadingBack) {
  const auto bytes = Pattern(1000);
  WriteFile(file, bytes);
  const CliRun run = Cli({"test", "--yes", "--sram", file, "--write-only"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "OK\n");
  const auto save = ReadFile(image + ".sav");
  // The save file may be longer than the 1000 bytes sent, so just its start is compared.
  EXPECT_EQ(std::vector<uint8_t>(save.begin(), save.begin() + 1000), bytes);
  // A read-back would have left this file, so its absence shows that the card was not read back.
  EXPECT_FALSE(fs::exists(dir / "work/GBTestSRAM.sav"));
}

TEST_F(CliService, TestUsageErrors) {
  WriteFile(file, Pattern(64));
  // Malformed command lines give 2; the last row is well formed but names a file that does not
  // exist, which is a failure at run time and gives 1.
  struct Case {
    std::vector<std::string> args;
    int status;
  } const cases[] = {
      {{"test", file}, 2},
      {{"test", "--rom", "--sram", file}, 2},
      {{"test", "--rom"}, 2},
      {{"test", "--rom", file, file}, 2},
      {{"test", "--rom", dir / "missing.bin"}, 1},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliService, PortsReadsAndWritesTheEightRegistersInOrder) {
  const CliRun read = Cli({"ports"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "P0IO=00 P1IO=00 P2IO=00 P3IO=00 P0=00 P1=00 P2=00 P3=00\n");
  // Two digits go to each register in the order printed, so 01 lands in P0IO and EF in P3. The
  // mixed case shows that both cases are accepted and that output is upper case.
  const CliRun write = Cli({"ports", "--write", "0123456789abcdEF"});
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(write.out, "P0IO=01 P1IO=23 P2IO=45 P3IO=67 P0=89 P1=AB P2=CD P3=EF\n");
  // Too short, a non-hex digit at the right length, one digit too many, and 16 characters of which
  // one is a space: length alone must not be enough.
  for (const char* bad : {"12", "0123456789ABCDEG", "0123456789ABCDEF0", "01234567 9ABCDEF"}) {
    const CliRun run = Cli({"ports", "--write", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.out, "") << bad;
  }
}

TEST_F(CliService, InstallRulesPlacesTheRuleOnceOrGivesTheCommand) {
  const std::string etc = dir / "etc";
  const std::string lib = dir / "lib";
  fs::create_directories(etc);
  fs::create_directories(lib);
  // The folders are tried in this order, so the rule is expected in etc although lib exists too.
  const std::string folders = "CARTIVO_RULES_DIRS=" + etc + ":" + lib;
  const CliRun first = RunCli({"install-rules"}, {folders});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Rule Path: " + etc + "/60-cartivo.rules"), std::string::npos) << first.out;
  const auto rule = FindResource(kUdevRuleResource, kUdevRuleResourceType);
  EXPECT_EQ(ReadFile(etc + "/60-cartivo.rules"), std::vector<uint8_t>(rule.begin(), rule.end()));

  const CliRun again = RunCli({"install-rules"}, {folders});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "The rule is already in place: " + etc + "/60-cartivo.rules\n");

  // A regular file stands where a parent folder is needed, so the write fails whatever rights the
  // test runs with.
  WriteFile(dir / "file", {1});
  const CliRun blocked = RunCli({"install-rules"}, {"CARTIVO_RULES_DIRS=" + (dir / "file/rules.d")});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err.find("could not be written"), std::string::npos) << blocked.err;
  // The newline before it pins the suggested command to the start of a line, and the slash pins an
  // absolute path, so it can be copied as it stands.
  EXPECT_NE(blocked.err.find("\nsudo /"), std::string::npos) << blocked.err;
  EXPECT_NE(blocked.err.find("cartivo-cli install-rules"), std::string::npos) << blocked.err;
}

}  // namespace
}  // namespace cartivo::testing
