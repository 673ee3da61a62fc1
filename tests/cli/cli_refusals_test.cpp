// cartivo-cli, run as the real program: what it refuses before sending anything,
// how a broken-off listing, a signal or a missing temporary folder end, and what
// a card title may do to the terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "common/cli_card_fixture.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"
#include "sim/sim_adapter.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test builds a card with Card(), runs the real program on it, and then compares the image
// file byte for byte with `before`. A refusal passes only if the exit status, the message and the
// untouched image all agree.
class CliRefusals : public CliOnSimCard {
 protected:
  // Lays out a new chip image and takes its snapshot in one step, so the two cannot drift apart.
  // Call it before the program runs, and again for each case in a loop, or a card changed by one
  // case would fail the next ones too.
  void Card(uint32_t size, const std::vector<Placed>& contents) {
    MakeChipImage(image, size, contents);
    before = ReadFile(image);
  }
  // The title is the file name up to its first dot, so "big.gb" gets the title "big"; a name
  // without a dot is used whole. The returned path goes straight into a command line, and the file
  // exists as soon as the call returns.
  std::string Rom(const std::string& name, uint32_t size, uint8_t seed = 1) {
    WriteFile(dir / name, MakeRom(name.substr(0, name.find('.')), size, seed));
    return dir / name;
  }

  // Bytes of the image as the last Card() call left them. Empty until then, so a test that
  // compares against it has to call Card() first.
  std::vector<uint8_t> before;
};

TEST_F(CliRefusals, AWriteWhoseFilesCannotAllBeTakenIsRefusedAsAWhole) {
  // The folder and the files not made by Rom() must exist before the loop, or their cases would
  // fail as missing files instead of for their own reason.
  fs::create_directory(dir / "folder");
  WriteFile(dir / "empty.gb", {});
  // Its header's size code is 0x52 (1.125 MiB), which the card listing does not know.
  WriteFile(dir / "odd.gb", MakeRom("ODD", 0x8000, 1, 0x52));
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string says;
  } const cases[] = {
      {"a missing file", {Rom("a.gb", 0x8000), dir / "missing.gb"}, "the file does not exist."},
      {"a folder", {Rom("a.gb", 0x8000), dir / "folder"}, "it is not a file."},
      {"a file that does not fit",
       {Rom("a.gb", 0x8000), Rom("big.gb", 0x400000)},
       "Error: ROM space not enough! \"" + (dir / "big.gb") + "\" was not added.\n"},
      {"a size code the listing does not know",
       {Rom("a.gb", 0x8000), dir / "odd.gb"},
       "Cannot add \"" + (dir / "odd.gb") + "\": its size code 0x52 is not one the card listing knows"},
      {"an empty file", {Rom("a.gb", 0x8000), dir / "empty.gb"}, "the file is empty (0 bytes)."},
      {"an empty file alone", {dir / "empty.gb"}, "the file is empty (0 bytes)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Two games already lie on the card, so a write that erased first and refused later would show
    // up as a change.
    Card(0x800000, {{0, MakeRom("OLD", 0x8000)}, {0x8000, MakeRom("OLDER", 0x8000)}});
    std::vector<std::string> args = {"write", "--yes"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_THAT(run.err, HasSubstr("could not be taken; nothing was written."));
    EXPECT_THAT(run.err, Not(HasSubstr("Write complete")));
    // In all cases but the last, a good file is named first. Writing that one and skipping the bad
    // one would change the image and fail here.
    EXPECT_TRUE(ReadFile(image) == before) << "the card changed";
  }
}

TEST_F(CliRefusals, ManyRomsThatDoNotFitThePageAreRefusedAsAWhole) {
  Card(0x800000, {{0, MakeRom("OLD", 0x8000)}});
  std::vector<std::string> args = {"write", "--yes"};
  // A page is 4 MiB, or 128 games of 32 KiB. With 129 the files come to 4128 KiB against 4096 KiB,
  // so they cannot fit even before a menu takes its share.
  for (int i = 0; i < 129; ++i)
    args.push_back(Rom("g" + std::to_string(i) + ".gb", 0x8000, static_cast<uint8_t>(i)));
  const CliRun run = Cli(args);
  EXPECT_EQ(run.status, 1) << run.err;
  // The text starts after the number of refused files, which depends on how much room the menu
  // leaves; only the total of 129 is fixed.
  EXPECT_THAT(run.err, HasSubstr("of the 129 named files could not be taken; nothing was written."));
  EXPECT_TRUE(ReadFile(image) == before);
}

TEST_F(CliRefusals, FlashRefusesAFileLargerThanTheChipOrEmpty) {
  Card(0x400000, {{0, MakeRom("OLD", 0x8000)}});
  // One 32 KiB step more than the 4 MiB chip: 0x408000 bytes against 0x400000.
  WriteFile(dir / "huge.bin", std::vector<uint8_t>(0x400000 + 0x8000, 0x11));
  WriteFile(dir / "empty.bin", {});
  for (const char* name : {"huge.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    const CliRun run = Cli({"flash", "--yes", dir / name});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("nothing was written."));
    EXPECT_TRUE(ReadFile(image) == before);
  }
}

TEST_F(CliRefusals, AListingThatBrokeOffIsAFailureEverywhere) {
  Card(0x800000, {{0, MakeRom("FIRST", 0x8000)}, {0x8000, MakeRom("SECOND", 0x8000)}});
  fs::create_directory(dir / "dumps");
  const std::string lost = "CARTIVO_SIM_FAULTS=unplug=3";  // chip id, two reads, then gone
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } const cases[] = {
      {{"list", "--json"}, "\"error\":\"Error Code: 19\""},
      {{"info", "--json"}, "\"error\":\"Error Code: 19\""},
      {{"info"}, "could not be listed (Error Code: 19)"},
      {{"list"}, "could not be listed (Error Code: 19)"},
      {{"read", "--out", dir / "dumps"}, "could not be listed (Error Code: 19)"},
      {{"read", "2"}, "could not be listed (Error Code: 19)"},
      {{"write", dir / "a.gb"}, "could not be listed (Error Code: 19)"},
  };
  // The table above holds only the path of a.gb. The file has to be there before the loop, so that
  // the write fails because of the listing and not because of a missing file.
  Rom("a.gb", 0x8000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const CliRun run = Cli(c.args, {lost});
    EXPECT_EQ(run.status, 1) << run.err;
    // With --json the error is part of the answer, otherwise it is a message; joining both streams
    // lets one check serve both forms.
    EXPECT_THAT(run.out + run.err, HasSubstr(c.says));
    EXPECT_TRUE(fs::is_empty(dir / "dumps"));
    EXPECT_TRUE(ReadFile(image) == before);
  }
}

TEST_F(CliRefusals, ControlCharactersInTitlesNeverReachTheTerminal) {
  // ESC [2J is the terminal sequence that clears the screen and 0x07 rings the bell; the newline
  // in the second title would split its row in two.
  Card(0x800000, {{0, MakeRom("A\x1B[2J\x07", 0x8000)}, {0x8000, MakeRom("TWO\nLINES", 0x8000)}});
  const CliRun run = Cli({"list"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each control character becomes one '?', while the printable "[2J" stays: without its ESC it is
  // plain text.
  EXPECT_THAT(run.out, HasSubstr("A?[2J?"));
  EXPECT_THAT(run.out, HasSubstr("TWO?LINES"));
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
  const CliRun json = Cli({"list", "--json"});
  EXPECT_THAT(json.out, HasSubstr("A\\u001b[2J\\u0007"));
  EXPECT_EQ(json.out.find('\x1B'), std::string::npos);
}

TEST_F(CliRefusals, TerminationSignalsStopAWriteLikeCtrlCAndLeaveNoTemporaryFile) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Card(0x800000, {});
    fs::create_directories(dir / "tmp");
    // Two games are needed here: they go out behind a menu as a page image, which is the temporary
    // file whose removal is checked below.
    const std::string a = Rom("a.gb", 0x100000, 1);
    const std::string b = Rom("b.gb", 0x100000, 2);
    // A slow adapter: the write is still running when the signal comes.
    const CliRun run =
        Cli({"write", "--yes", a, b}, {"TMPDIR=" + (dir / "tmp"), "CARTIVO_SIM_FAULTS=slow=1"}, 800, signal);
    // Status 1 means the program caught the signal and ended by itself. A process killed by it
    // would be reported as 128 plus the signal number, 143 for SIGTERM.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(signal == SIGTERM ? "Stopped (SIGTERM)." : "Stopped (SIGHUP)."));
    EXPECT_THAT(run.err, Not(HasSubstr("Write complete")));
    // The page image and the private folder are gone with the stopped write.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  }
}

TEST_F(CliRefusals, CtrlCDuringTheListingEndsTheRun) {
  Card(0x800000, {});  // an empty page: 128 reads
  const CliRun run = Cli({"list"}, {"CARTIVO_SIM_FAULTS=slow=30"}, 300);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("Stopped (Ctrl-C)."));
  // The summary line closes a full listing, so it must not follow a partial one.
  EXPECT_THAT(run.out, Not(HasSubstr("Game(s) Total")));
}

TEST_F(CliRefusals, ABlankCheckStoppedByCtrlCSaysSo) {
  Card(0x800000, {});
  const CliRun run = Cli({"blank-check"}, {"CARTIVO_SIM_FAULTS=slow=3"}, 2000);
  EXPECT_EQ(run.status, 1) << run.err;
  // The address is left open because it depends on how far the check got before the signal.
  EXPECT_THAT(run.err, HasSubstr("Blank check stopped at 0x"));
  // "Error in 0x" reports a byte that is not blank; a stopped check has found none.
  EXPECT_THAT(run.err, Not(HasSubstr("Error in 0x")));
}

TEST_F(CliRefusals, AnImageInUseOrUnusableIsNamedWithTheReason) {
  Card(0x400000, {});
  {
    // The image stays held by this test process until the block ends, so the holder must outlive
    // the run below.
    const auto holder = SimAdapter::Open(image, false);
    ASSERT_TRUE(holder);
    const CliRun run = Cli({"list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("the chip image \"" + image + "\" is in use by another program"));
  }
  fs::create_directory(dir / "folder.bin");
  WriteFile(dir / "empty.bin", {});
  for (const char* name : {"folder.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    // Cli() would add this test's own image as the adapter, so RunCli() is called with the
    // unusable one instead.
    const CliRun run = RunCli({"--adapter", "sim:" + (dir / name), "erase", "--yes"});
    EXPECT_EQ(run.status, 1);
    // The text stops at "is " because a folder and an empty file are refused for different
    // reasons.
    EXPECT_THAT(run.err, HasSubstr("the chip image \"" + (dir / name) + "\" is "));
    EXPECT_THAT(run.err, Not(HasSubstr("no adapter found")));
  }
}

TEST_F(CliRefusals, FaultSettingsOutOfRangeAreRejected) {
  Card(0x400000, {{0, MakeRom("KEPT", 0x8000)}});
  const CliRun run = Cli({"list"}, {"CARTIVO_SIM_FAULTS=unplug=-1"});
  EXPECT_THAT(run.err, HasSubstr("CARTIVO_SIM_FAULTS: cannot read \"unplug=-1\"; no faults set"));
  EXPECT_EQ(run.status, 0);  // no fault took hold: -1 is not "unplugged from the start"
  EXPECT_THAT(run.out, HasSubstr("KEPT"));
}

TEST_F(CliRefusals, AMissingOrUnusableTemporaryFolderNamesTheCause) {
  // A path below a plain file fails with "Not a directory", a path below a missing folder with "No
  // such file or directory"; the cases tell the two apart.
  WriteFile(dir / "plain-file", {1});
  const std::string a = Rom("a.gb", 0x8000, 1);
  const std::string b = Rom("b.gb", 0x8000, 2);
  const std::string p = Rom("p.gb", 0x8000, 3);
  // A complete IPS patch with no records: the "PATCH" header followed at once by "EOF". Lying
  // beside p.gb under the same base name, it makes even a single-file write need a temporary
  // folder.
  WriteFile(dir / "p.ips", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'});
  struct Case {
    std::string tmpdir;
    std::vector<std::string> files;
    std::string says;
  } const cases[] = {
      {dir / "missing",
       {a, b},
       "File open error! (cannot open a temporary file in \"" + (dir / "missing") +
           "/\": No such file or directory)"},
      {dir / "plain-file",
       {a, b},
       "File open error! (cannot open a temporary file in \"" + (dir / "plain-file") +
           "/\": Not a directory)"},
      {dir / "missing",
       {p},
       "IPS Patch error! \"" + (dir / "p.ips") + "\": cannot create a temporary folder in \"" +
           (dir / "missing") + "/\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Card(0x800000, {});
    std::vector<std::string> args = {"write", "--yes"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const CliRun run = Cli(args, {"TMPDIR=" + c.tmpdir});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_TRUE(ReadFile(image) == before);
  }
}

}  // namespace
}  // namespace cartivo::testing
