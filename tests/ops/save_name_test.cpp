// Dated names for save RAM backups: the card's first title and the time, made
// safe as a file name, and never the name of a file that is already there.
#include "ops/save_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/rom_builder.h"
#include "support/atomic_output.h"

namespace cartivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(DatedSaveName, TitleAndLocalTimeMadeSafe) {
  struct Case {
    std::string title;  // as the card holds it (Latin-1)
    std::tm when;
    std::string name;
  };
  const Case cases[] = {
      {"TETRIS", At(2026, 3, 14, 9, 30, 5), "TETRIS-20260314-093005.sav"},
      {"POKEMON RED", At(2025, 12, 31, 23, 59, 59), "POKEMON RED-20251231-235959.sav"},
      {"", At(2026, 1, 2, 3, 4, 5), "card-20260102-030405.sav"},
      // Card data: separators, "..", controls and a leading dot never leave the folder.
      {"../../etc/x", At(2026, 1, 2, 3, 4, 5), "_.._.._etc_x-20260102-030405.sav"},
      {".hidden", At(2026, 1, 2, 3, 4, 5), "_.hidden-20260102-030405.sav"},
      {std::string("A\x1b[2J\x7f") + "B", At(2026, 1, 2, 3, 4, 5), "A_[2J_B-20260102-030405.sav"},
      {"CAF\xC9", At(2026, 1, 2, 3, 4, 5), "CAF\xC3\x89-20260102-030405.sav"},  // Latin-1 in UTF-8
      // A title far longer than a card holds is cut, so the name fits 255 bytes.
      {std::string(300, '\xE9'), At(2026, 1, 2, 3, 4, 5), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = DatedSaveName(c.title, c.when);
    if (c.name.empty()) {
      EXPECT_LE(name.size() + 4, 255u);  // room for "-NNN" too
      EXPECT_TRUE(name.ends_with("-20260102-030405.sav")) << name;
    } else {
      EXPECT_EQ(name, c.name);
    }
  }
}

TEST(DatedSaveName, AnExistingFileIsNeverTheAnswer) {
  TempDir dir;
  const auto when = std::chrono::system_clock::now();
  const std::string first = DatedSaveName("ZELDA", when);
  ASSERT_TRUE(first.starts_with("ZELDA-") && first.ends_with(".sav")) << first;
  const std::string stem = first.substr(0, first.size() - 4);

  EXPECT_EQ(UnusedDatedSaveName(dir.path().string(), "ZELDA", when), dir / first);
  WriteFile(dir / first, {1});
  EXPECT_EQ(UnusedDatedSaveName(dir.path().string(), "ZELDA", when), dir / (stem + "-2.sav"));
  WriteFile(dir / (stem + "-2.sav"), {2});
  // A link to nowhere is taken as well: a file written there would land elsewhere.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / (stem + "-3.sav")).c_str()), 0);
  EXPECT_EQ(UnusedDatedSaveName(dir.path().string(), "ZELDA", when), dir / (stem + "-4.sav"));

  // "" is the current folder, and the name comes back without a folder.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string here = UnusedDatedSaveName("", "ZELDA", when);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(here, stem + "-4.sav");
}

// A backup's name is taken by making the file, exclusively: the taken names, a
// link to nowhere and a name taken a moment before are passed by; the name
// returned is the empty file made; a folder that takes no file says why.
TEST(DatedSaveName, ANameIsTakenByMakingItsFile) {
  TempDir dir;
  const auto when = std::chrono::system_clock::now();
  const std::string first = DatedSaveName("ZELDA", when);
  const std::string stem = first.substr(0, first.size() - 4);
  WriteFile(dir / first, {1});
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / (stem + "-2.sav")).c_str()), 0);

  int error = -1;
  const std::string taken = TakeDatedSaveName(dir.path().string(), "ZELDA", when, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(taken, dir / (stem + "-3.sav"));
  EXPECT_TRUE(std::filesystem::is_regular_file(taken));
  EXPECT_EQ(std::filesystem::file_size(taken), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  EXPECT_EQ(testing::ReadFile(dir / first), std::vector<uint8_t>{1});
  // The next one, even in the same second, is another name.
  EXPECT_EQ(TakeDatedSaveName(dir.path().string(), "ZELDA", when, error), dir / (stem + "-4.sav"));

  ReleaseOutputName(taken);
  EXPECT_FALSE(std::filesystem::exists(taken));

  EXPECT_EQ(TakeDatedSaveName(dir / "missing", "ZELDA", when, error), dir / ("missing/" + first));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace cartivo
