#include "support/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(NewTempFileName, PrivateFileInPrivateFolderNeverReused) {
  const std::string a = NewTempFileName();
  const std::string b = NewTempFileName();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  // The name is taken by an empty file of our own: nobody else can claim it.
  EXPECT_TRUE(IsRegularFile(a));
  EXPECT_EQ(FileSizeByName(a), 0);
  EXPECT_EQ(ModeOf(a), 0600u);
  const std::string folder = FolderOf(a);
  EXPECT_EQ(folder, FolderOf(b));
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(folder.rfind(TempDirectory(), 0), 0u) << folder << " not under " << TempDirectory();
  EXPECT_TRUE(DeleteFileRetry(a, 5));
  EXPECT_TRUE(DeleteFileRetry(b, 5));
  // A name given before is not handed out again, even after its file is gone.
  const std::string c = NewTempFileName();
  EXPECT_NE(c, a);
  EXPECT_TRUE(DeleteFileRetry(c, 5));
}

TEST(TempFileName, CreatesInTheGivenFolderOrFails) {
  const std::string name = TempFileName(TempDirectory());
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(FolderOf(name), TempDirectory());
  EXPECT_TRUE(IsRegularFile(name));
  EXPECT_TRUE(DeleteFileRetry(name, 5));
  EXPECT_EQ(TempFileName("/nonexistent-cartivo-folder"), "");
  // The reason names the folder and the system's cause, not only "failed".
  EXPECT_EQ(TempFailure(),
            "cannot create a temporary file in \"/nonexistent-cartivo-folder/\": No such file or directory");
}

// A killed process runs no clean-up: whatever it made in the temp folder stays there.
// The page image and the menu's copy leave nothing, not even a folder, while open.
TEST(NewAnonymousTempFile, LeavesNoNameInTheTempFolder) {
  char pattern[] = "/tmp/cartivo-anon-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string tmp = pattern;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  {
    FileHandle file = NewAnonymousTempFile();
    ASSERT_TRUE(file) << TempFailure();
    ASSERT_EQ(std::fwrite("page", 1, 4, file.get()), 4u);
    ASSERT_EQ(std::fflush(file.get()), 0);
    std::rewind(file.get());
    char back[4] = {};
    EXPECT_EQ(std::fread(back, 1, 4, file.get()), 4u);
    EXPECT_EQ(std::string(back, 4), "page");
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "something in " << tmp << " while the file is open";
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  std::filesystem::remove_all(tmp);
}

TEST(TempDirectory, EndsWithTheSeparator) {
  const std::string dir = TempDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
}

}  // namespace
}  // namespace cartivo
