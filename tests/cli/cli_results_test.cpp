// cartivo-cli's answers beyond the engines: read-back after a write (--verify),
// checksums of what was read, header warnings and `check`, and the questions
// before a file or the start of the card is replaced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/cli_card_fixture.h"
#include "common/json_check.h"
#include "common/rom_builder.h"
#include "common/run_cli.h"

extern char** environ;

namespace cartivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string HexOf(const unsigned char* bytes, size_t n) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    text += two;
  }
  return text;
}

// One-shot sums over a whole file, independent of the streamed ones under test.
struct Sums {
  std::string crc32, sha1, sha256;
};
Sums SumsOf(const std::vector<uint8_t>& bytes) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  unsigned char sha1[SHA_DIGEST_LENGTH];
  unsigned char sha256[SHA256_DIGEST_LENGTH];
  SHA1(bytes.data(), bytes.size(), sha1);
  SHA256(bytes.data(), bytes.size(), sha256);
  return {crc, HexOf(sha1, sizeof sha1), HexOf(sha256, sizeof sha256)};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<uint8_t> Pattern(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31 + seed * 7 + (i >> 9)) & 0xFF);
  return bytes;
}

class CliResults : public CliOnSimCard {
 protected:
  // The program on this test's card with its standard output on `path` (/dev/full:
  // every write there fails with ENOSPC); what it says on stderr comes back in `err`.
  CliRun CliWithStdout(const std::string& path, std::vector<std::string> args) {
    args.insert(args.begin(), {"--adapter", "sim:" + image});
    int errPipe[2];
    if (::pipe(errPipe) != 0) return {};
    const std::string work = "CARTIVO_WORK_DIR=" + (dir / "work");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open(path.c_str(), O_WRONLY);
      const int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || in < 0) ::_exit(127);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(in, STDIN_FILENO);
      ::dup2(errPipe[1], STDERR_FILENO);
      ::close(errPipe[0]);
      ::unsetenv("CARTIVO_ADAPTER");
      ::unsetenv("CARTIVO_SIM_FAULTS");
      ::putenv(const_cast<char*>(work.c_str()));
      std::vector<char*> argv = {const_cast<char*>(CARTIVO_CLI_PATH)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execve(CARTIVO_CLI_PATH, argv.data(), environ);
      ::_exit(127);
    }
    ::close(errPipe[1]);
    CliRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
      run.err.append(buffer, static_cast<size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
  }
};

TEST_F(CliResults, VerifyPassesOnAGoodWriteAndNamesTheFirstWrongAddress) {
  MakeChipImage(image, 0x800000, {});
  WriteFile(dir / "a.gb", MakeRom("ALPHA", 0x8000, 1));
  WriteFile(dir / "b.gb", MakeRom("BRAVO", 0x10000, 2));
  WriteFile(dir / "raw.bin", Pattern(0x6000, 3));
  WriteFile(dir / "in.sav", Pattern(0x2000, 4));
  struct Case {
    std::vector<std::string> args;
    std::string faultAt;   // a flash address that reads back wrong
    std::string reported;  // as the failure names it
  };
  // Writes are read back by default; --verify is still taken.
  const std::vector<Case> cases = {
      {{"--yes", "write", "--page", "2", dir / "a.gb"}, "0x401234", "0x00401234"},
      // Two games: the page image behind the menu, compared before it is deleted.
      {{"--yes", "write", "--verify", dir / "a.gb", dir / "b.gb"}, "0x10007", "0x00010007"},
      {{"--yes", "flash", dir / "raw.bin"}, "0x5FFF", "0x00005FFF"},
  };
  for (const Case& c : cases) {
    const CliRun good = Cli(c.args);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_THAT(good.err, HasSubstr("Verify complete.")) << c.args[2];
    const CliRun bad = Cli(c.args, {"CARTIVO_SIM_FAULTS=wrongbyte=" + c.faultAt + ":0x5A"});
    EXPECT_EQ(bad.status, 1) << c.args[2];
    EXPECT_THAT(bad.err, HasSubstr("Write complete.")) << c.args[2];
    EXPECT_THAT(bad.err, HasSubstr("Verify failed: the card differs from what was written at " + c.reported))
        << bad.err;
    EXPECT_EQ(Count(bad.err, "Verify failed"), 1u) << bad.err;
  }
  // With --no-verify nothing is read back and the fault goes unseen.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--yes", "flash", "--no-verify", dir / "raw.bin"},
        std::vector<std::string>{"--yes", "write", "--no-verify", dir / "a.gb", dir / "b.gb"},
        std::vector<std::string>{"--yes", "sram-write", "--no-verify", dir / "in.sav"}}) {
    const CliRun plain = Cli(args, {"CARTIVO_SIM_FAULTS=wrongbyte=0x10:0x5A"});
    EXPECT_EQ(plain.status, 0) << args[1] << plain.err;
    EXPECT_THAT(plain.err, Not(HasSubstr("Verify"))) << args[1];
    // Both at once is a question the user must answer.
    std::vector<std::string> both = args;
    both.insert(both.end() - 1, "--verify");
    const CliRun usage = Cli(both);
    EXPECT_EQ(usage.status, 2) << args[1];
    EXPECT_THAT(usage.err, HasSubstr("give --verify or --no-verify, not both")) << usage.err;
  }

  const CliRun save = Cli({"--yes", "sram-write", dir / "in.sav"});
  EXPECT_EQ(save.status, 0) << save.err;
  EXPECT_THAT(save.err, HasSubstr("Verify complete."));
}

TEST_F(CliResults, ChecksumsOfWhatWasReadMatchTheFiles) {
  const auto game = MakeRom("SUMS", 0x10000, 5);
  MakeChipImage(image, 0x800000, {{0, game}, {0x10000, MakeRom("MORE", 0x8000, 6)}});
  const CliRun dump = Cli({"dump", "--size", "256", "--out", dir / "chip.bin"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const Sums chip = SumsOf(ReadFile(dir / "chip.bin"));
  EXPECT_EQ(dump.out, "CRC32 " + chip.crc32 + "  SHA-1 " + chip.sha1 + "  " + (dir / "chip.bin") + "\n");

  std::filesystem::create_directory(dir / "games");
  const CliRun read = Cli({"read", "--json", "--out", dir / "games"});
  ASSERT_EQ(read.status, 0) << read.err;
  const Sums sums = SumsOf(game);
  const Sums more = SumsOf(ReadFile(dir / "games/MORE.GB"));
  EXPECT_EQ(ReadFile(dir / "games/SUMS.GB"), game);
  EXPECT_EQ(read.out, "{\"files\":[\n {\"path\":\"" + (dir / "games/SUMS.GB") +
                          "\",\"size\":65536,\"crc32\":\"" + sums.crc32 + "\",\"sha1\":\"" + sums.sha1 +
                          "\",\"sha256\":\"" + sums.sha256 + "\"},\n {\"path\":\"" + (dir / "games/MORE.GB") +
                          "\",\"size\":32768,\"crc32\":\"" + more.crc32 + "\",\"sha1\":\"" + more.sha1 +
                          "\",\"sha256\":\"" + more.sha256 + "\"}]}\n");

  const CliRun save = Cli({"sram-read", dir / "out.sav"});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_THAT(save.out, HasSubstr("SHA-1 " + SumsOf(ReadFile(dir / "out.sav")).sha1));

  // A read cut short prints no checksums: they would stand for a partial file.
  const CliRun cut =
      Cli({"--yes", "dump", "--size", "1024", "--out", dir / "chip.bin"}, {"CARTIVO_SIM_FAULTS=unplug=140"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, "");
}

TEST_F(CliResults, HeaderProblemsAreWarnedOnceAndTheWriteGoesOn) {
  MakeChipImage(image, 0x800000, {});
  auto rom = MakeRom("BROKEN", 0x8000, 7);
  rom[0x14D] ^= 0x01;  // header checksum off by one
  rom[0x200] ^= 0xFF;  // the global checksum no longer fits
  WriteFile(dir / "broken.gb", rom);
  WriteFile(dir / "good.gb", MakeRom("GOOD", 0x8000, 8));
  const CliRun write = Cli({"--yes", "write", dir / "broken.gb", dir / "good.gb"});
  EXPECT_EQ(write.status, 0) << write.err;
  const std::string file = dir / "broken.gb";
  EXPECT_EQ(Count(write.err, "Warning: " + file + ": header checksum 0x"), 1u) << write.err;
  EXPECT_EQ(Count(write.err, "Warning: " + file + ": global checksum 0x"), 1u) << write.err;
  EXPECT_EQ(Count(write.err, "Warning: "), 2u) << write.err;  // the good file has none
  EXPECT_THAT(write.err, HasSubstr("Write complete."));
  const auto chip = ReadFile(image);
  // Behind the menu, the smaller-first layout puts both games in the page.
  EXPECT_NE(std::search(chip.begin(), chip.end(), rom.begin(), rom.end()), chip.end());
}

// Sets the global checksum for the bytes as they are, so that a case breaks one thing only.
std::vector<uint8_t> WithGlobalChecksum(std::vector<uint8_t> rom) {
  uint16_t sum = 0;
  for (size_t i = 0; i < rom.size(); ++i) {
    if (i != 0x14E && i != 0x14F) sum = static_cast<uint16_t>(sum + rom[i]);
  }
  rom[0x14E] = static_cast<uint8_t>(sum >> 8);
  rom[0x14F] = static_cast<uint8_t>(sum);
  return rom;
}

TEST(CliCheck, GoodAndBrokenHeadersAsATable) {
  TempDir dir;
  const auto good = MakeRom("FINE", 0x10000, 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> rom;
    std::string problem;  // "" for a sound header
  };
  auto logo = good;
  logo[0x110] ^= 0x10;
  auto header = good;
  header[0x14D] = static_cast<uint8_t>(good[0x14D] + 1);
  logo = WithGlobalChecksum(logo);
  header = WithGlobalChecksum(header);
  auto global = good;
  global[0x14E] = static_cast<uint8_t>(good[0x14E] ^ 0x80);
  // The size code says 64 KiB.
  const auto shortFile = WithGlobalChecksum(std::vector<uint8_t>(good.begin(), good.begin() + 0x8000));
  char headerText[64];
  std::snprintf(headerText, sizeof headerText, "header checksum 0x%02X, the header sums to 0x%02X",
                header[0x14D], good[0x14D]);
  char globalText[64];
  std::snprintf(globalText, sizeof globalText, "global checksum 0x%02X%02X, the file sums to 0x%02X%02X",
                global[0x14E], global[0x14F], good[0x14E], good[0x14F]);
  const std::vector<Case> cases = {
      {"good.gb", good, ""},
      {"logo.gb", logo, "the boot logo is not the standard one"},
      {"header.gb", header, headerText},
      {"global.gb", global, globalText},
      {"size.gb", shortFile, "size code 0x01 stands for 65536 bytes, the file has 32768"},
  };
  for (const Case& c : cases) {
    WriteFile(dir / c.name, c.rom);
    const CliRun run = RunCli({"check", dir / c.name});
    EXPECT_EQ(run.status, c.problem.empty() ? 0 : 1) << c.name;
    if (c.problem.empty()) {
      EXPECT_EQ(run.out, dir / c.name + ": ok (FINE)\n");
    } else {
      // One problem each: the others are sound.
      EXPECT_EQ(run.out, dir / c.name + ": " + c.problem +
                             (c.name == std::string("logo.gb") ? "; the console will not start it" : "") +
                             "\n");
    }
  }
  const CliRun json = RunCli({"check", "--json", dir / "good.gb", dir / "header.gb", dir / "none.gb"});
  EXPECT_EQ(json.status, 1);
  EXPECT_THAT(json.out, HasSubstr("{\"path\":\"" + (dir / "good.gb") +
                                  "\",\"readable\":true,\"size\":65536,\"title\":\"FINE\",\"logo\":true,"
                                  "\"sizeCode\":\"0x01\",\"sizeFromCode\":65536,"));
  EXPECT_THAT(json.out, HasSubstr("\"problems\":[]}"));
  EXPECT_THAT(json.out, HasSubstr("\"problems\":[\"" + std::string(headerText) + "\"]}"));
  EXPECT_THAT(json.out, HasSubstr("{\"path\":\"" + (dir / "none.gb") + "\",\"readable\":false,"));
}

// What the write would make of a sound file: a patch beside it that lengthens
// the game past its header, a size code the card listing does not know, a patch
// that cannot be applied. Each is a problem of its own line.
TEST(CliCheck, WhatTheWriteWouldMakeOfTheGame) {
  TempDir dir;
  WriteFile(dir / "long.gb", MakeRom("LONG", 0x8000, 1));
  WriteFile(dir / "long.ips",
            {'P', 'A', 'T', 'C', 'H', 0x00, 0x80, 0x00, 0x00, 0x02, 0x11, 0x22, 'E', 'O', 'F'});
  WriteFile(dir / "odd.gb", WithGlobalChecksum(MakeRom("ODD", 72 * 0x4000, 2, 0x52)));
  WriteFile(dir / "broken.gb", MakeRom("BROKEN", 0x8000, 3));
  WriteFile(dir / "broken.ips", {'P', 'A', 'T', 'C', 'H', 0x00});
  struct Case {
    const char* name;
    std::string says;
  } const cases[] = {
      {"long.gb",
       "its IPS patch makes the game 32770 bytes, longer than the 32768 its header declares (size code "
       "0x00): "
       "it is written whole, but the card lists it as 256K and reads back only its first 32768 bytes"},
      {"odd.gb",
       "its size code 0x52 is not one the card listing knows (0x00 to 0x07): written, the game could be "
       "neither listed nor read back; the write refuses it"},
      {"broken.gb", "the IPS patch beside it cannot be applied: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = RunCli({"check", dir / c.name});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(dir / c.name + ": " + c.says));
    EXPECT_THAT(run.out, Not(HasSubstr(": ok (")));
  }
  const CliRun json = RunCli({"check", "--json", dir / "long.gb"});
  EXPECT_EQ(json.status, 1);
  EXPECT_THAT(json.out, HasSubstr(",\"patchedSize\":32770,"));
  EXPECT_THAT(json.out, HasSubstr("\"problems\":[\"" + cases[0].says + "\"]"));
}

TEST_F(CliResults, ReplacingAFileOrTheStartOfTheCardIsAskedFirst) {
  MakeChipImage(image, 0x800000, {{0, MakeRom("GAME", 0x8000, 9)}});
  const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"dump", "--size", "32", "--out", dir / "keep.bin"},
                                             {"sram-read", dir / "keep.bin"},
                                             {"read", "1", "--out", dir / "keep.bin"}}) {
    WriteFile(dir / "keep.bin", mine);
    const CliRun declined = Cli(args);  // no terminal and no --yes: the answer is no
    EXPECT_EQ(declined.status, 1) << args[0];
    EXPECT_THAT(declined.err,
                HasSubstr("\"" + (dir / "keep.bin") + "\" already exists. Do you want to replace it?"));
    EXPECT_EQ(ReadFile(dir / "keep.bin"), mine) << args[0];
    auto yes = args;
    yes.push_back("--yes");
    const CliRun replaced = Cli(yes);
    EXPECT_EQ(replaced.status, 0) << args[0] << replaced.err;
    EXPECT_NE(ReadFile(dir / "keep.bin"), mine) << args[0];
  }

  const auto before = ReadFile(image);
  WriteFile(dir / "raw.bin", Pattern(0x1000, 1));
  const CliRun flash = Cli({"flash", dir / "raw.bin"});
  EXPECT_EQ(flash.status, 1);
  EXPECT_THAT(flash.err, HasSubstr("Are you sure to overwrite the card from address 0?"));
  EXPECT_EQ(ReadFile(image), before);
}

TEST_F(CliResults, BlankCheckResultGoesToStdoutOnce) {
  MakeChipImage(image, 0x400000, {});
  const CliRun blank = Cli({"blank-check"});
  EXPECT_EQ(blank.status, 0);
  EXPECT_EQ(blank.out, "Blank Check: OK!\n");
  auto chip = ReadFile(image);
  chip[0x2345] = 0;
  WriteFile(image, chip);
  const CliRun dirty = Cli({"blank-check"});
  EXPECT_EQ(dirty.status, 1);
  EXPECT_EQ(Count(dirty.err, "Error in 0x00002345"), 1u) << dirty.err;
}

// Results that never reached standard output are no success: each command whose
// answer goes there exits 1 with the cause when it cannot be written, though the
// same command succeeds on a standard output that takes it.
TEST_F(CliResults, ResultsThatCannotBeWrittenFailTheRun) {
  MakeChipImage(image, 0x800000,
                {{0x8000, MakeRom("SUMS", 0x8000, 5)}, {0x10000, MakeRom("MORE", 0x8000, 6)}});
  WriteFile(dir / "rom.gb", MakeRom("ROM", 0x8000, 7));
  std::filesystem::create_directory(dir / "games");
  const std::vector<std::vector<std::string>> cases = {
      {"list"},
      {"list", "--json"},
      {"info"},
      {"--json", "info"},
      {"check", dir / "rom.gb"},
      {"check", "--json", dir / "rom.gb"},
      {"--yes", "read", "--out", dir / "games"},
      {"--yes", "read", "--json", "--out", dir / "games"},
      {"--yes", "dump", "--size", "32", "--out", dir / "chip.bin"},
      {"--yes", "sram-read", dir / "save.sav"},
      {"ports"},
      {"--json", "--yes", "format", "--page", "2"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const CliRun good = Cli(args);
    ASSERT_EQ(good.status, 0) << good.err;
    ASSERT_NE(good.out, "");
    const CliRun full = CliWithStdout("/dev/full", args);
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_EQ(
        Count(full.err,
              "cartivo-cli: the results could not be written to standard output (No space left on device)\n"),
        1u)
        << full.err;
  }
  // The run's log tells the same end.
  const std::string log = dir / "run.log";
  const CliRun logged = CliWithStdout("/dev/full", {"--log", log, "list"});
  EXPECT_EQ(logged.status, 1);
  const auto text = ReadFile(log);
  EXPECT_THAT(
      std::string(text.begin(), text.end()),
      HasSubstr(
          "exit status 1: the results could not be written to standard output (No space left on device)"));
}

// Every command takes --json, before or after it, and a success answers with one
// JSON object that says what was done, with the field names of the other answers.
TEST_F(CliResults, EveryCommandAnswersJsonWithItsOutcome) {
  MakeChipImage(image, 0x800000, {});
  const std::string a = dir / "a.gb";
  const std::string b = dir / "b.gb";
  WriteFile(a, MakeRom("ALPHA", 0x8000, 1));
  WriteFile(b, MakeRom("BRAVO", 0x10000, 2));
  WriteFile(dir / "raw.bin", Pattern(0x6000, 3));
  WriteFile(dir / "in.sav", Pattern(0x2000, 4));
  std::filesystem::create_directories(dir / "rules");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> says;  // parts of the answer; a whole line ends with \n
    std::vector<std::string> env = {};
  } const cases[] = {
      {{"--yes", "write", "--json", a, b},
       {"{\"page\":1,\"verified\":true,\"blocks\":32,\"unchangedBlocks\":0,\"kept\":[],"
        "\"placed\":[\"ALPHA\",\"BRAVO\"],\"files\":[\n {\"path\":\"" +
            a + "\",\"title\":\"ALPHA\",\"size\":32768,\"sizeText\":\"256K\"},\n {\"path\":\"" + b +
            "\",\"title\":\"BRAVO\",\"size\":65536,\"sizeText\":\"512K\"}],\n "
            "\"games\":[{\"title\":\"ALPHA\",",
        "{\"title\":\"BRAVO\",\"offset\":65536,\"size\":65536,\"sizeText\":\"512K\"}],\n \"summary\":\"[2 "
        "Game(s) Total"}},
      {{"--json", "--yes", "flash", "--no-verify", dir / "raw.bin"},
       {"{\"path\":\"" + (dir / "raw.bin") +
        "\",\"offset\":0,\"size\":24576,\"verified\":false,\"blocks\":null,\"unchangedBlocks\":null}\n"}},
      {{"--yes", "sram-write", "--no-backup", dir / "in.sav", "--json"},
       {"{\"path\":\"" + (dir / "in.sav") + "\",\"size\":8192,\"verified\":true,\"backup\":null}\n"}},
      {{"--json", "--yes", "sram-write", dir / "in.sav"}, {"\"backup\":\"" + (dir / "card-")}},
      {{"--json", "--yes", "test", "--sram", dir / "in.sav"},
       {"{\"mode\":\"sram\",\"file\":\"" + (dir / "in.sav") + "\",\"verdict\":\"OK\",\"readBack\":\""}},
      {{"ports", "--write", "0011223344556677", "--json"},
       {"{\"written\":true,\"registers\":{\"P0IO\":\"00\",\"P1IO\":\"11\",\"P2IO\":\"22\",\"P3IO\":\"33\","
        "\"P0\":\"44\",\"P1\":\"55\",\"P2\":\"66\",\"P3\":\"77\"}}\n"}},
      {{"--json", "--yes", "format"},
       {"{\"chip\":false,\"page\":1,\n \"games\":[],\n \"summary\":\"[0 Game(s) Total, Size: 0K, Free: "
        "32M]\"}\n"}},
      {{"--yes", "erase", "--chip", "--json"}, {"{\"chip\":true,\"page\":1,\n \"games\":[],"}},
      {{"blank-check", "--json"}, {"{\"blank\":true,\"size\":8388608}\n"}},
      {{"install-rules", "--json"},
       {"{\"rule\":\"" + (dir / "rules/60-cartivo.rules") + "\",\"installed\":true}\n"},
       {"CARTIVO_RULES_DIRS=" + (dir / "rules")}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const CliRun run = Cli(c.args, c.env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JsonObjectProblem(run.out), "") << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("\"error\""))) << run.out;
    for (const auto& part : c.says) EXPECT_THAT(run.out, HasSubstr(part)) << run.out;
  }
  // The result a message box gives goes beside the answer, not into it.
  MakeChipImage(image, 0x400000, {});
  const CliRun blank = Cli({"--json", "blank-check"});
  EXPECT_EQ(blank.out, "{\"blank\":true,\"size\":4194304}\n");
  EXPECT_THAT(blank.err, HasSubstr("Blank Check: OK!"));
}

// A read of several games that fails names, with --json, the files it wrote
// before, as a read that succeeds would: a script knows what it has.
TEST_F(CliResults, AFailedReadNamesTheFilesItWrote) {
  const auto first = MakeRom("FIRST", 0x8000, 1);
  MakeChipImage(
      image, 0x800000,
      {{0x8000, first}, {0x10000, MakeRom("SECOND", 0x8000, 2)}, {0x18000, MakeRom("THIRD", 0x8000, 3)}});
  std::filesystem::create_directory(dir / "games");
  // How many frames the listing takes on this card: the adapter goes in the second game.
  const std::string trace = dir / "trace.txt";
  ASSERT_EQ(Cli({"list"}, {"CARTIVO_SIM_TRACE=" + trace}).status, 0);
  const auto traced = ReadFile(trace);
  const auto listing = std::count(traced.begin(), traced.end(), '\n');
  const std::string unplug = "CARTIVO_SIM_FAULTS=unplug=" + std::to_string(listing + 8 + 2);

  const CliRun json = Cli({"--json", "read", "--out", dir / "games"}, {unplug});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_EQ(JsonObjectProblem(json.out), "") << json.out;
  const Sums sums = SumsOf(first);
  EXPECT_EQ(json.out, "{\"error\":\"Read failed.\",\"cause\":\"Error Code: 19\",\"files\":[\n {\"path\":\"" +
                          (dir / "games/FIRST.GB") + "\",\"size\":32768,\"crc32\":\"" + sums.crc32 +
                          "\",\"sha1\":\"" + sums.sha1 + "\",\"sha256\":\"" + sums.sha256 +
                          "\"}],\"exit\":1}\n");
  EXPECT_EQ(ReadFile(dir / "games/FIRST.GB"), first);
  EXPECT_FALSE(std::filesystem::exists(dir / "games/SECOND.GB"));

  // A file that cannot be made leaves the others: both of them are named.
  std::filesystem::remove(dir / "games/FIRST.GB");
  std::filesystem::create_directory(dir / "games/SECOND.GB");
  const CliRun blocked = Cli({"--json", "read", "--out", dir / "games"});
  EXPECT_EQ(blocked.status, 1) << blocked.err;
  EXPECT_EQ(JsonObjectProblem(blocked.out), "") << blocked.out;
  EXPECT_THAT(blocked.out, HasSubstr("{\"path\":\"" + (dir / "games/FIRST.GB") + "\""));
  EXPECT_THAT(blocked.out, HasSubstr("{\"path\":\"" + (dir / "games/THIRD.GB") + "\""));
  EXPECT_THAT(blocked.out, Not(HasSubstr("SECOND.GB\",\"size\"")));
}

}  // namespace
}  // namespace cartivo::testing
