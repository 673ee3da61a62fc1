// cartivo-cli, run as the real program: what it says when things go wrong. Each
// failure says its cause once, also with --quiet; with --json every failure is one
// JSON object; titles never carry control characters to the terminal or into file
// names; the factory test does not blame the card for what the host or the adapter
// did; and nothing that could not work is sent to the card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "common/cli_card_fixture.h"
#include "common/json_check.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;

// An empty 4 MiB card: chip id and 128 listing reads come before any command's own frames.
constexpr int kListingFrames = 1 + 128;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

Bytes Pattern(size_t size, unsigned seed = 1) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed * 29 + i / 251) & 0xFF);
  return bytes;
}

std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const auto& a : args) shown += "[" + a + "] ";
  return shown;
}

class CliHonest : public CliOnSimCard {
 protected:
  // A fresh card (and save RAM) with the given contents; what they hold is kept to compare.
  void Card(uint32_t size, const std::vector<Placed>& contents = {}) {
    MakeChipImage(image, size, contents);
    WriteFile(image + ".sav", Pattern(0x20000, 9));
    cardBefore = ReadFile(image);
    saveBefore = ReadFile(image + ".sav");
  }
  bool CardUnchanged() const { return ReadFile(image) == cardBefore; }
  bool SaveUnchanged() const { return ReadFile(image + ".sav") == saveBefore; }
  std::string File(const std::string& name, const Bytes& bytes) {
    WriteFile(dir / name, bytes);
    return dir / name;
  }

  Bytes cardBefore, saveBefore;
};

// ---- The factory test ----------------------------------------------------------------

TEST_F(CliHonest, TestAsksFirstAndRefusesWhatItCannotTestBeforeSendingAnything) {
  const std::string empty = File("empty.bin", {});
  const std::string fits = File("fits.bin", Pattern(0x10000));
  const std::string chipPlusOne = File("chip+1.bin", Pattern(0x400001));
  const std::string savePlusOne = File("save+1.bin", Pattern(0x20001));
  File("plain-file", {1});
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string workDir;
    std::vector<std::string> says;
  } const cases[] = {
      {"an empty file (it would format page 1 away)",
       {"--yes", "test", "--rom", empty},
       "work",
       {"is empty (0 bytes); nothing was written."}},
      {"an empty save file", {"--yes", "test", "--sram", empty}, "work", {"is empty (0 bytes)"}},
      {"a file larger than the chip",
       {"--yes", "test", "--rom", chipPlusOne},
       "work",
       {"holds 4194305 bytes, more than the chip's 4194304; nothing was written."}},
      {"a file larger than the save RAM",
       {"--yes", "test", "--sram", savePlusOne},
       "work",
       {"holds 131073 bytes, more than the save RAM's 131072; nothing was written."}},
      {"no terminal and no --yes",
       {"test", "--rom", fits},
       "work",
       {"Write: Are you sure to overwrite the card from address 0? no (not a terminal; pass --yes to "
        "confirm)",
        "Cancelled: the card was not changed."}},
      {"no terminal and no --yes, save RAM",
       {"test", "--sram", fits},
       "work",
       {"Are you sure to overwrite the card's save RAM? no", "Cancelled: the card was not changed."}},
      {"a work folder that cannot be made",
       {"--yes", "test", "--rom", fits},
       "plain-file/work",
       {"cannot take the read-back file (Not a directory); nothing was written."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Card(0x400000, {{0, MakeRom("KEEPME", 0x8000)}});
    auto args = c.args;
    args.insert(args.begin(), {"--adapter", "sim:" + image});
    const CliRun run = RunCli(args, {"CARTIVO_WORK_DIR=" + (dir / c.workDir)});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");  // no verdict: nothing was tested
    for (const auto& text : c.says) EXPECT_THAT(run.err, HasSubstr(text));
    EXPECT_TRUE(CardUnchanged()) << "the card changed";
    EXPECT_TRUE(SaveUnchanged()) << "the save RAM changed";
  }
}

TEST_F(CliHonest, TestDoesNotBlameTheCardForALostAdapterOrAStop) {
  const std::string file = File("test.bin", Pattern(0x10000));
  const std::string adapterLost =
      "NOT TESTED: the link to the adapter failed (Error Code: 19); this says nothing about the card.\n";
  // Frames: the listing, 128 format and 2048 write frames, the identification, 16 reads.
  struct Case {
    const char* what;
    std::string faults;
    int signal;  // sent after 800 ms when not 0
    std::string out;
    const char* err;
  } const cases[] = {
      {"adapter lost in the write", "unplug=" + std::to_string(kListingFrames + 128 + 1000), 0, adapterLost,
       "Error Code: 19"},
      {"adapter lost in the read-back", "unplug=" + std::to_string(kListingFrames + 128 + 2048 + 1 + 8), 0,
       adapterLost, "Error Code: 19"},
      {"SIGTERM in the write", "slow=1", SIGTERM, "CANCLED\n", "Stopped (SIGTERM)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Card(0x400000);
    const CliRun run = Cli({"--yes", "test", "--rom", file}, {"CARTIVO_SIM_FAULTS=" + c.faults},
                           c.signal ? 800 : 0, c.signal);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.err));
  }
}

// ---- --quiet and the cause of a failure -----------------------------------------------

TEST_F(CliHonest, EveryFailureSaysItsCauseOnceQuietOrNot) {
  const std::string rom = File("game.gb", MakeRom("GAME", 0x8000));
  const std::string save = File("game.sav", Pattern(0x400));
  const auto unplug = [](int ownFrames) { return "unplug=" + std::to_string(kListingFrames + ownFrames); };
  struct Case {
    std::vector<std::string> args;
    std::string faults;
    std::string cause;   // said once, also with --quiet
    std::string result;  // the failure's own line, when it has one
  } const cases[] = {
      {{"--yes", "write", rom}, unplug(128 + 500), "Error Code: 19", "Write failed."},
      {{"--yes", "format"}, unplug(50), "Error Code: 19", "Format failed."},
      {{"--yes", "erase"}, unplug(3), "Address: 60000, Error Code: 19", "Erase failed."},
      {{"--yes", "erase"}, "erasezero", "Address: 0, Erase error!", "Erase failed."},
      {{"--yes", "sram-write", "--no-backup", save}, unplug(10), "Error Code: 19", "Write failed."},
      // Lost during the backup of the save RAM it was to replace: nothing written.
      {{"--yes", "sram-write", save}, unplug(10), "Error Code: 19", "Write failed."},
      {{"--yes", "dump", "--size", "64", "--out", dir / "chip.bin"},
       unplug(8),
       "Error Code: 19",
       "Read failed."},
  };
  for (const bool quiet : {false, true}) {
    for (const auto& c : cases) {
      auto args = c.args;
      if (quiet) args.insert(args.begin(), "--quiet");
      SCOPED_TRACE(Shown(args) + c.faults);
      Card(0x400000);
      const CliRun run = Cli(args, {"CARTIVO_SIM_FAULTS=" + c.faults});
      EXPECT_EQ(run.status, 1) << run.err;
      // One failure, one "Error Code": the steps after it meet the lost adapter again.
      const std::string code =
          c.cause.substr(c.cause.rfind(", ") == std::string::npos ? 0 : c.cause.rfind(", ") + 2);
      EXPECT_EQ(Count(run.out + run.err, code), 1u) << run.out << run.err;
      EXPECT_THAT(run.err, HasSubstr(c.cause));
      if (!c.result.empty()) {
        EXPECT_THAT(run.err, HasSubstr(c.result));
      }
      EXPECT_THAT(run.out, Not(HasSubstr("rror")));  // failures are no result
      if (quiet) {
        EXPECT_THAT(run.err, Not(HasSubstr("Now ")));
        EXPECT_THAT(run.err, Not(HasSubstr("yes (--yes)")));
      }
    }
  }
}

TEST_F(CliHonest, QuietSuccessSaysNothingButItsResults) {
  Card(0x400000);
  const std::string a = File("a.gb", MakeRom("ALPHA", 0x8000, 1));
  const std::string b = File("b.gb", MakeRom("BETA", 0x8000, 2));
  const CliRun one = Cli({"--quiet", "write", a});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "");  // no " Ready to burn (...)", no file list, no completion
  EXPECT_EQ(one.out, "");
  const CliRun two = Cli({"--quiet", "--yes", "write", a, b});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.err, "");
  const CliRun dump = Cli({"--quiet", "dump", "--size", "32", "--out", dir / "d.bin"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.err, "");
  EXPECT_THAT(dump.out, HasSubstr("SHA-1"));  // the result stays
}

// ---- --json ------------------------------------------------------------------------

TEST_F(CliHonest, WithJsonEveryFailureIsOneJsonObjectWithAnError) {
  Card(0x400000, {{0, MakeRom("FIRST", 0x8000)}});
  const std::string rom = File("game.gb", MakeRom("GAME", 0x8000));
  const std::string bad = File("bad.gb", Pattern(0x8000));
  struct Case {
    std::vector<std::string> args;  // after --adapter sim:IMAGE
    std::string faults;
    int signalMs;
    int status;
    std::string error;  // in the "error" field
    std::string cause;  // in the "cause" field, when there is one
  } const cases[] = {
      {{"--json", "list", "--page", "x"}, "", 0, 2, "--page takes a page number from 1, not \\\"x\\\"", ""},
      {{"list", "--page", "x", "--json"}, "", 0, 2, "--page takes a page number from 1", ""},
      {{"--json", "frobnicate"}, "", 0, 2, "unknown command \\\"frobnicate\\\"", ""},
      {{"--json", "write", "--pgae", "1", rom}, "", 0, 2, "unknown option --pgae for write", ""},
      {{"--json", "read", "7"}, "", 0, 2, "no game \\\"7\\\" on this page", ""},
      {{"--json", "dump", "--size", "64", "--out", dir / "d.bin"},
       "unplug=" + std::to_string(kListingFrames + 5),
       0,
       1,
       "Read failed.",
       "Error Code: 19"},
      {{"--json", "sram-read", dir / "s.sav"},
       "unplug=" + std::to_string(kListingFrames + 8),
       0,
       1,
       "Read failed.",
       "Error Code: 19"},
      {{"--json", "dump", "--size", "4096", "--out", dir / "stopped.bin"},
       "slow=2",
       500,
       1,
       "Stopped (Ctrl-C).",
       ""},
      {{"--json", "info"}, "delay=8000", 0, 1, "Device Disconnected: the card answers", "Error Code: 110"},
      {{"--json", "list"}, "unplug=1", 0, 1, "Error Code: 19", ""},  // the listing's own answer
      {{"check", "--json", bad}, "", 0, 1, "1 of 1 files have problems", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.args) + c.faults);
    const CliRun run = Cli(c.args, {"CARTIVO_SIM_FAULTS=" + c.faults}, c.signalMs);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(JsonObjectProblem(run.out), "") << run.out;
    EXPECT_EQ(Count(run.out, "\"error\":"), 1u) << run.out;
    EXPECT_THAT(run.out, HasSubstr(c.error)) << run.out;
    if (!c.cause.empty()) {
      EXPECT_THAT(run.out, HasSubstr("\"cause\":\"" + c.cause + "\"")) << run.out;
    }
  }
  // No adapter at all.
  const CliRun usb = RunCli({"--json", "--adapter", "usb", "list"});
  EXPECT_EQ(usb.status, 1);
  EXPECT_EQ(usb.out, "{\"error\":\"Device Disconnected: no adapter found at \\\"usb\\\".\",\"exit\":1}\n");
}

// A card that does not answer in time is said on one line with its cause, named;
// the code is said once, and --json keeps it as the "cause".
TEST_F(CliHonest, ACardThatDoesNotAnswerIsToldWithItsCause) {
  Card(0x400000);
  const std::string told =
      "Device Disconnected: the card answers 0000=Unknow Chip (Error Code: 110: the adapter did not answer "
      "in time).";
  const CliRun text = Cli({"info"}, {"CARTIVO_SIM_FAULTS=delay=8000"});
  EXPECT_EQ(text.status, 1);
  EXPECT_THAT(text.err, HasSubstr(told + "\n")) << text.err;
  EXPECT_EQ(Count(text.err, "Error Code: 110"), 1u) << text.err;
  // A lost adapter is named by the system's word for its code.
  const CliRun lost = Cli({"list"}, {"CARTIVO_SIM_FAULTS=unplug=0"});
  EXPECT_EQ(lost.status, 1);
  EXPECT_THAT(
      lost.err,
      HasSubstr(
          "Device Disconnected: the card answers 0000=Unknow Chip (Error Code: 19: No such device).\n"));
  EXPECT_EQ(Count(lost.err, "Error Code: 19"), 1u) << lost.err;
  // A chip that answers with a value nobody knows has no failure to name.
  MakeChipImage(image, 0x100000, {});  // no chip of the family is this size
  const CliRun odd = Cli({"info"});
  EXPECT_EQ(odd.status, 1);
  EXPECT_THAT(odd.err, HasSubstr("Device Disconnected: the card answers FFFF=Unknow Chip.\n"));
}

TEST_F(CliHonest, JsonBeforeTheCommandWorksAsAfterIt) {
  Card(0x400000, {{0x8000, MakeRom("PUZZLE", 0x8000)}});
  const std::string rom = File("rom.gb", MakeRom("ROM", 0x8000));
  const std::vector<std::vector<std::string>> commands = {{"info"}, {"list"}, {"check", rom}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    auto before = command;
    before.insert(before.begin(), "--json");
    auto after = command;
    after.insert(after.begin() + 1, "--json");
    const CliRun first = Cli(before);
    const CliRun second = Cli(after);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(JsonObjectProblem(first.out), "") << first.out;
  }
}

TEST_F(CliHonest, PathsThatAreNotUtf8StayValidJson) {
  Card(0x400000, {{0x8000, MakeRom("PUZZLE", 0x8000)}});
  const std::string latin1 = File("caf\xE9.gb", MakeRom("CAFE", 0x8000));
  const std::string stray = dir / "\xFF\xFE.bin";
  const std::vector<std::vector<std::string>> cases = {
      {"check", "--json", latin1},
      {"check", "--json", latin1, stray},  // the second is missing: a failure, still JSON
      {"dump", "--json", "--size", "32", "--out", stray},
      {"read", "--json", "1", "--out", dir / "g\x80.gb"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(Shown(args));
    const CliRun run = Cli(args);
    EXPECT_EQ(JsonObjectProblem(run.out), "") << run.out;
    EXPECT_THAT(run.out, HasSubstr("\\ufffd"));
  }
  EXPECT_EQ(ReadFile(stray).size(), 0x8000u);  // the file itself has its own name
}

// ---- Titles ------------------------------------------------------------------------------

// A game whose title runs from 0x134 to the end of the 512 bytes the listing reads:
// 204 bytes, all but the size code (0x01: 64 KiB) high Latin-1 letters.
Bytes LongTitleGame(uint8_t seed) {
  Bytes rom = MakeRom("X", 0x10000, seed);
  std::fill(rom.begin() + 0x134, rom.begin() + 0x200, static_cast<uint8_t>(0xE9));
  rom[0x148] = 0x01;
  return rom;
}

TEST_F(CliHonest, TitlesReachNeitherTheTerminalNorFileNamesWithTheirControls) {
  const std::string rom = File("esc.gb", MakeRom("A\x1B[2J\x9B"
                                                 "5m",
                                                 0x8000));
  const CliRun check = RunCli({"check", rom});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_THAT(check.out, HasSubstr("ok (A?[2J?5m)"));
  EXPECT_EQ(check.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(check.out.find("\xC2\x9B"), std::string::npos);

  Card(0x400000, {{0x8000, MakeRom("CSI\x9B"
                                   "31m",
                                   0x8000, 1)},
                  {0x10000, LongTitleGame(2)},
                  {0x20000, LongTitleGame(3)}});
  fs::create_directory(dir / "out");
  WriteFile(dir / "out/CSI_31m.GB", {1});
  // The question names the file as it will be named: no C1 control in it either.
  const CliRun asked = Cli({"read", "--out", dir / "out"});
  EXPECT_EQ(asked.status, 1);
  EXPECT_THAT(asked.err, HasSubstr("\"" + (dir / "out/CSI_31m.GB") + "\" already exists"));
  EXPECT_EQ(asked.err.find("\xC2\x9B"), std::string::npos);

  const CliRun read = Cli({"--yes", "read", "--out", dir / "out"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(ReadFile(dir / "out/CSI_31m.GB"), MakeRom("CSI\x9B"
                                                      "31m",
                                                      0x8000, 1));
  // Twenty letters, the size code's '_', then letters up to the name limit; the second " (2)".
  std::string name = "";
  for (int i = 0; i < 20; ++i) name += "\xC3\xA9";
  name += "_";
  while (name.size() + 2 <= 239) name += "\xC3\xA9";
  const fs::path out = dir / "out";
  EXPECT_EQ(ReadFile(out / (name + ".GB")), LongTitleGame(2));
  EXPECT_EQ(ReadFile(out / (name + " (2).GB")), LongTitleGame(3));
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    EXPECT_LE(entry.path().filename().string().size(), 255u);
  }
}

// ---- Listings, sizes and flags that would mislead --------------------------------------

TEST_F(CliHonest, AListingBrokenOffShowsNoSummaryThatContradictsItsRows) {
  Card(0x800000, {{0, MakeRom("FIRST", 0x8000)}, {0x8000, MakeRom("SECOND", 0x8000)}});
  const std::string lost = "CARTIVO_SIM_FAULTS=unplug=3";  // chip id, two reads, then gone
  const CliRun list = Cli({"list"}, {lost});
  EXPECT_EQ(list.status, 1);
  EXPECT_THAT(list.out, HasSubstr("FIRST"));
  EXPECT_THAT(list.out, Not(HasSubstr("Game(s) Total")));
  const CliRun info = Cli({"info"}, {lost});
  EXPECT_EQ(info.status, 1);
  EXPECT_THAT(info.out, HasSubstr("Card:    not listed to the end (Error Code: 19)"));
  EXPECT_THAT(info.out, Not(HasSubstr("Game(s) Total")));
  const CliRun json = Cli({"list", "--json"}, {lost});
  EXPECT_THAT(json.out, HasSubstr("\"summary\":null"));
  EXPECT_EQ(JsonObjectProblem(json.out), "") << json.out;
}

TEST_F(CliHonest, RequestsThatCannotDoWhatTheySaySayItFirst) {
  const std::string empty = File("empty.sav", {});
  const Bytes big = Pattern(200000, 4);
  const std::string bigSave = File("big.sav", big);
  const std::string a = File("a.gb", MakeRom("ALPHA", 0x8000, 1));
  const std::string b = File("b.gb", MakeRom("BETA", 0x8000, 2));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;  // on stderr
    bool cardChanges, saveChanges;
  } const cases[] = {
      {{"dump", "--size", "8192", "--out", dir / "d.bin"},
       2,
       "--size 8192 is more than the chip holds (8916=E28F320J3A: 4096 KiB); give at most 4096",
       false,
       false},
      {{"sram-write", empty}, 1, "\"" + empty + "\" is empty (0 bytes); nothing was written.", false, false},
      {{"--yes", "sram-write", "--no-backup", bigSave},
       0,
       "Warning: \"" + bigSave +
           "\" holds 200000 bytes; save RAM takes the first 131072, the rest is not written.",
       false,
       true},
      {{"--yes", "write", "--color", a}, 0, "Warning: --color does nothing for one game", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    Card(0x400000);
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_EQ(!CardUnchanged(), c.cardChanges);
    EXPECT_EQ(!SaveUnchanged(), c.saveChanges);
  }
  EXPECT_FALSE(fs::exists(dir / "d.bin"));
  Card(0x400000);
  ASSERT_EQ(Cli({"--yes", "sram-write", bigSave}).status, 0);
  EXPECT_EQ(ReadFile(image + ".sav"), Bytes(big.begin(), big.begin() + 0x20000));
  // With several games the menu takes the flag: no warning.
  Card(0x400000);
  const CliRun menu = Cli({"--yes", "write", "--color", a, b});
  EXPECT_EQ(menu.status, 0) << menu.err;
  EXPECT_THAT(menu.err, Not(HasSubstr("--color does nothing")));
}

// ---- format and Ctrl-C -------------------------------------------------------------------

TEST_F(CliHonest, FormatStopsAtTheNextSlotOnASignal) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // One 4 MiB game: the listing reads one block, the format has 128 slots to do.
    Card(0x400000, {{0, MakeRom("WHOLE", 0x400000)}});
    const CliRun run = Cli({"--yes", "format"}, {"CARTIVO_SIM_FAULTS=slow=50"}, 1000, signal);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(signal == SIGTERM ? "Stopped (SIGTERM)." : "Stopped (Ctrl-C)."));
    EXPECT_THAT(run.err, HasSubstr("Format stopped before slot "));
    const Bytes after = ReadFile(image);
    const auto header = [&](const Bytes& chip, uint32_t slot) {
      return Bytes(chip.begin() + slot * 0x8000 + 0x130, chip.begin() + slot * 0x8000 + 0x150);
    };
    EXPECT_EQ(header(after, 0), Bytes(32, 0x00));            // the first slot was formatted
    EXPECT_EQ(header(after, 127), header(cardBefore, 127));  // the last one was not reached
    EXPECT_NE(header(cardBefore, 127), Bytes(32, 0x00));
  }
}

}  // namespace
}  // namespace cartivo::testing
