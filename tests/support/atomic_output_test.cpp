// The file a read writes, on every system: the hidden file lies beside the
// target whatever separators and letters its path holds, and only a commit
// puts it in the target's place. Runs on Linux and, cross-built, under wine.
#include "support/atomic_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/rom_builder.h"
#include "support/platform.h"
#include "support/text_util.h"

namespace cartivo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The system's own separator: what a user types there.
#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(platform::Utf8Of(entry.path().filename()));
  return names;
}

// "Zurück.gb" in a folder named with letters beyond ASCII, by the system's separators.
std::string TargetIn(const TempDir& dir) {
  fs::create_directory(dir.path() / fs::path(u8"Spiele \u00e4"));
  return platform::Utf8Of(dir.path()) + kNativeSeparator + "Spiele \xC3\xA4" + kNativeSeparator +
         "Zur\xC3\xBC"
         "ck.gb";
}

TEST(AtomicOutputPaths, ACommitReplacesTheFileAndLeavesNothingElse) {
  TempDir dir;
  const std::string target = TargetIn(dir);
  const fs::path onDisk = platform::PathFromUtf8(target);
  WriteFile(onDisk, {'o', 'l', 'd'});

  AtomicOutput out;
  ASSERT_TRUE(out.Open(target)) << out.Error();
  EXPECT_TRUE(out.TargetExisted());
  EXPECT_FALSE(out.IsStream());
  ASSERT_EQ(std::fwrite("new\nbytes", 1, 9, out.get()), 9u);
  // Until the commit the old file is what the target holds; the new one is hidden beside it.
  EXPECT_EQ(ReadFile(onDisk), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(NamesIn(onDisk.parent_path()).size(), 2u);
  ASSERT_TRUE(out.Commit()) << out.Error();

  const std::string text = "new\nbytes";  // binary: the line end stays one byte
  EXPECT_EQ(ReadFile(onDisk), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_THAT(NamesIn(onDisk.parent_path()), ::testing::ElementsAre("Zur\xC3\xBC"
                                                                    "ck.gb"));
}

TEST(AtomicOutputPaths, ADiscardKeepsTheOldFileAndANewNameStaysFree) {
  TempDir dir;
  const std::string target = TargetIn(dir);
  const fs::path onDisk = platform::PathFromUtf8(target);
  WriteFile(onDisk, {'o', 'l', 'd'});
  {
    AtomicOutput out;
    ASSERT_TRUE(out.Open(target)) << out.Error();
    std::fputs("half a game", out.get());
    out.Discard();
  }
  EXPECT_EQ(ReadFile(onDisk), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(NamesIn(onDisk.parent_path()).size(), 1u);

  // A name taken for a read that never filled it is given back.
  const std::string fresh = platform::Utf8Of(onDisk.parent_path()) + kNativeSeparator + "neu.gb";
  ASSERT_TRUE(ReserveOutputName(fresh));
  {
    AtomicOutput out;
    ASSERT_TRUE(out.Open(fresh, true)) << out.Error();
    EXPECT_FALSE(out.TargetExisted());
  }
  EXPECT_EQ(NamesIn(onDisk.parent_path()).size(), 1u);
}

TEST(AtomicOutputPaths, TheHiddenFileLiesBesideTheTarget) {
  struct Case {
    const char* target;
    const char* hidden;
  } const cases[] = {
      {"game.gb", ".game.gb.partial-XXXXXX"},
      {"roms/game.gb", "roms/.game.gb.partial-XXXXXX"},
      {"/roms/sub/game.gb", "/roms/sub/.game.gb.partial-XXXXXX"},
#ifdef _WIN32
      {"C:\\roms\\game.gb", "C:\\roms\\.game.gb.partial-XXXXXX"},
      {"Z:\\tmp/mixed\\game.gb", "Z:\\tmp/mixed\\.game.gb.partial-XXXXXX"},
#else
      // A backslash is a letter of a name here.
      {"roms\\game.gb", ".roms\\game.gb.partial-XXXXXX"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(PartialNamePattern(c.target), c.hidden) << c.target;
}

TEST(PathText, FolderAndBareNameTakeTheSystemsSeparators) {
  struct Case {
    const char* path;
    const char* folder;
    const char* bare;
  } const cases[] = {
      {"game.gb", "", "game"},
      {"roms/game.gb", "roms/", "game"},
      {"/a.b/game", "/a.b/", "game"},
#ifdef _WIN32
      {"C:\\roms\\game.gb", "C:\\roms\\", "game"},
      {"C:\\roms/sub\\game.v2.gbc", "C:\\roms/sub\\", "game.v2"},
#else
      {"roms\\game.gb", "", "roms\\game"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(BareFileName(c.path), c.bare) << c.path;
  }
#ifdef _WIN32
  EXPECT_EQ(AddBackslash("C:\\roms\\"), "C:\\roms\\");
#endif
}

}  // namespace
}  // namespace cartivo
