#include "support/work_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WorkFolder, SettingWinsAndTheFolderIsMade) {
  testing::TempDir dir;
  const std::string folder = dir / "work/deeper";
  ScopedEnv env("CARTIVO_WORK_DIR", folder);
  EXPECT_EQ(WorkFolder(), folder + "/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(CheckFilePath(), folder + "/CARTIVO.TMP");
  EXPECT_EQ(TestRomFilePath(), folder + "/GBTestROM.gb");
  EXPECT_EQ(TestSramFilePath(), folder + "/GBTestSRAM.sav");
}

TEST(WorkFolder, PerUserDataFolderOtherwise) {
  testing::TempDir dir;
  ScopedEnv work("CARTIVO_WORK_DIR", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", dir / "data");
  EXPECT_EQ(WorkFolder(), dir / "data/cartivo/");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "data/cartivo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the user's own files, not for others to read
  ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", dir / "home");
  EXPECT_EQ(WorkFolder(), dir / "home/.local/share/cartivo/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.local/share/cartivo"));
}

TEST(WorkFolder, WithoutHomeStillTheUsersOwnFolder) {
  ScopedEnv work("CARTIVO_WORK_DIR", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  // Not a fixed folder in /tmp that every user shares (and any user could create first).
  EXPECT_EQ(WorkFolder(), std::string(user->pw_dir) + "/.local/share/cartivo/");
  EXPECT_NE(CheckFilePath().rfind("/tmp/cartivo/", 0), 0u);
}

// A home that cannot be had (the password file's /nonexistent for system
// accounts, or a HOME nobody can create) gives way to a folder of the user's own.
TEST(WorkFolder, AHomeThatCannotBeHadGivesWayToAFolderOfTheUsersOwn) {
  testing::TempDir dir;
  testing::WriteFile(dir / "file", {1});
  const std::string noHome = dir / "file/home";  // under a file: not even root can make it
  ScopedEnv work("CARTIVO_WORK_DIR", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  const std::string uid = std::to_string(::getuid());

  std::filesystem::create_directory(dir / "run");
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "run");
    EXPECT_EQ(WorkFolderFor(noHome), dir / "run/cartivo/");
  }
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", dir.path().string());
  EXPECT_EQ(WorkFolderFor(noHome), dir / ("cartivo-" + uid + "/"));
  struct stat st {};
  ASSERT_EQ(::lstat((dir / ("cartivo-" + uid)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  {
    ScopedEnv badHome("HOME", noHome);  // set, but as unusable
    EXPECT_EQ(WorkFolderFor(""), dir / ("cartivo-" + uid + "/"));
  }
  // A home that can be had still wins.
  EXPECT_EQ(WorkFolderFor(dir / "home"), dir / "home/.local/share/cartivo/");
}

TEST(WorkFolder, AFallbackFolderSomeoneElseCouldReachIsRefused) {
  testing::TempDir dir;
  testing::WriteFile(dir / "file", {1});
  ScopedEnv work("CARTIVO_WORK_DIR", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  const std::string name = "cartivo-" + std::to_string(::getuid());
  std::filesystem::create_directory(dir / "elsewhere");
  std::filesystem::create_directory(dir / "linked");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / ("linked/" + name));
  std::filesystem::create_directory(dir / "open");
  ASSERT_EQ(::mkdir((dir / ("open/" + name)).c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / ("open/" + name)).c_str(), 0755), 0);
  for (const char* parent : {"linked", "open"}) {
    SCOPED_TRACE(parent);
    ScopedEnv tmp("TMPDIR", dir / parent);
    EXPECT_EQ(WorkFolderFor(dir / "file/home"), "");
  }
}

}  // namespace
}  // namespace cartivo
