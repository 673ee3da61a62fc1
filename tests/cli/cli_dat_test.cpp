// cartivo-cli with a list of known-good dumps (--dat, CARTIVO_DAT) and the dated
// save RAM backups of sram-read without a file name, run as the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "cli/cli.h"
#include "common/cli_card_fixture.h"
#include "common/json_check.h"
#include "ops/save_name.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;

const Bytes kKnown = MakeRom("KNOWN", 0x8000, 1);
const Bytes kHomebrew = MakeRom("HOMEBREW", 0x10000, 2);

std::string UpperCrc(const Bytes& b) {
  char text[9];
  std::snprintf(text, sizeof text, "%08lX", crc32(0L, b.data(), static_cast<uInt>(b.size())));
  return text;
}

// A DAT that lists the known game (by size and CRC32) and one nobody has here.
std::string Dat() {
  return "<?xml version=\"1.0\"?>\n<datafile>\n"
         " <header><name>Nintendo - Game Boy</name></header>\n"
         " <game name=\"Known Game (World)\">\n"
         "  <rom name=\"Known Game (World).gb\" size=\"32768\" crc=\"" +
         UpperCrc(kKnown) +
         "\"/>\n"
         " </game>\n"
         " <game name=\"Elsewhere (Japan)\">\n"
         "  <rom name=\"Elsewhere (Japan).gb\" size=\"65536\" crc=\"0badf00d\"/>\n"
         " </game>\n"
         "</datafile>\n";
}

class CliDat : public CliOnSimCard {
 protected:
  void SetUp() override {
    MakeChipImage(image, 0x800000, {{0, kKnown}, {0x10000, kHomebrew}});
    std::ofstream(dir / "gb.dat") << Dat();
    fs::create_directory(dir / "out");
  }
  std::string dat = dir / "gb.dat";
};

TEST_F(CliDat, ReadDumpAndCheckSayWhatTheDatKnows) {
  const std::string known = dir / "out" + "/KNOWN.GB";
  const std::string homebrew = dir / "out" + "/HOMEBREW.GB";
  const std::string notInDat = "not in the DAT (CRC32 " + UpperCrc(kHomebrew) + ")";

  const CliRun read = Cli({"--dat", dat, "read", "--out", dir / "out"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_THAT(read.out, HasSubstr(known + ": matches: Known Game (World)\n"));
  EXPECT_THAT(read.out, HasSubstr(homebrew + ": " + notInDat + "\n"));

  // The environment names the DAT as well; --json carries the verdict and the name.
  const CliRun json = Cli({"read", "--json", "--out", dir / "out", "--yes"}, {"CARTIVO_DAT=" + dat});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(JsonObjectProblem(json.out), "") << json.out;
  EXPECT_THAT(json.out,
              HasSubstr("\"dat\":\"matches: Known Game (World)\",\"datMatch\":\"Known Game (World)\"}"));
  EXPECT_THAT(json.out, HasSubstr("\"dat\":\"" + notInDat + "\",\"datMatch\":null}"));

  // The first 32 KiB of the chip are the known game.
  const CliRun dump = Cli({"dump", "--size", "32", "--out", dir / "chip.bin", "--dat", dat});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_THAT(dump.out, HasSubstr(dir / "chip.bin" + ": matches: Known Game (World)\n"));

  // check needs no adapter; a file it cannot read gets no verdict, only its problem.
  WriteFile(dir / "known.gb", kKnown);
  WriteFile(dir / "homebrew.gb", kHomebrew);
  const CliRun check =
      RunCli({"--dat", dat, "check", dir / "known.gb", dir / "homebrew.gb", dir / "gone.gb"});
  EXPECT_EQ(check.status, 1) << check.err;  // for the missing file
  EXPECT_THAT(check.out, HasSubstr(dir / "known.gb" + ": matches: Known Game (World)\n"));
  EXPECT_THAT(check.out, HasSubstr(dir / "homebrew.gb" + ": " + notInDat + "\n"));
  EXPECT_THAT(check.out, Not(HasSubstr(dir / "gone.gb" + ": matches")));
  EXPECT_THAT(check.out, Not(HasSubstr(dir / "gone.gb" + ": not in")));
  const CliRun checkJson = RunCli({"check", "--json", dir / "known.gb"}, {"CARTIVO_DAT=" + dat});
  EXPECT_EQ(checkJson.status, 0) << checkJson.err;
  EXPECT_EQ(JsonObjectProblem(checkJson.out), "") << checkJson.out;
  EXPECT_THAT(checkJson.out, HasSubstr("\"datMatch\":\"Known Game (World)\""));

  // Without a DAT nothing is said about one.
  const CliRun plain = Cli({"read", "--out", dir / "out", "--yes"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(plain.out, Not(HasSubstr("DAT")));
  EXPECT_THAT(plain.out, Not(HasSubstr("matches:")));
}

TEST_F(CliDat, ADatThatCannotBeUsedFailsBeforeTheCardIsRead) {
  std::ofstream(dir / "bad.dat")
      << "<datafile>\n <game name=\"a\">\n  <rom name=\"a\" crc=\"12345678\"/>\n </gam>\n";
  struct Case {
    const char* what;
    std::string dat;
    std::string error;
  };
  const Case cases[] = {
      {"broken XML", dir / "bad.dat",
       "The DAT file \"" + (dir / "bad.dat") + "\" is broken at line 4: Start-end tags mismatch."},
      {"no such file", dir / "none.dat",
       "The DAT file \"" + (dir / "none.dat") + "\" cannot be read: no such file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string trace = dir / "trace.txt";
    const CliRun read = Cli({"--dat", c.dat, "read", "--out", dir / "out"}, {"CARTIVO_SIM_TRACE=" + trace});
    EXPECT_EQ(read.status, 1);
    EXPECT_THAT(read.err, HasSubstr(c.error));
    EXPECT_FALSE(fs::exists(trace)) << "frames went to the card";
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    // A script reading JSON gets JSON.
    const CliRun json =
        Cli({"dump", "--size", "32", "--out", dir / "chip.bin", "--json"}, {"CARTIVO_DAT=" + c.dat});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(JsonObjectProblem(json.out), "") << json.out;
    EXPECT_THAT(json.out, HasSubstr("\"error\":"));
    EXPECT_FALSE(fs::exists(dir / "chip.bin"));
    // check fails the same way, before any file is looked at.
    const CliRun check = RunCli({"--dat", c.dat, "check", dir / "bad.dat"});
    EXPECT_EQ(check.status, 1);
    EXPECT_THAT(check.err, HasSubstr(c.error));
    EXPECT_EQ(check.out, "");
  }
  // A command that holds nothing against the DAT does not read it.
  EXPECT_EQ(Cli({"list"}, {"CARTIVO_DAT=" + (dir / "bad.dat")}).status, 0);

  // Bad usage: the option twice, or with an empty path.
  EXPECT_EQ(Cli({"--dat", dat, "--dat", dat, "read"}).status, 2);
  const CliRun empty = Cli({"read", "--dat", ""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_THAT(empty.err, HasSubstr("--dat needs a path"));
}

// How the command line takes the DAT it is given, in this build and in one without
// the reader (the Windows cross-build): there, every DAT, good or not, is refused
// as a usage the build cannot serve, and none is loaded.
TEST_F(CliDat, ABuildWithoutTheReaderRefusesEveryDatAsUsage) {
  struct Case {
    const char* what;
    bool readerBuilt;
    std::string dat;
    int status;
    std::string why;
  };
  const Case cases[] = {
      {"reader, good DAT", true, dat, -1, ""},
      {"reader, missing DAT", true, dir / "none.dat", 1, "cannot be read: no such file"},
      {"no reader, good DAT", false, dat, 2, "this build has no DAT reader (pugixml)"},
      {"no reader, missing DAT", false, dir / "none.dat", 2, "this build has no DAT reader (pugixml)"},
  };
  Digests known;
  WriteFile(dir / "known.gb", kKnown);
  ASSERT_TRUE(DigestFile(dir / "known.gb", known));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatIndex index;
    std::string why;
    EXPECT_EQ(LoadDatOption(c.dat, index, why, c.readerBuilt), c.status);
    if (c.why.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_THAT(why, HasSubstr(c.why));
    }
    EXPECT_EQ(index.Find(known) != nullptr, c.status < 0);
  }
}

TEST_F(CliDat, SramReadWithoutANameMakesADatedBackupThatReplacesNothing) {
  Bytes save(0x20000);
  for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<uint8_t>(i * 3 + 7);
  WriteFile(image + ".sav", save);
  const std::string here = dir / "backups";
  fs::create_directory(here);
  const std::regex saved("Saved as (KNOWN-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.sav)\n");

  const CliRun first = RunCliIn(here, {"--adapter", "sim:" + image, "sram-read"});
  ASSERT_EQ(first.status, 0) << first.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first.out, m, saved)) << first.out;
  const std::string firstName = m[1];
  EXPECT_EQ(ReadFile(here + "/" + firstName), save);
  EXPECT_THAT(first.out, HasSubstr("  " + firstName + "\n"));  // its checksum line

  // The names this run may take for the next half minute are there already: it
  // adds a number rather than replace one of them.
  const auto now = std::chrono::system_clock::now();
  std::vector<std::string> taken;
  for (int s = 0; s < 30; ++s) {
    taken.push_back(DatedSaveName("KNOWN", now + std::chrono::seconds(s)));
    if (!fs::exists(here + "/" + taken.back())) WriteFile(here + "/" + taken.back(), {0x42});
  }
  const CliRun second = RunCliIn(here, {"--adapter", "sim:" + image, "sram-read"});
  ASSERT_EQ(second.status, 0) << second.err;
  ASSERT_TRUE(std::regex_search(second.out, m, saved)) << second.out;
  const std::string secondName = m[1];
  EXPECT_TRUE(secondName.ends_with("-2.sav")) << secondName;
  EXPECT_EQ(ReadFile(here + "/" + secondName), save);
  EXPECT_EQ(ReadFile(here + "/" + firstName), save);
  for (const auto& name : taken) {
    if (name != firstName) {
      EXPECT_EQ(ReadFile(here + "/" + name), Bytes{0x42}) << name;
    }
  }

  // A page without games names the backup after the card; --json gives the path.
  MakeChipImage(image, 0x800000, {});
  const CliRun blank = RunCliIn(here, {"--adapter", "sim:" + image, "sram-read", "--json"});
  ASSERT_EQ(blank.status, 0) << blank.err;
  EXPECT_EQ(JsonObjectProblem(blank.out), "") << blank.out;
  EXPECT_TRUE(std::regex_search(blank.out, std::regex("\"path\":\"card-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.sav\"")))
      << blank.out;
}

}  // namespace
}  // namespace cartivo::testing
