// The run log: what the engines' events become in it, how an operation's end is
// told, and the window's log folder, which keeps the newest 20 run logs.
#include "support/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "link/run_log.h"
#include "link/usb_link.h"
#include "support/link_errors.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr double kSecond = 1.0 / 86'400.0;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines without their time stamps: "[info] text".
std::vector<std::string> Bodies(const std::vector<std::string>& lines) {
  std::vector<std::string> bodies;
  for (const auto& line : lines) {
    const auto at = line.find(" [");
    bodies.push_back(at == std::string::npos ? line : line.substr(at + 1));
  }
  return bodies;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto log = RunLog::Open(dir / "run.log", nullptr, &error);
    ASSERT_TRUE(log) << error;
    log->SetCauseNamer(LibusbErrorName);
    host.SetLog(std::move(log));
  }
  std::vector<std::string> Logged() const { return Bodies(Lines(dir / "run.log")); }

  TempDir dir;
  RecordingHost host;
};

// The events reach the log through the host, before the front end shows them:
// a stage's start and end (with time and speed), not its steps; every failure
// with its text, its raw fields and its cause by libusb's name; messages at their level.
TEST_F(LogTest, EventsBecomeLinesWithTheirCause) {
  host.Report({Stage::Writing, Phase::Start, 0, 0, 0, 0});
  host.Report({Stage::Writing, Phase::Running, 1024, 4096, kSecond, 3 * kSecond});
  host.Report({Stage::Writing, Phase::Complete, 4 * 1024 * 1024, 4 * 1024 * 1024, 8 * kSecond, 0});
  host.Fail({FailKind::Transport, -1, 0, LinkErrorNumber(LinkFailure::TimedOut), ""});
  host.Fail({FailKind::Verify, 0x8000, 0, 0, ""});
  host.Fail({FailKind::FileWrite, -1, 0, 0, "(x.gb: No space left on device); "});
  host.Message(MessageLevel::Warning, "\"GAME\" is cut");
  // libusb's name goes beside the text where the build has libusb.
  const std::string libusbName = LibusbErrorName(110).empty() ? "" : "LIBUSB_ERROR_TIMEOUT: ";
  EXPECT_THAT(
      Logged(),
      ElementsAre(
          "[info] Writing begins",
          "[info] Write complete.  Time used: 00:00:08.000, 512 KiB/s (4194304 bytes)",
          "[error] Error Code: 110 [kind=Transport address=-1 total=0 cause=110 (" + libusbName +
              "Connection timed out) detail=\"\"]",
          "[error] Verify error! 00008000 [kind=Verify address=0x00008000 total=0 cause=0 detail=\"\"]",
          "[error] File write error! (x.gb: No space left on device);  [kind=FileWrite address=-1 "
          "total=0 cause=0 detail=\"(x.gb: No space left on device); \"]",
          "[warning] \"GAME\" is cut"));
  // The front end saw them as before.
  EXPECT_EQ(host.status[kPanelOperation], "\"GAME\" is cut");
}

// How an operation ended, on every way out: done (or its own result), the failure
// that ended it, or stopped when it ended early without one.
TEST_F(LogTest, AnOperationSaysHowItEnded) {
  {
    LoggedOperation op(host, {"read flash", "0x000000, 32768 bytes"});
    op.Done();
  }
  {
    LoggedOperation op(host, {"blank check", ""});
    op.Note("4096 bytes");
    op.Done("not blank at 0x00001000");
  }
  {
    LoggedOperation op(host, {"write save RAM", "from \"a.sav\""});
    host.Fail({FailKind::Transport, -1, 0, LinkErrorNumber(LinkFailure::Gone), ""});
  }
  host.Fail({FailKind::Check, 4, 0, 0, ""});  // before the next one: not its failure
  { LoggedOperation op(host, {"erase", "page 1"}); }
  EXPECT_THAT(
      Logged(),
      ElementsAre("[info] read flash 0x000000, 32768 bytes", "[info] read flash: done", "[info] blank check",
                  "[info] blank check: 4096 bytes", "[info] blank check: not blank at 0x00001000",
                  "[info] write save RAM from \"a.sav\"", HasSubstr("[error] Error Code: 19 [kind=Transport"),
                  "[error] write save RAM: failed: Error Code: 19",
                  HasSubstr("[error] Check error! 00000004"), "[info] erase page 1",
                  "[warning] erase: stopped"));
}

// A path or a card title is outside data: a line break or a terminal control in
// it neither splits a line nor reaches the terminal of -v.
TEST_F(LogTest, ControlCharactersStayInsideTheirLine) {
  std::vector<std::string> mirrored;
  auto log = RunLog::MirrorOnly([&](const std::string& line) { mirrored.push_back(line); });
  log->Info("read to \"a\nb\x1b[31m.gb\"");
  ASSERT_EQ(mirrored.size(), 1u);
  EXPECT_THAT(mirrored[0], EndsWith("[info] read to \"a?b?[31m.gb\"\n"));
}

// No log attached: the events go to the front end alone, and an operation logs nothing.
TEST(LogWithoutFile, NothingIsLoggedWithoutALog) {
  RecordingHost host;
  EXPECT_EQ(host.Log(), nullptr);
  { LoggedOperation op(host, {"erase", "page 1"}); }
  host.Fail({FailKind::Transport, -1, 0, 19, ""});
  EXPECT_EQ(host.status[kPanelOperation], "Error Code: 19");
}

// The window's run log: <work>/logs/YYYYMMDD-HHMMSS.log, a new one per run, the
// oldest beyond 20 removed; files that are no run logs are never touched.
TEST(RunLogFolder, KeepsTheNewestTwentyAndNothingElseIsRemoved) {
  TempDir work;
  const fs::path logs = work.path() / "logs";
  fs::create_directories(logs);
  // 25 older logs, two of them made in the same second as another; and strangers.
  std::vector<std::string> old;
  for (int i = 0; i < 23; ++i)
    old.push_back("2020010" + std::to_string(1 + i / 10) + "-1200" + std::to_string(10 + i % 10) + ".log");
  old.push_back("20200101-120010-2.log");
  old.push_back("20200101-120010-10.log");
  for (const auto& name : old) std::ofstream(logs / name) << "old\n";
  for (const char* stranger : {"notes.txt", "20200101-120000.log.bak", "2020-01-01.log", "readme.log"}) {
    std::ofstream(logs / stranger) << "keep\n";
  }

  std::string error;
  RecordingHost host;
  const std::string path = StartRunLog(host, work.path().string(), "cartivo", &error);
  ASSERT_NE(host.Log(), nullptr);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_EQ(fs::path(path).parent_path(), logs);
  const std::string name = fs::path(path).filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.log"))) << name;
  EXPECT_THAT(Lines(path).front(),
              AllOf(HasSubstr("[info] cartivo " CARTIVO_PROJECT_VERSION ", libusb "), Not(HasSubstr("\n"))));

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(logs)) left.insert(entry.path().filename().string());
  // 26 run logs, 20 kept: the six oldest went (the 01 ones, "-2" and "-10" after their own second).
  for (const char* gone : {"20200101-120010.log", "20200101-120010-2.log", "20200101-120010-10.log",
                           "20200101-120011.log", "20200101-120012.log", "20200101-120013.log"}) {
    EXPECT_EQ(left.count(gone), 0u) << gone;
  }
  EXPECT_EQ(left.count("20200101-120014.log"), 1u);
  EXPECT_EQ(left.count(fs::path(path).filename().string()), 1u);
  for (const char* stranger : {"notes.txt", "20200101-120000.log.bak", "2020-01-01.log", "readme.log"}) {
    EXPECT_EQ(left.count(stranger), 1u) << stranger;
  }
  EXPECT_EQ(left.size(), 20u + 4u);
}

// Two runs in the same second each get a file of their own, and a log that cannot
// be made says why.
TEST(RunLogFolder, EveryRunGetsItsOwnFile) {
  TempDir work;
  std::set<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    std::string error;
    auto log = OpenRunLog(work.path().string(), &error);
    ASSERT_TRUE(log) << error;
    log->Info("run " + std::to_string(i));
    paths.insert(log->Path());
  }
  EXPECT_EQ(paths.size(), 3u);
  for (const auto& path : paths) EXPECT_EQ(Lines(path).size(), 1u) << path;

  std::ofstream(work / "file") << "x";
  std::string error;
  EXPECT_EQ(OpenRunLog(work / "file", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("logs"));
  RecordingHost host;
  EXPECT_EQ(StartRunLog(host, "", "cartivo", &error), "");
  EXPECT_EQ(host.Log(), nullptr);
  EXPECT_THAT(error, Not(IsEmpty()));
  EXPECT_EQ(LogFolder("/w/"), "/w/logs");
}

}  // namespace
}  // namespace cartivo::testing
