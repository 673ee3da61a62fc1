// cartivo-cli's command line as a user meets it: each command's help, and every
// kind of bad usage refused with exit 2 before anything reaches the card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/json_check.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"

namespace cartivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs whole command lines and checks the exit status, what goes to stdout and what goes to
// stderr. Tests of help and bare --json need no card; the others use a fixture that builds a
// two-page card image in a temporary folder and keeps a copy of its bytes, so a refused command
// can be shown to have changed nothing. Tests that do change the image are safe, since every test
// gets a fresh fixture. This helper labels failures: it brackets each argument so that an empty
// one stays visible, as in "[--page] [] ".
std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const auto& a : args) shown += "[" + a + "] ";
  return shown;
}

// One table drives all the commands, so a new command or option needs its synopsis and mentions
// added here to be covered.
TEST(CliHelp, EveryCommandExplainsItself) {
  struct Case {
    const char* command;
    const char* synopsis;
    std::vector<const char*> mentions;  // its options and arguments, each explained
  };
  // Mentions are searched for in the whole help text. "--verify" is not contained in
  // "--no-verify", so it has to appear in its own right even where the synopsis shows just the
  // negative form.
  const std::vector<Case> cases = {
      {"info", "info [--json]", {"--json"}},
      {"list", "list [--page N] [--json]", {"--page N", "--json"}},
      {"write",
       "write [--page N] [--color] [--full] [--no-verify] ROM...",
       {"--page N", "--color", "--full", "--verify", "--no-verify", ".ips"}},
      {"read", "read [--page N] [--out PATH] [--json] [TITLE|INDEX...]", {"--out PATH", "GAME", "SHA-256"}},
      {"dump", "dump --size K --out FILE [--json]", {"--size K", "16384", "--out FILE", "CRC32"}},
      {"flash", "flash [--full] [--no-verify] FILE", {"FILE", "--full", "--verify", "--no-verify"}},
      {"sram-read", "sram-read [--json] [FILE]", {"FILE", "--json", "TITLE-YYYYMMDD-HHMMSS.sav"}},
      {"sram-write",
       "sram-write [--no-verify] [--no-backup] FILE",
       {"FILE", "128 KiB", "--verify", "--no-verify", "--no-backup", "TITLE-YYYYMMDD-HHMMSS.sav"}},
      {"erase", "erase [--page N | --chip]", {"--page N", "--chip"}},
      {"format", "format [--page N | --chip]", {"--chip"}},
      {"blank-check", "blank-check", {}},
      {"test", "test (--rom | --sram) FILE [--write-only]", {"--rom", "--sram", "--write-only"}},
      {"ports", "ports [--write HHHHHHHHHHHHHHHH]", {"--write", "P0IO"}},
      {"install-rules", "install-rules", {}},
      {"check", "check [--json] ROM...", {"--json", "ROM"}},
  };
  for (const Case& c : cases) {
    const CliRun help = RunCli({c.command, "--help"});
    EXPECT_EQ(help.status, 0) << c.command;
    EXPECT_EQ(help.err, "") << c.command;
    // The closing newline pins the end of the synopsis, so an option added to the program but not
    // to the table fails here.
    EXPECT_THAT(help.out,
                HasSubstr("usage: cartivo-cli [--adapter ADDR] [--yes] [--quiet] [--log FILE] [-v] " +
                          std::string(c.synopsis) + "\n"));
    for (const char* mention : c.mentions) EXPECT_THAT(help.out, HasSubstr(mention)) << c.command;
    EXPECT_THAT(help.out, HasSubstr("--adapter ADDR, --yes, --quiet, --log FILE, -v")) << c.command;
    // Not the overall help: no list of the other commands.
    EXPECT_THAT(help.out, ::testing::Not(HasSubstr("Commands:"))) << c.command;
    // `help COMMAND` says the same, and so does -h after other arguments.
    EXPECT_EQ(RunCli({"help", c.command}).out, help.out) << c.command;
    // The image does not exist and "x" is no valid argument for many of these commands, yet the
    // help must be the same: -h wins over both.
    EXPECT_EQ(RunCli({"--adapter", "sim:/nowhere.bin", c.command, "x", "-h"}).out, help.out);
  }
}

TEST(CliHelp, OverallHelpListsCommandsAndExplainsGlobalOptions) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(RunCli({"help"}).out, help.out);
  for (const char* text : {"list [--page N] [--json]", "blank-check", "help [COMMAND]", "--quiet", "--yes",
                           "--adapter ADDR", "--version", "sim:PATH", "\"32M\"",
                           "Exit status: 0 done, 1 failed (a declined question too), 2 bad usage"}) {
    EXPECT_THAT(help.out, HasSubstr(text));
  }
  // No arguments at all prints the same help on stdout but counts as bad usage, so a script that
  // lost its arguments does not see success.
  const CliRun bare = RunCli({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, help.out);
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(version.out, "cartivo-cli " CARTIVO_PROJECT_VERSION "\n");
}

class CliArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    // One game sits at the start of each page: the 0x800000-byte chip has two pages of 0x400000
    // bytes, so the second begins at 0x400000.
    MakeChipImage(image, 0x800000, {{0, MakeRom("KEEPME", 0x8000)}, {0x400000, MakeRom("TWO", 0x8000)}});
    // The copy is taken from the finished file, so later comparisons cover every byte of the image
    // and not just the two games.
    before = ReadFile(image);
  }
  TempDir dir;
  // Members are initialised in the order declared: dir must come before image, and image before
  // sim, because each is built from the one above it.
  std::string image = dir / "card.bin";
  std::string sim = "sim:" + image;
  std::vector<uint8_t> before;
};

// Commands that would change the card mostly carry --yes, so a refusal that went missing would go
// on to the card instead of stopping at the confirmation question.
TEST_F(CliArgs, BadUsageExits2NamingTheArgumentAndLeavesTheCardAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string rom = dir / "rom.gb";
  // The ROM is a real, readable file, so these rows cannot fail merely because a file is missing.
  WriteFile(rom, MakeRom("NEW", 0x8000));
  // Number rows probe the edges: page 0 lies just below the first page, 99999999999 does not fit
  // 32 bits, 33 is between two valid sizes, and 32768 continues the doubling but passes the limit
  // of 16384. Where a message is cut short, just that part of the wording is held fixed.
  const std::vector<Case> cases = {
      {{"--yes", "erase", "2"}, "erase takes no argument, not \"2\""},
      {{"list", "foo"}, "list takes no argument, not \"foo\""},
      {{"info", "foo"}, "info takes no argument, not \"foo\""},
      {{"--yes", "flash", rom, rom}, "flash takes one FILE; \"" + rom + "\" is one too many"},
      {{"check"}, "check needs at least one ROM"},
      {{"test", "--rom", "--sram", rom}, "give --rom or --sram, not both"},
      {{"sram-read", "a.sav", "b.sav"}, "sram-read takes one FILE"},
      {{"list", "--page", "1", "--page", "2"}, "--page is given more than once (--page 1 --page 2)"},
      {{"--yes", "erase", "--page=2", "--page=1"}, "--page is given more than once"},
      {{"--yes", "write", "--page", "0", rom}, "--page takes a page number from 1, not \"0\""},
      {{"list", "--page", "two"}, "--page takes a page number from 1, not \"two\""},
      {{"list", "--page", "-1"}, "--page"},
      {{"list", "--page", "1.5"}, "--page takes a page number from 1, not \"1.5\""},
      {{"list", "--page", "99999999999"}, "--page takes a page number from 1"},
      {{"list", "--page"}, "--page"},
      {{"read", "--out", ""}, "--out needs a path, not an empty text"},
      {{"dump", "--size", "32", "--out", ""}, "--out needs a path"},
      {{"dump", "--size", "33", "--out", "x.bin"}, "--size takes 32, 64, 128, ... 16384 (KiB), not \"33\""},
      {{"dump", "--size", "", "--out", "x.bin"}, "--size takes"},
      {{"dump", "--size", "32768", "--out", "x.bin"}, "--size takes"},
      {{"dump", "--out", "x.bin"}, "dump needs --size K"},
      {{"dump", "--size", "32"}, "dump needs --out FILE"},
      {{"write"}, "write needs at least one ROM"},
      {{"flash"}, "flash needs one FILE"},
      {{"list", "--pgae", "2"}, "unknown option --pgae for list"},
      {{"list", "--chip"}, "unknown option --chip for list"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"help", "frobnicate"}, "unknown command \"frobnicate\""},
      {{"--yes", "erase", "--page", "2", "--chip"}, "give --page or --chip, not both"},
      {{"--yes", "format", "--chip", "--page", "1"}, "give --page or --chip, not both"},
  };
  for (const Case& c : cases) {
    auto args = c.args;
    // The adapter goes in front of the command, so each row lists just what it is about; the table
    // is const, hence the copy.
    args.insert(args.begin(), {"--adapter", sim});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << Shown(args) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << Shown(args);
    EXPECT_THAT(run.err, StartsWith("cartivo-cli: ")) << Shown(args);
    // All rows share one image, so a row that damaged it makes the later rows fail too; the first
    // failure is the one to look at.
    EXPECT_EQ(ReadFile(image), before) << Shown(args);
  }
}

// Each refusal carries one hint: where to look for what it names, else the help.
TEST_F(CliArgs, AUsageErrorGivesOneHint) {
  // The first two rows are well-formed commands naming a game that is not on the page, so they
  // point to the list; the misspelt option points to the help.
  struct Case {
    std::vector<std::string> args;
    std::string hint;
  } const cases[] = {
      {{"read", "7"}, "no game \"7\" on this page (see cartivo-cli list)\n"},
      {{"read", "NOSUCH"}, "(see cartivo-cli list)\n"},
      {{"list", "--pgae", "2"}, "unknown option --pgae for list (see cartivo-cli --help)\n"},
  };
  for (const Case& c : cases) {
    auto args = c.args;
    args.insert(args.begin(), {"--adapter", sim});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << Shown(args);
    EXPECT_THAT(run.err, ::testing::EndsWith(c.hint)) << Shown(args);
    // The first and last "(see " must be at the same place, which means there is one hint; the
    // ending checked above rules out there being none.
    EXPECT_EQ(run.err.find("(see "), run.err.rfind("(see ")) << run.err;
  }
}

// --json asks for JSON on standard output, and gets nothing else: also without a command.
TEST(CliJson, WithoutACommandTheAnswerIsJsonOnly) {
  const CliRun run = RunCli({"--json"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(JsonObjectProblem(run.out), "") << run.out;
  // Comparing the whole of stdout, newline included, rules out help text or status lines around
  // the object. The readable message still goes to stderr.
  EXPECT_EQ(run.out, "{\"error\":\"no command given\",\"exit\":2}\n");
  EXPECT_THAT(run.err, HasSubstr("no command given (see cartivo-cli --help)"));
}

TEST_F(CliArgs, AdapterMustBeUsbOrASimImage) {
  // These cover an unknown word, sim: without a path, an empty value, the wrong letter case, a
  // device path after the command, and a word that starts with "sim" but lacks the colon.
  const std::vector<std::vector<std::string>> cases = {
      {"--adapter", "foo", "list"}, {"--adapter", "sim:", "list"},         {"--adapter", "", "list"},
      {"--adapter", "USB", "list"}, {"list", "--adapter", "/dev/ttyUSB0"}, {"--adapter=simulated", "info"},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2) << Shown(args);
    EXPECT_THAT(run.err, HasSubstr("--adapter takes usb or sim:PATH")) << Shown(args);
  }
  // A bad value from the environment is refused as well, and the message names the variable, since
  // the user typed no --adapter.
  const CliRun env = RunCli({"list"}, {"CARTIVO_ADAPTER=serial:1"});
  EXPECT_EQ(env.status, 2);
  EXPECT_THAT(env.err, HasSubstr("CARTIVO_ADAPTER takes usb or sim:PATH, not \"serial:1\""));
  // Repeating the option is refused even when both values agree, and also when one stands before
  // the command and one after it.
  const CliRun twice = RunCli({"--adapter", sim, "list", "--adapter", sim});
  EXPECT_EQ(twice.status, 2);
  EXPECT_THAT(twice.err, HasSubstr("--adapter is given more than once"));
}

TEST_F(CliArgs, PageNotOnTheCardNamesItsPages) {
  // 3 is the first number past this card's two pages and 99 is far past them. Both are valid page
  // numbers as text, so it takes the card's own size to refuse them.
  for (const char* page : {"3", "99"}) {
    const CliRun run = RunCli({"--adapter", sim, "list", "--page", page});
    EXPECT_EQ(run.status, 2) << page;
    EXPECT_THAT(run.err, HasSubstr("--page " + std::string(page) + ": page " + page +
                                   " is not on this card (8917=E28F640J3A has pages 1 to 2)"));
  }
}

TEST_F(CliArgs, GlobalOptionsWorkAfterTheCommand) {
  const CliRun list = RunCli({"list", "--json", "--adapter", sim, "--quiet"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("\"title\":\"KEEPME\""));
  // The status lines go to stderr, so silence there shows that --quiet took effect although it
  // came after the command.
  EXPECT_EQ(list.err, "");  // quiet: no status lines

  // Page numbers start at 1, so page 2 is the upper half of the chip, from 0x400000.
  const CliRun erase = RunCli({"erase", "--page", "2", "--adapter=" + sim, "--yes"});
  EXPECT_EQ(erase.status, 0) << erase.err;
  const auto after = ReadFile(image);
  // Page 1 is compared over the 0x8000 bytes of its game, to show that the erase kept to its own
  // page.
  EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 0x8000),
            std::vector<uint8_t>(before.begin(), before.begin() + 0x8000));
  // Erased flash reads as 0xFF, so all 0x400000 bytes of the page must hold that value.
  EXPECT_EQ(std::count(after.begin() + 0x400000, after.end(), 0xFF), 0x400000);
}

TEST_F(CliArgs, ReadTakesEachGameOnceAndRefusesAnAmbiguousTitle) {
  // This replaces the image from SetUp, so the saved copy no longer describes the card. The last
  // argument of MakeRom differs per game, which lets the checks tell the two TWIN games apart by
  // content.
  MakeChipImage(image, 0x800000,
                {{0x8000, MakeRom("TWIN", 0x8000, 1)},
                 {0x10000, MakeRom("TWIN", 0x8000, 2)},
                 {0x18000, MakeRom("SOLO", 0x8000, 3)}});
  std::filesystem::create_directory(dir / "out");
  // All three arguments name the same game, twice by number and once by title, so one read is
  // expected.
  const CliRun twice = RunCli({"--adapter", sim, "read", "3", "3", "SOLO", "--out", dir / "out"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(ReadFile(dir / "out/SOLO.gb"), MakeRom("SOLO", 0x8000, 3));
  size_t completions = 0;
  // Each search starts one character past the last match, so the loop counts every completion
  // message. The file alone could not show a repeated read, as a second copy might have the same
  // bytes.
  for (size_t at = twice.err.find("Read complete"); at != std::string::npos;
       at = twice.err.find("Read complete", at + 1)) {
    ++completions;
  }
  EXPECT_EQ(completions, 1u) << twice.err;

  const CliRun ambiguous = RunCli({"--adapter", sim, "read", "TWIN", "--out", dir / "out"});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_THAT(ambiguous.err, HasSubstr("\"TWIN\" names more than one game on this page"));
  // The refusal must come before any output, so that neither of the two games is picked silently.
  EXPECT_FALSE(std::filesystem::exists(dir / "out/TWIN.gb"));
  // The number settles which TWIN is meant, while the file is still named after the title.
  const CliRun byNumber = RunCli({"--adapter", sim, "read", "2", "--out", dir / "out"});
  EXPECT_EQ(byNumber.status, 0) << byNumber.err;
  // Number 2 is the game at 0x10000, built with 2 as its last argument, so the other twin's bytes
  // would fail here.
  EXPECT_EQ(ReadFile(dir / "out/TWIN.gb"), MakeRom("TWIN", 0x8000, 2));
}

}  // namespace
}  // namespace cartivo::testing
