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

}  // namespace
}  // namespace cartivo
