// cartivo-cli --log FILE and -v: a run's log to attach to a bug report, written
// by the real program over a simulated card, faults injected.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cli_card_fixture.h"
#include "common/rom_builder.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ContainerEq;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a log (or of stderr) that are log lines, without their time stamps.
std::vector<std::string> LogBodies(const std::string& text) {
  std::vector<std::string> bodies;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" [");
    // "2026-03-01 14:05:09.127 [info] ...": a date, a time, then the level.
    if (line.size() > 24 && line[4] == '-' && line[13] == ':' && at == 23)
      bodies.push_back(line.substr(at + 1));
  }
  return bodies;
}

class CliLog : public CliOnSimCard {
 protected:
  std::string log = dir / "run.log";
};

// The adapter is gone in the middle of a write: the log names the program, the
// adapter, the chip, the write with its file, page, address and size, the
// failure with its raw fields and its cause by libusb's name, how the write
// ended and the exit status.
TEST_F(CliLog, AWriteThatLosesTheAdapterIsInTheLogWithItsCause) {
  MakeChipImage(image, 0x800000, {});
  WriteFile(dir / "game.gb", MakeRom("GAME", 0x8000, 3));
  // The listing reads 128 headers, the write reads the game's block and the 124
  // slot headers past it: the 300th frame clears one of those.
  const CliRun run =
      Cli({"--log", log, "--yes", "write", dir / "game.gb"}, {"CARTIVO_SIM_FAULTS=unplug=300"});
  ASSERT_EQ(run.status, 1) << run.err;
  const std::string text = Text(log);
  const auto lines = LogBodies(text);
  ASSERT_FALSE(lines.empty()) << text;
  EXPECT_THAT(lines.front(), HasSubstr("[info] cartivo-cli " CARTIVO_PROJECT_VERSION ", libusb "));
  EXPECT_THAT(text, HasSubstr("[info] command line: --adapter sim:" + image + " --log " + log +
                              " --yes write " + (dir / "game.gb") + "\n"));
  EXPECT_THAT(text, HasSubstr("[info] adapter sim:" + image + ": connected\n"));
  EXPECT_THAT(text, HasSubstr("[info] chip 8917=E28F640J3A, 2 page(s), page 1 selected\n"));
  EXPECT_THAT(text, HasSubstr("[info] page 1 listed: [0 Game(s) Total, Size: 0K, Free: 32M]\n"));
  EXPECT_THAT(text, HasSubstr("[info] write 1 game(s) (\"" + (dir / "game.gb") +
                              "\" 32768 bytes) to page 1 at 0x000000, verified after\n"));
  EXPECT_THAT(text, HasSubstr("[info] write: 32768 bytes to send\n"));
  EXPECT_THAT(text, HasSubstr("[info] Reading begins, " + std::to_string(0x20000 + 124 * 32) + " bytes\n"));
  EXPECT_THAT(text, HasSubstr("[info] write: only the difference: 0 of 32 blocks unchanged, 31 programmed, "
                              "1 erased; 124 header(s) cleared first, 1024 data frames\n"));
  EXPECT_THAT(text, HasSubstr("[error] Error Code: 19 [kind=Transport address=-1 total=0 cause=19 "
                              "(LIBUSB_ERROR_NO_DEVICE: No such device) detail=\"\"]\n"));
  EXPECT_THAT(text, HasSubstr("[error] write: failed: Error Code: 19\n"));
  EXPECT_THAT(text, HasSubstr("[error] exit status 1: Write failed.\n"));
  // Said once on the terminal, as before: the log is not mirrored without -v.
  EXPECT_THAT(run.err, Not(HasSubstr("[error]")));
}

// An adapter whose replies never come: the time-out by its libusb name, the chip
// it could not identify, and why the run ended.
TEST_F(CliLog, AnAdapterThatNeverAnswersIsInTheLog) {
  MakeChipImage(image, 0x800000, {});
  const CliRun run = Cli({"--log", log, "info"}, {"CARTIVO_SIM_FAULTS=delay=20000"});
  const std::string text = Text(log);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(text, HasSubstr("[error] Error Code: 110 [kind=Transport address=-1 total=0 cause=110 "
                              "(LIBUSB_ERROR_TIMEOUT: Connection timed out) detail=\"\"]\n"));
  EXPECT_THAT(text, HasSubstr("[info] chip 0000=Unknow Chip: not a known chip\n"));
  EXPECT_THAT(text, HasSubstr("[error] exit status 1: Device Disconnected: "));
}

// -v shows the log's lines on stderr, the same as in the file; without --log
// only there. A log is appended to, run after run.
TEST_F(CliLog, VerboseMirrorsTheSameLines) {
  MakeChipImage(image, 0x800000, {{0x8000, MakeRom("ZELDA", 0x8000, 5)}});
  const CliRun first = Cli({"--log", log, "-v", "read", "--out", dir / "z.gb", "1"});
  ASSERT_EQ(first.status, 0) << first.err;
  const auto logged = LogBodies(Text(log));
  EXPECT_THAT(LogBodies(first.err), ContainerEq(logged));
  EXPECT_THAT(Text(log),
              HasSubstr("[info] read flash 0x008000, 32768 bytes (page 1), to \"" + (dir / "z.gb") + "\"\n"));
  EXPECT_THAT(Text(log), HasSubstr("[info] Read complete.  Time used: "));
  EXPECT_THAT(Text(log), HasSubstr("[info] exit status 0\n"));

  const CliRun second = Cli({"list", "-v"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(second.err, HasSubstr("[info] cartivo-cli " CARTIVO_PROJECT_VERSION));
  EXPECT_THAT(second.err, HasSubstr("[info]   game 1: \"ZELDA\" 256K at 0x008000 (32768 bytes)\n"));

  const CliRun third = Cli({"info", "--log", log});
  ASSERT_EQ(third.status, 0) << third.err;
  const auto both = LogBodies(Text(log));
  ASSERT_GT(both.size(), logged.size());
  EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + static_cast<ptrdiff_t>(logged.size())),
            logged)
      << "the first run's lines stay";
  EXPECT_THAT(both[logged.size()], HasSubstr("[info] cartivo-cli "));
}

// A log that cannot be written stops the run before anything is sent; --log twice
// or empty is bad usage.
TEST_F(CliLog, ALogThatCannotBeWrittenStopsTheRun) {
  std::ofstream(dir / "file") << "x";
  const CliRun run = Cli({"--log", dir / "file/run.log", "--yes", "erase"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("--log " + (dir / "file/run.log") + ": the log cannot be written ("));
  EXPECT_FALSE(fs::exists(image)) << "nothing ran: not even the card image was made";

  EXPECT_EQ(Cli({"--log", log, "--log", log, "info"}).status, 2);
  EXPECT_EQ(Cli({"--log", "", "info"}).status, 2);
  EXPECT_FALSE(fs::exists(log));
}

// The log is a regular file or a terminal, and nothing else: a FIFO (read or not:
// one nobody reads would hold the run where no signal ends it) or a device is
// refused at once, and a missing folder is not made. Nothing runs then.
TEST_F(CliLog, ALogThatIsNoFileIsRefusedAndNoFolderIsMade) {
  const std::string unread = dir / "unread.fifo";
  const std::string read = dir / "read.fifo";
  ASSERT_EQ(::mkfifo(unread.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(read.c_str(), 0600), 0);
  const int reader = ::open(read.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    std::string path;
    std::string why;
  } const cases[] = {
      {unread, "not a regular file or a terminal"},
      {read, "not a regular file or a terminal"},
      {"/dev/null", "not a regular file or a terminal"},
      {dir / "logs", "not a regular file or a terminal"},
      {dir / "missing/run.log", "No such file or directory"},
  };
  fs::create_directory(dir / "logs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Killed when it hangs (30 s is no time limit: a refusal takes none).
    const CliRun run = Cli({"--log", c.path, "--yes", "erase"}, {}, 30000, SIGKILL);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err,
                HasSubstr("cartivo-cli: --log " + c.path + ": the log cannot be written (" + c.why + ")"));
    EXPECT_FALSE(fs::exists(image)) << "nothing ran: not even the card image was made";
  }
  char buffer[16];
  EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "nothing went into the FIFO";
  ::close(reader);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A log whose first line cannot be written (here: over the file size limit, as
// on a full disk) stops the run with the cause, instead of running without a log.
TEST_F(CliLog, ALogWhoseFirstLineCannotBeWrittenStopsTheRun) {
  MakeChipImage(image, 0x800000, {{0, MakeRom("ZELDA", 0x8000, 5)}});
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit none = before;
  none.rlim_cur = 0;
  // Only the program runs under the limit; the signal it would raise is a write error.
  const auto oldAction = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  const CliRun run = Cli({"--log", log, "list"});
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldAction);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_THAT(run.err,
              HasSubstr("cartivo-cli: --log " + log + ": the log cannot be written (File too large)"));
  EXPECT_THAT(run.out, Not(HasSubstr("ZELDA"))) << "nothing ran";
}

}  // namespace
}  // namespace cartivo::testing
