// sram-write replaces a player's progress: it asks first (--yes answers), and
// reads the card's save RAM to a dated file beside FILE before anything is
// written, unless --no-backup; a backup that fails writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>

#include "common/cli_card_fixture.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;

constexpr int kListingFrames = 1 + 128;

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 5 + seed);
  return bytes;
}

class CliSaveBackup : public CliOnSimCard {
 protected:
  void SetUp() override {
    MakeChipImage(image, 0x800000, {{0, MakeRom("POKEMON", 0x8000, 3)}});
    WriteFile(image + ".sav", before);
    fs::create_directory(dir / "saves");
    WriteFile(in, written);
  }
  // The dated files beside FILE.
  std::vector<std::string> Backups() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir / "saves")) {
      if (std::regex_match(entry.path().filename().string(),
                           std::regex(R"(POKEMON-\d{8}-\d{6}(-\d+)?\.sav)"))) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }
  Bytes Save() const { return ReadFile(image + ".sav"); }

  const Bytes before = Pattern(0x20000, 1);
  const Bytes written = Pattern(0x2000, 77);
  std::string in = dir / "saves" + "/in.sav";
};

TEST_F(CliSaveBackup, WithoutAnAnswerNothingIsReplaced) {
  const CliRun run = Cli({"sram-write", in});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err,
              HasSubstr("Write: Replace the card's save RAM with \"" + in +
                        "\"? Its current save RAM is backed up first to \"" + dir / "saves" + "/POKEMON-"));
  EXPECT_THAT(run.err, HasSubstr(" no (not a terminal; pass --yes to confirm)"));
  EXPECT_THAT(run.err, HasSubstr("Cancelled: the save RAM was not changed."));
  EXPECT_EQ(Save(), before);
  EXPECT_TRUE(Backups().empty());
}

TEST_F(CliSaveBackup, YesBacksTheOldSaveUpThenReplacesIt) {
  const CliRun run = Cli({"--yes", "sram-write", in});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadFile(backups[0]), before);
  EXPECT_EQ(run.out, "The save RAM it replaced is in " + backups[0] + "\n");
  const Bytes save = Save();
  EXPECT_TRUE(std::equal(written.begin(), written.end(), save.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 0x2000, before.end(), save.begin() + 0x2000));

  // A second one the same second gets a name of its own.
  ASSERT_EQ(Cli({"--yes", "sram-write", in}).status, 0);
  EXPECT_EQ(Backups().size(), 2u);
}

TEST_F(CliSaveBackup, NoBackupSaysSoAndMakesNone) {
  const CliRun run = Cli({"--yes", "sram-write", "--no-backup", in});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("Its current save RAM is not backed up. yes (--yes)"));
  EXPECT_TRUE(Backups().empty());
  EXPECT_EQ(run.out, "");
  const Bytes save = Save();
  EXPECT_TRUE(std::equal(written.begin(), written.end(), save.begin()));
}

TEST_F(CliSaveBackup, ABackupThatFailsWritesNothing) {
  // The adapter is lost at the backup's sixth read.
  const CliRun run =
      Cli({"--yes", "sram-write", in}, {"CARTIVO_SIM_FAULTS=unplug=" + std::to_string(kListingFrames + 5)});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("The save RAM was not backed up to \"" + dir / "saves" + "/POKEMON-"));
  EXPECT_THAT(run.err, HasSubstr(".sav\" (No such device); nothing was written to it."));
  EXPECT_THAT(run.err, HasSubstr("Write failed."));
  EXPECT_THAT(run.out, Not(HasSubstr("replaced")));
  EXPECT_EQ(Save(), before);
  EXPECT_TRUE(Backups().empty());
}

// Two runs at once, on two cards whose games share a title, back up into one
// folder in the same second: each takes a name of its own, says the one it took,
// and both old saves are kept. (The slow adapter holds each run between choosing
// the name and writing the file.)
TEST_F(CliSaveBackup, TwoRunsAtOnceKeepBothBackups) {
  const std::string other = dir / "other.bin";
  MakeChipImage(other, 0x800000, {{0, MakeRom("POKEMON", 0x8000, 4)}});
  const Bytes otherBefore = Pattern(0x20000, 9);
  WriteFile(other + ".sav", otherBefore);
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string said;  // before the name on stdout
    std::string folder;
  } const rows[] = {
      {"sram-write", {"--yes", "sram-write", in}, "The save RAM it replaced is in ", dir / "saves"},
      {"sram-read", {"sram-read"}, "Saved as ", dir / "saves"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& b : Backups()) fs::remove(b);
    WriteFile(image + ".sav", before);
    WriteFile(other + ".sav", otherBefore);
    const auto run = [&](const std::string& card, const std::string& work) {
      std::vector<std::string> args = {"--adapter", "sim:" + card};
      args.insert(args.end(), row.args.begin(), row.args.end());
      return RunCliIn(row.folder, args, {"CARTIVO_WORK_DIR=" + work, "CARTIVO_SIM_FAULTS=slow=5"});
    };
    auto first = std::async(std::launch::async, run, image, dir / "work1");
    auto second = std::async(std::launch::async, run, other, dir / "work2");
    const CliRun a = first.get();
    const CliRun b = second.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_TRUE(a.out.starts_with(row.said)) << a.out;
    ASSERT_TRUE(b.out.starts_with(row.said)) << b.out;
    const std::string nameA = a.out.substr(row.said.size(), a.out.find('\n') - row.said.size());
    const std::string nameB = b.out.substr(row.said.size(), b.out.find('\n') - row.said.size());
    EXPECT_NE(nameA, nameB);
    EXPECT_EQ(Backups().size(), 2u);
    const auto at = [&](const std::string& name) {
      return name.starts_with("/") ? name : row.folder + "/" + name;
    };
    EXPECT_EQ(ReadFile(at(nameA)), before);
    EXPECT_EQ(ReadFile(at(nameB)), otherBefore);
  }
}

// A write stopped after the backup says where the old save RAM is: the card's
// save RAM is part old, part new now.
TEST_F(CliSaveBackup, AStoppedWriteSaysWhereTheOldSaveIs) {
  // After the listing, the backup's 32 reads, then amid the write.
  const std::string fault = "signal=" + std::to_string(kListingFrames + 32 + 40) + ":2";
  const CliRun run = Cli({"--yes", "sram-write", in}, {"CARTIVO_SIM_FAULTS=" + fault});
  EXPECT_EQ(run.status, 1) << run.err;
  const auto backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadFile(backups[0]), before);
  EXPECT_THAT(run.err, HasSubstr("The save RAM it was to replace is in \"" + backups[0] + "\"."));
  EXPECT_THAT(run.err, HasSubstr("Stopped (Ctrl-C)."));
  EXPECT_NE(Save(), before) << "the stop came amid the write";
}

}  // namespace
}  // namespace cartivo::testing
