// cartivo-cli, run as the real program: standard output as the place a read goes
// to, the card image as a file the program never reads over or makes for a
// command that refuses, a read-only image, the work folder of an account without
// a home, and page images that do not outlive a killed program.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cli_card_fixture.h"
#include "common/other_account.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"

extern char** environ;

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;

constexpr uid_t kNobody = 65534;

Bytes Game() { return MakeRom("GAME", 0x10000, 4); }
Bytes Save() {
  Bytes b(0x20000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 5 + 2);
  return b;
}
Bytes Bytes8(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Runs `program` with its standard output going to the file `outPath` (the
// shell's "> FILE") and its standard error to `errPath`, as user `uid` (-1: as
// this process), with exactly the environment `env`. 127: it could not be started.
int RunProgramRedirected(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& outPath,
                         const std::string& errPath, int uid) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::dup2(in, STDIN_FILENO);
    if (uid >= 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 ||
          ::setuid(static_cast<uid_t>(uid)) != 0) {
        ::_exit(125);
      }
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// cartivo-cli, as above. Another account runs a copy it can reach, wherever the
// build lies.
int RunRedirected(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& outPath, const std::string& errPath, int uid = -1) {
  const std::string program = uid >= 0 ? ReachableCopy(CARTIVO_CLI_PATH) : CARTIVO_CLI_PATH;
  if (program.empty()) return 126;
  return RunProgramRedirected(program, args, env, outPath, errPath, uid);
}

std::vector<std::string> RegularFilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

class CliOutputs : public CliOnSimCard {
 protected:
  void SetUp() override {
    MakeChipImage(image, 0x400000, {{0, Game()}});
    WriteFile(image + ".sav", Save());
  }
};

TEST_F(CliOutputs, StandardOutputGetsTheDataAndNothingElse) {
  const Bytes game = Game();
  const Bytes chip = ReadFile(image);
  const Bytes dump(chip.begin(), chip.begin() + 0x8000);
  struct Case {
    std::vector<std::string> args;
    Bytes data;
  } const cases[] = {
      {{"dump", "--size", "32", "--out", "-"}, dump},
      {{"dump", "--size", "32", "--out", "/dev/stdout"}, dump},
      {{"dump", "--size", "32", "--out", "-", "--json"}, dump},
      {{"read", "--out", "-", "1"}, game},
      {{"read", "--out", "/dev/stdout", "GAME"}, game},
      {{"sram-read", "-"}, Save()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() > 3 ? 3 : 1]);
    // Into a pipe, as `cartivo-cli ... | gzip` sees it.
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == Text(c.data)) << "standard output holds " << run.out.size() << " bytes";
    EXPECT_THAT(run.err, HasSubstr("Read complete."));
    EXPECT_THAT(run.err, ::testing::AnyOf(HasSubstr("CRC32 "), HasSubstr("\"crc32\"")));
    EXPECT_THAT(run.err, Not(HasSubstr("already exists")));

    // Into a file, as `cartivo-cli ... > FILE` gives it.
    std::vector<std::string> args = {"--adapter", "sim:" + image};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = dir / "redirected.bin";
    const std::string err = dir / "err.txt";
    EXPECT_EQ(RunRedirected(args, {"CARTIVO_WORK_DIR=" + (dir / "work")}, out, err), 0)
        << Text(ReadFile(err));
    EXPECT_TRUE(ReadFile(out) == c.data);
    EXPECT_THAT(Text(ReadFile(err)), ::testing::AnyOf(HasSubstr("CRC32 "), HasSubstr("\"crc32\"")));
  }
}

TEST_F(CliOutputs, AStreamCutOffSaysItIsIncomplete) {
  // Gone well after the listing, well before the dump's 256th block.
  const CliRun run = Cli({"dump", "--size", "1024", "--out", "-"}, {"CARTIVO_SIM_FAULTS=unplug=150"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("Read failed: the data sent to standard output is incomplete."));
  EXPECT_THAT(run.err, Not(HasSubstr("CRC32")));
  const Bytes chip = ReadFile(image);
  EXPECT_TRUE(Bytes8(run.out) == Bytes(chip.begin(), chip.begin() + static_cast<long>(run.out.size())));
  EXPECT_GT(run.out.size(), 0u);
  EXPECT_LT(run.out.size(), 0x100000u);
}

TEST_F(CliOutputs, TheCardImageIsNeverReadOver) {
  const Bytes chip = ReadFile(image);
  const Bytes save = ReadFile(image + ".sav");
  const std::vector<std::string> cases[] = {
      {"dump", "--yes", "--size", "4096", "--out", image},
      {"dump", "--yes", "--size", "32", "--out", image},
      {"sram-read", "--yes", image + ".sav"},
      {"read", "--yes", "--out", image, "1"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("the adapter works on this file; choose another name"));
    EXPECT_TRUE(ReadFile(image) == chip);
    EXPECT_TRUE(ReadFile(image + ".sav") == save);
  }
  EXPECT_EQ(fs::directory_iterator(dir.path()) != fs::directory_iterator(), true);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "card.bin" || name == "card.bin.sav" || name == "work") << name;
  }
}

TEST_F(CliOutputs, CommandsThatRefuseMakeNoCardImage) {
  WriteFile(dir / "game.gb", Game());
  WriteFile(dir / "empty.gb", {});
  const std::string missing = dir / "new.bin";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  } const cases[] = {
      {"write of a missing file", {"write", "--yes", dir / "nothing.gb"}, 1},
      {"write of an empty file", {"write", "--yes", dir / "empty.gb"}, 1},
      {"write to a page the chip lacks", {"write", "--yes", "--page", "9", dir / "game.gb"}, 2},
      {"flash of a missing file", {"flash", "--yes", dir / "nothing.gb"}, 1},
      {"sram-write of a missing file", {"sram-write", dir / "nothing.sav"}, 1},
      {"test without --rom or --sram", {"test", dir / "game.gb"}, 2},
      {"test of a missing file", {"test", "--rom", dir / "nothing.gb"}, 1},
      {"format, not confirmed", {"format"}, 1},
      {"erase, not confirmed", {"erase"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--adapter", "sim:" + missing};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args, {"CARTIVO_WORK_DIR=" + (dir / "work")});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(missing + ".sav"));
  }
  // A command that writes still makes the card it writes to.
  const CliRun run = RunCli({"--adapter", "sim:" + missing, "write", "--yes", dir / "game.gb"},
                            {"CARTIVO_WORK_DIR=" + (dir / "work")});
  EXPECT_EQ(run.status, 0) << run.err;
  const Bytes chip = ReadFile(missing);
  ASSERT_EQ(chip.size(), 0x800000u);
  const Bytes game = Game();
  EXPECT_TRUE(std::equal(game.begin(), game.end(), chip.begin()));
}

// Runs as an account that may not write the image (nobody, when the tests run as
// root; else as this user, whom the mode bits bind).
TEST_F(CliOutputs, AReadOnlyImageServesTheCommandsThatRead) {
  fs::remove(image + ".sav");  // and no save file: none is made
  const std::string out = dir / "out";
  fs::create_directory(out);
  ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);  // no new file can go beside the image
  const int uid = ::geteuid() == 0 ? static_cast<int>(kNobody) : -1;
  const Bytes chip = ReadFile(image);
  const std::vector<std::string> cases[] = {
      {"info"},
      {"list"},
      {"blank-check"},
      {"read", "--out", out + "/game.gb", "1"},
      {"dump", "--size", "32", "--out", out + "/dump.bin"},
      {"sram-read", out + "/save.sav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    std::vector<std::string> args = {"--adapter", "sim:" + image};
    args.insert(args.end(), c.begin(), c.end());
    const std::string err = out + "/err.txt";
    const int status =
        RunRedirected(args, {"CARTIVO_WORK_DIR=" + out + "/work"}, out + "/stdout.txt", err, uid);
    // The blank check finds the game; every other command succeeds.
    EXPECT_EQ(status, c[0] == "blank-check" ? 1 : 0) << Text(ReadFile(err));
    EXPECT_THAT(Text(ReadFile(err)), Not(HasSubstr("cannot be opened")));
  }
  EXPECT_TRUE(ReadFile(out + "/game.gb") == Game());
  EXPECT_TRUE(ReadFile(out + "/save.sav") == Bytes(0x20000, 0xFF));
  EXPECT_TRUE(ReadFile(image) == chip);
  EXPECT_FALSE(fs::exists(image + ".sav"));
  ::chmod(dir.path().c_str(), 0700);
}

// An account whose password-file home does not exist (nobody: /nonexistent) and
// a session without HOME: the factory test's read-back still finds a folder.
TEST_F(CliOutputs, WithoutAHomeTheWorkFolderIsTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to nobody needs root";
  const std::string tmp = dir / "tmp";
  fs::create_directory(tmp);
  ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  WriteFile(dir / "test.gb", MakeRom("TEST", 0x8000, 9));
  for (const auto& path : {image, image + ".sav"}) ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  const int status = RunRedirected({"--adapter", "sim:" + image, "--yes", "test", "--rom", dir / "test.gb"},
                                   {"TMPDIR=" + tmp}, dir / "out.txt", dir / "err.txt", kNobody);
  EXPECT_EQ(status, 0) << Text(ReadFile(dir / "err.txt"));
  const std::string folder = tmp + "/cartivo-" + std::to_string(kNobody);
  EXPECT_TRUE(ReadFile(folder + "/GBTestROM.gb") == MakeRom("TEST", 0x8000, 9));
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(dir.path().c_str(), 0700);
}

// The tests above switch to nobody. Built in a folder other accounts cannot enter
// (a clone in root's home), the program itself is out of nobody's reach; the copy
// they run is not.
TEST_F(CliOutputs, AnotherAccountRunsAProgramBuiltInAPrivateFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to nobody needs root";
  const fs::path privateBuild = dir / "private";
  fs::create_directory(privateBuild);
  ASSERT_EQ(::chmod(privateBuild.c_str(), 0700), 0);
  const fs::path program = privateBuild / "cartivo-cli";
  fs::copy_file(CARTIVO_CLI_PATH, program);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string out = dir / "out.txt";
  const std::string err = dir / "err.txt";
  // The fault itself: the private folder keeps nobody out.
  EXPECT_EQ(RunProgramRedirected(program, {"--version"}, {}, out, err, kNobody), 127);
  const std::string copy = ReachableCopy(program);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(RunProgramRedirected(copy, {"--version"}, {}, out, err, kNobody), 0) << Text(ReadFile(err));
  EXPECT_THAT(Text(ReadFile(out)), HasSubstr(CARTIVO_PROJECT_VERSION));
  ::chmod(dir.path().c_str(), 0700);
}

TEST_F(CliOutputs, APageImageDoesNotOutliveAKilledProgram) {
  const std::string tmp = dir / "tmp";
  fs::create_directory(tmp);
  WriteFile(dir / "a.gb", MakeRom("AAA", 0x40000, 1));
  WriteFile(dir / "b.gb", MakeRom("BBB", 0x40000, 2));
  // A slow adapter: the kill lands while the image's frames go out.
  const CliRun run = RunCli(
      {"--adapter", "sim:" + image, "--yes", "write", dir / "a.gb", dir / "b.gb"},
      {"TMPDIR=" + tmp, "CARTIVO_WORK_DIR=" + (dir / "work"), "CARTIVO_SIM_FAULTS=slow=1"}, 1500, SIGKILL);
  ASSERT_EQ(run.status, 128 + SIGKILL) << run.err;
  const Bytes chip = ReadFile(image);
  const Bytes menu = MenuResourceBytes();
  // The menu's header goes out last of all; the code before it comes first.
  ASSERT_TRUE(std::equal(menu.begin(), menu.begin() + 0x100, chip.begin())) << "the write had not begun";
  EXPECT_EQ(RegularFilesUnder(tmp), std::vector<std::string>{});
  // Nor a folder made for it: every killed run would leave one more.
  EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
}

}  // namespace
}  // namespace cartivo::testing
