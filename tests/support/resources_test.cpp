/*
 * Checks the resources built into the program: copying one to disk, looking one up as bytes, and
 * the version number. A lookup goes by name and type together, and both must match.
 * SaveResourceToFile reports in two ways: its result says whether the resource was found, while a
 * failed write shows only in the Notice the caller passes in.
 */
#include "support/resources.h"

#include <gtest/gtest.h>

#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "support/version.h"

namespace cartivo {
namespace {

using testing::ReadFile;
using testing::RecordingHost;
using testing::TempDir;

TEST(SaveResourceToFile, WritesTheMenuProgram) {
  TempDir dir;
  Notice failed;
  const std::string path = dir / "menu.gb";
  // The old file is longer than the 32,768 bytes to come, so a write that did not truncate would
  // leave 100,000 bytes and fail the size check.
  testing::WriteFile(path, std::vector<uint8_t>(100'000, 0x11));  // replaced, not merged
  ASSERT_TRUE(SaveResourceToFile(kMenuResource, kMenuResourceType, path, &failed));
  const auto bytes = ReadFile(path);
  // ASSERT ends the test here on a short file, before the header bytes are indexed.
  ASSERT_EQ(bytes.size(), 32'768u);
  // The card listing knows the menu by its header: the signature and the title ZA16D.
  EXPECT_EQ(bytes[0x130], 0xBB);
  EXPECT_EQ(bytes[0x131], 0xB9);
  EXPECT_EQ(bytes[0x132], 0x33);
  EXPECT_EQ(bytes[0x133], 0x3E);
  // The string runs to the first zero byte, so this also needs a zero at 0x139, right after the
  // five letters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x134])), "ZA16D");
  EXPECT_TRUE(failed.text.empty());
  const auto embedded = FindResource(kMenuResource, kMenuResourceType);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), embedded.begin(), embedded.end()));
}

TEST(SaveResourceToFile, UnknownResourceIsFalseAndSilent) {
  TempDir dir;
  Notice failed;
  EXPECT_FALSE(SaveResourceToFile("NOSUCH", kMenuResourceType, dir / "x", &failed));
  EXPECT_FALSE(SaveResourceToFile(kMenuResource, "RT_UDEV", dir / "x", &failed));  // wrong type
  EXPECT_TRUE(failed.text.empty());
  // Neither failed lookup may leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  EXPECT_TRUE(FindResource("NOSUCH", kMenuResourceType).empty());
}

TEST(SaveResourceToFile, FailedWriteShowsTheResourceErrorAndStillTrue) {
  TempDir dir;
  // A folder that is not there, and a full disk (the write fails when flushed).
  for (const std::string& path : {dir / "no/such/folder/menu.gb", std::string("/dev/full")}) {
    Notice failed;
    // True despite the failed write, so a caller must look at the notice as well.
    EXPECT_TRUE(SaveResourceToFile(kMenuResource, kMenuResourceType, path, &failed)) << path;
    EXPECT_EQ(failed.text, "找不到资源数据！\r\nREROZO/RT_MENU") << path;
    EXPECT_EQ(failed.caption, "资源错误");
    EXPECT_EQ(failed.icon, MsgIcon::Error);
  }
}

TEST(SaveResourceToFile, UdevRuleGrantsTheLoggedInUser) {
  const auto rule = FindResource(kUdevRuleResource, kUdevRuleResourceType);
  const std::string text(rule.begin(), rule.end());
  EXPECT_NE(text.find("4670"), std::string::npos);
  EXPECT_NE(text.find("9394"), std::string::npos);
  EXPECT_NE(text.find("uaccess"), std::string::npos);
  // Mode 0666 would open the device to every account.
  EXPECT_EQ(text.find("0666"), std::string::npos);
}

TEST(GetFileVersion, TheCompiledInVersion) {
  // Starting at 99 makes a number the call leaves unset show up in the joined text.
  uint32_t major = 99, minor = 99, release = 99, build = 99;
  ASSERT_TRUE(GetFileVersion("/any/program", major, minor, release, build));
  const std::string joined = std::to_string(major) + "." + std::to_string(minor) + "." +
                             std::to_string(release) + "." + std::to_string(build);
  EXPECT_EQ(joined, CARTIVO_PROJECT_VERSION);
  EXPECT_EQ(VersionText(), CARTIVO_PROJECT_VERSION);
}

}  // namespace
}  // namespace cartivo
