// Every command that talks to the card, under every fault the simulated adapter
// injects, run as the real program: the exit status, what it says, and what the
// card image, the save file and the output file hold afterwards. No row may end
// with 0 when a frame failed, and a read that broke off leaves the file it was to
// replace as it was, with no partial file beside it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/rom_builder.h"
#include "common/run_cli.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kChip = 0x400000;  // one page: the whole chip is the page
constexpr uint32_t kGameAt = 0;       // a 1 MiB game: the listing reads 0, 1M, 2M and 3M

Bytes Game() { return MakeRom("GAME", 0x100000, 5); }
Bytes NewRom() { return MakeRom("NEW", 0x8000, 6); }
Bytes FlashFile() { return MakeRom("FLASHED", 0x10000, 7); }
Bytes SaveBefore() {
  Bytes b(0x20000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 3 + 1);
  return b;
}
Bytes SaveWritten() { return Bytes(0x400, 0x5A); }

// What a file (the card, its save RAM, the output) must hold after the run.
enum class Hold {
  Same,     // as before the run
  Done,     // what the command, finished, puts there
  NotDone,  // not what the finished command puts there (a partial transfer)
  Kept,     // an output file: the old one, byte for byte (a read that broke off)
  Damaged,  // an output file: as long as a finished read, with the wrong byte in it
};

struct Command {
  const char* name;
  std::vector<std::string> args;  // "{out}" and "{in}" are replaced by paths
  bool blankCard;                 // the blank check runs on an erased chip
  int64_t first;                  // frame index of the command's own first frame
  int64_t frames;                 // its own frames, when it runs to the end
  bool reads;                     // its own frames have replies
  const char* touches;            // "card", "save", "out" or "" (what a finished run changes)
};

const Command kCommands[] = {
    {"info", {"info"}, false, 1, 4, true, ""},
    {"list", {"list"}, false, 1, 4, true, ""},
    {"write", {"write", "--yes", "{in}"}, false, 6, 128 + 1024, false, "card"},
    {"read", {"read", "--yes", "--out", "{out}", "1"}, false, 5, 256, true, "out"},
    {"dump", {"dump", "--yes", "--size", "64", "--out", "{out}"}, false, 5, 16, true, "out"},
    {"flash", {"flash", "--yes", "{in}"}, false, 5, 128 + 2048, false, "card"},
    {"sram-read", {"sram-read", "--yes", "{out}"}, false, 5, 32, true, "out"},
    {"sram-write", {"sram-write", "--yes", "--no-backup", "{in}"}, false, 5, 32, false, "save"},
    {"erase", {"erase", "--yes"}, false, 5, 32, true, "card"},
    {"format", {"format", "--yes"}, false, 5, 128, false, "card"},
    {"blank-check", {"blank-check"}, true, 129, 1024, true, ""},
};

enum class Fault { None, UnplugEarly, UnplugMiddle, UnplugLate, ShortReply, NoReply, WrongByte, EraseZero };
const char* Name(Fault f) {
  constexpr const char* kNames[] = {"none",        "unplug early", "unplug middle", "unplug late",
                                    "short reply", "no reply",     "wrong byte",    "erase answered 0"};
  return kNames[static_cast<int>(f)];
}

// The fault setting for a command: unplugs land on its own first, middle and last
// frame; a short reply on its own second frame when it has replies, else on the
// listing's second read that every command is based on.
std::string FaultText(const Command& c, Fault f) {
  switch (f) {
    case Fault::None:
      return "";
    case Fault::UnplugEarly:
      return "unplug=" + std::to_string(c.first + 1);
    case Fault::UnplugMiddle:
      return "unplug=" + std::to_string(c.first + c.frames / 2);
    case Fault::UnplugLate:
      return "unplug=" + std::to_string(c.first + c.frames - 1);
    case Fault::ShortReply:
      return "short=" + std::to_string(c.reads ? c.first + 1 : 2);
    case Fault::NoReply:
      return "delay=8000";  // beyond the reply time-out
    case Fault::WrongByte:
      return "wrongbyte=0x200:0x00";
    case Fault::EraseZero:
      return "erasezero";
  }
  return "";
}

struct Expect {
  int status;
  std::string says;  // found in what the program printed
  Hold card, save, out;
};

// The outcome the program owes the user, derived from what the fault does to the command.
Expect Expected(const Command& c, Fault f) {
  const std::string touches = c.touches;
  const Hold unchanged = Hold::Same;
  const auto done = [&](const char* what) { return touches == what ? Hold::Done : unchanged; };
  const auto broken = [&](const char* what) {
    if (touches != what) return unchanged;
    return touches == "out" ? Hold::Kept : Hold::NotDone;
  };
  const Expect success{0, "", done("card"), done("save"), done("out")};
  const bool listing = std::string(c.name) == "info" || std::string(c.name) == "list";
  switch (f) {
    case Fault::None:
      return success;
    case Fault::UnplugEarly:
    case Fault::UnplugMiddle:
    case Fault::UnplugLate:
      if (listing) return {1, "could not be listed (Error Code: 19)", unchanged, unchanged, unchanged};
      return {1, "Error Code: 19", broken("card"), broken("save"), broken("out")};
    case Fault::ShortReply:
      if (listing || !c.reads)
        return {1, "could not be listed (Error Code: 5)", unchanged, unchanged, unchanged};
      return {1, "Error Code: 5", broken("card"), broken("save"), broken("out")};
    case Fault::NoReply:
      return {1, "Error Code: 110", unchanged, unchanged, unchanged};
    case Fault::WrongByte:
      // Only flash reads see it: a dump carries the wrong byte (the card cannot
      // tell), the blank check finds it, a flash write's read-back (on by default)
      // names it, everything else is untouched by it.
      if (std::string(c.name) == "blank-check")
        return {1, "Error in 0x00000200", unchanged, unchanged, unchanged};
      if (std::string(c.name) == "write" || std::string(c.name) == "flash") {
        return {1, "Verify failed: the card differs from what was written at 0x00000200.", done("card"),
                unchanged, unchanged};
      }
      if (std::string(c.name) == "read" || std::string(c.name) == "dump") {
        return {0, "Read complete.", unchanged, unchanged, Hold::Damaged};
      }
      return success;
    case Fault::EraseZero:
      if (std::string(c.name) == "erase")
        return {1, "Address: 0, Erase error!", Hold::Same, unchanged, unchanged};
      return success;
  }
  return success;
}

struct Outcome {
  CliRun run;
  Bytes card, save, out;
  bool outExists = false;
  std::vector<std::string> folder;  // the names in the run's folder afterwards
};

struct Fixture {
  TempDir dir;
  std::string image = dir / "card.bin";
  std::string in = dir / "in.bin";
  std::string out = dir / "out.bin";
  Bytes cardBefore, saveBefore;
};

// The output file a read replaces: there before every run.
Bytes OldOut() { return Bytes(0x3000, 0x6C); }

// Data in the chip's last block, outside any listed game: an erase or a format
// that stops early leaves it, so a broken-off run can never pass for a whole one.
Bytes Tail() {
  Bytes b(0x20000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

void Prepare(Fixture& fx, const Command& c) {
  MakeChipImage(fx.image, kChip,
                c.blankCard ? std::vector<Placed>{}
                            : std::vector<Placed>{{kGameAt, Game()}, {kChip - 0x20000, Tail()}});
  WriteFile(fx.image + ".sav", SaveBefore());
  const std::string name = c.name;
  WriteFile(fx.in, name == "write" ? NewRom() : name == "flash" ? FlashFile() : SaveWritten());
  if (std::string(c.touches) == "out") WriteFile(fx.out, OldOut());
  fx.cardBefore = ReadFile(fx.image);
  fx.saveBefore = ReadFile(fx.image + ".sav");
}

Outcome RunRow(Fixture& fx, const Command& c, Fault f) {
  std::vector<std::string> args = {"--adapter", "sim:" + fx.image};
  for (const auto& a : c.args) args.push_back(a == "{out}" ? fx.out : a == "{in}" ? fx.in : a);
  std::vector<std::string> env = {"CARTIVO_WORK_DIR=" + (fx.dir / "work")};
  if (f != Fault::None) env.push_back("CARTIVO_SIM_FAULTS=" + FaultText(c, f));
  Outcome o;
  o.run = RunCli(args, env);
  o.card = ReadFile(fx.image);
  o.save = ReadFile(fx.image + ".sav");
  o.outExists = fs::exists(fx.out);
  if (o.outExists) o.out = ReadFile(fx.out);
  for (const auto& entry : fs::directory_iterator(fx.dir.path())) {
    o.folder.push_back(entry.path().filename().string());
  }
  std::sort(o.folder.begin(), o.folder.end());
  return o;
}

// What each command, finished, leaves in the file it changes.
Bytes CardDone(const Fixture& fx, const Command& c) {
  Bytes card = fx.cardBefore;
  const std::string name = c.name;
  if (name == "write") {
    for (uint32_t k = 0; k < kChip / 0x8000; ++k) std::fill_n(card.begin() + k * 0x8000 + 0x130, 32, 0);
    const Bytes rom = NewRom();
    std::fill_n(card.begin(), 0x20000, 0xFF);  // the first frame of a block erases it
    std::copy(rom.begin(), rom.end(), card.begin());
  } else if (name == "flash") {
    for (uint32_t k = 0; k < kChip / 0x8000; ++k) std::fill_n(card.begin() + k * 0x8000 + 0x130, 32, 0);
    const Bytes file = FlashFile();
    std::fill_n(card.begin(), 0x20000, 0xFF);
    std::copy(file.begin(), file.end(), card.begin());
  } else if (name == "erase") {
    std::fill(card.begin(), card.end(), 0xFF);
  } else if (name == "format") {
    for (uint32_t k = 0; k < kChip / 0x8000; ++k) std::fill_n(card.begin() + k * 0x8000 + 0x130, 32, 0);
  }
  return card;
}

Bytes OutDone(const Fixture& fx, const Command& c) {
  const std::string name = c.name;
  if (name == "read") return Game();
  if (name == "dump") return Bytes(fx.cardBefore.begin(), fx.cardBefore.begin() + 0x10000);
  return fx.saveBefore;  // sram-read
}

Bytes SaveDone(const Fixture& fx) {
  Bytes save = fx.saveBefore;
  const Bytes written = SaveWritten();
  std::copy(written.begin(), written.end(), save.begin());
  return save;
}

void CheckHeld(const char* what, Hold hold, const Bytes& now, const Bytes& before, const Bytes& done,
               bool exists = true) {
  SCOPED_TRACE(what);
  switch (hold) {
    case Hold::Same:
      EXPECT_TRUE(now == before) << "changed";
      break;
    case Hold::Done:
      EXPECT_TRUE(exists);
      EXPECT_TRUE(now == done) << "not what the finished command gives";
      break;
    case Hold::NotDone:
      EXPECT_FALSE(now == done) << "a transfer that failed left the finished result";
      break;
    case Hold::Kept:
      EXPECT_TRUE(exists);
      EXPECT_TRUE(now == OldOut()) << "the file a broken-off read was to replace changed";
      break;
    case Hold::Damaged: {
      ASSERT_EQ(now.size(), done.size());
      Bytes expected = done;
      expected[0x200] = 0x00;
      EXPECT_TRUE(now == expected);
      break;
    }
  }
}

TEST(CliFaultMatrix, EveryCardCommandUnderEveryFault) {
  const Fault faults[] = {Fault::None,       Fault::UnplugEarly, Fault::UnplugMiddle, Fault::UnplugLate,
                          Fault::ShortReply, Fault::NoReply,     Fault::WrongByte,    Fault::EraseZero};
  struct Cell {
    const Command* command;
    Fault fault;
  };
  std::vector<Cell> cells;
  for (const auto& c : kCommands) {
    for (const Fault f : faults) cells.push_back({&c, f});
  }
  // Each row is a program run on its own card; four run side by side (the rows
  // without a reply each wait for the time-out), then are checked and let go.
  constexpr size_t kSideBySide = 4;
  for (size_t start = 0; start < cells.size(); start += kSideBySide) {
    const size_t end = std::min(cells.size(), start + kSideBySide);
    std::vector<std::unique_ptr<Fixture>> fixtures;
    std::vector<std::future<Outcome>> running;
    for (size_t i = start; i < end; ++i) {
      fixtures.push_back(std::make_unique<Fixture>());
      Fixture* fx = fixtures.back().get();
      const Cell cell = cells[i];
      running.push_back(std::async(std::launch::async, [fx, cell] {
        Prepare(*fx, *cell.command);
        return RunRow(*fx, *cell.command, cell.fault);
      }));
    }
    for (size_t i = start; i < end; ++i) {
      const Outcome o = running[i - start].get();
      const Fixture& fx = *fixtures[i - start];
      const Command& c = *cells[i].command;
      const Fault f = cells[i].fault;
      SCOPED_TRACE(std::string(c.name) + " / " + Name(f) + " (" + FaultText(c, f) + ")");
      const Expect e = Expected(c, f);
      EXPECT_EQ(o.run.status, e.status) << o.run.err;
      EXPECT_THAT(o.run.err + o.run.out, ::testing::HasSubstr(e.says));
      CheckHeld("card", e.card, o.card, fx.cardBefore, CardDone(fx, c));
      CheckHeld("save", e.save, o.save, fx.saveBefore, SaveDone(fx));
      if (std::string(c.touches) == "out") {
        CheckHeld("out", e.out, o.out, OldOut(), OutDone(fx, c), o.outExists);
        if (e.out == Hold::Kept) {
          EXPECT_THAT(o.run.err, ::testing::HasSubstr("the old file \"" + fx.out + "\" was kept."));
        }
      }
      for (const auto& name : o.folder) {
        EXPECT_TRUE(name == "card.bin" || name == "card.bin.sav" || name == "in.bin" || name == "out.bin" ||
                    name == "work")
            << "left in the folder: " << name;
      }
    }
  }
}

// The factory test's read-back file in the work folder: a fault while it is read
// back leaves the one of the last pass as it was, and nothing beside it.
TEST(CliFaultMatrix, TheFactoryTestsReadBackKeepsTheOldFile) {
  // After the listing (frames 1 to 4): the format (128), the file (2048), one
  // identification, then the 16 read-back frames.
  constexpr int64_t kReadBack = 5 + 128 + 2048 + 1;
  const std::string faults[] = {"unplug=" + std::to_string(kReadBack + 1),
                                "unplug=" + std::to_string(kReadBack + 15),
                                "short=" + std::to_string(kReadBack + 7)};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault);
    Fixture fx;
    MakeChipImage(fx.image, kChip, {{kGameAt, Game()}});
    WriteFile(fx.in, FlashFile());
    const std::string work = fx.dir / "work";
    fs::create_directory(work);
    const Bytes old = OldOut();
    WriteFile(work + "/GBTestROM.gb", old);
    const CliRun run = RunCli({"--adapter", "sim:" + fx.image, "--yes", "test", "--rom", fx.in},
                              {"CARTIVO_WORK_DIR=" + work, "CARTIVO_SIM_FAULTS=" + fault});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err,
                ::testing::HasSubstr("Read failed: the old file \"" + work + "/GBTestROM.gb\" was kept."));
    EXPECT_TRUE(ReadFile(work + "/GBTestROM.gb") == old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"GBTestROM.gb"});
  }
}

}  // namespace
}  // namespace cartivo::testing

namespace cartivo::testing {
namespace {

// A write stopped or broken off anywhere: after any frame of the format, of any
// game or of the headers at the end, by an unplug, Ctrl-C, SIGTERM or kill -9.
// Whatever the page lists afterwards is whole: each listed game, read back from
// the card, is its file.
struct ListedGame {
  std::string title;
  uint32_t offset = 0, size = 0;
};

// The games of `list --json`, by their fields.
std::vector<ListedGame> ListedGames(const std::string& json) {
  std::vector<ListedGame> games;
  const std::string key = "{\"title\":\"";
  for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    ListedGame g;
    const size_t end = json.find('"', at + key.size());
    g.title = json.substr(at + key.size(), end - at - key.size());
    g.offset = static_cast<uint32_t>(std::stoul(json.substr(json.find("\"offset\":", end) + 9)));
    g.size = static_cast<uint32_t>(std::stoul(json.substr(json.find("\"size\":", end) + 7)));
    games.push_back(g);
  }
  return games;
}

// What each title may be on the card: its old file or its new one.
using AllowedFiles = std::map<std::string, std::vector<Bytes>>;

// Lists the page of the card image and holds every listed game, read back from
// the image, to one of the files its title may be.
void ExpectOnlyWholeGamesListed(const std::string& image, const AllowedFiles& allowed) {
  const CliRun list = RunCli({"--adapter", "sim:" + image, "list", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  const Bytes card = ReadFile(image);
  for (const ListedGame& g : ListedGames(list.out)) {
    SCOPED_TRACE(g.title);
    ASSERT_TRUE(allowed.count(g.title)) << list.out;
    ASSERT_LE(size_t{g.offset} + g.size, card.size()) << list.out;
    const Bytes listed(card.begin() + g.offset, card.begin() + g.offset + g.size);
    const auto& files = allowed.at(g.title);
    EXPECT_TRUE(std::find(files.begin(), files.end(), listed) != files.end()) << "listed, not whole";
  }
}

struct BrokenWrite {
  const char* name;
  std::vector<uint32_t> games;  // sizes of the ROMs written, several behind the menu
};

TEST(CliFaultMatrix, AWriteBrokenOffAtAnyFrameListsOnlyWholeGames) {
  const BrokenWrite writes[] = {
      {"four games behind the menu", {0x8000, 0x10000, 0x20000, 0x40000}},
      {"one game", {0x40000}},
  };
  for (const auto& w : writes) {
    // Writes `w` on a fresh card of the matrix with the given environment.
    const auto runWrite = [&](Fixture& fx, std::map<std::string, Bytes>& files, std::vector<std::string> env,
                              int afterMs, int signal) {
      MakeChipImage(fx.image, kChip, {{kGameAt, Game()}, {kChip - 0x20000, Tail()}});
      files = {{"GAME", Game()}};
      // The full write: the format first, then every frame (a rewrite of what
      // differs has its own rows below).
      std::vector<std::string> args = {"--adapter", "sim:" + fx.image, "write", "--yes", "--full"};
      for (size_t i = 0; i < w.games.size(); ++i) {
        const std::string title = "NEW" + std::to_string(i);
        files[title] = MakeRom(title, w.games[i], static_cast<uint8_t>(20 + i));
        WriteFile(fx.dir / (title + ".gb"), files[title]);
        args.push_back(fx.dir / (title + ".gb"));
      }
      env.push_back("CARTIVO_WORK_DIR=" + (fx.dir / "work"));
      return RunCli(args, env, afterMs, signal);
    };
    // The card of the matrix: its listing takes 6 frames before the write's own
    // (chip id, four reads, SetPage); then the format and the image in 32-byte
    // frames, less those of 0xFF inside a block the write erased (the menu's
    // padding). A whole write, traced, counts them.
    uint32_t image = w.games.size() > 1 ? 0x8000 : 0;
    for (const uint32_t size : w.games) image = (image + size - 1) / size * size + size;
    const int64_t first = 6;
    int64_t frames = 0;
    {
      Fixture fx;
      std::map<std::string, Bytes> files;
      const std::string trace = fx.dir / "trace.txt";
      ASSERT_EQ(runWrite(fx, files, {"CARTIVO_SIM_TRACE=" + trace}, 0, 2).status, 0);
      std::ifstream in(trace);
      for (std::string line; std::getline(in, line);) frames += line.starts_with("WriteFlash ") ? 1 : 0;
      ASSERT_GT(frames, 128);
      ASSERT_LE(frames, 128 + image / 32);
    }
    struct Break {
      std::string fault;
      int signal = 0, afterMs = 0;
    };
    std::vector<Break> breaks;
    for (int i = 0; i < 12; ++i) breaks.push_back({"unplug=" + std::to_string(first + frames * i / 12)});
    for (int64_t back = 1; back <= 4; ++back)
      breaks.push_back({"unplug=" + std::to_string(first + frames - back)});
    // A slow adapter (2 ms a frame): the signal lands amid the write.
    for (const auto& [signal, ms] : {std::pair{2, 700}, std::pair{15, 1000}, std::pair{9, 1400}}) {
      breaks.push_back({"slow=2", signal, ms});
    }
    for (const Break& b : breaks) {
      SCOPED_TRACE(std::string(w.name) + " / " + b.fault +
                   (b.signal ? " / signal " + std::to_string(b.signal) : ""));
      Fixture fx;
      std::map<std::string, Bytes> files;
      const CliRun run =
          runWrite(fx, files, {"CARTIVO_SIM_FAULTS=" + b.fault}, b.afterMs, b.signal ? b.signal : 2);
      if (b.signal == 0) {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, ::testing::HasSubstr("Error Code: 19"));
        EXPECT_THAT(run.err,
                    ::testing::HasSubstr("holds an unfinished write. Write again, or format the page."));
      } else if (b.signal == 9) {
        EXPECT_EQ(run.status, 128 + 9);
      } else {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err,
                    ::testing::HasSubstr(b.signal == 2 ? "Stopped (Ctrl-C)." : "Stopped (SIGTERM)."));
        EXPECT_THAT(run.err, ::testing::HasSubstr("holds an unfinished write"));
      }

      AllowedFiles allowed;
      for (const auto& [title, bytes] : files) allowed[title].push_back(bytes);
      ExpectOnlyWholeGamesListed(fx.image, allowed);
    }
  }
}

// A rewrite broken off anywhere: the page already holds what an earlier write
// put there, and the new write sends only what differs (the headers of the games
// that change cleared first, the new headers last). Whatever the page lists
// afterwards is whole: each listed game is its new file, or, when the write did
// not reach it, its old one.
TEST(CliFaultMatrix, ARewriteBrokenOffAtAnyFrameListsOnlyWholeGames) {
  struct Rom {
    std::string title;
    uint32_t size;
    uint8_t seed;
    uint32_t changedAt = 0;  // 2 KiB of its code cleared there in the second write (0: none)
  };
  struct Rewrite {
    const char* name;
    std::vector<Rom> before, after;
  };
  const Rewrite rewrites[] = {
      {"four games, one of them changed",
       {{"NEW0", 0x8000, 20}, {"NEW1", 0x10000, 21}, {"NEW2", 0x20000, 22}, {"NEW3", 0x40000, 23}},
       {{"NEW0", 0x8000, 20}, {"NEW1", 0x10000, 21}, {"NEW2", 0x20000, 22, 0x9000}, {"NEW3", 0x40000, 23}}},
      {"three games and one added",
       {{"NEW0", 0x8000, 20}, {"NEW2", 0x20000, 22}, {"NEW3", 0x40000, 23}},
       {{"NEW0", 0x8000, 20}, {"NEW1", 0x10000, 21}, {"NEW2", 0x20000, 22}, {"NEW3", 0x40000, 23}}},
      {"one game, its next build", {{"NEW3", 0x40000, 23}}, {{"NEW3", 0x40000, 23, 0x31000}}},
      // The seven stay where they are; the eighth goes behind them.
      {"seven games and an eighth added",
       {{"NEW0", 0x8000, 20},
        {"NEW1", 0x10000, 21},
        {"NEW2", 0x20000, 22},
        {"NEW3", 0x40000, 23},
        {"NEW4", 0x80000, 24},
        {"NEW5", 0x100000, 25},
        {"NEW6", 0x100000, 26}},
       {{"NEW0", 0x8000, 20},
        {"NEW1", 0x10000, 21},
        {"NEW2", 0x20000, 22},
        {"NEW3", 0x40000, 23},
        {"NEW7", 0x40000, 27},
        {"NEW4", 0x80000, 24},
        {"NEW5", 0x100000, 25},
        {"NEW6", 0x100000, 26}}},

      {"four games over the card's old game",
       {},
       {{"NEW0", 0x8000, 20}, {"NEW1", 0x10000, 21}, {"NEW2", 0x20000, 22}, {"NEW3", 0x40000, 23}}},
  };
  const auto bytesOf = [](const Rom& rom) {
    Bytes b = MakeRom(rom.title, rom.size, rom.seed);
    if (rom.changedAt != 0) std::fill_n(b.begin() + rom.changedAt, 0x800, 0);
    return b;
  };
  for (const Rewrite& w : rewrites) {
    // Each listed title may be the old file or the new one.
    AllowedFiles allowed;
    for (const Rom& rom : w.before) allowed[rom.title].push_back(bytesOf(rom));
    for (const Rom& rom : w.after) allowed[rom.title].push_back(bytesOf(rom));
    allowed["GAME"].push_back(Game());
    // Writes `roms` to the card of `fx` with the given environment.
    const auto write = [&](Fixture& fx, const std::vector<Rom>& roms, const std::string& tag,
                           std::vector<std::string> env) {
      std::vector<std::string> args = {"--adapter", "sim:" + fx.image, "write", "--yes"};
      for (const Rom& rom : roms) {
        const std::string path = fx.dir / (rom.title + tag + ".gb");
        WriteFile(path, bytesOf(rom));
        args.push_back(path);
      }
      env.push_back("CARTIVO_WORK_DIR=" + (fx.dir / "work"));
      return RunCli(args, env);
    };
    const auto prepare = [&](Fixture& fx) {
      MakeChipImage(fx.image, kChip, {{kGameAt, Game()}, {kChip - 0x20000, Tail()}});
      if (w.before.empty()) return;
      const CliRun earlier = write(fx, w.before, "-old", {});
      ASSERT_EQ(earlier.status, 0) << earlier.err;
    };
    // The rewrite whole, traced: the frame index of each of its WriteFlash frames.
    std::vector<int64_t> writes;
    std::vector<int64_t> erasing;  // those at a block's first address
    {
      Fixture fx;
      prepare(fx);
      const std::string trace = fx.dir / "trace.txt";
      const CliRun run = write(fx, w.after, "", {"CARTIVO_SIM_TRACE=" + trace});
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_THAT(run.err, ::testing::HasSubstr(" blocks unchanged"));
      std::ifstream in(trace);
      int64_t index = 0;
      for (std::string line; std::getline(in, line); ++index) {
        if (!line.starts_with("WriteFlash ")) continue;
        writes.push_back(index);
        const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(11), nullptr, 16));
        if (address % 0x20000 == 0) erasing.push_back(index);
      }
      ASSERT_FALSE(writes.empty());
      ASSERT_LT(writes.size(), 128u + kChip / 32 / 4) << "not a difference write";
    }
    // Every frame of the beginning (the headers cleared, the first erase) and of
    // the end (the new headers), each erasing frame and the one after it, and
    // twelve places between.
    std::set<int64_t> at;
    for (size_t i = 0; i < writes.size() && i < 12; ++i) at.insert(writes[i]);
    for (size_t i = writes.size() >= 12 ? writes.size() - 12 : 0; i < writes.size(); ++i)
      at.insert(writes[i]);
    for (const int64_t e : erasing) at.insert({e, e + 1});
    for (int i = 1; i < 12; ++i) at.insert(writes[writes.size() * i / 12]);

    struct Break {
      std::string fault;
      int signal;  // 0: an unplug
    };
    std::vector<Break> breaks;
    for (const int64_t frame : at) breaks.push_back({"unplug=" + std::to_string(frame), 0});
    // A signal once a frame is taken: Ctrl-C and SIGTERM stop at the next block,
    // kill -9 ends the program there.
    for (const int64_t frame : {writes.front(), writes[writes.size() / 2], writes.back() - 1}) {
      for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        breaks.push_back({"signal=" + std::to_string(frame) + ":" + std::to_string(signal), signal});
      }
    }
    for (const Break& b : breaks) {
      SCOPED_TRACE(std::string(w.name) + " / " + b.fault);
      Fixture fx;
      prepare(fx);
      const CliRun run = write(fx, w.after, "", {"CARTIVO_SIM_FAULTS=" + b.fault});
      if (b.signal == SIGKILL) {
        EXPECT_EQ(run.status, 128 + SIGKILL);
      } else {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, ::testing::HasSubstr(b.signal == 0 ? "Error Code: 19" : "Stopped ("));
        EXPECT_THAT(run.err, ::testing::HasSubstr("holds an unfinished write"));
      }
      ExpectOnlyWholeGamesListed(fx.image, allowed);
    }
  }
}

}  // namespace
}  // namespace cartivo::testing

namespace cartivo::testing {
namespace {

// A read of several games stopped or ended by a signal: between two games or
// amid one, by Ctrl-C, SIGTERM, SIGHUP, a closed pipe (SIGPIPE) or a signal the
// program does not stop on (SIGUSR1, SIGALRM). The simulated adapter sends the
// signal once a chosen frame is taken. A stop ends with 1 and "Stopped"; the
// games read before it are whole, the later ones are not there, and no hidden
// partial file is left behind, whatever the signal.
struct ThreeGames {
  TempDir dir;
  std::string image = dir / "card.bin";
  std::string out = dir / "out";
  std::map<std::string, Bytes> roms = {{"ALPHA", MakeRom("ALPHA", 0x8000, 11)},
                                       {"BRAVO", MakeRom("BRAVO", 0x8000, 12)},
                                       {"CHARLIE", MakeRom("CHARLIE", 0x10000, 13)}};
  ThreeGames() {
    MakeChipImage(image, kChip, {{0, roms["ALPHA"]}, {0x8000, roms["BRAVO"]}, {0x10000, roms["CHARLIE"]}});
    fs::create_directory(out);
  }
  CliRun Read(const std::string& faults) {
    return RunCli({"--adapter", "sim:" + image, "read", "--out", out},
                  {"CARTIVO_WORK_DIR=" + (dir / "work"), "CARTIVO_SIM_FAULTS=" + faults});
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The index of the frame that reads the block at `address`, counted from 0 as the
// adapter counts them, from a whole read traced.
int64_t FrameReading(uint32_t address) {
  ThreeGames card;
  const std::string trace = card.dir / "trace.txt";
  const CliRun run = RunCli({"--adapter", "sim:" + card.image, "read", "--out", card.out},
                            {"CARTIVO_WORK_DIR=" + (card.dir / "work"), "CARTIVO_SIM_TRACE=" + trace});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(card.Files(), (std::vector<std::string>{"ALPHA.GB", "BRAVO.GB", "CHARLIE.GB"}));
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "ReadFlash 0x%06x 4096", address);
  std::ifstream in(trace);
  int64_t index = 0, found = -1;
  for (std::string line; std::getline(in, line); ++index) {
    if (line == wanted) found = index;  // the last one: the read's, after the listing's
  }
  return found;
}

TEST(CliFaultMatrix, AReadOfSeveralGamesStoppedBySignals) {
  const int64_t lastOfAlpha = FrameReading(0x7000);
  const int64_t amidBravo = FrameReading(0xA000);
  ASSERT_GT(lastOfAlpha, 0);
  ASSERT_EQ(amidBravo, lastOfAlpha + 3);
  struct Row {
    const char* what;
    int64_t frame;
    int signal;
    int status;
    const char* says;  // on stderr; "" for a signal that ends the program outright
    std::vector<std::string> files;
  } const rows[] = {
      {"Ctrl-C between two games", lastOfAlpha, SIGINT, 1, "Stopped (Ctrl-C).", {"ALPHA.GB"}},
      {"SIGTERM between two games", lastOfAlpha, SIGTERM, 1, "Stopped (SIGTERM).", {"ALPHA.GB"}},
      {"SIGHUP between two games", lastOfAlpha, SIGHUP, 1, "Stopped (SIGHUP).", {"ALPHA.GB"}},
      {"SIGPIPE between two games",
       lastOfAlpha,
       SIGPIPE,
       1,
       "Stopped (SIGPIPE: the pipe it wrote to was closed).",
       {"ALPHA.GB"}},
      {"Ctrl-C amid a game", amidBravo, SIGINT, 1, "Stopped (Ctrl-C).", {"ALPHA.GB"}},
      {"SIGPIPE amid a game", amidBravo, SIGPIPE, 1, "Stopped (SIGPIPE", {"ALPHA.GB"}},
      {"SIGUSR1 amid a game", amidBravo, SIGUSR1, 128 + SIGUSR1, "", {"ALPHA.GB"}},
      {"SIGALRM amid a game", amidBravo, SIGALRM, 128 + SIGALRM, "", {"ALPHA.GB"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ThreeGames card;
    const CliRun run = card.Read("signal=" + std::to_string(row.frame) + ":" + std::to_string(row.signal));
    EXPECT_EQ(run.status, row.status) << run.err;
    if (*row.says != '\0') {
      EXPECT_THAT(run.err, ::testing::HasSubstr(row.says));
    }
    EXPECT_THAT(run.err,
                ::testing::Not(::testing::HasSubstr("Read complete.\nRead complete.\nRead complete.")));
    EXPECT_EQ(card.Files(), row.files) << "only whole games, no partial file";
    EXPECT_TRUE(ReadFile(card.out + "/ALPHA.GB") == card.roms["ALPHA"]);
  }
}

// The closed pipe for real: the reader of the program's output is gone before it
// writes (`cartivo-cli read ... | head -1`). It ends with 1 and says why; with
// standard error gone too, the log has it; no hidden partial file stays.
struct PipedRun {
  int status = -1;
  std::string err;  // standard error when it went to a file
};

PipedRun RunIntoClosedPipe(const std::vector<std::string>& args, bool errorToo, const std::string& errFile) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  ::close(pipeFds[0]);  // nobody reads
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int err = errorToo ? pipeFds[1] : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    // As a shell starts it: SIGPIPE as the system has it, whatever the test runner does.
    ::signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv = {const_cast<char*>(CARTIVO_CLI_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::unsetenv("CARTIVO_SIM_FAULTS");
    ::execv(CARTIVO_CLI_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  PipedRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!errorToo) {
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return run;
}

TEST(CliFaultMatrix, AReadIntoAClosedPipeEndsSayingSo) {
  {
    SCOPED_TRACE("the game's data to standard output");
    ThreeGames card;
    const PipedRun run = RunIntoClosedPipe({"--adapter", "sim:" + card.image, "read", "--out", "-", "1"},
                                           false, card.dir / "err.txt");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr("Stopped (SIGPIPE: the pipe it wrote to was closed)."));
  }
  {
    SCOPED_TRACE("a listing, its report to a closed pipe");
    ThreeGames card;
    const PipedRun run =
        RunIntoClosedPipe({"--adapter", "sim:" + card.image, "list"}, false, card.dir / "err.txt");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr("Stopped (SIGPIPE: the pipe it wrote to was closed)."));
  }
  {
    SCOPED_TRACE("every game into a folder, what it says to a closed pipe");
    ThreeGames card;
    const std::string log = card.dir / "run.log";
    const PipedRun run = RunIntoClosedPipe(
        {"--adapter", "sim:" + card.image, "--log", log, "-v", "read", "--out", card.out}, true, "");
    EXPECT_EQ(run.status, 1);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text,
                ::testing::HasSubstr("exit status 1: Stopped (SIGPIPE: the pipe it wrote to was closed)."));
    for (const auto& name : card.Files()) {
      EXPECT_TRUE(name == "ALPHA.GB" || name == "BRAVO.GB" || name == "CHARLIE.GB")
          << "left behind: " << name;
    }
  }
}

}  // namespace
}  // namespace cartivo::testing
